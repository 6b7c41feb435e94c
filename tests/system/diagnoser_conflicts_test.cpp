// Conflicts at one step of a trajectory of a small hand-made component: post
// conflicts (a recorded transition's target is false) and pre conflicts (its
// guard did not hold the step before), which elements and steps they name,
// what gives none, and the report; a stay that excludes a command whose
// value a State still holds from an earlier step.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "diagnoser_support.h"
#include "tirva_misb.h"

namespace {

using diagnoser_test::diagnoser;
using itms_test::MiniModel;

struct Expected {
  int pos;
  bool sign;
  int eltStep;  // the step whose State holds the conflict's element
};

// Mode m (m0, m1, m2) and plain atoms x and y, at steps 0 and 1 with m0 and x
// true; transitions are made with any guard and target formulas.
struct Conflicts : ::testing::Test {
  Conflicts() : k("k") {
    m = k.variable("m", "Mode", {"m0", "m1", "m2"});
    x = k.atom("x");
    y = k.atom("y");
    s0 = k.start({{m[0], "true"}, {x, "true"}});
    k.traj->addCopyState(1, s0, true);
  }
  ~Conflicts() override {
    for (auto* numbered : numberedPosts) {
      for (auto& entry : *numbered) delete entry.second;
      delete numbered;
    }
  }

  Transition* make(StateFormula* pre, StateFormula* post) {
    auto* t = new Transition(pre, post, "Nominal", 0.5, 0.0, false);
    t->trans_id = static_cast<int>(k.comp->transitions->size());
    k.comp->addTransitionToC(t);
    return t;
  }
  StateFormula* both(Atom* a, Atom* b) {
    auto* f = new StateFormula(a);
    f->addAtom(b, true);
    return f;
  }
  TrajEl* at(int t, Atom* a) { return k.traj->getState(t)->getElt(a->getId()); }
  void set(int t, Atom* a, const char* label, Transition* prev = nullptr) {
    at(t, a)->label = label;
    at(t, a)->prevTrans = prev;
  }

  void expectConflicts(ConflictMap* found, const std::map<Atom*, Expected>& expected) {
    EXPECT_EQ(found->size(), expected.size());
    for (const auto& e : expected) {
      auto it = found->find(e.first->getId());
      ASSERT_NE(it, found->end()) << e.first->getId();
      EXPECT_EQ(it->second->pos, e.second.pos) << e.first->getId();
      EXPECT_EQ(it->second->sign, e.second.sign) << e.first->getId();
      EXPECT_EQ(it->second->elt, at(e.second.eltStep, e.first)) << e.first->getId();
    }
  }

  MiniModel k;
  std::vector<Atom*> m;
  Atom* x;
  Atom* y;
  State* s0;
  std::vector<__gnu_cxx::hash_map<int, StateFormula*>*> numberedPosts;
};

TEST_F(Conflicts, CasesOfPostAndPreConflictsAtStepOne) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool post;
    std::map<Atom*, Expected> expected;
  } cases[] = {
      {"no previous transition: no post conflict", [] {}, true, {}},
      {"no previous transition: no pre conflict", [] {}, false, {}},
      {"a recorded target false",
       [&] {
         set(1, m[0], "false");
         set(1, m[1], "false", make(new StateFormula(m[0]), new StateFormula(m[1])));
         set(1, m[2], "true");
       },
       true,
       {{m[1], {0, true, 1}}}},
      {"two targets of one transition false, recorded by both",
       [&] {
         Transition* t = make(new StateFormula(m[0]), both(m[1], y));
         set(1, m[1], "false", t);
         set(1, y, "false", t);
       },
       true,
       {{m[1], {0, true, 1}}, {y, {0, true, 1}}}},
      {"one target reached from two transitions",
       [&] {
         set(1, m[1], "false", make(new StateFormula(m[0]), new StateFormula(m[1])));
         set(1, y, "true", make(new StateFormula(x), both(y, m[1])));
       },
       true,
       {{m[1], {0, true, 1}}}},
      {"a true target: no conflict",
       [&] { set(1, m[0], "true", make(new StateFormula(m[1]), new StateFormula(m[0]))); },
       true,
       {}},
      {"a transition with numbered targets is never examined",
       [&] {
         auto* numbered = new __gnu_cxx::hash_map<int, StateFormula*>();
         (*numbered)[1] = new StateFormula(m[1]);
         numberedPosts.push_back(numbered);
         auto* t = new Transition(new StateFormula(x), numbered, "Nominal", 0.5);
         k.comp->addTransitionToC(t);
         set(1, m[1], "false", t);
       },
       true,
       {}},
      {"a positive guard literal false the step before",
       [&] {
         set(0, m[2], "false");
         set(1, m[1], "true", make(both(m[2], x), new StateFormula(m[1])));
       },
       false,
       {{m[2], {0, true, 0}}}},
      {"a negative guard literal true the step before",
       [&] {
         auto* guard = new StateFormula(m[0]);
         guard->addAtom(x, false);
         set(1, m[1], "true", make(guard, new StateFormula(m[1])));
       },
       false,
       {{x, {0, false, 0}}}},
      {"a guard that held: no pre conflict",
       [&] { set(1, m[1], "true", make(both(m[0], x), new StateFormula(m[1]))); },
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s0 = k.start({{m[0], "true"}, {x, "true"}});
    k.traj->addCopyState(1, s0, true);
    c.setUp();
    ConflictMap* found = nullptr;
    std::string trace = captureStderr([&] { found = diagnoser().getConflicts(k.traj, 1, c.post); });
    expectConflicts(found, c.expected);
    std::string report = std::string("******* Showing conflicts *******\npost (non-opt) : ") +
                         (c.post ? "1" : "0") + " - time step : 1\n";
    EXPECT_NE(trace.find(report), std::string::npos) << trace;
    Diagnoser::deleteConflicts(found);
  }
}

