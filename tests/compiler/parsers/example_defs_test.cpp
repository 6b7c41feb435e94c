// Both passes over the example's room.def and therm.def, driven as the
// application file drives them: R1 (room) and T1 (therm) declared, then R1
// bound as "room" with T1, and T1 as "thermostat" with R1.
#include <cmath>
#include <fstream>
#include <sstream>

#include "Atom.h"
#include "CommandVar.h"
#include "CondVar.h"
#include "DataManager.h"
#include "StateFormula.h"
#include "Transition.h"
#include "def_fixture.h"
#include "def_state.h"
#include "vk_influences.h"

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps the order of the atom links, which the tests compare as well as the values: c1 gives c12,
// c11, c10.
std::vector<std::string> atomValues(StateVar* v) {
  std::vector<std::string> out;
  for (Atom* a : *v->getAtomLinks()) out.push_back(a->value);
  return out;
}

// "name:kind(op1,op2)" with operands by name, or "@atom" for an atom.
std::string describe(s_cond* c) {
  // The kind is printed as its number, so the expected strings change if the condition kinds are
  // renumbered.
  std::string s = std::string(c->name) + ":" + std::to_string(c->type);
  if (c->at != nullptr) s += "@" + c->at->value;
  // A condition with one operand keeps the comma, with nothing after it.
  if (c->op1 != nullptr) s += "(" + std::string(c->op1->name) + "," +
                              (c->op2 ? std::string(c->op2->name) : "") + ")";
  // The operator is shown for comparisons only: "R1.c_1:7@c10 op4" is a comparison,
  // "R1.c_6:6@closed" is not.
  if (c->type == COND_EXPR) s += " op" + std::to_string(c->opr);
  return s;
}

// The literals of a formula as "value" or "!value", in iteration order.
std::string lits(StateFormula* f) {
  // A single literal has an empty operator, so it prints as "[T1.mode=on ]" where two print as
  // "and[... ]". Each literal leaves a space before the bracket, which the expected strings must
  // repeat.
  std::string out = f->getOperat() + "[";
  for (auto& l : *f->getAtoms()) out += std::string(l.first ? "" : "!") + l.second->id + " ";
  return out + "]";
}

class ExampleDefs : public DefPassTest {
 protected:
  Comp* room = nullptr;
  Comp* therm = nullptr;
  // Both instances are declared before either is bound because each refers to the other: R1's
  // condition c_9 is built on T1.c_4 and T1.c_1, and T1's influence i1 acts on R1.xdq. The null
  // checks stop the load before bind would use a missing component.
  void load() {
    write("room.def", slurp(std::string(TIRVA_EXAMPLE_DIR) + "/room.def"));
    write("therm.def", slurp(std::string(TIRVA_EXAMPLE_DIR) + "/therm.def"));
    room = declare("room", "R1");
    therm = declare("therm", "T1");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(therm, nullptr);
    bind("R1", {"room", "0", "0", "T1"});
    bind("T1", {"thermostat", "0", "0", "R1"});
  }
};

TEST_F(ExampleDefs, DiscreteVariablesAtomsAndGuardsFlag) {
  load();
  ASSERT_EQ(therm->stateVariables->size(), 1u);
  StateVar* tm = therm->stateVariables->at(0);
  EXPECT_EQ(tm->name, "T1.mode");
  EXPECT_EQ(atomValues(tm), (std::vector<std::string>{"off", "on", "stuck_on", "stuck_off", "unknown"}));
  EXPECT_EQ(tm->getCurrentState(), "off");
  std::vector<std::string> roomVars;
  // Name and kind are joined so that one comparison covers both, along with the order of the
  // variables.
  for (StateVar* v : *room->stateVariables) roomVars.push_back(v->name + "/" + v->type);
  EXPECT_EQ(roomVars, (std::vector<std::string>{"R1.cmdin/Command", "R1.c1/Cond", "R1.mode/Mode"}));
  EXPECT_EQ(atomValues(room->stateVariables->at(0)), (std::vector<std::string>{"none", "open", "close"}));
  EXPECT_EQ(atomValues(room->stateVariables->at(1)), (std::vector<std::string>{"c12", "c11", "c10"}));
  EXPECT_EQ(room->stateVariables->at(1)->getCurrentState(), "c10");
  EXPECT_EQ(atomValues(room->stateVariables->at(2)), (std::vector<std::string>{"closed", "open", "unknown"}));
  EXPECT_EQ(room->stateVariables->at(0)->getCurrentState(), "none");
  ASSERT_NE(room->cmd_in, nullptr);
  EXPECT_EQ(room->cmd_in->at(0)->name, "R1.cmdin");
  // SetUp clears this to 0, so the 1 comes from the passes run by this test.
  EXPECT_EQ(guards_int, 1);
  EXPECT_EQ(room->type, "room");
  EXPECT_EQ(therm->type, "therm");
  EXPECT_TRUE(room->behaviourParsed && therm->behaviourParsed);
  EXPECT_EQ(DataManager::active_comps->size(), 2u);
}

