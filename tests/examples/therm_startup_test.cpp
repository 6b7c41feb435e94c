// Start-up of the thermostat-and-room example: runs the generated startinit
// once per process and checks, table by table, the model it leaves behind:
// the registry, both components with their discrete variables, atoms,
// condition records, clauses and transitions, the continuous variables,
// influences, causal graph, constraints and initialisation, the runtime
// record, the generated globals, and a copy of the record.
//
// startinit fills the registry's statics and may run only once, so every
// case reads one model built on first use (see startup()).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DataManager.h"
#include "Scheduler.h"
#include "Trajectory.h"
#include "capture.h"
#include "room.h"
#include "therm.h"
#include "tirva_globals.h"
#include "vk_copy.h"
#include "vk_release.h"

// Defined by the generated start-up unit.
void startinit(Scheduler* sMM);
// R1 and T1 stay null until startinit assigns them, so code that dereferences them or therm_rt has
// to run after startup() has returned.
extern room* R1;
extern therm* T1;
extern runtime therm_rt;
extern long h_pi;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator: non-zero for a block it handed out.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#endif

namespace {

// ---- The model, built once -------------------------------------------------

struct Globals {
  // The snapshot owns a copy of the text, so a later change to the global model_name cannot alter
  // what was recorded before start-up. The pointers below are copied as addresses only.
  std::string model_name;
  int twd;
  bool env_opti;
  long guards_int;
  long h_pi;
  // Null before start-up and equal to therm_rt afterwards. GeneratedGlobals checks both states
  // through this one field.
  s_runtime* tirva_rt;
  room* r1;
  therm* t1;
};

Globals readGlobals() {
  // The initialisers are positional and have to follow the field order of Globals. The
  // neighbouring longs guards_int and h_pi could be swapped without a compile error, and the test
  // would then compare the wrong values.
  return {model_name, Trajectory::twd, env_opti, guards_int, h_pi, tirva_rt, R1, T1};
}

// Keeps the results of the single run, so that cases executed later can still check the state
// before startinit and the text it printed.
struct Startup {
  Globals before;   // the generated globals as static initialisation left them
  std::string out;  // what startinit printed
  std::string err;
};

// The static local runs the lambda on the first call, and later calls return the same object,
// whichever test comes first. An exception leaving the lambda would leave the static
// uninitialised, and the next call would then enter startinit again.
const Startup& startup() {
  static const Startup* s = [] {
    auto* st = new Startup();
    // This has to come before startinit, which overwrites R1, T1 and tirva_rt; afterwards their
    // initial null values can no longer be observed.
    st->before = readGlobals();
    // The application's one scheduler, as the shell makes it; it lives, like
    // the model, until the program ends.
    sMM = new Scheduler(model_name);
    // The stdout capture is nested in the stderr capture so that one call of startinit feeds both.
    // The inner result reaches st->out inside the outer closure, and st->err is assigned once the
    // outer capture returns.
    st->err = captureStderr([&] { st->out = captureStdout([&] { startinit(sMM); }); });
    return st;
  }();
  return *s;
}

// The model's atoms by member, for tables that name them.
Atom* atom(const char* key) {
  // Builds the model if no case has done so yet; without it T1 and R1 in the next line could still
  // be null.
  startup();
  // T1 and R1 have different pointer types, so the casts give the braced list one element type.
  // The search order does not matter for the keys in use, because they begin with therm_ or room_
  // and so belong to one component.
  for (Comp* c : {static_cast<Comp*>(T1), static_cast<Comp*>(R1)}) {
    auto it = c->atoms->find(key);
    if (it != c->atoms->end()) return it->second;
  }
  // ADD_FAILURE marks the test as failed but does not stop it. A caller gets null back, so a
  // mistyped key in a table that is dereferenced directly ends in a crash right after this
  // message.
  ADD_FAILURE() << "no atom under " << key;
  return nullptr;
}

// A null variable turns into readable text, so a missing link shows up as a string mismatch
// instead of a crash. The nom of a non-null variable must itself be non-null, since it is
// converted to std::string.
std::string nom(s_Variable* v) { return v == nullptr ? "(null)" : v->nom; }

// Keeps table order, so comparing the result checks the sequence as well as the content. With n
// equal to 0 the pointer a is not read and may be null.
std::vector<std::string> noms(variable* a, long n) {
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back(nom(a[i]));
  return out;
}

// The counterpart of noms() for influence tables. CausalGraph calls it with null arrays and a
// count of 0, which yields an empty list.
std::vector<std::string> names(influence* a, long n) {
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back(a[i] == nullptr ? "(null)" : a[i]->name);
  return out;
}

// Finds a record by identity, not by content. Null gives -1, which is how ConditionTable writes an
// absent operand; a record that is not in the table gives -1 as well.
long condiIndex(s_Condition* c) {
  for (long i = 0; i < therm_rt->ncondi; ++i)
    if (therm_rt->condi[i] == c) return i;
  return -1;
}

bool isReal(objet o, double v) { return o != nullptr && o->type == OBJ_REAL && o->val == v; }

// Bounds are compared exactly and the closed flags as the integers 1 and 0. The half-line below 0
// in the constraints, for example, is matched by -DBL_MAX, 0, 1, 0.
bool isRange(objet o, double lo, double hi, int loClosed, int hiClosed) {
  return o != nullptr && o->type == OBJ_RANGE && o->rng.inf == lo && o->rng.sup == hi &&
         o->rng.infClosed == loClosed && o->rng.supClosed == hiClosed;
}

// The cases share one model, so a case that changed it would alter what the others see. Cases may
// read the model or build objects of their own.
class ThermStartup : public ::testing::Test {
 protected:
  // Runs before each test body, so the bodies can use T1, R1 and therm_rt in their table
  // initialisers from the first statement on. It also lets a single case be run alone through a
  // filter.
  void SetUp() override { startup(); }
};

// ---- Start-up ----------------------------------------------------------------

TEST_F(ThermStartup, BuildsTheModelSilently) {
  EXPECT_EQ(startup().out, "");
  EXPECT_EQ(startup().err, "");
}

TEST_F(ThermStartup, GeneratedGlobals) {
  const Globals& before = startup().before;
  // Read afresh here, whereas before refers to the stored snapshot. The rows below hold references
  // to both, so the two objects must outlive the loop.
  const Globals after = readGlobals();
  struct Row {
    const char* when;
    const Globals& g;
    s_runtime* record;
  } rows[] = {{"before startinit", before, nullptr}, {"after startinit", after, therm_rt}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.when);
    // These five values are expected to be the same in both rows: static initialisation sets them
    // and startinit leaves them alone. Only the record pointer differs between the rows.
    EXPECT_EQ(r.g.model_name, "therm");
    EXPECT_EQ(r.g.twd, 5);
    EXPECT_TRUE(r.g.env_opti);
    EXPECT_EQ(r.g.guards_int, 1);
    EXPECT_EQ(r.g.h_pi, 0);
    EXPECT_EQ(r.g.tirva_rt, r.record);
  }
  // Checked on the snapshot only. After start-up both pointers are set, and the Components case
  // verifies what they point to.
  EXPECT_EQ(before.r1, nullptr);
  EXPECT_EQ(before.t1, nullptr);
  EXPECT_NE(therm_rt, nullptr);
}

// ---- Registry and components -----------------------------------------------

TEST_F(ThermStartup, RegistryKeysComponentsByNameThermostatFirst) {
  // The registry yields thermostat before room, which is not the ascending order of the names.
  // Code that walks the registry meets the thermostat first, and changing the container's ordering
  // would break this check.
  std::vector<std::string> order;
  for (const auto& e : *DataManager::active_comps) order.push_back(e.first);
  EXPECT_EQ(order, (std::vector<std::string>{"thermostat", "room"}));

  // The last two rows are negative cases: the components' variable names R1 and T1 are not
  // registry keys, and a null comp means that the lookup must fail.
  struct Row {
    const char* key;
    Comp* comp;
  } rows[] = {{"room", R1}, {"thermostat", T1}, {"R1", nullptr}, {"T1", nullptr}};
  for (const Row& r : rows) {
    auto it = DataManager::active_comps->find(r.key);
    // An absent key is mapped to null, so present and absent keys go through the same comparison
    // and end() is not dereferenced.
    Comp* found = it == DataManager::active_comps->end() ? nullptr : it->second;
    EXPECT_EQ(found, r.comp) << r.key;
  }
}

