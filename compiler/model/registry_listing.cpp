// The registry's listings on standard output for the print command, and its
// one warning (an unknown component name) on standard error.
#include <iostream>

#include "Atom.h"
#include "Comp.h"
#include "DataManager.h"

void DataManager::showComps() {
  for (const auto& e : *active_comps)
    std::cout << e.second->type << " -- " << e.second->name << " ( " << e.second->var_name
              << " )\n";
  std::cout << "\n";
}

void DataManager::showComp(const char* name) {
  auto it = active_comps->find(name);
  if (it == active_comps->end()) {
    dataError(1, 1);
    return;
  }
  it->second->showComp();
}

void DataManager::showAtoms() {
  for (const auto& e : *active_atoms) {
    e.second->showAtom(false);
    std::cout << " ";
  }
  std::cout << "\n";
}

// Components have no graph of their own in the compiler.
void DataManager::graphComp(const char*) {}

// The compiler reports only kind 1 (a warning); code 1 is its one text.
void DataManager::dataError(long kind, long code) {
  if (kind != 1) return;
  std::cout.flush();
  std::cerr << "Warning.\n  ..." << (code == 1 ? "component doesn't exist." : "") << "\n";
}
