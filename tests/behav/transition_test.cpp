// Transitions: mode variable, source and target atoms, back references to
// the guard and target atoms (late guard literals of the start-up included),
// fault and idle marks, multi-step targets and the listing.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "capture.h"
#include "therm_fixture.h"

namespace {

using therm_fixture::ThermModel;

// Reads the whole golden file into one string. A file that can't be opened is a non-fatal failure:
// the caller goes on with an empty string, so its own comparison fails as well.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(BEHAV_GOLDEN_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << "missing golden file " << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Searches by address, not by the transition's content. It answers yes or no, so an atom that
// lists the same transition twice looks the same as one that lists it once; checks on that use the
// list's size.
bool refers(const std::vector<Transition*>* list, Transition* t) {
  return std::find(list->begin(), list->end(), t) != list->end();
}

TEST(Transition, ModeAtomsOfTheExample) {
  ThermModel model;
  auto* t = model.T1;
  auto* r = model.R1;
  struct Case {
    Transition* t;
    StateVar* modeVar;
    Atom* from;
    Atom* to;
    bool idle;
  };
  // Row k describes the transition whose trans_id is k: therm_t0 to therm_t10, then room_t11 to
  // room_t15. A transition added in the middle shifts the rows after it. In the idle rows the
  // source and the target are the same atom.
  const Case cases[] = {
      {t->therm_t0, t->therm_mode, t->therm_mode_on, t->therm_mode_unknown, false},
      {t->therm_t1, t->therm_mode, t->therm_mode_off, t->therm_mode_unknown, false},
      {t->therm_t2, t->therm_mode, t->therm_mode_on, t->therm_mode_stuck_on, false},
      {t->therm_t3, t->therm_mode, t->therm_mode_off, t->therm_mode_stuck_off, false},
      {t->therm_t4, t->therm_mode, t->therm_mode_stuck_on, t->therm_mode_stuck_on, true},
      {t->therm_t5, t->therm_mode, t->therm_mode_stuck_off, t->therm_mode_stuck_off, true},
      {t->therm_t6, t->therm_mode, t->therm_mode_unknown, t->therm_mode_unknown, true},
      {t->therm_t7, t->therm_mode, t->therm_mode_off, t->therm_mode_off, true},
      {t->therm_t8, t->therm_mode, t->therm_mode_on, t->therm_mode_on, true},
      {t->therm_t9, t->therm_mode, t->therm_mode_on, t->therm_mode_off, false},
      {t->therm_t10, t->therm_mode, t->therm_mode_off, t->therm_mode_on, false},
      {r->room_t11, r->room_mode, r->room_mode_unknown, r->room_mode_unknown, true},
      {r->room_t12, r->room_mode, r->room_mode_open, r->room_mode_open, true},
      {r->room_t13, r->room_mode, r->room_mode_closed, r->room_mode_closed, true},
      {r->room_t14, r->room_mode, r->room_mode_open, r->room_mode_closed, false},
      {r->room_t15, r->room_mode, r->room_mode_closed, r->room_mode_open, false},
  };
  std::vector<Transition*> all = model.allTransitions();
  // This must be fatal: the loop below uses the list's index to read the 16 rows, and a longer
  // list would run past the end of the array.
  ASSERT_EQ(all.size(), 16u);
  for (size_t k = 0; k < all.size(); ++k) {
    const Case& c = cases[k];
    EXPECT_EQ(all[k], c.t);
    EXPECT_EQ(c.t->trans_id, static_cast<int>(k));
    EXPECT_EQ(c.t->modeVar, c.modeVar) << k;
    EXPECT_EQ(c.t->from, c.from) << k;
    EXPECT_EQ(c.t->to, c.to) << k;
    EXPECT_EQ(c.t->idle, c.idle) << k;
    EXPECT_TRUE(refers(c.t->from->getRefTransPre(), c.t)) << k;
    EXPECT_TRUE(refers(c.t->to->getRefTransPost(), c.t)) << k;
    // Several transitions can share a target, but idle_trans holds a single pointer. For
    // therm_mode_off, t9 and t7 both end there, and the atom must name t7, the idle one.
    if (c.idle) {
      EXPECT_EQ(c.to->idle_trans, c.t) << k;
    }
    EXPECT_EQ(c.t->duration, 1);
    EXPECT_EQ(c.t->secondProba, 0.0);
    EXPECT_EQ(c.t->weight, 0.0);
    EXPECT_EQ(c.t->guardProba, 0.0);
    EXPECT_TRUE(c.t->commanded);
    EXPECT_EQ(c.t->mf, nullptr);
  }
  // The "Fail" targets are the only fault atoms; guards are never marked.
  for (Atom* a : {t->therm_mode_unknown, t->therm_mode_stuck_on, t->therm_mode_stuck_off})
    EXPECT_TRUE(a->fault) << a->getId();
  // room_mode_unknown stays unmarked although the thermostat's unknown atom is marked. The mark
  // depends on being the target of a "Fail" transition, not on the value's name.
  for (Atom* a : {t->therm_mode_on, t->therm_mode_off, r->room_c1_c10, r->room_c1_c12,
                  r->room_mode_closed, r->room_mode_open, r->room_mode_unknown})
    EXPECT_FALSE(a->fault) << a->getId();
}

// The start-up adds the room's condition atoms to six thermostat guards; a
// negated literal refers the transition to the variable's other atoms.
TEST(Transition, LateGuardLiteralsReferToTheRightAtoms) {
  ThermModel model;
  auto* t = model.T1;
  auto* r = model.R1;
  struct Case {
    Transition* t;
    std::vector<Atom*> referring;  // among c12, c11, c10
  };
  // One atom in a row stands for a positive literal, two for a negated one. For t7 the literal
  // excludes c10, so c12 and c11 refer to it. t0 received no late literal and checks that nothing
  // is added where nothing should be.
  const Case cases[] = {
      {t->therm_t2, {r->room_c1_c12}},
      {t->therm_t3, {r->room_c1_c10}},
      {t->therm_t7, {r->room_c1_c12, r->room_c1_c11}},
      {t->therm_t8, {r->room_c1_c11, r->room_c1_c10}},
      {t->therm_t9, {r->room_c1_c12}},
      {t->therm_t10, {r->room_c1_c10}},
      {t->therm_t0, {}},
  };
  for (const Case& c : cases)
    for (Atom* a : {r->room_c1_c12, r->room_c1_c11, r->room_c1_c10}) {
      // The comparison works both ways: a reference that should not be there fails the test just
      // like a missing one.
      bool expected = std::find(c.referring.begin(), c.referring.end(), a) != c.referring.end();
      EXPECT_EQ(refers(a->getRefTransPre(), c.t), expected) << c.t->trans_id << " " << a->getId();
    }
  // The late literal changed neither the mode variable nor the source.
  EXPECT_EQ(t->therm_t9->modeVar, t->therm_mode);
  EXPECT_EQ(t->therm_t9->from, t->therm_mode_on);
  // The command atom of the room's guards is referenced too.
  EXPECT_TRUE(refers(r->room_cmdin_close->getRefTransPre(), r->room_t14));
  // The size also catches a transition entered twice, which refers() would not notice.
  EXPECT_EQ(r->room_c1_c12->getRefTransPre()->size(), 3u);  // t2, t7, t9
}

TEST(Transition, ListingOfTheExample) {
  ThermModel model;
  // The listing is captured in one piece, so the golden file depends on the order of
  // allTransitions() as well as on the text of each line.
  std::string out = captureStdout([&] {
    for (Transition* tr : model.allTransitions()) tr->showTransition();
  });
  EXPECT_EQ(out, golden("therm_transitions.txt"));
  EXPECT_EQ(captureStdout([&] { model.T1->therm_t9->showMove(); }),
            "thermostat.mode=on --------> thermostat.mode=off\n");
  // An idle transition stays at its source, so there is no move to print, not even an empty line.
  EXPECT_EQ(captureStdout([&] { model.T1->therm_t7->showMove(); }), "");
}

// Two independent mode variables with their atoms. GoogleTest builds a new fixture for each test,
// so the atoms' reference lists don't carry over from one test to the next.
class TwoModes : public ::testing::Test {
 protected:
  TwoModes()
      : m1("c.m1", {"x", "y", "z"}, "x", nullptr),
        m2("c.m2", {"p", "q"}, "p", nullptr),
        x(&m1, "x", "c.m1=x"), y(&m1, "y", "c.m1=y"), z(&m1, "z", "c.m1=z"),
        p(&m2, "p", "c.m2=p"), q(&m2, "q", "c.m2=q") {}
  // The variables are declared before the atoms because the atoms are constructed with pointers to
  // them. Members are destroyed in reverse order, so the atoms also go first.
  ModeVar m1, m2;
  Atom x, y, z, p, q;
};

// The first positive "Mode" literal in the order of getAllSignedAtoms (the
// order in which the literals were added) names the mode variable.
TEST_F(TwoModes, FirstPositiveModeLiteralWins) {
  // Running both orders shows that the order of adding decides, not the order in which the
  // variables were declared: x then p gives m1, p then x gives m2.
  for (bool m1First : {true, false}) {
    auto* guard = new StateFormula();
    guard->addAtom(m1First ? &x : &p, true);
    guard->addAtom(m1First ? &p : &x, true);
    Transition t(guard, new StateFormula(m1First ? &y : &q), "Nominal", 0.5);
    EXPECT_EQ(t.modeVar, m1First ? static_cast<StateVar*>(&m1) : &m2);
    EXPECT_EQ(t.from, m1First ? &x : &p);
    EXPECT_EQ(t.to, m1First ? &y : &q);
    EXPECT_TRUE(refers(x.getRefTransPre(), &t));
    // Losing the choice of the mode variable doesn't cost a literal its back reference: x and p
    // both list the transition.
    EXPECT_TRUE(refers(p.getRefTransPre(), &t));
    // A later positive "Mode" literal only adds the reference.
    t.refAtomPre(true, &z);
    EXPECT_EQ(t.from, m1First ? &x : &p);
    EXPECT_TRUE(refers(z.getRefTransPre(), &t));
  }
}

TEST_F(TwoModes, NegatedGuardLiteralRefersToTheOtherAtoms) {
  auto* guard = new StateFormula(&p);
  guard->addAtom(&x, false);
  Transition t(guard, new StateFormula(&q), "Nominal", 0.5);
  // "Not x" on a variable with the values x, y and z means y or z, so those two atoms list the
  // transition and x does not.
  EXPECT_FALSE(refers(x.getRefTransPre(), &t));
  EXPECT_TRUE(refers(y.getRefTransPre(), &t));
  EXPECT_TRUE(refers(z.getRefTransPre(), &t));
  // The mode variable comes from the positive literal p; the negated x does not make m1 the mode
  // variable.
  EXPECT_EQ(t.modeVar, &m2);
}

TEST_F(TwoModes, MultiStepTransition) {
  // The key is the step number and the value is the target reached at that step. Steps 2 and 3 get
  // separate formulas over the same atom z.
  __gnu_cxx::hash_map<int, StateFormula*> posts;
  posts[1] = new StateFormula(&y);
  posts[2] = new StateFormula(&z);
  posts[3] = new StateFormula(&z);
  {
    // The inner block destroys the transition before the map's formulas are looked at again and
    // deleted below.
    Transition t(new StateFormula(&x), &posts, "Fail", 0.2);
    EXPECT_EQ(t.duration, 3);
    // With numbered targets there is no single one, so post and to stay null. Code that reads them
    // has to allow for that.
    EXPECT_EQ(t.post, nullptr);
    EXPECT_EQ(t.to, nullptr);
    EXPECT_EQ(t.modeVar, &m1);
    EXPECT_TRUE(y.fault);
    EXPECT_TRUE(refers(y.getRefTransPost(), &t));
    // One reference is kept per step, without merging: z is the target of steps 2 and 3, so its
    // list has two entries for the same transition.
    EXPECT_EQ(z.getRefTransPost()->size(), 2u);
    t.trans_id = 4;
    std::string out = captureStdout([&] { t.showTransition(); });
    EXPECT_EQ(out,
              "Fail (0.2) : (c.m1=x  ) =>O "
              "\n\t\t\t\t\t1 : (c.m1=y  )"
              "\n\t\t\t\t\t2 : (c.m1=z  )"
              "\n\t\t\t\t\t3 : (c.m1=z  ) -- 4\n");
  }
  // The numbered targets belong to the caller and outlive the transition.
  EXPECT_EQ(posts[2]->getAtoms()->size(), 1u);
  // The map holds plain pointers, so its own destruction would not free the formulas.
  for (auto& entry : posts) delete entry.second;
}

// The line is made once and kept: a change of a field it shows (the run
// renumbers transitions and may set their probabilities) shows at once,
// and showing again without a change writes the same line.
TEST_F(TwoModes, ListingFollowsEveryFieldItShows) {
  Transition t(new StateFormula(&x), new StateFormula(&y), "Nominal", 0.5);
  const std::string first = "Nominal (0.5) : (c.m1=x  ) =>O  and (c.m1=y  ) -- 0\n";
  EXPECT_EQ(captureStdout([&] { t.showTransition(); }), first);
  EXPECT_EQ(captureStdout([&] { t.showTransition(); }), first);
  // The changes pile up on the same transition, so the rows can't be reordered or dropped singly.
  // The id 12 set by the first row still shows in the last line.
  const struct {
    std::function<void()> change;
    const char* line;
  } cases[] = {
      {[&] { t.setID(12); }, "Nominal (0.5) : (c.m1=x  ) =>O  and (c.m1=y  ) -- 12\n"},
      {[&] { t.proba = 1e-06; }, "Nominal (1e-06) : (c.m1=x  ) =>O  and (c.m1=y  ) -- 12\n"},
      {[&] { t.type = "Fail"; }, "Fail (1e-06) : (c.m1=x  ) =>O  and (c.m1=y  ) -- 12\n"},
      {[&] { t.idle = true; }, "Fail (1e-06) (idle) : (c.m1=x  ) =>O  and (c.m1=y  ) -- 12\n"},
      {[&] { t.addFormulaToTrans(new Formula(new StateFormula(&p), new StateFormula(&q), nullptr)); },
       "Fail (1e-06) (idle) : (c.m1=x  ) =>O  and ((c.m2=p  ) => (c.m2=q  )\n) and (c.m1=y  ) -- 12\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A line has already been printed at this point, so a kept text that missed the change would
    // show up in the next comparison.
    c.change();
    EXPECT_EQ(captureStdout([&] { t.showTransition(); }), c.line);
    EXPECT_EQ(captureStdout([&] { t.showTransition(); }), c.line);
  }
}

TEST_F(TwoModes, SideFormulasAndIdleTargets) {
  Transition t(new StateFormula(&x), new StateFormula(&x), "Nominal", 1.0, true);
  t.addFormulaToTrans(new Formula(new StateFormula(&p), new StateFormula(&q), nullptr));
  EXPECT_EQ(x.idle_trans, &t);
  EXPECT_EQ(captureStdout([&] { t.showTransition(); }),
            "Nominal (1) (idle) : (c.m1=x  ) =>O  and ((c.m2=p  ) => (c.m2=q  )\n) and "
            "(c.m1=x  ) -- 0\n");
  // Without the last two arguments the probability is 0 and the transition is not idle.
  Transition plain(new StateFormula(&y), new StateFormula(&z), "Repair");
  EXPECT_EQ(plain.proba, 0.0);
  EXPECT_FALSE(plain.idle);
  EXPECT_EQ(plain.getType(), "Repair");
  plain.setID(7);
  t.setID(7);
  // The two differ in source, target, type, probability and idle flag, yet eq() holds once both
  // have id 7.
  EXPECT_TRUE(plain.eq(&t));
  plain.mf = new std::vector<MapFunc*>();  // released with the transition
}

TEST(ModeCondVar, KindsAndConditionMaps) {
  ModeVar m0;
  ModeVar m4("c.m", {"a"}, "a", nullptr);
  ModeVar m5("c.m", {"a"}, "a", nullptr, true);
  CondVar c0;
  CondVar c4("c.k", {"a"}, "a", nullptr);
  CondVar c5("c.k", {"a"}, "a", nullptr, true);
  // Each constructor form has to leave the variable with a zero guard count and an existing, empty
  // condition map, the default constructor included.
  for (ModeVar* m : {&m0, &m4, &m5}) {
    EXPECT_EQ(m->getType(), "Mode");
    EXPECT_EQ(m->guard_count, 0);
    EXPECT_TRUE(m->conditions->empty());
  }
  for (CondVar* c : {&c0, &c4, &c5}) {
    EXPECT_EQ(c->getType(), "Cond");
    EXPECT_EQ(c->guard_count, 0);
    EXPECT_TRUE(c->conditions->empty());
  }
  EXPECT_TRUE(m5.observed);
  // The same fifth argument sets observed on a ModeVar but leaves it false on a CondVar.
  EXPECT_FALSE(c5.observed);

  // Readers match keys by content; one atom may have several entries.
  Atom a(&c4, "a", "c.k=a");
  // A second buffer with the same characters gives a key with equal text at another address. The
  // map stores just the pointer, so the string must outlive the reads below.
  std::string sameText = "c.k=a";
  c4.conditions->insert(std::pair<const char*, int>(a.getId(), 3));
  c4.conditions->insert(std::pair<const char*, int>(sameText.c_str(), 7));
  std::vector<int> found;
  for (const auto& entry : *c4.conditions)
    if (std::strcmp(entry.first, a.getId()) == 0) found.push_back(entry.second);
  // The map orders its keys by address, so the two entries can come out in either order; sorting
  // makes the comparison stable.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int>{3, 7}));
}

TEST(ModeCondVar, ExampleConditionEntries) {
  ThermModel model;
  // Walks the whole map and compares text, because a lookup by key would compare addresses and
  // could miss an entry.
  auto indices = [](std::multimap<const char*, int>* m, const char* id) {
    std::vector<int> out;
    for (const auto& e : *m)
      if (std::strcmp(e.first, id) == 0) out.push_back(e.second);
    return out;
  };
  EXPECT_EQ(indices(model.T1->therm_mode->conditions, "thermostat.mode=stuck_off"),
            std::vector<int>{3});
  EXPECT_EQ(indices(model.R1->room_c1->conditions, "room.c1=c11"), std::vector<int>{9});
  // The size counts entries, not distinct atoms, so a second entry for an atom already present
  // would also change it.
  EXPECT_EQ(model.R1->room_mode->conditions->size(), 3u);
}

}  // namespace