TEST_F(Conflicts, PostConflictTraceAndListing) {
  set(1, m[0], "false");
  set(1, m[1], "false", make(new StateFormula(m[0]), new StateFormula(m[1])));
  ConflictMap* found = nullptr;
  std::string trace = captureStderr([&] { found = diagnoser().getConflicts(k.traj, 1, true); });
  EXPECT_EQ(trace,
            "[getConflicts()] --> elts of the POST NORMAL conflict (1) :\n"
            "false : k.m=m1\n"
            "conf_pos : 0\n"
            "[getConflicts()] --> post conflict detected on :\n"
            "******* Showing conflicts *******\n"
            "post (non-opt) : 1 - time step : 1\n"
            "k.m=m1 -- false -- 2 -- 1\n");
  Diagnoser::deleteConflicts(found);
}

// The step named is the latest earlier one that holds the atom, steps that
// lack the component passed over.
TEST_F(Conflicts, PositionIsTheLatestEarlierStepHoldingTheAtom) {
  k.traj->addState(2, new State());  // step 2: the component is absent
  State* s3 = new State(s0, true);
  k.traj->addState(3, s3);
  s3->getElt(m[1]->getId())->prevTrans = make(new StateFormula(m[0]), new StateFormula(m[1]));
  ConflictMap* found = nullptr;
  captureStderr([&] { found = diagnoser().getConflicts(k.traj, 3, true); });
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->begin()->second->pos, 1);
  Diagnoser::deleteConflicts(found);
}

// With no earlier kept step the atom cannot be looked up. The conflict is
// entered all the same (the State contradicts the transition recorded as
// making it), naming the step before: the search can take no transition in
// its place there, so the trajectory gives no successor and is no
// explanation. Passed over, the trajectory would count as consistent.
TEST_F(Conflicts, PostConflictWithoutEarlierStepLeavesNoSuccessor) {
  k.traj->removeLastState();
  set(0, m[1], "false", make(new StateFormula(m[0]), new StateFormula(m[1])));
  make(new StateFormula(m[0]), new StateFormula(m[2]));  // another way out of m0
  auto* copy = new Trajectory(k.traj, 1);
  ConflictMap* found = nullptr;
  std::string out;
  std::string trace =
      captureStderr([&] { out = captureStdout([&] { found = diagnoser().getConflicts(copy, 0, true); }); });
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->begin()->second->pos, -1);
  EXPECT_EQ(found->begin()->second->elt, copy->getState(0)->getElt(m[1]->getId()));
  EXPECT_NE(out.find("Error: atom not found... k.m=m1\n"), std::string::npos);
  EXPECT_NE(trace.find("POST NORMAL conflict (0) :\nfalse : k.m=m1\nconf_pos : -1\n"), std::string::npos) << trace;

  TrajectorySet* results = nullptr;
  trace = captureStderr([&] {
    captureStdout([&] { results = diagnoser().immediateSuccessors(found, copy, 0, 1.0, new TrajectorySet(), true); });
  });
  EXPECT_NE(trace.find("[immediateSuccessors] --> transition chosen : \n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("startstep : -1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(">>>>> Transition aborted : \n"), std::string::npos) << trace;
  EXPECT_TRUE(results->empty());
  delete results;
  Diagnoser::deleteConflicts(found);
}

// A State keeps a command's value true after the step it was given in, and
// the value acts on the transition out of that step only: a stay whose
// guard excludes the command conflicts with the step its guard reads only
// where the run gave the command at that step's time. A step without a
// time is read by its label.
TEST(ExcludedCommand, ConflictsOnlyWhereTheRunGaveItAtTheGuardsStep) {
  const struct {
    const char* name;
    std::vector<double> given;
    bool timed;
    bool conflict;
  } cases[] = {
      {"given at the time of the guard's step", {6.0, 8.0}, true, true},
      {"given at an earlier time only, its value still true", {6.0}, true, false},
      {"never given, its value true", {}, true, false},
      {"a guard's step without a time", {6.0}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MiniModel k("k");
    const std::vector<Atom*> m = k.variable("m", "Mode", {"m0", "m1"});
    const std::vector<Atom*> cmd = k.variable("cmd", "Command", {"none", "go"});
    State* s0 = k.start({{m[0], "true"}, {cmd[1], "true"}});
    k.traj->addCopyState(1, s0, true);
    delete k.traj->timeCorr;
    k.traj->timeCorr = c.timed ? new std::vector<std::pair<int, double> >{{0, 8.0}, {1, 8.0}} : nullptr;
    auto* guard = new StateFormula(m[0]);
    guard->addAtom(cmd[1], false);
    auto* stay = new Transition(guard, new StateFormula(m[0]), "Nominal", 0.99, true);
    stay->trans_id = static_cast<int>(k.comp->transitions->size());
    k.comp->addTransitionToC(stay);
    k.traj->getState(1)->getElt(m[0]->getId())->prevTrans = stay;
    tirva_forgetCommands();
    for (double t : c.given) tirva_noteCommandGiven(cmd[1], t);
    ConflictMap* found = nullptr;
    captureStderr([&] { found = diagnoser().getConflicts(k.traj, 1, false); });
    EXPECT_EQ(found->count(cmd[1]->getId()), c.conflict ? 1u : 0u);
    EXPECT_EQ(found->size(), c.conflict ? 1u : 0u);
    Diagnoser::deleteConflicts(found);
  }
  tirva_forgetCommands();
}

}  // namespace