TEST_F(ThermStartup, Components) {
  struct Row {
    Comp* comp;
    const char* name;
    const char* type;
    const char* var_name;
    Comp* other;  // its imported component
    // The atom counts follow from the discrete variables: the room has three with three values
    // each, which makes 9, and the thermostat has one with five values.
    size_t atoms, stateVars, transitions, influences;
    StateVar* command;  // sole entry of cmd_out, or null when cmd_out is null
  } rows[] = {
      {R1, "room", "room", "R1", T1, 9, 3, 5, 6, R1->room_cmdin},
      {T1, "thermostat", "therm", "T1", R1, 5, 1, 11, 1, nullptr},
  };
  // The room is created first: the cross references store its thermostat.
  EXPECT_EQ(R1->th, T1);
  EXPECT_EQ(T1->rm, R1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.comp->name, r.name);
    EXPECT_EQ(r.comp->type, r.type);
    EXPECT_EQ(r.comp->var_name, r.var_name);
    // Each component imports exactly the other one. The lists are compared whole, so an additional
    // or duplicate import fails too.
    EXPECT_EQ(*r.comp->imported_comps, std::vector<Comp*>{r.other});
    EXPECT_EQ(r.comp->atoms->size(), r.atoms);
    EXPECT_EQ(r.comp->state_variables->size(), r.stateVars);
    EXPECT_EQ(r.comp->transitions->size(), r.transitions);
    EXPECT_EQ(r.comp->influences->size(), r.influences);
    EXPECT_EQ(r.comp->cmd_in, nullptr);
    // A component without commands has no cmd_out list at all, which is different from having an
    // empty one. Readers of cmd_out must therefore test the pointer before using it.
    if (r.command == nullptr) {
      EXPECT_EQ(r.comp->cmd_out, nullptr);
    } else {
      ASSERT_NE(r.comp->cmd_out, nullptr);
      EXPECT_EQ(r.comp->cmd_out->size(), 1u);
      EXPECT_EQ(static_cast<StateVar*>(r.comp->cmd_out->front()), r.command);
    }
    ASSERT_NE(r.comp->external_clauses, nullptr);
    EXPECT_TRUE(r.comp->external_clauses->empty());
    // The continuous variables and constraints are found in the runtime record, in dico and cdc,
    // while these lists of the component exist but stay empty.
    EXPECT_TRUE(r.comp->variables->empty());
    EXPECT_TRUE(r.comp->constraints->empty());
  }
  // The vectors are compared in order, so these checks fix the sequence in which the variables and
  // influences are listed, not just which ones are present.
  EXPECT_EQ(*R1->state_variables,
            (std::vector<StateVar*>{R1->room_cmdin, R1->room_c1, R1->room_mode}));
  EXPECT_EQ(*T1->state_variables, std::vector<StateVar*>{T1->therm_mode});
  EXPECT_EQ(*R1->influences, (std::vector<s_Influence*>{R1->i_i1, R1->i_i2, R1->i_i3, R1->i_i4,
                                                        R1->i_i5, R1->i_i6}));
  EXPECT_EQ(*T1->influences, std::vector<s_Influence*>{T1->i_i1});
}

// ---- Discrete variables, atoms and condition records --------------------

