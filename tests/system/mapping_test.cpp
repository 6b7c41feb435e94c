// Mapping functions on the small "tank" record: one assignment by the kind
// of the variable's value and whether it is measured, the mapping of a
// simulation step with conditional functions, and the re-initialisation
// that checks the measures with threshold 1 right after a mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MapFunc.h"
#include "Trajectory.h"
#include "Transition.h"
#include "capture.h"
#include "runtime_record_fixture.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "tirva_mapping.h"
#include "vesk-runt.h"
#include "vk_release.h"

namespace {

using record_fixture::H;
using record_fixture::QIN;
using record_fixture::QOUT;
using record_fixture::TankRecord;

s_Objet* object(objType type, double inf, double sup, unsigned char infClosed = 1,
                unsigned char supClosed = 1) {
  s_Objet* o = static_cast<s_Objet*>(new_malloc(sizeof(s_Objet)));
  o->type = type;
  o->val = inf;
  o->rng = {inf, sup, infClosed, supClosed};
  return o;
}
s_Objet* real(double v) { return object(OBJ_REAL, v, 0); }
s_Objet* range(double inf, double sup) { return object(OBJ_RANGE, inf, sup); }

// A value as text: "3" for a real, "[2, 5]" or "(2, 8)" for a range.
std::string text(const s_Objet* o) {
  char buf[96];
  if (o == nullptr) return "null";
  if (o->type == OBJ_REAL) {
    std::snprintf(buf, sizeof buf, "%g", o->val);
  } else if (o->type == OBJ_RANGE) {
    std::snprintf(buf, sizeof buf, "%c%g, %g%c", o->rng.infClosed ? '[' : '(', o->rng.inf, o->rng.sup,
                  o->rng.supClosed ? ']' : ')');
  } else {
    std::snprintf(buf, sizeof buf, "kind %d", static_cast<int>(o->type));
  }
  return buf;
}

void assign(s_Objet*& slot, s_Objet* value) {
  free(slot);
  slot = value;
}

// One assignment by the kind of the variable's current value and whether
// it is measured (tank.h is, tank.Qout and tank.Qin are not).
TEST(MappingAssignment, ByKindOfValueAndMeasure) {
  struct Case {
    const char* name;
    int var;
    s_Objet* (*old)();
    s_Objet* (*mapped)();
    const char* oldAfter;
    const char* newAfter;
    const char* mesAfter;  // null: the variable is not measured
  } cases[] = {
      {"range onto a range widens to the hull", QOUT, [] { return range(3, 8); },
       [] { return range(2, 5); }, "[2, 8]", "10", nullptr},
      {"range inside the value keeps the value's bounds", QOUT, [] { return range(1, 9); },
       [] { return range(2, 5); }, "[1, 9]", "10", nullptr},
      {"each bound keeps the flag of the range it comes from", QOUT,
       [] { return object(OBJ_RANGE, 3, 8, 0, 1); }, [] { return object(OBJ_RANGE, 2, 5, 1, 0); },
       "[2, 8]", "10", nullptr},
      {"open bounds that reach the hull stay open", QOUT,
       [] { return object(OBJ_RANGE, 3, 8, 1, 0); }, [] { return object(OBJ_RANGE, 2, 5, 0, 1); },
       "(2, 8)", "10", nullptr},
      {"a bound reached by both is closed when either is", QOUT,
       [] { return object(OBJ_RANGE, 2, 8, 0, 0); }, [] { return object(OBJ_RANGE, 2, 8, 1, 0); },
       "[2, 8)", "10", nullptr},
      {"a point mapped onto itself stays the point", QOUT, [] { return range(6, 6); },
       [] { return range(6, 6); }, "[6, 6]", "10", nullptr},
      {"a point at the value's bound stays inside", QOUT, [] { return range(3, 8); },
       [] { return range(8, 8); }, "[3, 8]", "10", nullptr},
      {"real onto a range becomes the real", QOUT, [] { return range(0, 500); },
       [] { return real(7); }, "7", "10", nullptr},
      {"real onto a real sets the old and the new value", QIN, [] { return real(1); },
       [] { return real(3); }, "3", "3", nullptr},
      {"measured real takes the real, its measure stays", H, [] { return real(4); },
       [] { return real(42); }, "42", "42", "1010"},
      {"measured range widens to the hull, its measure stays", H, [] { return range(3, 8); },
       [] { return range(2, 5); }, "[2, 8]", "5", "1010"},
      {"measured range mapped to a real becomes the real, its measure stays", H, [] { return range(3, 8); },
       [] { return real(6); }, "6", "5", "1010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TankRecord tank;
    s_Variable* v = tank.rt->dico[c.var];
    assign(v->oldVal, c.old());
    assign(v->newVal, real(c.var == H ? 5 : 10));
    v->deter = 0;
    s_Objet* x = c.mapped();
    applyMFBounds(tank.rt, v, x);
    free(x);
    EXPECT_EQ(text(v->oldVal), c.oldAfter);
    EXPECT_EQ(text(v->newVal), c.newAfter);
    if (c.mesAfter != nullptr) {
      EXPECT_EQ(text(v->mesVal), c.mesAfter);
    }
    EXPECT_EQ(v->deter, 1);
  }
}

// A value of another kind is left alone; the variable is determined all
// the same.
TEST(MappingAssignment, UnsetValueIsLeftAlone) {
  TankRecord tank;
  s_Variable* v = tank.rt->dico[QOUT];
  assign(v->oldVal, object(OBJ_UNSET, 0, 0));
  v->deter = 0;
  s_Objet* x = real(3);
  applyMFBounds(tank.rt, v, x);
  free(x);
  EXPECT_EQ(v->oldVal->type, OBJ_UNSET);
  EXPECT_EQ(v->deter, 1);
}

// Transition functions of the tank: each with a condition (null, true or
// false) and its assignments (variable name, index in mfc). mfc[0] is the
// constant 5, mfc[2] the value of tank.Qout's constraint variable.
struct Mapping {
  std::vector<MapFunc*> functions;
  std::vector<s_mapfVar*> assignments;
  std::vector<s_Condition*> conditions;

  ~Mapping() {
    for (MapFunc* m : functions) delete m;
    for (s_mapfVar* a : assignments) free(a);
    for (s_Condition* c : conditions) free(c);
  }
  s_Condition* constant(long value) {
    s_Condition* c = mkCond();
    setCondType(c, COND_CONSTANT);
    c->val = value;
    conditions.push_back(c);
    return c;
  }
  MapFunc* function(s_Condition* cond, std::vector<std::pair<const char*, long>> assigns) {
    auto* m = new MapFunc(cond);
    for (const auto& a : assigns) {
      assignments.push_back(mkMapfVar(a.first, a.second));
      m->mvs->push_back(assignments.back());
    }
    functions.push_back(m);
    return m;
  }
};

// Gives the record's one bridge transition the functions; the transition
// belongs to the fixture, its list to the test.
struct WithFunctions {
  Transition* t;
  std::vector<MapFunc*>* saved;
  WithFunctions(Transition* tr, std::vector<MapFunc*> fs) : t(tr), saved(tr->mf) {
    t->mf = new std::vector<MapFunc*>(fs);
  }
  ~WithFunctions() {
    delete t->mf;
    t->mf = saved;
  }
};

// In a simulation step, a function whose condition is false is skipped,
// the others apply in order, and a measured variable that was mapped gets
// its current measure back.
TEST(MappingSimulation, ConditionsAreTestedAndMeasuresRestored) {
  TankRecord tank;
  s_runtime* rt = tank.rt;
  Mapping m;
  MapFunc* never = m.function(m.constant(0), {{"tank.Qout", 0}});
  MapFunc* always = m.function(nullptr, {{"tank.h", 0}});
  MapFunc* holds = m.function(m.constant(1), {{"tank.Qin", 0}});
  WithFunctions with(tank.fill, {never, always, holds});
  assign(rt->dico[QIN]->oldVal, real(1));
  assign(rt->dico[QOUT]->oldVal, real(9));
  for (long i = 0; i < rt->nvar; ++i) rt->dico[i]->deter = rt->dico[i]->cst;
  tank.measures[0] = 1234;
  bool applied = false;
  captureStderr([&] { applied = tirva_applyMappingFuncs(rt, 3.0); });
  EXPECT_TRUE(applied);
  // The function that holds mapped tank.Qin; the one whose condition is
  // false left tank.Qout to its initialisation from its causes.
  EXPECT_EQ(text(rt->dico[QIN]->oldVal), "5");
  EXPECT_NE(text(rt->dico[QOUT]->oldVal), "5");
  EXPECT_NE(text(rt->dico[QOUT]->oldVal), "9");
  // The measured tank.h takes the mapped 5, is determined, and its measure
  // is the current one.
  EXPECT_EQ(text(rt->dico[H]->oldVal), "5");
  EXPECT_EQ(rt->dico[H]->deter, 1);
  EXPECT_EQ(text(rt->dico[H]->mesVal), "1234");
}

// Without functions on the fired transitions nothing is applied.
TEST(MappingSimulation, NoFunctionsNothingApplied) {
  TankRecord tank;
  Mapping m;
  WithFunctions none(tank.fill, {});
  bool applied = true;
  captureStderr([&] { applied = tirva_applyMappingFuncs(tank.rt, 1.0); });
  EXPECT_FALSE(applied);
  delete tank.rt->bridgeTransitions;
  tank.rt->bridgeTransitions = nullptr;
  captureStderr([&] { applied = tirva_applyMappingFuncs(tank.rt, 1.0); });
  EXPECT_FALSE(applied);
}

// A detection step maps as a simulation step does, so that a detection
// predicts what a simulation of the same transitions gives: a function
// whose condition is false is skipped, the others apply; the histories keep
// what the steps wrote (a delayed influence still reads the values from
// before the mapping), and no other record is made. Both modes leave the
// record alike.
TEST(MappingDetection, MapsAsASimulationStepDoes) {
  std::string records[2];
  const long modes[2] = {TRACK_SIMUL, TRACK_DETECT};
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(modes[m]);
    TankRecord tank;
    s_runtime* rt = tank.rt;
    Mapping mapping;
    MapFunc* never = mapping.function(mapping.constant(0), {{"tank.Qout", 0}});
    MapFunc* always = mapping.function(nullptr, {{"tank.Qin", 0}});
    WithFunctions with(tank.fill, {never, always});
    s_Variable* qin = rt->dico[QIN];
    std::vector<std::string> history;
    for (long k = 0; k < qin->histoLn; ++k) history.push_back(text(qin->histo[k]));
    tank.measures[0] = 1234;
    const long before = rt_num;
    captureStderr([&] { tirva_reinitialize(rt, 10.0, modes[m], 3); });
    EXPECT_EQ(text(qin->oldVal), "5");
    EXPECT_EQ(text(qin->newVal), "5");
    for (long k = 0; k < qin->histoLn; ++k) EXPECT_EQ(text(qin->histo[k]), history[static_cast<size_t>(k)]) << k;
    EXPECT_NE(text(rt->dico[QOUT]->oldVal), "5");
    EXPECT_EQ(text(rt->dico[H]->mesVal), "1234");
    EXPECT_EQ(rt_num, before);
    for (long i = 0; i < rt->nvar; ++i) records[m] += std::string(rt->dico[i]->nom) + " " + text(rt->dico[i]->oldVal) + "\n";
  }
  EXPECT_EQ(records[0], records[1]);
}

}  // namespace
