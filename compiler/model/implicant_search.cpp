// The search of prime implicants. A set of candidates is tested twice on a
// fresh copy of the scratch trajectory: with the target true (no solution:
// the set contradicts it) and with the target false (no solution: the set
// implies it). The engine answers exactly from the clauses, whatever the
// table holds so far, so the result depends neither on names nor on the
// order of the targets. Sets grow one candidate at a time, at most one atom
// per variable, each built once, and a set that holds a found implicant is
// never tested, so every implicant recorded is minimal.
#include "implicant_search.h"

#include <algorithm>
#include <ctime>
#include <iostream>

#include "Atom.h"
#include "CommandVar.h"
#include "Comp.h"
#include "StateVar.h"
#include "instances.h"
#include "itms.h"
#include "scratch_trajectory.h"

namespace {

bool isTarget(Atom* a, int mode) {
  StateVar* v = a->getStateVar();
  if (v == nullptr) return false;
  const std::string& type = v->type;
  bool target = type == "Dependent" || type == "Observable" ||
                (type == "Command" && static_cast<CommandVar*>(v)->exo);
  if (target && mode == 4 && a->getRefTransPre()->empty()) return false;
  return target;
}

bool candidateVar(StateVar* v) {
  if (v->type == "Mode" || v->type == "Cond") return true;
  return v->type == "Command" && !static_cast<CommandVar*>(v)->exo;
}

// Labels the target and the set on a copy of the scratch trajectory and
// tells whether the engine finds a labelling that the clauses admit.
bool consistent(const Implicant& set, Atom* target, bool targetValue, Trajectory* fake,
                itms* reasoner) {
  auto* copy = new Trajectory(fake, 1);
  State* s = copy->getLastState();
  s->locked = false;
  SignedElts props;
  TrajEl* t = reasoner->getElt(target->getId(), s, copy, 0);
  if (t != nullptr) props.insert(std::make_pair(targetValue, t));
  for (Atom* a : set) {
    TrajEl* e = reasoner->getElt(a->getId(), s, copy, 0);
    if (e != nullptr) props.insert(std::make_pair(true, e));
  }
  std::vector<ItmsRes*>* results =
      reasoner->testImplicants(&props, nullptr, s, nullptr, false, 100.0, 0.0, copy, 0, false, 1);
  bool found = !results->empty();
  for (ItmsRes* r : *results) {
    if (r->state != s) r->clear();
    delete r;
  }
  delete results;
  delete copy;  // s with it: the engine never deletes the State it was given
  return found;
}

}  // namespace

Trajectory* initFakeTrajectory(itms*) { return new Trajectory(DataManager::active_atoms); }

void getImportedComps(Comp* c, std::vector<Comp*>* list) {
  if (c == nullptr || c->imported_comps == nullptr) return;
  for (Comp* d : *c->imported_comps) {
    if (d == nullptr || std::find(list->begin(), list->end(), d) != list->end()) continue;
    list->push_back(d);
    getImportedComps(d, list);
  }
}

bool hasStVar(const Implicant& set, Atom* c, const std::vector<Atom*>& met) {
  for (Atom* a : set) {
    if (a == c || a->getStateVar() == c->getStateVar()) return true;
    if (std::find(met.begin(), met.end(), a) != met.end()) return true;
  }
  return false;
}

bool inImplicants(const Implicant& set, ImplicantList* implicants) {
  for (Implicant* implicant : *implicants) {
    bool within = true;
    for (Atom* a : *implicant)
      if (std::find(set.begin(), set.end(), a) == set.end()) within = false;
    if (within) return true;
  }
  return false;
}

PiAnswer satisTms(const Implicant& set, Atom* target, Trajectory* fake, itms* reasoner,
                  ImplicantList* implicants) {
  if (!consistent(set, target, true, fake, reasoner)) return PI_INCONSISTENT;
  if (consistent(set, target, false, fake, reasoner)) return PI_EXTEND;
  std::cout << "\t=> ";
  for (Atom* a : set) std::cout << a->getId() << " /\\ ";
  std::cout << "\n";
  implicants->push_back(new Implicant(set));
  return PI_IMPLICANT;
}