TEST_F(ThermStartup, DiscreteVariables) {
  struct Row {
    StateVar* var;
    Comp* comp;
    const char* name;
    const char* kind;
    // The domain is listed in the order its container iterates, which is alphabetical in these
    // rows. It can differ from atomIds: room.c1 has the domain c10, c11, c12 but its atoms were
    // created as c12, c11, c10.
    std::vector<std::string> domain;
    // The current state is a bare value such as off, while the default in the next field is a full
    // atom id such as thermostat.mode=off. The two strings cannot be compared with each other
    // directly.
    const char* current;
    const char* def;
    std::vector<std::string> atomIds;  // in creation order
  } rows[] = {
      {T1->therm_mode, T1, "thermostat.mode", "Mode", {"off", "on", "stuck_off", "stuck_on", "unknown"},
       "off", "thermostat.mode=off",
       {"thermostat.mode=off", "thermostat.mode=on", "thermostat.mode=stuck_on",
        "thermostat.mode=stuck_off", "thermostat.mode=unknown"}},
      {R1->room_cmdin, R1, "room.cmdin", "Command", {"close", "none", "open"}, "none",
       "room.cmdin=none", {"room.cmdin=none", "room.cmdin=open", "room.cmdin=close"}},
      {R1->room_c1, R1, "room.c1", "Cond", {"c10", "c11", "c12"}, "c10", "room.c1=c10",
       {"room.c1=c12", "room.c1=c11", "room.c1=c10"}},
      {R1->room_mode, R1, "room.mode", "Mode", {"closed", "open", "unknown"}, "closed",
       "room.mode=closed", {"room.mode=closed", "room.mode=open", "room.mode=unknown"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.var->getName(), r.name);
    EXPECT_EQ(r.var->getType(), r.kind);
    // Copying the values into a vector makes the comparison independent of the container's type,
    // but keeps its iteration order significant.
    EXPECT_EQ(std::vector<std::string>(r.var->values.begin(), r.var->values.end()), r.domain);
    EXPECT_EQ(r.var->getCurrentState(), r.current);
    EXPECT_EQ(r.var->getDefault(), r.def);
    EXPECT_EQ(r.var->getComp(), r.comp);
    std::vector<std::string> ids;
    for (Atom* a : *r.var->atom_links) ids.push_back(a->id);
    EXPECT_EQ(ids, r.atomIds);
  }
  EXPECT_FALSE(R1->room_cmdin->exo);
}

TEST_F(ThermStartup, Atoms) {
  struct Row {
    Comp* comp;
    const char* key;
    Atom* member;
    const char* id;
    const char* value;
    // The position of the atom among its own variable's atoms, restarting at 0 for each variable.
    // It follows creation order: stuck_on has 2 and stuck_off has 3, and c12 has 0 although it is
    // last in the domain.
    int index;
    // True for the atoms of both mode variables and of room.c1, which are the eleven atoms named
    // in ConditionTable. The three command atoms have no condition record and are false.
    bool cond;
    // True for the three thermostat values that a transition of type Fail leads to. The room has
    // no such transition, so its unknown value is not a fault.
    bool fault;
    // The transition that keeps the variable in this value, such as therm_t7 from off to off. A
    // null here means that the row makes no check on idle_trans.
    Transition* idle;
  } rows[] = {
      {T1, "therm_mode_off", T1->therm_mode_off, "thermostat.mode=off", "off", 0, true, false, T1->therm_t7},
      {T1, "therm_mode_on", T1->therm_mode_on, "thermostat.mode=on", "on", 1, true, false, T1->therm_t8},
      {T1, "therm_mode_stuck_on", T1->therm_mode_stuck_on, "thermostat.mode=stuck_on", "stuck_on", 2,
       true, true, T1->therm_t4},
      {T1, "therm_mode_stuck_off", T1->therm_mode_stuck_off, "thermostat.mode=stuck_off",
       "stuck_off", 3, true, true, T1->therm_t5},
      {T1, "therm_mode_unknown", T1->therm_mode_unknown, "thermostat.mode=unknown", "unknown", 4,
       true, true, T1->therm_t6},
      {R1, "room_cmdin_none", R1->room_cmdin_none, "room.cmdin=none", "none", 0, false, false, nullptr},
      {R1, "room_cmdin_open", R1->room_cmdin_open, "room.cmdin=open", "open", 1, false, false, nullptr},
      {R1, "room_cmdin_close", R1->room_cmdin_close, "room.cmdin=close", "close", 2, false, false,
       nullptr},
      {R1, "room_c1_c12", R1->room_c1_c12, "room.c1=c12", "c12", 0, true, false, nullptr},
      {R1, "room_c1_c11", R1->room_c1_c11, "room.c1=c11", "c11", 1, true, false, nullptr},
      {R1, "room_c1_c10", R1->room_c1_c10, "room.c1=c10", "c10", 2, true, false, nullptr},
      {R1, "room_mode_closed", R1->room_mode_closed, "room.mode=closed", "closed", 0, true, false,
       R1->room_t13},
      {R1, "room_mode_open", R1->room_mode_open, "room.mode=open", "open", 1, true, false, R1->room_t12},
      {R1, "room_mode_unknown", R1->room_mode_unknown, "room.mode=unknown", "unknown", 2, true, false,
       R1->room_t11},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    auto it = r.comp->atoms->find(r.key);
    // Must stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(it, r.comp->atoms->end());
    EXPECT_EQ(it->second, r.member);
    EXPECT_EQ(r.member->id, r.id);
    EXPECT_EQ(r.member->value, r.value);
    EXPECT_EQ(r.member->index, r.index);
    EXPECT_EQ(r.member->cond, r.cond);
    EXPECT_EQ(r.member->fault, r.fault);
    EXPECT_EQ(r.member->label, "unknown");
    if (r.idle != nullptr) {
      EXPECT_EQ(r.member->idle_trans, r.idle);
    }
  }
  // Keys carry the type name, ids the component name.
  for (const char* key : {"thermostat_mode_off", "thermostat.mode=off", "T1_mode_off"})
    EXPECT_EQ(T1->atoms->find(key), T1->atoms->end()) << key;
}

// Entries of a variable's conditions map, scanned by content as readers do.
std::vector<int> conditionsOf(std::multimap<const char*, int>* m, const char* id) {
  // A map with const char* keys and the default order sorts by address, not by text, so find()
  // with an equal string stored elsewhere can miss the entry. Comparing the text of each entry
  // avoids this, at the cost of a full scan.
  std::vector<int> out;
  for (const auto& e : *m)
    if (std::string(e.first) == id) out.push_back(e.second);
  return out;
}

TEST_F(ThermStartup, ConditionMapsOfModeAndConditionVariables) {
  // The indices are positions in therm_rt->condi. The entry of room.c1=c11 is 9 because records 7
  // and 8 are only its operands and carry no atom.
  struct Row {
    std::multimap<const char*, int>* map;
    const char* id;
    std::vector<int> indices;
  } rows[] = {
      {T1->therm_mode->conditions, "thermostat.mode=off", {0}},
      {T1->therm_mode->conditions, "thermostat.mode=on", {1}},
      {T1->therm_mode->conditions, "thermostat.mode=stuck_on", {2}},
      {T1->therm_mode->conditions, "thermostat.mode=stuck_off", {3}},
      {T1->therm_mode->conditions, "thermostat.mode=unknown", {4}},
      {R1->room_c1->conditions, "room.c1=c12", {6}},
      {R1->room_c1->conditions, "room.c1=c11", {9}},
      {R1->room_c1->conditions, "room.c1=c10", {10}},
      {R1->room_mode->conditions, "room.mode=closed", {11}},
      {R1->room_mode->conditions, "room.mode=open", {12}},
      {R1->room_mode->conditions, "room.mode=unknown", {13}},
  };
  for (const Row& r : rows) EXPECT_EQ(conditionsOf(r.map, r.id), r.indices) << r.id;
  // The rows above name 5, 3 and 3 entries, so the sizes prove that the maps contain nothing
  // beyond them.
  EXPECT_EQ(T1->therm_mode->conditions->size(), 5u);
  EXPECT_EQ(R1->room_c1->conditions->size(), 3u);
  EXPECT_EQ(R1->room_mode->conditions->size(), 3u);
}

TEST_F(ThermStartup, ConditionTable) {
  // The rows index condi directly, so a different count has to stop the test before the loop.
  ASSERT_EQ(therm_rt->ncondi, 16);
  const long none = -1;
  expr* aC = therm_rt->cdc;
  // Three shapes of record appear. Those of type 6 carry only an atom; types 3 and 4 link two
  // other records; type 7 has a variable, an operator and an expression. The fields that a shape
  // does not use are expected to be null, 0 or empty.
  struct Row {
    long index;
    Comp* owner;
    int type;
    // Operands are written as indices because they are easier to read than addresses. Record 9,
    // for c11, has operands 7 and 8, which rest on aC[1] and aC[2]: x from 10 upwards and x below
    // 17.
    long op1, op2;  // condi indices of the operands
    variable var1;
    int opr;
    Atom* at;
    // Equals the number in the member's name, not the position in condi: record 5 is c_6 with num
    // 6, and record 10 is c_1 with num 1. Atom records have 0.
    long num;
    expr e;
    // Positions in therm_rt->cdc of the constraints behind the record. In this table each list has
    // at most one entry and names the same expression as e: record 6 has aC[3] and {3}.
    std::vector<long> le;
  } rows[] = {
      {0, T1, 6, none, none, nullptr, 0, T1->therm_mode_off, 0, nullptr, {}},
      {1, T1, 6, none, none, nullptr, 0, T1->therm_mode_on, 0, nullptr, {}},
      {2, T1, 6, none, none, nullptr, 0, T1->therm_mode_stuck_on, 0, nullptr, {}},
      {3, T1, 6, none, none, nullptr, 0, T1->therm_mode_stuck_off, 0, nullptr, {}},
      {4, T1, 6, none, none, nullptr, 0, T1->therm_mode_unknown, 0, nullptr, {}},
      {5, T1, 3, 2, 1, nullptr, 0, nullptr, 6, nullptr, {}},
      {6, R1, 7, none, none, R1->x, 5, R1->room_c1_c12, 5, aC[3], {3}},
      {7, R1, 7, none, none, R1->x, 5, nullptr, 2, aC[1], {1}},
      {8, R1, 7, none, none, R1->x, 4, nullptr, 3, aC[2], {2}},
      {9, R1, 4, 7, 8, nullptr, 0, R1->room_c1_c11, 4, nullptr, {}},
      {10, R1, 7, none, none, R1->x, 4, R1->room_c1_c10, 1, aC[0], {0}},
      {11, R1, 6, none, none, nullptr, 0, R1->room_mode_closed, 0, nullptr, {}},
      {12, R1, 6, none, none, nullptr, 0, R1->room_mode_open, 0, nullptr, {}},
      {13, R1, 6, none, none, nullptr, 0, R1->room_mode_unknown, 0, nullptr, {}},
      {14, R1, 3, 3, 0, nullptr, 0, nullptr, 9, nullptr, {}},
      {15, R1, 3, 11, 12, nullptr, 0, nullptr, 10, nullptr, {}},
  };
  // Each record is a member of its owner: the named ones by number.
  struct Member {
    long index;
    s_Condition* member;
  } members[] = {{5, T1->c_6}, {6, R1->c_5}, {7, R1->c_2}, {8, R1->c_3}, {9, R1->c_4},
                 {10, R1->c_1}, {14, R1->c_9}, {15, R1->c_10}};
  for (const Member& m : members) EXPECT_EQ(therm_rt->condi[m.index], m.member) << m.index;
  for (const Row& r : rows) {
    SCOPED_TRACE("condi[" + std::to_string(r.index) + "]");
    s_Condition* c = therm_rt->condi[r.index];
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, r.type);
    // Translating the pointer back to an index checks that the operand is a record of this very
    // table, and a failure then prints an index.
    EXPECT_EQ(condiIndex(c->op1), r.op1);
    EXPECT_EQ(condiIndex(c->op2), r.op2);
    EXPECT_EQ(c->var1, r.var1);
    EXPECT_EQ(c->opr, r.opr);
    EXPECT_EQ(c->ob, nullptr);
    EXPECT_EQ(c->var2, nullptr);
    EXPECT_EQ(c->val, 0);
    EXPECT_EQ(c->at, r.at);
    EXPECT_EQ(c->num, r.num);
    EXPECT_EQ(c->e, r.e);
    // With a count of 0 both iterators are equal, so a null le gives an empty vector. The check
    // that follows then requires the pointer itself to be null, which an empty vector alone would
    // not show.
    EXPECT_EQ(std::vector<long>(c->le, c->le + c->nle), r.le);
    if (r.le.empty()) {
      EXPECT_EQ(c->le, nullptr);
    }
  }
  // An atom record belongs to the component of its atom.
  for (long i = 0; i < therm_rt->ncondi; ++i) {
    s_Condition* c = therm_rt->condi[i];
    if (c->type == COND_ATOM) {
      // The thermostat's atom records are 0 to 4 and the room's are 11 to 13. Record 5 is a
      // thermostat member too, but it has no atom and does not get here.
      Comp* owner = i < 5 ? static_cast<Comp*>(T1) : static_cast<Comp*>(R1);
      EXPECT_EQ(c->at->getVarComp(), owner) << i;
    }
  }
}