TEST_F(ExampleDefs, ConditionsWithNumbersAndOperands) {
  load();
  std::vector<std::string> r, t;
  // Splits the shared list by instance, matching the prefix at the start of the name only. The
  // order within each instance is kept; how the two interleave is not compared here.
  for (s_cond* c : *conditions) (std::string(c->name).rfind("R1.", 0) == 0 ? r : t).push_back(describe(c));
  // The three bands of x give the atoms of c1: c_1 is x < 10 for c10, c_4 joins c_2 and c_3 into
  // 10 <= x < 17 for c11, and c_5 is x >= 17 for c12. A comparison that is only an operand, such
  // as c_2, carries no atom.
  EXPECT_EQ(r, (std::vector<std::string>{
                   "R1.c_1:7@c10 op4", "R1.c_2:7 op5", "R1.c_3:7 op4", "R1.c_4:4@c11(R1.c_2,R1.c_3)",
                   "R1.c_5:7@c12 op5", "R1.c_6:6@closed", "R1.c_7:6@open", "R1.c_8:6@unknown",
                   "R1.c_9:3(T1.c_4,T1.c_1)", "R1.c_10:3(R1.c_6,R1.c_7)"}));
  EXPECT_EQ(t, (std::vector<std::string>{"T1.c_1:6@off", "T1.c_2:6@on", "T1.c_3:6@stuck_on",
                                         "T1.c_4:6@stuck_off", "T1.c_5:6@unknown",
                                         "T1.c_6:3(T1.c_3,T1.c_2)"}));
  // The thresholds: x against 10 and 17, each condition on its own
  // condition constraint (le) in the order written.
  EXPECT_EQ(room->condCount, 8);
  // x < 10, x >= 10, x < 17, x >= 17: x = constant + a half-line, each on
  // its own condition constraint (le), in the order written.
  const int exprs[] = {0, 1, 2, 4};
  // These are positions in the shared list, so they need R1's conditions to come first. Position 3
  // is left out because it holds c_4, which has operands instead of an expression.
  const double bounds[] = {10, 10, 17, 17};
  for (int k = 0; k < 4; ++k) {
    s_cond* c = conditions->at(exprs[k]);
    EXPECT_STREQ(c->var1->nom, "R1.x");
    ASSERT_NE(c->e, nullptr);
    EXPECT_EQ(c->e->tex, EXPR_PLUS);
    EXPECT_EQ(objReal(c->e->op1->gv->ob), bounds[k]);
    EXPECT_EQ(c->e->op2->gv->ob->type, OBJ_RANGE);
    ASSERT_NE(c->le, nullptr);
    // The numbering counts comparisons, not conditions: c_5 is at position 4 but has value 3.
    EXPECT_EQ(c->le->val, k);
  }
}

TEST_F(ExampleDefs, TransitionsInCreationOrder) {
  load();
  std::vector<std::string> got;
  for (Transition* tr : *therm->transitions)
    got.push_back(lits(tr->pre) + ">" + lits(tr->post) + " " + tr->type + " " + std::to_string(tr->proba) +
                  (tr->idle ? " idle" : ""));
  // std::to_string writes six decimals, hence 0.001000. The idle entries keep the mode they start
  // from; with T1 on and c1 not c12, staying on at 0.999 and failing at 0.001 add up to 1.
  EXPECT_EQ(got, (std::vector<std::string>{
      "[T1.mode=on ]>[T1.mode=unknown ] Fail 0.001000",
      "[T1.mode=off ]>[T1.mode=unknown ] Fail 0.001000",
      "and[R1.c1=c12 T1.mode=on ]>[T1.mode=stuck_on ] Fail 0.010000",
      "and[R1.c1=c10 T1.mode=off ]>[T1.mode=stuck_off ] Fail 0.010000",
      "[T1.mode=stuck_on ]>[T1.mode=stuck_on ] Nominal 1.000000 idle",
      "[T1.mode=stuck_off ]>[T1.mode=stuck_off ] Nominal 1.000000 idle",
      "[T1.mode=unknown ]>[T1.mode=unknown ] Nominal 1.000000 idle",
      "and[T1.mode=off !R1.c1=c10 ]>[T1.mode=off ] Nominal 0.999000 idle",
      "and[T1.mode=on !R1.c1=c12 ]>[T1.mode=on ] Nominal 0.999000 idle",
      "and[R1.c1=c12 T1.mode=on ]>[T1.mode=off ] Nominal 0.990000",
      "and[R1.c1=c10 T1.mode=off ]>[T1.mode=on ] Nominal 0.990000"}));
  got.clear();
  for (Transition* tr : *room->transitions)
    got.push_back(lits(tr->pre) + ">" + lits(tr->post) + " " + std::to_string(tr->proba) +
                  (tr->idle ? " idle" : ""));
  // The type is left out of the room's strings. Here the idle entries come first and the two that
  // need a command last, and that order is part of the check.
  EXPECT_EQ(got, (std::vector<std::string>{
      "[R1.mode=unknown ]>[R1.mode=unknown ] 1.000000 idle",
      "[R1.mode=open ]>[R1.mode=open ] 0.990000 idle",
      "[R1.mode=closed ]>[R1.mode=closed ] 0.990000 idle",
      "and[R1.cmdin=close R1.mode=open ]>[R1.mode=closed ] 0.990000",
      "and[R1.cmdin=open R1.mode=closed ]>[R1.mode=open ] 0.990000"}));
  for (Transition* tr : *room->transitions) EXPECT_EQ(tr->proba2, 0.0);
}

