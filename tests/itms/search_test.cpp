// Proposition entry and the conflict search: solutions with and without
// branching, the exploration order by entropy, refusals that leave the State
// untouched, the candidates a conflict admits, fault counting, sound
// propagation inside the search, searches whose every branch is discarded,
// and the bench line of each call.
#include <regex>
#include <sstream>
#include <string>

#include "itms_support.h"

namespace {

using itms_test::ExampleModel;
using itms_test::MiniModel;
using itms_test::reasoner;
using itms_test::release;

size_t occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// Runs addPropositions with the trace captured.
struct Call {
  bool nominalMode = true;
  double maxRank = 0.0;
  bool lockMode = false;
  int step = 0;
  std::string trace;

  std::vector<ItmsRes*>* run(SignedElts& props, State* s, Trajectory* traj,
                             std::vector<ItmsRes*>* results = nullptr) {
    std::vector<ItmsRes*>* out = nullptr;
    double second = maxRank;
    trace = captureStdout([&] {
      out = reasoner().addPropositions(&props, nullptr, s, results, nominalMode, maxRank, second,
                                       traj, step, lockMode);
    });
    return out;
  }
};

// Every clause of the list holds in s.
void expectAllSatisfied(const std::vector<Clause*>& clauses, State* s, Trajectory* traj) {
  int step = 0;
  for (Clause* c : clauses) EXPECT_TRUE(reasoner().testClause(c, s, traj, step));
}

// Captures what the bench stream receives while it lives.
class BenchCapture {
 public:
  BenchCapture() : old_(static_cast<std::ostream&>(DataManager::itms_stream).rdbuf(&buffer_)) {}
  ~BenchCapture() { static_cast<std::ostream&>(DataManager::itms_stream).rdbuf(old_); }
  std::string text() const { return buffer_.str(); }