TEST_F(ThermStartup, OnlyRoomXListsItsConditions) {
  for (long i = 0; i < therm_rt->nvar; ++i) {
    variable v = therm_rt->dico[i];
    SCOPED_TRACE(v->nom);
    // Only the records that carry an atom of room.c1 are listed: 6, 9 and 10. Records 7 and 8 read
    // x as well, but are reached as operands of 9.
    std::vector<long> expected = v == R1->x ? std::vector<long>{6, 9, 10} : std::vector<long>{};
    EXPECT_EQ(std::vector<long>(v->relCd, v->relCd + v->ncd), expected);
    if (expected.empty()) {
      EXPECT_EQ(v->relCd, nullptr);
    }
  }
}

// ---- Clauses -------------------------------------------------------------------

TEST_F(ThermStartup, InternalClauses) {
  // For each variable there is one negated clause per pair of atoms, so no two values hold
  // together, and one positive clause over all of them, so at least one holds. Five values give 10
  // + 1 clauses and three values give 3 + 1, which makes 11 + 3 * 4 = 23.
  struct Row {
    Comp* comp;
    StateVar* var;
    std::vector<const char*> added;  // atom keys in the order the clause received them
    // Compared with the flag stored in the clause literal, which is true for a negated atom. In
    // the transitions' preconditions the stored flag has the opposite sense: there true marks a
    // positive literal.
    bool negated;
  } rows[] = {
      {T1, T1->therm_mode, {"therm_mode_on", "therm_mode_off"}, true},
      {T1, T1->therm_mode, {"therm_mode_stuck_on", "therm_mode_off"}, true},
      {T1, T1->therm_mode, {"therm_mode_stuck_off", "therm_mode_off"}, true},
      {T1, T1->therm_mode, {"therm_mode_unknown", "therm_mode_off"}, true},
      {T1, T1->therm_mode, {"therm_mode_stuck_on", "therm_mode_on"}, true},
      {T1, T1->therm_mode, {"therm_mode_stuck_off", "therm_mode_on"}, true},
      {T1, T1->therm_mode, {"therm_mode_unknown", "therm_mode_on"}, true},
      {T1, T1->therm_mode, {"therm_mode_stuck_off", "therm_mode_stuck_on"}, true},
      {T1, T1->therm_mode, {"therm_mode_unknown", "therm_mode_stuck_on"}, true},
      {T1, T1->therm_mode, {"therm_mode_unknown", "therm_mode_stuck_off"}, true},
      {T1, T1->therm_mode,
       {"therm_mode_unknown", "therm_mode_stuck_off", "therm_mode_stuck_on", "therm_mode_on",
        "therm_mode_off"},
       false},
      {R1, R1->room_cmdin, {"room_cmdin_open", "room_cmdin_none"}, true},
      {R1, R1->room_cmdin, {"room_cmdin_close", "room_cmdin_none"}, true},
      {R1, R1->room_cmdin, {"room_cmdin_close", "room_cmdin_open"}, true},
      {R1, R1->room_cmdin, {"room_cmdin_close", "room_cmdin_open", "room_cmdin_none"}, false},
      {R1, R1->room_c1, {"room_c1_c11", "room_c1_c12"}, true},
      {R1, R1->room_c1, {"room_c1_c10", "room_c1_c12"}, true},
      {R1, R1->room_c1, {"room_c1_c10", "room_c1_c11"}, true},
      {R1, R1->room_c1, {"room_c1_c10", "room_c1_c11", "room_c1_c12"}, false},
      {R1, R1->room_mode, {"room_mode_open", "room_mode_closed"}, true},
      {R1, R1->room_mode, {"room_mode_unknown", "room_mode_closed"}, true},
      {R1, R1->room_mode, {"room_mode_unknown", "room_mode_open"}, true},
      {R1, R1->room_mode, {"room_mode_unknown", "room_mode_open", "room_mode_closed"}, false},
  };
  const std::vector<Clause*>& cls = *DataManager::cls;
  // The loop uses the clause index to read rows, so a longer list would run past the table. The
  // row order therefore also fixes the order of creation across both components.
  ASSERT_EQ(cls.size(), 23u);
  std::map<StateVar*, std::vector<Clause*>> perVar;
  for (size_t k = 0; k < cls.size(); ++k) {
    const Row& r = rows[k];
    SCOPED_TRACE("clause " + std::to_string(k + 1));
    Clause* cl = cls[k];
    // Collects the clauses in registry order, so the comparison at the end checks the order of
    // each variable's internal_clauses along with their identity.
    perVar[r.var].push_back(cl);
    EXPECT_EQ(cl->comp, r.comp);
    EXPECT_TRUE(cl->getInternal());
    // Literals of one sign iterate in the reverse of the order they came in.
    std::vector<std::pair<Atom*, bool>> expected, actual;
    // Walks the keys backwards to get the expected iteration order. For the first row, which
    // received on and then off, the clause must yield off and then on.
    for (auto it = r.added.rbegin(); it != r.added.rend(); ++it)
      expected.emplace_back(atom(*it), r.negated);
    for (const auto& lit : *cl->literals) actual.emplace_back(lit.second, lit.first);
    EXPECT_EQ(actual, expected);
    for (const char* key : r.added) {
      std::vector<Clause*>& own = *atom(key)->clauses;
      // Requires exactly one entry: 0 would mean that the atom does not know its clause, and 2
      // that it was registered twice.
      EXPECT_EQ(std::count(own.begin(), own.end(), cl), 1) << key;
    }
  }
  // Comparing whole lists also shows that a variable holds no clause of another variable. The
  // casts give the braced list a single element type.
  for (StateVar* v : {static_cast<StateVar*>(T1->therm_mode), static_cast<StateVar*>(R1->room_cmdin),
                      static_cast<StateVar*>(R1->room_c1), static_cast<StateVar*>(R1->room_mode)})
    EXPECT_EQ(*v->internal_clauses, perVar[v]) << v->name;
}

// ---- Transitions -------------------------------------------------------------