std::string objText(s_objet* o) {
  if (o == nullptr) return "-";
  if (o->type == OBJ_REAL) {
    std::ostringstream s;
    s << objReal(o);
    return s.str();
  }
  std::ostringstream s;
  s << "[" << objRange(o)->low << "," << objRange(o)->high << "]";
  return s.str();
}

TEST_F(ExampleDefs, InfluencesInitialisationAndInterface) {
  load();
  std::vector<std::string> got;
  // therm goes first, so its single influence is got[0] and the room's i1 to i6 follow at 1 to 6.
  for (Comp* c : {therm, room})
    for (s_influence* i : *c->influences)
      got.push_back(std::string(i->rule) + " " + std::to_string(i->it) + " " + i->cause->nom + ">" +
                    i->effet->nom + " g" + objText(i->gain) + " d" + objText(i->delay) + " " +
                    (i->cd ? i->cd->name : "none"));
  // An assertion, since the indexes below need all seven entries.
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], "T1.i1 4 T1.h>R1.xdq g1 d0 T1.c_6");
  EXPECT_EQ(got[1], "R1.i1 4 R1.xext>R1.xdq g1 d0 R1.c_9");
  EXPECT_EQ(got[2], "R1.i2 2 R1.xd>R1.x g[0.95,1.05] d0 R1.c_10");
  EXPECT_EQ(got[3], "R1.i3 3 R1.un>R1.xd g[0,0.3] d0 R1.c_10");
  // i4 and i5 link the same two variables and differ by mode: c_6 (closed) goes with gain 0.05 and
  // c_7 (open) with 0.0002, the values of R1.Qc and R1.Qo checked below.
  EXPECT_EQ(got[4], "R1.i4 3 R1.xdq>R1.xd g0.05 d0 R1.c_6");
  EXPECT_EQ(got[5], "R1.i5 3 R1.xdq>R1.xd g0.0002 d0 R1.c_7");
  EXPECT_EQ(got[6], "R1.i6 3 R1.x>R1.xdq g-1 d1 R1.c_10");
  // Rules reach inflRules last to first.
  std::vector<std::string> rules;
  // symbName is the bare rule name, i6, where the rule field above carries the instance, R1.i6.
  for (s_listveskInfl* l = room->inflRules; l != nullptr; l = l->next) rules.push_back(l->infl->symbName);
  EXPECT_EQ(rules, (std::vector<std::string>{"i6", "i5", "i4", "i3", "i2", "i1"}));
  ASSERT_NE(room->initVars, nullptr);
  EXPECT_EQ(std::string(room->initVars->initVar->var->nom), "R1.x");
  EXPECT_EQ(objText(room->initVars->initVar->val), "4");
  // x is the only variable given an initial value, so the list ends after one node.
  EXPECT_EQ(room->initVars->next, nullptr);
  s_variable* xd = name2Var(&dictionary, "R1.xd");
  s_variable* x = name2Var(&dictionary, "R1.x");
  // The interface flags combine as bits: xd is both displayed and measured, x displayed only.
  EXPECT_EQ(xd->inter, INTER_DISPLAY | INTER_MEASURE);
  EXPECT_EQ(x->inter, INTER_DISPLAY);
  const char* params[] = {"R1.xext", "R1.Qc", "R1.Qo", "R1.m", "R1.M", "R1.un", "T1.h"};
  const char* values[] = {"4", "0.05", "0.0002", "10", "17", "1", "20"};
  // Both instances share one dictionary, so T1.h is found in the same way as the room's
  // parameters. The value of a parameter is held as its domain, here a single real.
  for (int k = 0; k < 7; ++k) {
    s_variable* p = name2Var(&dictionary, params[k]);
    EXPECT_EQ(p->param, 1) << params[k];
    EXPECT_EQ(objText(p->dom->obj), values[k]) << params[k];
  }
  // x has no bounds of its own: its range runs between the lowest and highest double, rounded to
  // six digits.
  EXPECT_EQ(objText(x->dom->obj), "[-1.79769e+308,1.79769e+308]");
}

}  // namespace