bool insertAtomInVec(Atom* target, Atom* c, const Implicant& set, SetsBySize* sets,
                     Trajectory* fake, itms* reasoner, ImplicantList* implicants) {
  Implicant grown(set);
  grown.push_back(c);
  if (inImplicants(grown, implicants)) return false;
  if (satisTms(grown, target, fake, reasoner, implicants) != PI_EXTEND) return false;
  sets->insert(std::make_pair(static_cast<int>(grown.size()), new Implicant(grown)));
  return true;
}

std::vector<Atom*>* enumSingletons(std::vector<Comp*>* comps, SetsBySize* sets, Atom* target,
                                   Trajectory* fake, itms* reasoner, ImplicantList* implicants,
                                   int mode) {
  std::cout << "\t( " << comps->size() << " comp )\n";
  auto* candidates = new std::vector<Atom*>();
  for (Comp* c : *comps)
    for (StateVar* v : *c->getStateVariables()) {
      if (!candidateVar(v)) continue;
      for (Atom* a : *v->getAtomLinks()) {
        if (v->type == "Mode" && a->getValue() == "unknown") continue;
        if (mode == 2 && a->fault) continue;
        if (mode == 3 && comps->size() > 5) {
          candidates->push_back(a);
          continue;
        }
        Implicant alone(1, a);
        if (satisTms(alone, target, fake, reasoner, implicants) != PI_EXTEND) continue;
        candidates->push_back(a);
        sets->insert(std::make_pair(1, new Implicant(alone)));
      }
    }
  return candidates;
}

bool enumNextSize(Atom* target, std::vector<Atom*>* candidates, SetsBySize* sets, unsigned int k,
                  Trajectory* fake, itms* reasoner, ImplicantList* implicants, unsigned int) {
  bool stored = false;
  std::vector<Atom*> met;
  for (Atom* c : *candidates) {
    met.push_back(c);
    // Sets are recorded under k only: the range of k - 1 stays as it is.
    auto range = sets->equal_range(static_cast<int>(k) - 1);
    for (auto it = range.first; it != range.second; ++it) {
      if (hasStVar(*it->second, c, met)) continue;
      if (insertAtomInVec(target, c, *it->second, sets, fake, reasoner, implicants)) stored = true;
    }
  }
  return stored;
}

bool cartVec(std::vector<Implicant*>* sets, std::vector<Atom*>* candidates, unsigned int r) {
  bool changed = false;
  std::vector<Implicant*> made;
  for (Implicant* set : *sets) {
    if (set->size() < r) continue;
    const Implicant before(*set);
    std::vector<Atom*> met;
    bool grown = false;
    for (Atom* c : *candidates) {
      met.push_back(c);
      if (hasStVar(before, c, met)) continue;
      if (!grown) {
        set->push_back(c);
        grown = true;
      } else {
        auto* another = new Implicant(before);
        another->push_back(c);
        made.push_back(another);
      }
      changed = true;
    }
  }
  sets->insert(sets->end(), made.begin(), made.end());
  return changed;
}

// Every set built is tested, the first included; a set that holds an
// implicant found before is not. The sets are built whole rather than by
// size, so an implicant found may hold a smaller one: it is shrunk to a
// prime implicant before it is kept, and kept once.
void enumCompleteSize(Atom* target, std::vector<Atom*>* candidates, Trajectory* fake,
                      itms* reasoner, ImplicantList* implicants) {
  std::vector<Implicant*> sets;
  for (Atom* c : *candidates) sets.push_back(new Implicant(1, c));
  std::cout << "single size: " << sets.size() << "\n";
  for (unsigned int r = 0;; ++r) {
    bool changed = cartVec(&sets, candidates, r);
    std::cout << "candis size: " << sets.size() << "\n";
    if (!changed) break;
  }
  std::cout << "candidates size: " << sets.size() << "\n";
  for (Implicant* set : sets) {
    if (!inImplicants(*set, implicants) &&
        satisTms(*set, target, fake, reasoner, implicants) == PI_IMPLICANT) {
      Implicant* found = implicants->back();
      implicants->pop_back();
      shrinkImplicant(found, target, fake, reasoner);
      if (inImplicants(*found, implicants))
        delete found;  // the same prime implicant as one kept before
      else
        implicants->push_back(found);
    }
    delete set;
  }
}

