// The example's transitions as the behaviour pass builds them: a guard is
// the mode atom merged with the guarding atom into one "and" formula, the
// mode atom first; every other formula holds one atom and no operator.
#include "therm_behaviour.h"

namespace {

struct Row {
  const char* from;
  const char* guard;  // atom id, or null
  bool guardSign;     // false for "!="
  const char* to;
  const char* type;
  double p;
  bool idle;
};

// Creation order: the definitions list them last to first.
const Row kThermostat[] = {
    {"on", nullptr, true, "unknown", "Fail", 0.001, false},
    {"off", nullptr, true, "unknown", "Fail", 0.001, false},
    {"on", "R1.c1=c12", true, "stuck_on", "Fail", 0.01, false},
    {"off", "R1.c1=c10", true, "stuck_off", "Fail", 0.01, false},
    {"stuck_on", nullptr, true, "stuck_on", "Nominal", 1.0, true},
    {"stuck_off", nullptr, true, "stuck_off", "Nominal", 1.0, true},
    {"unknown", nullptr, true, "unknown", "Nominal", 1.0, true},
    {"off", "R1.c1=c10", false, "off", "Nominal", 0.999, true},
    {"on", "R1.c1=c12", false, "on", "Nominal", 0.999, true},
    {"on", "R1.c1=c12", true, "off", "Nominal", 0.99, false},
    {"off", "R1.c1=c10", true, "on", "Nominal", 0.99, false},
};

const Row kRoom[] = {
    {"unknown", nullptr, true, "unknown", "Nominal", 1.0, true},
    {"open", nullptr, true, "open", "Nominal", 0.99, true},
    {"closed", nullptr, true, "closed", "Nominal", 0.99, true},
    {"open", "R1.cmdin=close", true, "closed", "Nominal", 0.99, false},
    {"closed", "R1.cmdin=open", true, "open", "Nominal", 0.99, false},
};

void addRows(ThermRoom& m, Comp* c, const Row* rows, size_t n) {
  const std::string mode = c->var_name + ".mode=";
  for (size_t i = 0; i < n; ++i) {
    const Row& r = rows[i];
    std::vector<Lit> pre{{m.at(mode + r.from), true}};
    if (r.guard != nullptr) pre.push_back({m.at(r.guard), r.guardSign});
    Transition* t = m.addTransition(c, pre, {{m.at(mode + r.to), true}}, r.type, r.p, r.idle);
    if (r.guard != nullptr) t->pre->setOperat("and");
  }
}

}  // namespace

void addExampleBehaviour(ThermRoom& m) {
  m.tMode->setCurrentState("off");
  m.cmdin->setCurrentState("none");
  m.c1->setCurrentState("c10");
  m.rMode->setCurrentState("closed");
  m.room->cmd_in = new std::vector<CommandVar*>{m.cmdin};
  addRows(m, m.therm, kThermostat, sizeof kThermostat / sizeof *kThermostat);
  addRows(m, m.room, kRoom, sizeof kRoom / sizeof *kRoom);
}