TEST_F(ThermStartup, Transitions) {
  using Lits = std::set<std::pair<std::string, bool>>;  // (atom key, positive)
  struct Row {
    Transition* t;
    Comp* comp;
    int id;
    const char* type;
    double proba;
    bool idle;
    Lits pre;
    // The operator is set to and when the precondition has two literals, and is empty when it has
    // one.
    const char* op;
    const char* from;
    const char* to;
    // A positive literal lists the transition under its own atom, a negated one under the other
    // values of that variable. Transition 7 needs c10 to be false, so it is listed by c11 and c12
    // and not by c10.
    std::set<std::string> listedBy;  // atoms whose precondition list holds the transition
  } rows[] = {
      {T1->therm_t0, T1, 0, "Fail", 0.001, false, {{"therm_mode_on", true}}, "", "therm_mode_on",
       "therm_mode_unknown", {"therm_mode_on"}},
      {T1->therm_t1, T1, 1, "Fail", 0.001, false, {{"therm_mode_off", true}}, "", "therm_mode_off",
       "therm_mode_unknown", {"therm_mode_off"}},
      {T1->therm_t2, T1, 2, "Fail", 0.01, false, {{"therm_mode_on", true}, {"room_c1_c12", true}},
       "and", "therm_mode_on", "therm_mode_stuck_on", {"therm_mode_on", "room_c1_c12"}},
      {T1->therm_t3, T1, 3, "Fail", 0.01, false, {{"therm_mode_off", true}, {"room_c1_c10", true}},
       "and", "therm_mode_off", "therm_mode_stuck_off", {"therm_mode_off", "room_c1_c10"}},
      {T1->therm_t4, T1, 4, "Nominal", 1.0, true, {{"therm_mode_stuck_on", true}}, "",
       "therm_mode_stuck_on", "therm_mode_stuck_on", {"therm_mode_stuck_on"}},
      {T1->therm_t5, T1, 5, "Nominal", 1.0, true, {{"therm_mode_stuck_off", true}}, "",
       "therm_mode_stuck_off", "therm_mode_stuck_off", {"therm_mode_stuck_off"}},
      {T1->therm_t6, T1, 6, "Nominal", 1.0, true, {{"therm_mode_unknown", true}}, "",
       "therm_mode_unknown", "therm_mode_unknown", {"therm_mode_unknown"}},
      {T1->therm_t7, T1, 7, "Nominal", 0.999, true, {{"therm_mode_off", true}, {"room_c1_c10", false}},
       "and", "therm_mode_off", "therm_mode_off", {"therm_mode_off", "room_c1_c11", "room_c1_c12"}},
      {T1->therm_t8, T1, 8, "Nominal", 0.999, true, {{"therm_mode_on", true}, {"room_c1_c12", false}},
       "and", "therm_mode_on", "therm_mode_on", {"therm_mode_on", "room_c1_c10", "room_c1_c11"}},
      {T1->therm_t9, T1, 9, "Nominal", 0.99, false, {{"therm_mode_on", true}, {"room_c1_c12", true}},
       "and", "therm_mode_on", "therm_mode_off", {"therm_mode_on", "room_c1_c12"}},
      {T1->therm_t10, T1, 10, "Nominal", 0.99, false, {{"therm_mode_off", true}, {"room_c1_c10", true}},
       "and", "therm_mode_off", "therm_mode_on", {"therm_mode_off", "room_c1_c10"}},
      {R1->room_t11, R1, 11, "Nominal", 1.0, true, {{"room_mode_unknown", true}}, "",
       "room_mode_unknown", "room_mode_unknown", {"room_mode_unknown"}},
      {R1->room_t12, R1, 12, "Nominal", 0.99, true, {{"room_mode_open", true}}, "", "room_mode_open",
       "room_mode_open", {"room_mode_open"}},
      {R1->room_t13, R1, 13, "Nominal", 0.99, true, {{"room_mode_closed", true}}, "",
       "room_mode_closed", "room_mode_closed", {"room_mode_closed"}},
      {R1->room_t14, R1, 14, "Nominal", 0.99, false, {{"room_cmdin_close", true}, {"room_mode_open", true}},
       "and", "room_mode_open", "room_mode_closed", {"room_cmdin_close", "room_mode_open"}},
      {R1->room_t15, R1, 15, "Nominal", 0.99, false, {{"room_cmdin_open", true}, {"room_mode_closed", true}},
       "and", "room_mode_closed", "room_mode_open", {"room_cmdin_open", "room_mode_closed"}},
  };
  // Thermostat first, then room, gives 11 + 5 transitions whose position equals their trans_id.
  // The rows rely on this order, as they are read by position.
  std::vector<Transition*> all(T1->transitions->begin(), T1->transitions->end());
  all.insert(all.end(), R1->transitions->begin(), R1->transitions->end());
  ASSERT_EQ(all.size(), 16u);
  // Gathers all 14 atom keys, so the search for references below also notices a transition listed
  // by an atom that should not have it.
  std::vector<std::string> keys;
  for (Comp* c : {static_cast<Comp*>(T1), static_cast<Comp*>(R1)})
    for (const auto& e : *c->atoms) keys.push_back(e.first);
  // Rebuilds the map key from the atom itself. For thermostat.mode=off the owner gives therm, the
  // text between the dot and the equals sign gives mode, and the value gives off: therm_mode_off.
  // It needs a component name without a dot.
  auto keyOf = [](Atom* a) {
    std::string id = a->id;  // "<component>.<variable>=<value>"
    std::string type = a->getVarComp() == T1 ? "therm" : "room";
    return type + "_" + id.substr(id.find('.') + 1, id.find('=') - id.find('.') - 1) + "_" +
           a->value;
  };
  for (size_t k = 0; k < all.size(); ++k) {
    const Row& r = rows[k];
    SCOPED_TRACE("transition " + std::to_string(r.id));
    Transition* t = all[k];
    EXPECT_EQ(t, r.t);
    EXPECT_EQ(t->trans_id, r.id);
    EXPECT_EQ(t->type, r.type);
    EXPECT_EQ(t->proba, r.proba);
    EXPECT_EQ(t->secondProba, 0.0);
    EXPECT_EQ(t->idle, r.idle);
    EXPECT_EQ(t->mf, nullptr);
    // The set makes the comparison independent of the order in which the literals are stored.
    Lits pre;
    for (const auto& lit : *t->pre->literals) pre.emplace(keyOf(lit.second), lit.first);
    EXPECT_EQ(pre, r.pre);
    EXPECT_EQ(t->pre->operat, r.op);
    // Exactly one effect is required, and the test stops otherwise, since the next lines
    // dereference the first literal.
    ASSERT_EQ(t->post->literals->size(), 1u);
    EXPECT_TRUE(t->post->literals->begin()->first);
    EXPECT_EQ(t->post->literals->begin()->second, atom(r.to));
    EXPECT_EQ(t->post->operat, "");
    // The mode variable is the one that owns the source atom. The table gives from and to
    // explicitly because a precondition may also name atoms of other variables.
    EXPECT_EQ(t->modeVar, atom(r.from)->var);
    EXPECT_EQ(t->from, atom(r.from));
    EXPECT_EQ(t->to, atom(r.to));
    std::set<std::string> listedBy;
    for (const std::string& key : keys) {
      std::vector<Transition*>& refs = *atom(key.c_str())->ref_trans_pre;
      long n = std::count(refs.begin(), refs.end(), t);
      // The set below would hide a repeated entry, so duplicates have to be caught here before the
      // key is inserted.
      EXPECT_LE(n, 1) << key;
      if (n > 0) listedBy.insert(key);
    }
    EXPECT_EQ(listedBy, r.listedBy);
  }
}

// ---- Continuous variables --------------------------------------------------

TEST_F(ThermStartup, Dictionary) {
  struct Row {
    variable member;
    const char* nom;
    bool param;
    // Read only when param is true; the 0 in the other rows is a filler and not an expected value.
    double value;  // a parameter's value
    bool measured;
    // Null for the four parameters that are neither cause nor effect of an influence: Qc, Qo, m
    // and M. Code that goes from a variable to its node has to allow for this.
    cGraph node;
    // The length is 300, the record's twc, except for room.x with 301. That variable is the cause
    // of R1.i6, the one influence with a delay of 1.
    long histoLn;
  } rows[] = {
      {T1->h, "thermostat.h", true, 20.0, false, T1->therm_n_1, 300},
      {R1->xd, "room.xd", false, 0, true, R1->room_n_1, 300},
      {R1->x, "room.x", false, 0, false, R1->room_n_2, 301},
      {R1->xdq, "room.xdq", false, 0, false, R1->room_n_3, 300},
      {R1->xext, "room.xext", true, 4.0, false, R1->room_n_4, 300},
      {R1->Qc, "room.Qc", true, 0.05, false, nullptr, 300},
      {R1->Qo, "room.Qo", true, 0.0002, false, nullptr, 300},
      {R1->m, "room.m", true, 10.0, false, nullptr, 300},
      {R1->M, "room.M", true, 17.0, false, nullptr, 300},
      {R1->un, "room.un", true, 1.0, false, R1->room_n_9, 300},
  };
  ASSERT_EQ(therm_rt->nvar, 10);
  for (long i = 0; i < therm_rt->nvar; ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.nom);
    variable v = therm_rt->dico[i];
    EXPECT_EQ(v, r.member);
    EXPECT_STREQ(v->nom, r.nom);
    EXPECT_EQ(v->cst, r.param ? 1 : 0);
    EXPECT_EQ(v->deter, 0);
    // A parameter keeps its value in oldVal and has neither a domain nor a newVal, so code that
    // reads newVal must first exclude variables with cst set.
    if (r.param) {
      EXPECT_EQ(v->dom, nullptr);
      EXPECT_TRUE(isReal(v->oldVal, r.value));
      EXPECT_EQ(v->newVal, nullptr);
    } else {
      // An unbounded domain is written as the closed range between the extreme doubles, not with
      // infinities.
      EXPECT_TRUE(isRange(v->dom, -DBL_MAX, DBL_MAX, 1, 1));
      for (objet o : {v->oldVal, v->newVal}) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->type, OBJ_UNSET);
      }
      // The two values must be separate objects; if they were shared, storing a new value would
      // overwrite the old one.
      EXPECT_NE(v->oldVal, v->newVal);
    }
    if (r.measured) {
      ASSERT_NE(v->mesVal, nullptr);
      EXPECT_EQ(v->mesVal->type, OBJ_UNSET);
    } else {
      EXPECT_EQ(v->mesVal, nullptr);
    }
    EXPECT_EQ(v->lowalarm + v->highalarm + v->lowmisb + v->highmisb + v->misb, 0);
    EXPECT_EQ(v->histoMisb, nullptr);
    EXPECT_EQ(v->node, r.node);
    // The history loops run up to v->histoLn, so the length is confirmed before any cell is read.
    ASSERT_EQ(v->histoLn, r.histoLn);
    // Every cell of both histories is an object of its own, still unset.
    std::set<objet> cells;
    for (objet* h : {v->histo, v->histoMes})
      for (long c = 0; c < v->histoLn; ++c) {
        ASSERT_NE(h[c], nullptr);
        EXPECT_EQ(h[c]->type, OBJ_UNSET);
        cells.insert(h[c]);
      }
    // A cell shared between two slots, or between the two histories, would make the set smaller. A
    // length of 300 needs 600 distinct objects, and room.x needs 602.
    EXPECT_EQ(cells.size(), static_cast<size_t>(2 * v->histoLn));
    EXPECT_EQ(std::count(v->histoLowAlrm, v->histoLowAlrm + v->histoLn, 0L), v->histoLn);
    EXPECT_EQ(std::count(v->histoHighAlrm, v->histoHighAlrm + v->histoLn, 0L), v->histoLn);
  }
}

