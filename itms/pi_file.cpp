// Reading a ".pi" file into a prime-implicant table: the one reader of the
// format that PiTable::writePI writes, shared by the runtime and the model
// compiler, so that a file read and written again keeps every line, those
// of atoms without implicants too. Atoms are found through the caller's
// look-up, which never adds an entry, so an unknown id leaves nothing behind
// but the message.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "PiTable.h"

namespace {

// Pieces between separators; the last runs to the end of the text.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(separator, from);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(from));
      return pieces;
    }
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

void release(ImplicantList* list) {
  for (Implicant* implicant : *list) delete implicant;
  delete list;
}

}  // namespace

int PiTable::readPI(const std::string& name, const PiAtomLookup& lookup) {
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) {
    std::cout << "can't open " << name << "\n";
    return 0;
  }
  std::cout << "*** File " << name << " found. Reading file...\n";
  std::string text;
  char buffer[1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer - 1, file)) > 0) text.append(buffer, n);
  bool failed = std::ferror(file) != 0;  // a directory, for one, opens but does not read
  std::fclose(file);
  if (failed) {
    std::cerr << "can't read " << name << "\n";
    return -1;
  }

  for (size_t from = 0, end; from < text.size(); from = end + 1) {
    end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (line.empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      std::cerr << "No ':' on a line of " << name << ": " << line << "\n";
      return -1;
    }
    std::string id = line.substr(0, colon);
    Atom* a = lookup(id, true);
    if (a == nullptr) {
      std::cerr << "Atom not found: " << id << "\n";
      return -1;
    }
    // "id:" alone is an entry without implicants, as the writer writes it.
    auto* list = new ImplicantList();
    if (colon + 1 == line.size()) {
      addPIAtom(a, list);
      continue;
    }
    std::vector<std::string> pieces = split(line.substr(colon + 1), ',');
    for (const std::string& piece : pieces) {
      auto* implicant = new Implicant();
      list->push_back(implicant);
      for (const std::string& atomId : split(piece, ' ')) {
        Atom* b = lookup(atomId, false);
        if (b == nullptr) {
          std::cerr << "Atom not found: " << atomId << "\n";
          release(list);
          return -1;
        }
        implicant->push_back(b);
      }
    }
    addPIAtom(a, list);
  }
  return 1;
}
