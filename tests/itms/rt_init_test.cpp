// Run-time set-up on the example model and on small components: numbering,
// weights, guard probabilities, commanded flags and idle references, the
// registry's atoms, cross references, compiled probabilities, dead ends,
// initial labels; and the clause-intersection helper.
#include <string>

#include "itms_support.h"

namespace {

using itms_test::ExampleModel;
using itms_test::MiniModel;
using itms_test::reasoner;

// The registry visits "thermostat" before "room": its 11 transitions come
// first, in their own order, then the room's 5.
TEST_F(ExampleModel, NumbersWeighsAndRegistersEveryTransition) {
  std::vector<Transition*> all = m.allTransitions();
  ASSERT_EQ(all.size(), 16u);
  ASSERT_EQ(DataManager::active_trans->size(), 16u);
  for (int i = 0; i < 16; ++i) {
    Transition* t = all[i];
    EXPECT_EQ(t->trans_id, i);
    EXPECT_EQ(DataManager::active_trans->find(i)->second, t);
    EXPECT_DOUBLE_EQ(t->weight, t->proba / (i < 11 ? 11 : 5)) << i;
    ASSERT_GT(t->modeVar->guard_count, 0);
    EXPECT_DOUBLE_EQ(t->guardProba, t->proba / t->modeVar->guard_count) << i;
  }
  // Idle and "Fail" transitions of guards without a command are not commanded.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(all[i]->commanded, i == 9 || i == 10 || i == 14 || i == 15) << i;
  EXPECT_NE(setUpTrace.find("weight : 0.09\n"), std::string::npos);
  EXPECT_NE(setUpTrace.find("guards number of thermostat.mode=on : "), std::string::npos);
  EXPECT_NE(setUpTrace.find("guard proba : "), std::string::npos);
}

TEST_F(ExampleModel, LoadsTheAtomsAndCrossReferencesThem) {
  ASSERT_EQ(DataManager::active_atoms->size(), 14u);
  EXPECT_EQ(r.stateVars->size(), 4u);
  for (Comp* c : {static_cast<Comp*>(m.T1), static_cast<Comp*>(m.R1)}) {
    std::vector<Atom*>* atoms = c->getAllAtoms();
    EXPECT_EQ(c->atoms->size(), atoms->size());
    for (Atom* a : *atoms) {
      EXPECT_EQ(r.getAtom(a->getId()), a);
      auto own = c->atoms->find(a->getId());
      ASSERT_NE(own, c->atoms->end()) << a->getId();
      EXPECT_EQ(own->second, a);
      ASSERT_EQ(a->comps->size(), 1u);
      EXPECT_EQ(a->comps->find(c->getName())->second, c);
    }
    delete atoms;
  }
}

TEST_F(ExampleModel, CompiledProbabilitiesDeadEndsAndInitialLabels) {
  struct Case {
    const char* id;
    double compiled;  // mean proba of the transitions leading to the atom
    bool deadEnd;     // no non-idle "Nominal" transition leaves it
    const char* label;
  } cases[] = {
      {"thermostat.mode=off", (0.999 + 0.99) / 2, false, "true"},
      {"thermostat.mode=on", (0.999 + 0.99) / 2, false, "false"},
      {"thermostat.mode=stuck_on", (0.01 + 1.0) / 2, true, "false"},
      {"thermostat.mode=stuck_off", (0.01 + 1.0) / 2, true, "false"},
      {"thermostat.mode=unknown", (0.001 + 0.001 + 1.0) / 3, true, "false"},
      {"room.mode=closed", 0.99, false, "true"},
      {"room.mode=open", 0.99, false, "false"},
      {"room.mode=unknown", 1.0, true, "false"},
      {"room.cmdin=none", 0.0, true, "true"},  // left by no transition at all
      {"room.cmdin=open", 0.0, false, "false"},
      {"room.c1=c10", 0.0, false, "true"},
      {"room.c1=c11", 0.0, true, "false"},  // only idle transitions leave it
      {"room.c1=c12", 0.0, false, "false"},
  };
  for (const Case& c : cases) {
    Atom* a = r.getAtom(c.id);
    ASSERT_NE(a, nullptr) << c.id;
    EXPECT_DOUBLE_EQ(a->compiled_prob, c.compiled) << c.id;
    EXPECT_EQ(a->dead_end, c.deadEnd) << c.id;
    EXPECT_EQ(a->label, c.label) << c.id;
    EXPECT_EQ(a->propagation_number, std::string(c.label) == "true" ? 1 : 0) << c.id;
  }
  EXPECT_NE(setUpTrace.find("compiled probability : room.mode=unknown -- 1\n"), std::string::npos);
  EXPECT_EQ(setUpTrace.find("compiled probability : room.c1="), std::string::npos);
}

// The room receives its own command: its idle transitions, whose guards
// name no command, become references of every command atom.
class ExampleWithCommandInput : public ExampleModel {
 protected:
  void prepare() override { m.R1->cmd_in = new std::vector<CommandVar*>{m.R1->room_cmdin}; }
  void TearDown() override {
    ExampleModel::TearDown();
    delete m.R1->cmd_in;
    m.R1->cmd_in = nullptr;
  }
};

TEST_F(ExampleWithCommandInput, IdleTransitionsBecomeReferencesOfTheCommands) {
  for (Atom* a : *m.R1->room_cmdin->getAtomLinks()) {
    std::vector<Transition*>& pre = *a->getRefTransPre();
    ASSERT_GE(pre.size(), 3u) << a->getId();
    std::vector<Transition*> tail(pre.end() - 3, pre.end());
    EXPECT_EQ(tail, (std::vector<Transition*>{m.R1->room_t11, m.R1->room_t12, m.R1->room_t13}))
        << a->getId();
  }
  EXPECT_NE(setUpTrace.find("adding idle trans reference :\nroom.cmdin=none\n"), std::string::npos);
  // Idle references do not make an atom less of a dead end.
  EXPECT_TRUE(r.getAtom("room.cmdin=none")->dead_end);
}

class SetUp : public ::testing::Test {
 protected:
  void TearDown() override { itms_test::forgetModel(); }
};

// A component whose four transitions have proba 0.2, 0.2, 0.4 and 0.2; an
// idle transition with a command in its guard stays commanded and adds no
// reference; a guard without a mode atom gets a guard probability of 0.
TEST_F(SetUp, WeightsCommandedFlagsAndGuardlessTransitions) {
  MiniModel v("valve");
  std::vector<Atom*> mode = v.variable("mode", "Mode", {"open", "closed"});
  std::vector<Atom*> cmd = v.variable("cmd", "Command", {"on", "off"});
  auto* guardWithCmd = new StateFormula(mode[0]);
  guardWithCmd->addAtom(cmd[0]);
  auto* idleCommanded =
      new Transition(guardWithCmd, new StateFormula(mode[0]), "Nominal", 0.2, 0.0, true);
  v.comp->addTransitionToC(idleCommanded);
  auto* idlePlain = new Transition(new StateFormula(mode[1]), new StateFormula(mode[1]), "Nominal",
                                   0.2, 0.0, true);
  v.comp->addTransitionToC(idlePlain);
  Transition* fail = v.transition(mode[0], mode[1], 0.4, "Fail");
  Transition* noMode = v.transition(cmd[1], mode[0], 0.2);  // guard without a mode atom
  v.comp->cmd_in = new std::vector<CommandVar*>{static_cast<CommandVar*>(cmd[0]->getStateVar())};

  itms& r = reasoner();
  r.addComp(v.comp);
  std::string trace = captureStdout([&] { r.rtInit(); });
  delete v.comp->cmd_in;
  v.comp->cmd_in = nullptr;

  double weights[] = {0.05, 0.05, 0.1, 0.05};
  for (int i = 0; i < 4; ++i) {
    Transition* t = (*v.comp->transitions)[i];
    EXPECT_EQ(t->trans_id, i);
    EXPECT_DOUBLE_EQ(t->weight, weights[i]) << i;
  }
  EXPECT_TRUE(idleCommanded->commanded);
  EXPECT_FALSE(idlePlain->commanded);
  EXPECT_FALSE(fail->commanded);
  EXPECT_TRUE(noMode->commanded);
  EXPECT_EQ(*cmd[0]->getRefTransPre(), (std::vector<Transition*>{idleCommanded, idlePlain, fail}));
  EXPECT_EQ(*cmd[1]->getRefTransPre(), (std::vector<Transition*>{noMode, idlePlain, fail}));
  // No two guards here share a source, so the mode variable counted none:
  // guard probabilities are 0, not infinite.
  EXPECT_EQ(mode[0]->getStateVar()->guard_count, 0);
  for (Transition* t : *v.comp->transitions) EXPECT_EQ(t->guardProba, 0.0);
  EXPECT_NE(trace.find("guard proba : 0\n"), std::string::npos);
  // No clause was registered: no atom, no label set.
  EXPECT_TRUE(DataManager::active_atoms->empty());
}

TEST_F(SetUp, ClauseIntersection) {
  MiniModel k("k");
  Atom* a = k.atom("a");
  Atom* b = k.atom("b");
  Atom* c = k.atom("c");
  Atom* d = k.atom("d");
  k.clause({{true, a}, {false, b}});
  k.clause({{true, c}, {true, b}});
  itms& r = reasoner();
  std::vector<Atom*> none;
  std::vector<Atom*> sharing{d, c};  // c's clause holds b, as a's does
  std::vector<Atom*> apart{d};
  EXPECT_TRUE(r.intersectClauses(a, &none));
  EXPECT_FALSE(r.intersectClauses(a, &sharing));
  EXPECT_TRUE(r.intersectClauses(a, &apart));
  EXPECT_TRUE(r.intersectClauses(a->clauses, d->clauses));
  EXPECT_FALSE(r.intersectClauses(b->clauses, c->clauses));
}

}  // namespace