TEST_F(ThermStartup, RoleTables) {
  struct Row {
    const char* table;
    variable* vars;
    long count;
    // The order is part of the check. In untemp, room.xdq stands before room.xd, which it
    // influences through R1.i4 and R1.i5.
    std::vector<std::string> noms;
  } rows[] = {
      {"disp", therm_rt->disp, therm_rt->ndisp, {"room.xd", "room.x"}},
      {"mes", therm_rt->mes, therm_rt->nmes, {"room.xd"}},
      {"temp", therm_rt->temp, therm_rt->ntemp, {"room.x"}},
      {"untemp", therm_rt->untemp, therm_rt->nuntemp, {"room.xdq", "room.xd"}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(noms(r.vars, r.count), r.noms) << r.table;
    // Equal names are not enough: an entry has to be the dictionary's own object, otherwise a
    // value written through one table would not be seen through the other.
    for (long i = 0; i < r.count; ++i)
      EXPECT_NE(std::find(therm_rt->dico, therm_rt->dico + therm_rt->nvar, r.vars[i]),
                therm_rt->dico + therm_rt->nvar)
          << r.table << " " << i << " is not a dictionary entry";
  }
  EXPECT_EQ(therm_rt->nin, 0);
  EXPECT_EQ(therm_rt->in, nullptr);
}

// ---- Influences and the causal graph ---------------------------------------

TEST_F(ThermStartup, Influences) {
  struct Row {
    influence member;
    const char* name;
    int kind;
    const char* cause;
    const char* effect;
    // Links the influence to a mode. R1.i4 depends on record 11, the closed atom, with a gain
    // equal to room.Qc (0.05); R1.i5 depends on record 12, the open atom, with a gain equal to
    // room.Qo (0.0002).
    long cd;  // condi index of the activation condition
    long hist;
    bool gainIsRange;
    // For a plain gain gainLo holds the value and gainHi is not read; for a range the two are its
    // closed bounds.
    double gainLo, gainHi;
    // One number serves for both limits, delinf and delsup, since the delays of this model are
    // exact.
    long delay;
    bool infFct;
  } rows[] = {
      {T1->i_i1, "T1.i1", 4, "thermostat.h", "room.xdq", 5, 1, false, 1.0, 0, 0, false},
      {R1->i_i1, "R1.i1", 4, "room.xext", "room.xdq", 14, 1, false, 1.0, 0, 0, false},
      {R1->i_i2, "R1.i2", 2, "room.xd", "room.x", 15, 2, true, 0.95, 1.05, 0, true},
      {R1->i_i3, "R1.i3", 3, "room.un", "room.xd", 15, 1, true, 0.0, 0.3, 0, true},
      {R1->i_i4, "R1.i4", 3, "room.xdq", "room.xd", 11, 1, false, 0.05, 0, 0, true},
      {R1->i_i5, "R1.i5", 3, "room.xdq", "room.xd", 12, 1, false, 0.0002, 0, 0, true},
      {R1->i_i6, "R1.i6", 3, "room.x", "room.xdq", 15, 1, false, -1.0, 0, 1, true},
  };
  ASSERT_EQ(therm_rt->nifl, 7);
  std::set<boolVal*> histories;
  for (long i = 0; i < therm_rt->nifl; ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    influence f = therm_rt->infl[i];
    EXPECT_EQ(f, r.member);
    EXPECT_STREQ(f->name, r.name);
    EXPECT_EQ(f->it, r.kind);
    EXPECT_EQ(nom(f->cause), r.cause);
    EXPECT_EQ(nom(f->effet), r.effect);
    EXPECT_EQ(condiIndex(f->cd), r.cd);
    EXPECT_EQ(f->length_act_cond_hist, r.hist);
    ASSERT_NE(f->act_cond_array, nullptr);
    // The whole activation history is expected to start out as true. R1.i2 has two entries to
    // check and the other influences have one.
    EXPECT_EQ(std::count(f->act_cond_array, f->act_cond_array + r.hist, BV_TRUE), r.hist);
    histories.insert(f->act_cond_array);
#if defined(__SANITIZE_ADDRESS__)
    // The record keeps the history for the whole run: a heap block, never
    // an array of the constructor's frame.
    EXPECT_TRUE(__sanitizer_get_ownership(f->act_cond_array));
#endif
    if (r.gainIsRange)
      EXPECT_TRUE(isRange(f->gain, r.gainLo, r.gainHi, 1, 1));
    else
      EXPECT_TRUE(isReal(f->gain, r.gainLo));
    EXPECT_EQ(f->delinf, r.delay);
    EXPECT_EQ(f->delsup, r.delay);
    // These coefficients exist as objects with the value 0.0, while those in the next line are
    // absent, so a reader may rely on the first group being non-null but not on the second.
    for (objet o : {f->tRep, f->a, f->b, f->a2, f->b2}) EXPECT_TRUE(isReal(o, 0.0));
    for (objet o : {f->xi, f->w, f->n1, f->n2, f->d0, f->d1, f->d2}) EXPECT_EQ(o, nullptr);
    EXPECT_EQ(f->inf_fct, r.infFct);
  }
  // The set counts distinct arrays, so two influences pointing to one array would give fewer than
  // 7. R1.i2, R1.i3 and R1.i6 are the critical ones, as all three depend on condi[15].
  EXPECT_EQ(histories.size(), 7u) << "influences sharing a condition share no history";
}

TEST_F(ThermStartup, CausalGraph) {
  struct Row {
    cGraph member;
    const char* var;
    // Names in array order. For room.xdq the first slot, T1.i1, comes from the other component and
    // is filled by the start-up's cross references.
    std::vector<std::string> causes;
    // Compared with the node's ti, which is 0 when the node has no causes. The causes of room.xdq
    // are of kinds 4, 3 and 4, and its node has 3.
    int kind;
    std::vector<std::string> effects;
  } rows[] = {
      {T1->therm_n_1, "thermostat.h", {}, 0, {"T1.i1"}},
      {R1->room_n_1, "room.xd", {"R1.i5", "R1.i4", "R1.i3"}, 3, {"R1.i2"}},
      {R1->room_n_2, "room.x", {"R1.i2"}, 2, {"R1.i6"}},
      {R1->room_n_3, "room.xdq", {"T1.i1", "R1.i6", "R1.i1"}, 3, {"R1.i5", "R1.i4"}},
      {R1->room_n_4, "room.xext", {}, 0, {"R1.i1"}},
      {R1->room_n_9, "room.un", {}, 0, {"R1.i3"}},
  };
  ASSERT_EQ(therm_rt->ncg, 6);
  for (long i = 0; i < therm_rt->ncg; ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.var);
    cGraph n = therm_rt->cg[i];
    EXPECT_EQ(n, r.member);
    EXPECT_EQ(n->ncause, static_cast<long>(r.causes.size()));
    EXPECT_EQ(names(n->vcause, n->ncause), r.causes);
    if (r.causes.empty()) {
      EXPECT_EQ(n->vcause, nullptr);
    }
    EXPECT_EQ(n->ti, r.kind);
    EXPECT_EQ(names(n->veffet, n->neffet), r.effects);
    if (r.effects.empty()) {
      EXPECT_EQ(n->veffet, nullptr);
    }
    // The node belongs to the variable of that name, and its influences
    // are the record's own.
    variable v = vk_getVarDico(therm_rt, r.var);
    // The node is dereferenced through this variable next, so a name missing from the dictionary
    // has to end the test here.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->node, n);
    // Checks the links in the other direction: an influence listed as a cause must have this
    // variable as its effect. A null array with count 0 gives an empty vector and the loop does
    // nothing.
    for (influence f : std::vector<influence>(n->vcause, n->vcause + n->ncause)) EXPECT_EQ(f->effet, v);
    for (influence f : std::vector<influence>(n->veffet, n->veffet + n->neffet)) EXPECT_EQ(f->cause, v);
  }
  EXPECT_EQ(therm_rt->maxDepth, 2);
}

