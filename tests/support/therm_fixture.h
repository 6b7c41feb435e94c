// The discrete part of the thermostat-and-room example, assembled by hand
// exactly as its generated start-up code assembles it: the component classes
// `room` and `therm` with their variables, atoms (in creation order),
// condition-map entries and transitions (numbered 0-15), then the start-up's
// 23 internal clauses and its cross references, the thermostat guards on the
// room's condition atoms included. The continuous part is left out.
// Any test may link it; it also defines `Trajectory::twd` (5).
#pragma once

#include "Comprt.h"

namespace therm_fixture {

class therm;

class room : public Comp {
 public:
  room(string na, vector<CommandVar*>* in, vector<CommandVar*>* out, therm* thi);
  ~room();
  void init();
  therm* th;
  CommandVar* room_cmdin;
  Atom* room_cmdin_none;
  Atom* room_cmdin_open;
  Atom* room_cmdin_close;
  CondVar* room_c1;
  Atom* room_c1_c12;
  Atom* room_c1_c11;
  Atom* room_c1_c10;
  ModeVar* room_mode;
  Atom* room_mode_closed;
  Atom* room_mode_open;
  Atom* room_mode_unknown;
  StateFormula *room_stf22, *room_stf23;
  Transition* room_t11;
  StateFormula *room_stf24, *room_stf25;
  Transition* room_t12;
  StateFormula *room_stf26, *room_stf27;
  Transition* room_t13;
  StateFormula *room_stf28, *room_stf29;
  Transition* room_t14;
  StateFormula *room_stf30, *room_stf31;
  Transition* room_t15;
};

class therm : public Comp {
 public:
  therm(string na, vector<CommandVar*>* in, vector<CommandVar*>* out, room* rmi);
  ~therm();
  void init();
  room* rm;
  ModeVar* therm_mode;
  Atom* therm_mode_off;
  Atom* therm_mode_on;
  Atom* therm_mode_stuck_on;
  Atom* therm_mode_stuck_off;
  Atom* therm_mode_unknown;
  StateFormula *therm_stf0, *therm_stf1;
  Transition* therm_t0;
  StateFormula *therm_stf2, *therm_stf3;
  Transition* therm_t1;
  StateFormula *therm_stf4, *therm_stf5;
  Transition* therm_t2;
  StateFormula *therm_stf6, *therm_stf7;
  Transition* therm_t3;
  StateFormula *therm_stf8, *therm_stf9;
  Transition* therm_t4;
  StateFormula *therm_stf10, *therm_stf11;
  Transition* therm_t5;
  StateFormula *therm_stf12, *therm_stf13;
  Transition* therm_t6;
  StateFormula *therm_stf14, *therm_stf15;
  Transition* therm_t7;
  StateFormula *therm_stf16, *therm_stf17;
  Transition* therm_t8;
  StateFormula *therm_stf18, *therm_stf19;
  Transition* therm_t9;
  StateFormula *therm_stf20, *therm_stf21;
  Transition* therm_t10;
};

// One model per object: created as the start-up creates it, released with
// everything it made (components, atoms, clauses) when destroyed.
class ThermModel {
 public:
  ThermModel();
  ~ThermModel();
  ThermModel(const ThermModel&) = delete;
  ThermModel& operator=(const ThermModel&) = delete;

  room* R1;                    // component "room", type "room", var_name "R1"
  therm* T1;                   // component "thermostat", type "therm", var_name "T1"
  std::vector<Clause*>* cls;   // the 23 internal clauses, in creation order

  // Every atom of the clauses under its id, first occurrence kept, as the
  // reasoner loads the model's active atoms. The caller owns the map.
  cstr_hash_map<Atom*>* activeAtoms() const;
  // Labels as the reasoner's set-up leaves them: each variable's current
  // value true with propagation number 1, its other atoms false.
  void setInitialLabels();
  // The 16 transitions in number order: the thermostat's 0-10, the room's 11-15.
  std::vector<Transition*> allTransitions() const;
};

}  // namespace therm_fixture
