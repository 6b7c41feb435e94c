// A discrete transition of a component: guard, target formula (or numbered
// targets for a transition of several steps), type word, probability and
// idle flag. At construction it links itself to the atoms its formulas
// mention, and learns its mode variable and source and target mode atoms.
#pragma once

#include <string>
#include <vector>

#include "gnu_hash_map.h"

class Atom;
class Formula;
class MapFunc;
class StateFormula;
class StateVar;

class Transition {
 public:
  int trans_id;                  // written by generated code, renumbered at run-time set-up
  std::string type;              // "Nominal", "Fail" or another word of the model
  StateVar* modeVar;             // variable of the guard's first positive "Mode" literal; may be null
  Atom* from;                    // that literal's atom; null with modeVar
  Atom* to;                      // the atom of modeVar in the target formula; may be null
  double proba;                  // probability given at construction
  double weight;                 // proba / transitions of the component, set at run-time set-up
  double guardProba;             // proba / guard count of modeVar, set at run-time set-up
  double secondProba;            // stored only
  StateFormula* pre;             // guard; owned
  StateFormula* post;            // target of a one-step transition; owned; null with posts
  int duration;                  // steps the transition takes
  __gnu_cxx::hash_map<int, StateFormula*>* posts;  // step offset -> target; not owned
  std::vector<Formula*>* formulas;  // side formulas; owned with their elements
  bool idle;
  bool commanded;
  std::vector<MapFunc*>* mf;     // mapping functions; vector owned, functions not; may be null

  Transition(StateFormula* pre, StateFormula* post, std::string type);
  Transition(StateFormula* pre, StateFormula* post, std::string type, double proba);
  Transition(StateFormula* pre, StateFormula* post, std::string type, double proba, bool idle);
  Transition(StateFormula* pre, StateFormula* post, std::string type, double proba,
             double secondProba, bool idle);
  Transition(StateFormula* pre, __gnu_cxx::hash_map<int, StateFormula*>* posts, std::string type,
             double proba);
  ~Transition();
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  void setID(int id) { trans_id = id; }
  std::string getType() const { return type; }
  bool eq(Transition* t) const { return trans_id == t->trans_id; }
  void addRefToAtoms();
  void refAtomPre(bool sign, Atom* a);
  void refAtomPost(Atom* a);
  void addFormulaToTrans(Formula* f) { formulas->push_back(f); }
  void showMove() const;
  // Writes the transition's line to std::cout and flushes it; the text is
  // made once and made again only when the fields it shows have changed.
  void showTransition() const;
  // The same line appended to text, for a listing written in one call.
  void appendShown(std::string& text) const;

 private:
  void finishConstruction();
  bool shownTextHolds() const;
  // shownText_ made again when the fields it shows have changed.
  const std::string& shownText() const;

  // What showTransition last wrote, with the fields it was made from.
  mutable std::string shownText_;
  mutable int shownId_ = -1;
  mutable double shownProba_ = 0.0;
  mutable bool shownIdle_ = false;
  mutable std::string shownType_;
  mutable size_t shownFormulas_ = 0;
};