TEST_F(ThermStartup, CrossReferences) {
  // These links join the two components and cannot be made while only one of them exists.
  // ComponentsBuiltApartWaitForTheirCrossReferences finds the same pointers null on components
  // that did not go through startinit.
  EXPECT_EQ(T1->i_i1->effet, R1->xdq);
  EXPECT_EQ(R1->c_9->op1, therm_rt->condi[3]);  // stuck_off
  EXPECT_EQ(R1->c_9->op2, therm_rt->condi[0]);  // off
  EXPECT_EQ(R1->j_3[0], T1->i_i1);
}

// ---- Constraints and initialisation -----------------------------------------

TEST_F(ThermStartup, ConditionsAsConstraints) {
  ASSERT_EQ(therm_rt->ngv, 1);
  gVar x = therm_rt->vgv[0];
  EXPECT_EQ(x, R1->f_0);
  EXPECT_EQ(x->tgv, GV_VARIABLE);
  // The constraints share a single variable entry, bound to room.x; their roots below must refer
  // to this same object.
  EXPECT_EQ(x->uv.var, R1->x);
  EXPECT_TRUE(isReal(x->ob, 0.0));
  EXPECT_EQ(x->nex, 0);
  EXPECT_EQ(x->ex, nullptr);
  EXPECT_EQ(std::vector<long>(x->cex, x->cex + x->ncex), (std::vector<long>{4, 0, 1, 2, 3}));

  // Each is x = constant + half-line; an unbounded end is the extreme
  // double itself.
  const double big = DBL_MAX;
  // Read with x = constant + range, the rows cut the axis at the values of room.m and room.M:
  // aC[0] is x below 10, aC[1] is x from 10 up, aC[2] is x below 17 and aC[3] is x from 17 up. The
  // open or closed end at 0 decides to which side 10 and 17 belong.
  struct Row {
    expr root;
    double constant;
    double lo, hi;
    int loClosed, hiClosed;
  } rows[] = {
      {R1->s_1, 10, -big, 0, 1, 0},
      {R1->s_4, 10, 0, big, 1, 1},
      {R1->s_7, 17, -big, 0, 1, 0},
      {R1->s_10, 17, 0, big, 1, 1},
  };
  ASSERT_EQ(therm_rt->ncdc, 4);
  for (long i = 0; i < therm_rt->ncdc; ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE("aC[" + std::to_string(i) + "]");
    expr e = therm_rt->cdc[i];
    EXPECT_EQ(e, r.root);
    EXPECT_EQ(e->tex, EX_PLUS);
    EXPECT_EQ(e->gv, x);
    // Both operands are leaves: they have no children, and their auxiliary entry holds an object
    // instead of a variable. The null uv.var is what tells them apart from the root's entry.
    for (expr leaf : {e->op1, e->op2}) {
      ASSERT_NE(leaf, nullptr);
      EXPECT_EQ(leaf->tex, EX_CONSTANT);
      EXPECT_EQ(leaf->op1, nullptr);
      EXPECT_EQ(leaf->op2, nullptr);
      ASSERT_NE(leaf->gv, nullptr);
      EXPECT_EQ(leaf->gv->tgv, GV_AUXILIARY);
      EXPECT_EQ(leaf->gv->uv.var, nullptr);
      EXPECT_EQ(leaf->gv->ncex + leaf->gv->nex, 0);
    }
    EXPECT_TRUE(isReal(e->op1->gv->ob, r.constant));
    EXPECT_TRUE(isRange(e->op2->gv->ob, r.lo, r.hi, r.loClosed, r.hiClosed));
    EXPECT_EQ(therm_rt->valSpc[i], 0);
    EXPECT_EQ(therm_rt->inac[i], 0);
  }
  // Each constraint has a constant leaf of its own.
  EXPECT_NE(R1->s_1->op1, R1->s_4->op1);
  // The constant 17 appears in both of these constraints, but as two nodes, just as 10 does in the
  // pair before.
  EXPECT_NE(R1->s_7->op1, R1->s_10->op1);
  EXPECT_EQ(therm_rt->ngc, 0);
  EXPECT_EQ(therm_rt->glc, nullptr);
  EXPECT_EQ(therm_rt->inag, nullptr);
}

TEST_F(ThermStartup, Initialisation) {
  ASSERT_EQ(therm_rt->nit, 1);
  EXPECT_EQ(therm_rt->iv[0], R1->h_1);
  EXPECT_EQ(therm_rt->iv[0]->var, R1->x);
  // The one initial value in the record is for room.x and equals the value of the parameter
  // room.xext.
  EXPECT_TRUE(isReal(therm_rt->iv[0]->val, 4.0));
}

// ---- The runtime record --------------------------------------------------------

