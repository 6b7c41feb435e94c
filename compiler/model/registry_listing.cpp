// The registry's listings on standard output for the print command (its
// components, atoms and every variable), and its one warning (an unknown
// component name) on standard error.
#include <iostream>

#include "Atom.h"
#include "Comp.h"
#include "DataManager.h"
#include "StateVar.h"
#include "instances.h"
#include "registry_listing.h"
#include "vk_listings.h"

void DataManager::showComps() {
  for (const auto& e : *active_comps)
    std::cout << e.second->type << " -- " << e.second->name << " ( " << e.second->var_name
              << " )\n";
  std::cout << "\n";
}

bool DataManager::showComp(const char* name) {
  auto it = active_comps->find(name);
  if (it == active_comps->end()) {
    dataError(1, 1);
    return false;
  }
  it->second->showComp();
  return true;
}

void DataManager::showAtoms() {
  for (const auto& e : *active_atoms) {
    e.second->showAtom(false);
    std::cout << " ";
  }
  std::cout << "\n";
}

// Components have no graph of their own in the compiler: a name that is no
// component is reported as by showComp.
bool DataManager::graphComp(const char* name) {
  if (active_comps->find(name) != active_comps->end()) return true;
  dataError(1, 1);
  return false;
}

// The compiler reports only kind 1 (a warning); code 1 is its one text.
void DataManager::dataError(long kind, long code) {
  if (kind != 1) return;
  std::cout.flush();
  std::cerr << "Warning.\n  ..." << (code == 1 ? "component doesn't exist." : "") << "\n";
}

namespace {

// The registry's members are static; this view only reaches them and is
// never destroyed (destroying a registry frees the model).
DataManager& registry() {
  static DataManager* view = new DataManager();
  return *view;
}

}  // namespace

void printComps() {
  std::fflush(stdout);
  registry().showComps();
  std::cout.flush();
}

bool printComp(const char* name) {
  std::fflush(stdout);
  bool shown = registry().showComp(name);
  std::cout.flush();
  return shown;
}

void printAtoms() {
  std::fflush(stdout);
  registry().showAtoms();
  std::cout.flush();
}

void printAllVars() {
  std::cout << "Discrete variables:\n";
  if (variables_disc != nullptr)
    for (const auto& p : *variables_disc) p.second->showValues();
  std::cout << "\nContinuous variables:\n";
  std::cout.flush();
  printDic();
  std::printf("\n");
}