void shrinkImplicant(Implicant* set, Atom* target, Trajectory* fake, itms* reasoner) {
  for (size_t i = 0; i < set->size();) {
    Implicant rest(*set);
    rest.erase(rest.begin() + static_cast<long>(i));
    // Implication holds for every superset: one pass leaves no atom that
    // could go.
    if (!rest.empty() && !consistent(rest, target, false, fake, reasoner))
      set->erase(set->begin() + static_cast<long>(i));
    else
      ++i;
  }
}

ImplicantList* enumPI(Atom* target, Trajectory* fake, itms* reasoner, int mode) {
  auto* implicants = new ImplicantList();
  Comp* own = target->getVarComp();
  std::vector<Comp*> comps;
  getImportedComps(own, &comps);
  // An import cycle may lead back to the target's own component: it comes last, once.
  comps.erase(std::remove(comps.begin(), comps.end(), own), comps.end());
  if (own != nullptr) comps.push_back(own);

  // A target that the clauses make true by themselves is implied by the
  // empty set: no set of candidates is a prime implicant of it.
  if (!consistent(Implicant(), target, false, fake, reasoner)) {
    std::cout << "Warning: no prime implicants found for " << target->getId() << "\n";
    return implicants;
  }

  SetsBySize sets;
  std::vector<Atom*>* candidates =
      enumSingletons(&comps, &sets, target, fake, reasoner, implicants, mode);
  if (mode == 3) {
    enumCompleteSize(target, candidates, fake, reasoner, implicants);
  } else {
    for (unsigned int k = 1; k < candidates->size();) {
      ++k;
      if (!enumNextSize(target, candidates, &sets, k, fake, reasoner, implicants,
                        static_cast<unsigned int>(comps.size())))
        break;
    }
  }
  for (auto& entry : sets) delete entry.second;
  delete candidates;
  if (implicants->empty())
    std::cout << "Warning: no prime implicants found for " << target->getId() << "\n";
  return implicants;
}

int enumAllPI(itms* reasoner, int mode, const std::string& appliName,
              const std::vector<s_component*>* instances) {
  auto* table = new PiTable();
  int read = reasoner->readPI(table, appliName);
  if (reasoner->piTable != table) delete reasoner->piTable;
  reasoner->piTable = table;
  if (read == 1) return 1;
  if (read == -1) std::cout << "error while reading prime implicants file\n";

  Trajectory* fake = initFakeTrajectory(reasoner);
  std::cout << "generating prime implicants " << (mode == 2 ? "( nominal propositions only )" : "")
            << " ...";
  std::clock_t start = std::clock();
  if (instances != nullptr)
    for (s_component* rec : *instances) {
      Comp* c = rec != nullptr ? rec->comp : nullptr;
      if (c == nullptr || c->atoms == nullptr) continue;
      for (const auto& entry : *c->atoms) {
        Atom* target = entry.second;
        if (!isTarget(target, mode)) continue;
        std::cout << "\nsearching " << target->getId() << "... \n";
        table->addPIAtom(target, enumPI(target, fake, reasoner, mode));
      }
    }
  std::cout << static_cast<double>(std::clock() - start) / 1000000.0 << " seconds.\n";
  delete fake;
  // After a read error the file stays as it was.
  return read == 0 ? table->writePI(appliName.c_str()) : 1;
}