TEST_F(ThermStartup, RecordCounts) {
  s_runtime* rt = therm_rt;
  // The counts give the valid length of the record's tables, and a count of 0 goes with a null
  // table in the next test, as for nin and in.
  struct Row {
    const char* field;
    long value, expected;
  } rows[] = {
      {"nvar", rt->nvar, 10},      {"nin", rt->nin, 0},         {"ndisp", rt->ndisp, 2},
      {"ndispall", rt->ndispall, 0}, {"nmes", rt->nmes, 1},     {"ntemp", rt->ntemp, 1},
      {"nuntemp", rt->nuntemp, 2}, {"nifl", rt->nifl, 7},       {"ncg", rt->ncg, 6},
      {"maxDepth", rt->maxDepth, 2}, {"nit", rt->nit, 1},       {"ngv", rt->ngv, 1},
      {"ngc", rt->ngc, 0},         {"ncdc", rt->ncdc, 4},       {"nmfc", rt->nmfc, 0},
      {"ncondi", rt->ncondi, 16},  {"twc", rt->twc, 300},       {"num", rt->num, 0},
      {"inited", rt->inited, 0},   {"runGC", rt->runGC, 0},     {"cumTime", rt->cumTime, 0},
      {"onlyFaultIso", rt->onlyFaultIso, 0}, {"numMisb", rt->numMisb, 0},
      {"numOk", rt->numOk, 0},     {"oldNumMisb", rt->oldNumMisb, 0},
      {"numNodesHST", rt->numNodesHST, 0},
      {"HSTree.count", rt->HSTree.count, 0},
      {"softConflictListvesk.count", rt->softConflictListvesk.count, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.value, r.expected) << r.field;
  EXPECT_STREQ(rt->appli, "therm");
  EXPECT_EQ(rt->ts, 1.0);
  EXPECT_EQ(rt->dts, 0.0);
  EXPECT_EQ(rt->prec, 0.0);
}

TEST_F(ThermStartup, RecordFieldsWithoutContentAreNull) {
  s_runtime* rt = therm_rt;
  struct Row {
    const char* field;
    // A pointer to void lets tables of unrelated types share one list. Only the address is
    // compared, and nothing is dereferenced.
    const void* value;
  } rows[] = {
      {"in", rt->in},
      {"inval", rt->inval},
      {"dispall", rt->dispall},
      {"mesval", rt->mesval},
      {"glc", rt->glc},
      {"inag", rt->inag},
      {"mfc", rt->mfc},
      {"mbVA", rt->mbVA},
      {"okVA", rt->okVA},
      {"sfVA", rt->sfVA},
      {"oldMisbVarArray", rt->oldMisbVarArray},
      {"diagOut", rt->diagOut},
      {"bridgeEvents", rt->bridgeEvents},
      {"bridgeConds", rt->bridgeConds},
      {"bridgeTransitions", rt->bridgeTransitions},
      {"bridgeConflicts", rt->bridgeConflicts},
      {"HSTree.first", rt->HSTree.first},
      {"HSTree.last", rt->HSTree.last},
      {"HSTree.current", rt->HSTree.current},
      {"softConflictListvesk.first", rt->softConflictListvesk.first},
      {"softConflictListvesk.last", rt->softConflictListvesk.last},
      {"softConflictListvesk.current", rt->softConflictListvesk.current},
  };
  for (const Row& r : rows) EXPECT_EQ(r.value, nullptr) << r.field;
}

// The start-up leaves no table content to chance: display bounds, alarm and
// misbehaviour flags and the influences' condition states start at 0.
TEST_F(ThermStartup, ValueTablesStartAtZero) {
  s_runtime* rt = therm_rt;
  struct Row {
    const char* field;
    // The element type is lost here, so isDouble has to match the real table: it selects the cast
    // with which the loop reads the elements.
    const void* table;
    long count;
    bool isDouble;
  } rows[] = {
      {"dispinfval", rt->dispinfval, rt->ndisp, true},
      {"dispsupval", rt->dispsupval, rt->ndisp, true},
      {"lowalarm", rt->lowalarm, rt->nmes, false},
      {"highalarm", rt->highalarm, rt->nmes, false},
      {"lowmisb", rt->lowmisb, rt->nmes, false},
      {"highmisb", rt->highmisb, rt->nmes, false},
      {"misb", rt->misb, rt->nmes, false},
      {"condin", rt->condin, rt->nifl, false},
      {"condout", rt->condout, rt->nifl, false},
      {"valSpc", rt->valSpc, rt->ncdc, false},
      {"inac", rt->inac, rt->ncdc, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    ASSERT_NE(r.table, nullptr);
    // A count of 0 would let the loop pass without looking at a single element, so it is ruled out
    // first.
    ASSERT_GT(r.count, 0);
    for (long i = 0; i < r.count; ++i) {
      if (r.isDouble)
        EXPECT_EQ(static_cast<const double*>(r.table)[i], 0.0) << i;
      else
        EXPECT_EQ(static_cast<const long*>(r.table)[i], 0) << i;
    }
  }
}

// ---- Components built apart from the start-up ------------------------------
// What init() leaves for the start-up's cross references, and the names it
// takes from the component's own name.

TEST_F(ThermStartup, ComponentsBuiltApartWaitForTheirCrossReferences) {
  // The room is built first because the thermostat's constructor takes it as an argument. It
  // therefore cannot know its thermostat yet, and r->th stays null.
  auto* r = new room("lounge", nullptr, nullptr, nullptr);
  auto* t = new therm("probe", nullptr, nullptr, r);
  struct Row {
    const char* what;
    const void* value;
  } nulls[] = {
      {"room's pointer to its thermostat", r->th},
      {"first operand of room's c_9", r->c_9->op1},
      {"second operand of room's c_9", r->c_9->op2},
      {"first cause of room.xdq", r->j_3[0]},
      {"effect of the thermostat's influence", t->i_i1->effet},
  };
  for (const Row& n : nulls) EXPECT_EQ(n.value, nullptr) << n.what;
  EXPECT_TRUE(r->imported_comps->empty());
  EXPECT_TRUE(t->imported_comps->empty());
  // The link from thermostat to room is set by construction, unlike the opposite one. The import
  // lists are empty on both sides even so.
  EXPECT_EQ(t->rm, r);

  // Variable names and atom ids take the component's name as their prefix, here probe and lounge.
  // The influence names keep the fixed prefixes T1 and R1, so they do not tell two instances of a
  // type apart.
  struct Name {
    std::string actual;
    const char* expected;
  } names[] = {
      {t->h->nom, "probe.h"},
      {t->therm_mode->name, "probe.mode"},
      {t->therm_mode_off->id, "probe.mode=off"},
      {t->i_i1->name, "T1.i1"},
      {r->xdq->nom, "lounge.xdq"},
      {r->room_c1_c12->id, "lounge.c1=c12"},
      {r->i_i6->name, "R1.i6"},
  };
  for (const Name& n : names) EXPECT_EQ(n.actual, n.expected);
  // The key keeps the type prefix therm_ although the component is called probe, so lookups by key
  // work alike for differently named instances.
  EXPECT_EQ(t->atoms->find("therm_mode_off")->second, t->therm_mode_off);
  // The new thermostat's guards still lack the room's condition atoms.
  EXPECT_EQ(t->therm_stf4->literals->size(), 1u);
  // The operator is already and, although only one literal is present. The number of literals
  // therefore cannot be inferred from the operator at this stage.
  EXPECT_EQ(t->therm_stf4->operat, "and");
}

// ---- Copies ----------------------------------------------------------------------

// Every variable that a record refers to, with where it was found.
std::vector<std::pair<std::string, variable>> variableRefs(s_runtime* rt) {
  // The list keeps repetitions and null entries of the tables, so the counts of two records can be
  // compared, and a null in a copy fails the membership test instead of vanishing.
  std::vector<std::pair<std::string, variable>> refs;
  auto add = [&](const std::string& where, variable v) { refs.emplace_back(where, v); };
  for (long i = 0; i < rt->ndisp; ++i) add("disp", rt->disp[i]);
  for (long i = 0; i < rt->nmes; ++i) add("mes", rt->mes[i]);
  for (long i = 0; i < rt->ntemp; ++i) add("temp", rt->temp[i]);
  for (long i = 0; i < rt->nuntemp; ++i) add("untemp", rt->untemp[i]);
  for (long i = 0; i < rt->nifl; ++i) {
    add(std::string(rt->infl[i]->name) + " cause", rt->infl[i]->cause);
    add(std::string(rt->infl[i]->name) + " effect", rt->infl[i]->effet);
  }
  for (long i = 0; i < rt->nit; ++i) add("iv", rt->iv[i]->var);
  for (long i = 0; i < rt->ngv; ++i) add("vgv", rt->vgv[i]->uv.var);
  // Only records on a continuous variable have var1 set, here 6, 7, 8 and 10. The others are
  // skipped, because a null there is normal.
  for (long i = 0; i < rt->ncondi; ++i)
    if (rt->condi[i]->var1 != nullptr) add("condi " + std::to_string(i), rt->condi[i]->var1);
  for (long i = 0; i < rt->ncdc; ++i)
    if (rt->cdc[i]->gv->uv.var != nullptr) add("cdc " + std::to_string(i), rt->cdc[i]->gv->uv.var);
  for (long i = 0; i < rt->ncg; ++i) {
    cGraph n = rt->cg[i];
    // Goes through the influence and back to the node's own variable. This also exposes a graph
    // whose influence pointers still lead into another record, even when the infl table itself is
    // correct.
    for (long c = 0; c < n->ncause; ++c) add("cg cause", n->vcause[c]->effet);
    for (long e = 0; e < n->neffet; ++e) add("cg effect", n->veffet[e]->cause);
  }
  return refs;
}

TEST_F(ThermStartup, CopyOfTheRecordRefersOnlyToItsOwnDictionary) {
  s_runtime* copy = vk_copyRuntime(tirva_rt);
  ASSERT_NE(copy, nullptr);
  // The loop below indexes both dictionaries with one counter, so their lengths must agree first.
  ASSERT_EQ(copy->nvar, therm_rt->nvar);
  // Both sets are keyed by address. Names are equal in the original and the copy, so only identity
  // can show to which record a variable belongs.
  std::set<variable> own(copy->dico, copy->dico + copy->nvar);
  std::set<variable> templ(therm_rt->dico, therm_rt->dico + therm_rt->nvar);
  for (long i = 0; i < copy->nvar; ++i) {
    EXPECT_STREQ(copy->dico[i]->nom, therm_rt->dico[i]->nom);
    EXPECT_EQ(templ.count(copy->dico[i]), 0u) << copy->dico[i]->nom;
  }
  auto refs = variableRefs(copy);
  // Equal counts ensure that the copy did not drop references, which the membership loop alone
  // would miss. For this model the number is 44: 6 from the role tables, 14 from influences, 1
  // from iv, 1 from vgv, 4 from condi, 4 from cdc and 14 from the graph.
  EXPECT_EQ(refs.size(), variableRefs(therm_rt).size());
  for (const auto& ref : refs)
    EXPECT_EQ(own.count(ref.second), 1u) << ref.first << " -> " << nom(ref.second);
  // Comes last because refs and own hold pointers into the copy, and the failure messages above
  // read the names of its variables.
  freeRuntime(copy);
}

}  // namespace