 private:
  std::stringbuf buffer_;
  std::streambuf* old_;
};

TEST_F(ExampleModel, NoViolatedClauseGivesTheCallersStateAndOneBenchLine) {
  Trajectory traj(DataManager::active_atoms);
  State* s = traj.getState(0);
  SignedElts props;
  props.insert(std::make_pair(true, el(s, "thermostat.mode=off")));
  Call call;
  unsigned int before = DataManager::itms_calls;
  BenchCapture bench;
  std::vector<ItmsRes*>* results = call.run(props, s, &traj);
  ASSERT_EQ(results->size(), 1u);
  EXPECT_EQ((*results)[0]->state, s);
  EXPECT_EQ(occurrences(call.trace, "sol added !\n"), 1u);
  EXPECT_NE(call.trace.find("[addClause] --> res' size : 1\n"), std::string::npos);
  EXPECT_EQ(DataManager::itms_calls, before + 1);
  EXPECT_TRUE(std::regex_match(
      bench.text(), std::regex(std::to_string(before) + " [0-9.e+-]+ 1 thermostat\\.mode=off \n")))
      << bench.text();
  release(results, s);
}

// Asserting a second command value violates its exclusion clause: the
// search resolves it on a copy and leaves the caller's State alive.
TEST_F(ExampleModel, ConflictIsResolvedOnACopy) {
  Trajectory traj(DataManager::active_atoms);
  State* s = traj.getState(0);
  SignedElts props;
  props.insert(std::make_pair(true, el(s, "room.cmdin=open")));
  Call call;
  std::vector<ItmsRes*>* results = call.run(props, s, &traj);
  ASSERT_EQ(results->size(), 1u);
  ItmsRes* sol = (*results)[0];
  ASSERT_NE(sol->state, s);
  EXPECT_EQ(el(sol->state, "room.cmdin=open")->label, "true");
  TrajEl* none = el(sol->state, "room.cmdin=none");
  EXPECT_EQ(none->label, "false");
  ASSERT_NE(none->support, nullptr);
  EXPECT_TRUE(r.inMultimap(r.getAtom("room.cmdin=open"), none->support->literals));
  EXPECT_TRUE(r.inMultimap(r.getAtom("room.cmdin=none"), none->support->literals));
  EXPECT_EQ(none->propagationNumber, 1);
  EXPECT_EQ(sol->already_changed->size(), 2u);
  EXPECT_NE(call.trace.find("not_unknown's size : 1\n"), std::string::npos);
  itms_test::expectNoVariableTwiceTrue(sol->state);
  expectAllSatisfied(*m.cls, sol->state, &traj);
  // The caller's State is still the trajectory's, and still readable.
  EXPECT_EQ(traj.getState(0), s);
  EXPECT_EQ(el(s, "room.cmdin=open")->label, "true");
  release(results, s);
}

// Candidates of keys 0, h and h (h the entropy of 0.3 and 0.7, literal order
// x, y, w): the branch of w is continued at once, then y's, then x's.
TEST(Search, CandidatesAreExploredByEntropyThenMostRecentFirst) {
  MiniModel l("l"), k("k");  // k's trajectory holds l's elements
  std::vector<Atom*> mode = k.variable("m", "Mode", {"m0", "m1", "m2"});
  k.transition(mode[0], mode[1], 0.3);
  k.transition(mode[0], mode[2], 0.7);
  Atom* w = k.atom("w");  // in the component of the transitions' targets: c = 0
  Atom* x = l.atom("x");  // unrelated: c = 1
  Atom* y = l.atom("y");
  Atom* z = l.atom("z");
  Clause* c = l.clause({{true, w}, {true, y}, {true, x}, {true, z}});
  std::vector<Atom*> order;
  for (const auto& lit : *c->literals) order.push_back(lit.second);
  ASSERT_EQ(order, (std::vector<Atom*>{z, x, y, w}));

  State* s = k.start({{w, "true"}});
  l.addElements(s, {{x, "true"}, {y, "true"}});
  SignedElts props;
  props.insert(std::make_pair(true, s->getElt(z->getId())));
  Call call;
  call.nominalMode = false;
  std::vector<ItmsRes*>* results = call.run(props, s, k.traj);

  EXPECT_NE(call.trace.find("0 -- k.w=t\n0.610864 -- l.x=t\n0.610864 -- l.y=t\n"),
            std::string::npos);
  ASSERT_EQ(results->size(), 3u);
  Atom* flipped[] = {w, y, x};
  for (int i = 0; i < 3; ++i) {
    State* sol = (*results)[i]->state;
    for (Atom* a : {w, x, y})
      EXPECT_EQ(sol->getElt(a->getId())->label, a == flipped[i] ? "false" : "true") << i;
    EXPECT_EQ(sol->getElt(z->getId())->label, "true");
  }
  // Each branch carries its candidate's distribution over the transitions.
  State* ofY = (*results)[1]->state;
  EXPECT_DOUBLE_EQ((*ofY->postProbs)[0], 0.3);
  EXPECT_DOUBLE_EQ((*ofY->postProbs)[1], 0.7);
  release(results, s);
}

// A refused proposition ends the call: the labels asserted before it are
// taken back, the probabilities are not initialised, no bench line is
// written and itmsMode is off again.
TEST_F(ExampleModel, RefusedPropositionsLeaveTheStateUntouched) {
  m.R1->room_cmdin->exo = true;
  struct Case {
    const char* name;
    bool sign;
    const char* id;
    double maxRank;
  } cases[] = {
      {"exogenous command made true", true, "room.cmdin=open", 5.0},
      {"exogenous command made false", false, "room.cmdin=none", 5.0},
      {"fault over the rank bound", true, "thermostat.mode=stuck_on", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trajectory traj(DataManager::active_atoms);
    State* s = traj.getState(0);
    SignedElts props;
    TrajEl* earlier = el(s, "thermostat.mode=off");
    if (c.sign) {
      props.insert(std::make_pair(false, earlier));
      props.insert(std::make_pair(true, el(s, c.id)));
    } else {
      props.insert(std::make_pair(false, el(s, c.id)));
      props.insert(std::make_pair(false, earlier));
    }
    ASSERT_EQ(props.begin()->second, earlier);  // asserted before the refusal

    std::map<std::string, std::string> before = itms_test::labels(s);
    size_t probabilities = s->postProbs->size();
    unsigned int calls = DataManager::itms_calls;
    auto* given = new std::vector<ItmsRes*>();
    Call call;
    call.nominalMode = false;
    call.maxRank = c.maxRank;
    call.lockMode = true;
    std::vector<ItmsRes*>* results = call.run(props, s, &traj, given);
    EXPECT_EQ(results, given);
    EXPECT_TRUE(results->empty());
    EXPECT_EQ(itms_test::labels(s), before);
    EXPECT_EQ(s->postProbs->size(), probabilities);
    EXPECT_FALSE(r.itmsMode);
    EXPECT_EQ(DataManager::itms_calls, calls);
    delete results;
  }

  // A command that is not exogenous, and a fault within the bound, are asserted.
  m.R1->room_cmdin->exo = false;
  for (const Case& c : {cases[0], cases[2]}) {
    SCOPED_TRACE(c.name);
    Trajectory traj(DataManager::active_atoms);
    State* s = traj.getState(0);
    SignedElts props;
    props.insert(std::make_pair(true, el(s, c.id)));
    Call call;
    call.maxRank = 1.0;
    call.lockMode = true;
    std::vector<ItmsRes*>* results = call.run(props, s, &traj);
    ASSERT_EQ(results->size(), 1u);
    EXPECT_EQ(el((*results)[0]->state, c.id)->label, "true");
    EXPECT_FALSE(r.itmsMode);
    release(results, s);
  }
}

// Which element of a violated clause may be flipped, by kind, label, lock,
// previous transition, command value, fault and rank, in both modes.
TEST(Search, CandidatesOfAConflict) {
  struct Case {
    const char* name;
    const char* kind;
    const char* value;
    const char* label;
    int lock;
    bool prevTrans;
    bool nominalMode;
    bool fault;
    double maxRank;
    bool changed;
    bool accepted;
  } cases[] = {
      {"cond false, nominal", "Cond", "t", "false", 2, false, true, false, 0, false, false},
      {"cond true, nominal", "Cond", "t", "true", 2, false, true, false, 0, false, true},
      {"mode after a transition, nominal", "Mode", "t", "false", 2, true, true, false, 0, false,
       false},
      {"mode without one, nominal", "Mode", "t", "false", 2, false, true, false, 0, false, true},
      {"other kind, nominal", "Plain", "t", "false", 2, false, true, false, 0, false, true},
      {"mode after a transition", "Mode", "t", "false", 2, true, false, false, 0, false, true},
      {"command none, false", "Command", "none", "false", 2, false, false, false, 0, false, true},
      {"command value, false", "Command", "on", "false", 2, false, false, false, 0, false, false},
      {"command value, true", "Command", "on", "true", 2, false, false, false, 0, false, true},
      {"false held for the step", "Plain", "t", "false", 1, false, true, false, 0, false, false},
      {"false held for good", "Plain", "t", "false", 4, false, true, false, 0, false, false},
      {"true held for the step", "Plain", "t", "true", 0, false, true, false, 0, false, false},
      {"true held for good", "Plain", "t", "true", 3, false, true, false, 0, false, false},
      {"true, its siblings held", "Plain", "t", "true", 4, false, true, false, 0, false, true},
      {"unknown", "Plain", "t", "unknown", 2, false, true, false, 0, false, false},
      {"already changed", "Plain", "t", "false", 2, false, true, false, 0, true, false},
      {"fault over the bound", "Mode", "t", "false", 2, false, true, true, 0, false, false},
      {"fault within the bound", "Mode", "t", "false", 2, false, true, true, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniModel mm("c");
    Atom* a = mm.variable("v", c.kind, {c.value}).front();
    a->fault = c.fault;
    Transition* before = mm.transition(a, a, 1.0);
    Clause* conflict = mm.clause({{std::string(c.label) == "true", a}});
    State* s = mm.start({{a, c.label}});
    TrajEl* e = s->getElt(a->getId());
    e->lock = c.lock;
    if (c.prevTrans) e->prevTrans = before;

    auto* res = new ItmsRes(s, nullptr);  // consumed with its copy of s
    res->already_changed = new cstr_hash_map<TrajEl*>();
    if (c.changed) (*res->already_changed)[a->getId()] = res->state->getElt(a->getId());
    std::stack<ItmsRes*> agenda;
    bool nominal = c.nominalMode;
    double rank = c.maxRank;
    int step = 0;
    ItmsRes* branch = nullptr;
    std::string trace = captureStdout([&] {
      branch =
          reasoner().propagateThroughConflict(conflict, res, &agenda, nominal, rank, mm.traj, step);
    });
    EXPECT_EQ(branch != nullptr, c.accepted);
    EXPECT_NE(trace.find(std::string("not_unknown's size : ") + (c.accepted ? "1" : "0")),
              std::string::npos);
    EXPECT_TRUE(agenda.empty());
    if (branch != nullptr) {
      TrajEl* flipped = branch->state->getElt(a->getId());
      EXPECT_EQ(flipped->label, std::string(c.label) == "true" ? "false" : "true");
      EXPECT_EQ(flipped->support, conflict);
      EXPECT_EQ(branch->state->faults, c.fault ? 1.0 : 0.0);
      branch->clear();
      delete branch;
    }
    EXPECT_EQ(s->getElt(a->getId())->label, c.label);  // the source State is not changed
  }
}

// A false candidate turns true through its prime implicants; an entry
// without implicants leaves it to turn true alone, as no entry does.
TEST(Search, EntryWithoutImplicantsFlipsTheCandidateAlone) {
  MiniModel mm("c");
  Atom* a = mm.variable("v", "Plain", {"t"}).front();
  Atom* b = mm.variable("w", "Plain", {"u"}).front();
  Clause* conflict = mm.clause({{false, a}});
  State* s = mm.start({{a, "false"}, {b, "false"}});
  PiTable* saved = reasoner().piTable;
  reasoner().piTable = new PiTable();
  for (bool withImplicant : {false, true}) {
    SCOPED_TRACE(withImplicant);
    reasoner().piTable->addPIAtom(
        a, withImplicant ? new ImplicantList(1, new Implicant(1, b)) : new ImplicantList());
    auto* res = new ItmsRes(s, nullptr);
    res->already_changed = new cstr_hash_map<TrajEl*>();
    std::stack<ItmsRes*> agenda;
    int step = 0;
    bool nominal = true;
    double rank = 0.0;
    ItmsRes* branch = nullptr;
    captureStdout([&] {
      branch = reasoner().propagateThroughConflict(conflict, res, &agenda, nominal, rank, mm.traj, step);
    });
    ASSERT_NE(branch, nullptr);
    EXPECT_TRUE(agenda.empty());
    EXPECT_EQ(branch->state->getElt(a->getId())->label, "true");
    EXPECT_EQ(branch->state->getElt(b->getId())->label, withImplicant ? "true" : "false");
    branch->clear();
    delete branch;
  }
  delete reasoner().piTable;
  reasoner().piTable = saved;
}

// Making every thermostat mode false violates its domain clause: each other
// mode that may turn true gives a solution; a fault atom raises the
// solution's faults, and only within the rank bound.
TEST_F(ExampleModel, FaultsAreCountedAndBoundedByRank) {
  for (double maxRank : {5.0, 0.0}) {
    SCOPED_TRACE(maxRank);
    Trajectory traj(DataManager::active_atoms);
    State* s = traj.getState(0);
    SignedElts props;
    props.insert(std::make_pair(false, el(s, "thermostat.mode=off")));
    Call call;
    call.nominalMode = false;
    call.maxRank = maxRank;
    std::vector<ItmsRes*>* results = call.run(props, s, &traj);
    std::set<std::string> madeTrue;
    for (ItmsRes* res : *results) {
      State* sol = res->state;
      ASSERT_NE(sol, s);
      itms_test::expectNoVariableTwiceTrue(sol);
      expectAllSatisfied(*m.cls, sol, &traj);
      for (Atom* a : *m.T1->therm_mode->getAtomLinks())
        if (el(sol, a->getId())->label == "true") {
          madeTrue.insert(a->getValue());
          EXPECT_EQ(sol->faults, a->fault ? 1.0 : 0.0) << a->getId();
        }
    }
    if (maxRank > 0)
      EXPECT_EQ(madeTrue, (std::set<std::string>{"on", "stuck_on", "stuck_off", "unknown"}));
    else
      EXPECT_EQ(madeTrue, std::set<std::string>{"on"});
    EXPECT_EQ(madeTrue.size(), results->size());
    release(results, s);
  }
}

// Flipping a true "Mode" element to false: a fault atom raises the faults,
// the atom of the value "unknown" marks the State unknown.
TEST_F(ExampleModel, FlippedModeElements) {
  struct Case {
    const char* trueMode;
    const char* asserted;
    double faults;
    bool unknown;
  } cases[] = {
      {"thermostat.mode=stuck_on", "thermostat.mode=off", 1.0, false},
      {"thermostat.mode=unknown", "thermostat.mode=off", 1.0, true},
      {"thermostat.mode=off", "thermostat.mode=on", 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trueMode);
    Trajectory traj(DataManager::active_atoms);
    State* s = traj.getState(0);
    for (Atom* a : *m.T1->therm_mode->getAtomLinks())
      el(s, a->getId())->label = a->getId() == std::string(c.trueMode) ? "true" : "false";
    SignedElts props;
    props.insert(std::make_pair(true, el(s, c.asserted)));
    Call call;
    std::vector<ItmsRes*>* results = call.run(props, s, &traj);
    ASSERT_EQ(results->size(), 1u);
    State* sol = (*results)[0]->state;
    EXPECT_EQ(el(sol, c.trueMode)->label, "false");
    EXPECT_EQ(sol->faults, c.faults);
    EXPECT_EQ(sol->unknown, c.unknown);
    EXPECT_FALSE(s->unknown);
    release(results, s);
  }
}

// The retracted elements of a branch are rescanned for unit clauses. With
// "not a or not b", a true and b unknown, b becomes false; a propagated
// label is then checked like an asserted one: "b or x" with x held false
// becomes a conflict, resolved by flipping b and then a.
TEST(Search, PropagationInsideTheSearchIsSound) {
  for (bool withOr : {false, true}) {
    SCOPED_TRACE(withOr);
    MiniModel k("k");
    std::vector<Atom*> v = k.variable("v", "Mode", {"a", "b"});
    Atom* x = k.atom("x");
    k.clause({{true, v[1]}, {true, v[0]}}, true);
    if (withOr) k.clause({{false, v[1]}, {false, x}});
    State* s = k.start({{v[0], "true"}, {v[1], "unknown"}});
    s->getElt(x->getId())->lock = 4;

    auto* res = new ItmsRes(s);
    res->rescanElts->push_back(s->getElt(v[1]->getId()));
    auto* results = new std::vector<ItmsRes*>();
    bool nominal = false;
    double rank = 0;
    int step = 0;
    captureStdout([&] { reasoner().unitPropagate(res, results, nominal, rank, k.traj, step); });
    ASSERT_EQ(results->size(), 1u);
    State* sol = (*results)[0]->state;
    EXPECT_EQ(sol == s, !withOr);
    EXPECT_EQ(sol->getElt(v[0]->getId())->label, withOr ? "false" : "true");
    EXPECT_EQ(sol->getElt(v[1]->getId())->label, withOr ? "true" : "false");
    itms_test::expectNoVariableTwiceTrue(sol);
    expectAllSatisfied(k.clauses, sol, k.traj);
    release(results, s);
  }
}

// Every branch discarded: on the caller's State itself (no candidate at
// all), or on the copies made for two candidates. No solution; the caller's
// State stays alive and the call still writes its bench line.
TEST(Search, EveryBranchDiscarded) {
  for (bool candidates : {false, true}) {
    SCOPED_TRACE(candidates);
    MiniModel k("k");
    Atom* z = k.atom("z");
    Atom* x = k.atom("x");
    Atom* w = k.atom("w");
    Atom* y = k.atom("y");
    k.clause({{true, z}, {true, x}, {true, w}});
    k.clause({{false, x}, {false, y}});
    k.clause({{false, w}, {false, y}});
    State* s = k.start({{x, "true"}, {w, "true"}});
    s->getElt(y->getId())->lock = 4;
    if (!candidates) s->getElt(x->getId())->lock = s->getElt(w->getId())->lock = 0;
    SignedElts props;
    props.insert(std::make_pair(true, s->getElt(z->getId())));
    Call call;
    call.nominalMode = false;
    unsigned int calls = DataManager::itms_calls;
    std::vector<ItmsRes*>* results = call.run(props, s, k.traj);
    EXPECT_TRUE(results->empty());
    EXPECT_EQ(occurrences(call.trace, "a sol has been discarded...\n"), candidates ? 2u : 1u);
    EXPECT_EQ(occurrences(call.trace, "not_unknown's size : 0\n"), candidates ? 2u : 1u);
    EXPECT_EQ(DataManager::itms_calls, calls + 1);
    EXPECT_EQ(k.traj->getState(0), s);
    EXPECT_EQ(s->getElt(z->getId())->label, "true");
    delete results;
  }
}

}  // namespace
