// The prime-implicant table: implicants stored per atom, listed, and written
// to "<base>.pi", one line per atom in the table's order, under the ids the
// file uses. The table owns the lists and the implicants; replacing an entry
// releases the old one.
#include "PiTable.h"

#include <fstream>
#include <iostream>
#include <string>

#include "Atom.h"

namespace {

void release(ImplicantList* list) {
  if (list == nullptr) return;
  for (Implicant* implicant : *list) delete implicant;
  delete list;
}

std::uintptr_t keyOf(Atom* a) { return reinterpret_cast<std::uintptr_t>(a); }

Atom* atomOf(std::uintptr_t key) { return reinterpret_cast<Atom*>(key); }

}  // namespace

PiTable::PiTable()
    : implicants(new __gnu_cxx::hash_map<std::uintptr_t, ImplicantList*>()), fileIds(nullptr) {}

PiTable::~PiTable() {
  for (auto& entry : *implicants) release(entry.second);
  delete implicants;
  implicants = nullptr;
}

void PiTable::addPIAtom(Atom* a, ImplicantList* L) {
  auto it = implicants->find(keyOf(a));
  if (it != implicants->end()) {
    if (it->second != L) release(it->second);
    it->second = L;
  } else {
    implicants->insert(std::make_pair(keyOf(a), L));
  }
}

ImplicantList* PiTable::getPIs(Atom* a) const {
  auto it = implicants->find(keyOf(a));
  return it != implicants->end() ? it->second : nullptr;
}

void PiTable::showPI(Atom* a) const {
  std::cout << "\nPI(" << a->getId() << ") => ";
  ImplicantList* list = getPIs(a);
  if (list == nullptr) return;
  bool first = true;
  for (Implicant* implicant : *list) {
    if (!first) std::cout << "\n\t\t=>";
    first = false;
    for (Atom* b : *implicant) std::cout << b->getId() << " - ";
  }
}

void PiTable::showAllPI() const {
  for (const auto& entry : *implicants) showPI(atomOf(entry.first));
}

// A file that cannot be created, or whose writing fails, is reported on
// the standard error stream and the result is 0.
int PiTable::writePI(const char* base) const {
  std::string name = std::string(base != nullptr ? base : "") + ".pi";
  std::cout << "writing file " << name << "\n";
  std::ofstream out(name, std::ios::out | std::ios::trunc);
  if (!out) {
    std::cerr << "can't create " << name << "\n";
    return 0;
  }
  auto idOf = [this](const Atom* a) { return fileIds ? fileIds(a) : std::string(a->getId()); };
  for (const auto& entry : *implicants) {
    out << idOf(atomOf(entry.first)) << ":";
    if (entry.second != nullptr)
      for (size_t i = 0; i < entry.second->size(); ++i) {
        const Implicant* implicant = (*entry.second)[i];
        for (size_t k = 0; k < implicant->size(); ++k) {
          if (k > 0) out << " ";
          out << idOf((*implicant)[k]);
        }
        if (i + 1 < entry.second->size()) out << ",";
      }
    out << "\n";
  }
  out.close();
  if (!out) {
    std::cerr << "can't write " << name << "\n";
    return 0;
  }
  return 1;
}
