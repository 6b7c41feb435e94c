// The compiler's discrete transition: guard and target state formulas, type
// word, probabilities, idle flag and mapping functions. Building one links it
// into the atoms it names (pre and post references, fault marks, idle link)
// and finds its mode variable, source and target atoms. Same class name as
// the runtime's transition, another layout.
#pragma once

#include <ext/hash_map>
#include <string>
#include <vector>

class Atom;
class Formula;
class MapFunc;
class StateFormula;
class StateVar;

class Transition {
 public:
  int id;                 // set by transition numbering
  std::string type;       // "Nominal" or "Fail"
  StateVar* modeVar;      // variable of the guard's first positive "Mode" literal; may be null
  Atom* source;           // that literal's atom; null with modeVar
  Atom* target;           // last post atom of modeVar; null when there is none
  double proba;
  double weight;          // proba / transitions of the component, set by numbering
  double guardProba;      // proba / guard count of modeVar, set by numbering; 0 without modeVar
  double proba2;          // second number of a "Nominal" transition
  StateFormula* pre;      // owned; may be null
  StateFormula* post;     // owned; null only with numbered posts
  int postCount;
  __gnu_cxx::hash_map<int, StateFormula*>* posts;  // numbered posts; null in the compiler's forms
  std::vector<Formula*>* formulas;                 // side formulas; owned with their elements
  bool idle;
  bool commanded;
  std::vector<MapFunc*>* mf;  // vector owned, functions not; null until the behaviour pass makes it
  int genNum;                 // number under which the code generator wrote the transition

  Transition(StateFormula* pre, StateFormula* post, std::string type, double proba,
             double proba2, bool idle);
  ~Transition();
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  void setID(int n) { id = n; }
  std::string getType() const { return type; }
  void addRefToAtoms();
  void showTransition() const;
};
