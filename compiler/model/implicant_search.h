// The prime-implicant step of compile: for every target atom (a value of a
// dependent, observable or exogenous command variable) the minimal sets of
// mode, condition and command atoms of its component and the components it
// imports that make it true under the compiled clauses. The table is read
// from "<appli>.pi" when that file exists, else searched and written there.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "PiTable.h"

class Atom;
class Comp;
class Trajectory;
class itms;
struct s_component;

// What the test of one set answers.
enum PiAnswer {
  PI_EXTEND,        // consistent with the target without implying it
  PI_IMPLICANT,     // implies the target: appended to the implicants
  PI_INCONSISTENT,  // contradicts the target
};

// Sets of candidates by size, insertion order within a size.
typedef std::multimap<int, Implicant*> SetsBySize;

// The step that compile runs when the option prime_implicants is not 0, the
// option's value being the mode: 1 by increasing size, 2 the same without
// fault atoms among the candidates, 3 complete sets, 4 as 1 with only the
// targets that a transition guard names; any other value as 1. Targets are
// the atoms of the instances in the given order (compile passes `oco`, the
// instances by creation rank), which the step leaves as they are for later
// compiles; a null list has no target. Fills reasoner->piTable; returns 0
// when the file had to be written and could not be (reported), else 1.
int enumAllPI(itms* reasoner, int mode, const std::string& appliName,
              const std::vector<s_component*>* instances);

// The implicants of one target: a new list, possibly empty.
ImplicantList* enumPI(Atom* target, Trajectory* fake, itms* reasoner, int mode);
// The candidates of a target (a new list), each tested alone: the ones that
// extend are kept and recorded under size 1.
std::vector<Atom*>* enumSingletons(std::vector<Comp*>* comps, SetsBySize* sets, Atom* target,
                                   Trajectory* fake, itms* reasoner, ImplicantList* implicants,
                                   int mode);
// The sets of size k from those of size k - 1; true when one was recorded.
bool enumNextSize(Atom* target, std::vector<Atom*>* candidates, SetsBySize* sets, unsigned int k,
                  Trajectory* fake, itms* reasoner, ImplicantList* implicants, unsigned int nComps);
// Mode 3: every complete set built from the candidates is tested; each
// implicant found is shrunk to a prime one.
void enumCompleteSize(Atom* target, std::vector<Atom*>* candidates, Trajectory* fake,
                      itms* reasoner, ImplicantList* implicants);
// Drops from set, one atom after the other, every atom without which the
// rest still implies target (never the last one): set becomes prime.
void shrinkImplicant(Implicant* set, Atom* target, Trajectory* fake, itms* reasoner);
// One pass of complete-set building over sets of at least r atoms; true when
// a set grew or a new one was made.
bool cartVec(std::vector<Implicant*>* sets, std::vector<Atom*>* candidates, unsigned int r);
// The test of one set: the target true with the set, then false with it.
PiAnswer satisTms(const Implicant& set, Atom* target, Trajectory* fake, itms* reasoner,
                  ImplicantList* implicants);
// The set followed by c, unless it holds an implicant already found; true
// when it was tested and extends (then it is recorded under its size).
bool insertAtomInVec(Atom* target, Atom* c, const Implicant& set, SetsBySize* sets, Trajectory* fake,
                     itms* reasoner, ImplicantList* implicants);
// Some implicant lies wholly within set.
bool inImplicants(const Implicant& set, ImplicantList* implicants);
// set holds c, an atom of c's variable, or an atom of met.
bool hasStVar(const Implicant& set, Atom* c, const std::vector<Atom*>& met);
// Appends the components c imports, transitively and depth first, each once.
void getImportedComps(Comp* c, std::vector<Comp*>* list);
// The scratch trajectory over every registered atom.
Trajectory* initFakeTrajectory(itms* reasoner);
