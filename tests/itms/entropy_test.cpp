// Transition probabilities of a State and the entropy that orders conflict
// candidates: the worked example, the rough conditional probabilities, the
// zero normaliser, sorted probabilities, the observation factor and the
// predicted atoms.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "itms_support.h"

namespace {

using itms_test::MiniModel;
using itms_test::reasoner;

typedef State::Distribution Distribution;

class Entropy : public ::testing::Test {
 protected:
  Entropy() {
    mode = k.variable("m", "Mode", {"m0", "m1", "m2"});
    t1 = k.transition(mode[0], mode[1], 0.3);
    t2 = k.transition(mode[0], mode[2], 0.7);
  }
  void TearDown() override { itms_test::forgetModel(); }
  Distribution::Map* distribution(State* s, Atom* a) {
    return &s->condProbs->find(a->getId())->second->map();
  }

  itms& r = reasoner();
  MiniModel imported{"i"}, l{"l"}, k{"k"};  // k's trajectory holds the others' elements
  std::vector<Atom*> mode;
  Transition *t1, *t2;
};

// Two transitions of 0.3 and 0.7, a variable of two values unrelated to
// their targets (c = 0.5): H = 2 x 0.5 x -(0.3 ln 0.3 + 0.7 ln 0.7).
TEST_F(Entropy, WorkedExample) {
  Transition* never = k.transition(mode[0], mode[0], 0.0);
  std::vector<Atom*> v = l.variable("v", "Plain", {"a", "b"});
  State* s = k.start({});
  l.addElements(s, {});
  r.initStateProbas(s);
  EXPECT_EQ((*s->postProbs)[never->trans_id], 0.0);
  EXPECT_NEAR(r.entropy(v[0]->getStateVar(), s, nullptr), 0.6108643021, 1e-10);
  for (Atom* a : v) {
    Distribution::Map* q = distribution(s, a);
    EXPECT_EQ(q->size(), 2u);  // the transition of probability 0 has no entry
    EXPECT_DOUBLE_EQ((*q)[t1->trans_id], 0.3);
    EXPECT_DOUBLE_EQ((*q)[t2->trans_id], 0.7);
  }
  // The one-atom form weighs every transition alike.
  EXPECT_NEAR(r.entropy(v[0], s, nullptr), 0.6108643021, 1e-10);
}

// A later call enters new distributions; the ones it replaces stay with the
// State copies that hold them and go with the last of those.
TEST_F(Entropy, ReplacedDistributionsStayWithCopies) {
  std::vector<Atom*> v = l.variable("v", "Plain", {"a", "b"});
  State* s = k.start({});
  l.addElements(s, {});
  r.initStateProbas(s);
  r.entropy(v[0]->getStateVar(), s, nullptr);
  std::weak_ptr<Distribution> first = s->condProbs->find(v[0]->getId())->second;
  State* copy = new State(s, true);
  r.entropy(v[0]->getStateVar(), s, nullptr);
  EXPECT_NE(s->condProbs->find(v[0]->getId())->second, first.lock());
  ASSERT_EQ(copy->condProbs->find(v[0]->getId())->second, first.lock());
  EXPECT_DOUBLE_EQ((*distribution(copy, v[0]))[t1->trans_id], 0.3);
  copy->clear();
  delete copy;
  EXPECT_TRUE(first.expired());
}

// A variable's distributions read as the maps that entering each weight
// P(t) c in turn, then dividing them all by their sum, gives: hash_map's
// order, keys and values, exactly; so is the entropy. Cases: a few
// transitions, enough to grow the map past its first buckets, and two
// transitions of one id (the weight entered last counts for both). Each map
// reads the same when read again, and a copy of the State reads the same.
TEST_F(Entropy, DistributionsReadAsWeightsEnteredOneByOne) {
  struct Case {
    const char* name;
    int transitions;
    bool repeatedId;
  } cases[] = {{"few", 3, false}, {"past the first buckets", 300, false}, {"an id repeated", 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MiniModel m{"m"}, other{"o"};
    std::vector<Atom*> mm = m.variable("m", "Mode", {"m0", "m1"});
    std::vector<Transition*> ts;
    // Ids that share buckets, so that the order of entry shows.
    for (int i = 0; i < c.transitions; ++i) {
      ts.push_back(m.transition(mm[0], mm[1], 0.001 * (i % 17 + 1)));
      ts.back()->trans_id = 7 + 193 * i;
    }
    if (c.repeatedId) ts[5]->trans_id = ts[2]->trans_id;
    std::vector<Atom*> v = other.variable("v", "Plain", {"a", "b", "c"});
    State* s = m.start({});
    other.addElements(s, {});
    r.initStateProbas(s);
    const double h = r.entropy(v[0]->getStateVar(), s, nullptr);

    // Every atom weighs every transition alike: c = 1/3.
    __gnu_cxx::hash_map<int, double> post, expected;
    for (Transition* t : ts) post[t->trans_id] = t->proba;
    double norm = 0.0;
    for (Transition* t : ts) {
      const double pc = post[t->trans_id] * (1.0 / 3);
      expected[t->trans_id] = pc;
      norm += pc;
    }
    for (auto& e : expected) e.second /= norm;
    double sum = 0.0;
    for (Transition* t : ts) sum += std::log(expected[t->trans_id]) * expected[t->trans_id];
    double expectedH = 0.0;
    for (size_t i = 0; i < v.size(); ++i) expectedH -= norm * sum;
    EXPECT_EQ(h, expectedH);

    typedef std::vector<std::pair<int, double> > Entries;
    const Entries want(expected.begin(), expected.end());
    State* copy = new State(s, true);
    for (Atom* a : v) {
      Entries read(distribution(s, a)->begin(), distribution(s, a)->end());
      EXPECT_EQ(read, want) << a->getId();
      for (const auto& e : want) EXPECT_EQ(distribution(s, a)->find(e.first)->second, e.second);
      const Distribution::Map* copied = distribution(copy, a);
      EXPECT_EQ(Entries(copied->begin(), copied->end()), want);
    }
    copy->clear();
    delete copy;
    delete m.traj;  // the State holds the other component's elements
    m.traj = nullptr;
  }
}

// c(el, t): 1 for an opposite of a target in the target's component, 0 for
// another atom there (or in a component it imports), 1/n for an unrelated
// variable of n values, 0 for an atom with prime implicants (an entry
// without any counts as none).
TEST_F(Entropy, RoughConditionalProbabilities) {
  std::vector<Atom*> inK = k.variable("a", "Plain", {"a1", "a2"});
  k.clause({{true, mode[1]}, {false, inK[0]}});  // m1 implies a1
  std::vector<Atom*> inI = imported.variable("v", "Plain", {"x", "y"});
  k.comp->imported_comps->push_back(imported.comp);
  std::vector<Atom*> unrelated = l.variable("u", "Plain", {"p", "q", "r"});
  // A transition with numbered targets only: its targets taken together.
  auto* posts = new __gnu_cxx::hash_map<int, StateFormula*>();
  (*posts)[1] = new StateFormula(mode[1]);
  Transition numbered(new StateFormula(mode[0]), posts, "Nominal", 0.5);

  State* s = k.start({});
  imported.addElements(s, {});
  l.addElements(s, {});
  struct Case {
    Atom* atom;
    Transition* t;
    double c;
  } cases[] = {
      {inK[0], t1, 1.0}, {inK[1], t1, 0.0},           {inK[0], t2, 0.0},
      {inI[0], t1, 0.0}, {unrelated[0], t1, 1.0 / 3}, {inK[0], &numbered, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(r.computeCondProbRough(s->getElt(c.atom->getId()), c.t, s, nullptr), c.c)
        << c.atom->getId() << " " << c.t->trans_id;

  // An entry without implicants counts as none.
  r.piTable = new PiTable();
  r.piTable->addPIAtom(unrelated[0], new ImplicantList());
  EXPECT_DOUBLE_EQ(r.computeCondProbRough(s->getElt(unrelated[0]->getId()), t1, s, nullptr), 1.0 / 3);
  r.piTable->addPIAtom(unrelated[0], new ImplicantList(1, new Implicant(1, inK[0])));
  double c = -1;
  std::string trace = captureStdout(
      [&] { c = r.computeCondProbRough(s->getElt(unrelated[0]->getId()), t1, s, nullptr); });
  EXPECT_EQ(c, 0.0);
  EXPECT_EQ(trace, "rough proba computation - strange end\n");

  delete (*posts)[1];
  delete posts;
}

// An atom whose products are all 0 contributes nothing: no NaN in the
// entropy or in its distribution.
TEST_F(Entropy, ZeroNormaliserGivesZero) {
  std::vector<Atom*> inK = k.variable("a", "Plain", {"a1", "a2"});
  State* s = k.start({});
  r.initStateProbas(s);
  double h = r.entropy(inK[0]->getStateVar(), s, nullptr);
  EXPECT_EQ(h, 0.0);
  for (Atom* a : inK)
    for (const auto& entry : *distribution(s, a)) EXPECT_EQ(entry.second, 0.0);
}

TEST_F(Entropy, SortedPostProbabilities) {
  State s;
  (*s.postProbs)[1] = 0.2;
  (*s.postProbs)[2] = 0.5;
  (*s.postProbs)[3] = 0.3;
  (*s.postProbs)[4] = std::numeric_limits<double>::quiet_NaN();
  s.sortedPostProbs->insert(std::make_pair(0.9, 9));  // emptied first
  r.sortPostProbs(&s);
  std::vector<int> order;
  for (const auto& entry : *s.sortedPostProbs) order.push_back(entry.second);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}

TEST_F(Entropy, ObservationFactor) {
  std::vector<Atom*> u = l.variable("u", "Plain", {"p", "q", "r"});
  std::vector<Atom*> inK = k.variable("a", "Plain", {"a1", "a2"});
  State* s = k.start({{mode[1], "true"}});
  l.addElements(s, {{u[0], "true"}});
  s->obsCond = 7.0;
  r.computeObsCondRough(s);
  EXPECT_EQ(s->obsCond, 1.0);  // no element held true
  s->getElt(u[0]->getId())->lock = 0;
  r.computeObsCondRough(s);
  EXPECT_DOUBLE_EQ(s->obsCond, 1.0 / 3);  // c of u=p given t1, the transition into m1
  // An element that no transition into the true modes predicts (c = 0 for
  // each: another atom of the target's component) leaves the factor as it
  // is: the State is consistent, so the factor must not become 0.
  s->getElt(inK[0]->getId())->label = "true";
  s->getElt(inK[0]->getId())->lock = 3;
  r.computeObsCondRough(s);
  EXPECT_DOUBLE_EQ(s->obsCond, 1.0 / 3);
}

// Many transitions into the true modes of several components, some of which
// hold two elements of one variable: each held element's sum adds, in the
// transitions' order, 1 or 0 for those into its own component's modes (1
// where a clause opposes it to their target) and its variable's uniform
// term for the others. The factor is exactly the
// product of those sums added one term after the other: the order of the
// additions shows in the last bits.
TEST_F(Entropy, ObservationFactorAddsEveryTermInOrder) {
  const int kComps = 7;
  std::vector<std::unique_ptr<MiniModel> > comps;
  std::vector<Atom*> into;        // each component's m=m1
  std::vector<Atom*> held;        // held elements: one or two per component
  std::vector<int> heldComp;      // the component of each
  std::vector<bool> heldOpposed;  // whether its component's transitions oppose it
  std::vector<double> uniform;    // each component's x's uniform term
  for (int i = 0; i < kComps; ++i) {
    comps.emplace_back(new MiniModel("c" + std::to_string(i)));
    MiniModel& c = *comps.back();
    c.idBase = 100 * (i + 1);
    std::vector<Atom*> m = c.variable("m", "Mode", {"m0", "m1"});
    std::vector<std::string> values;
    for (int v = 0; v < 3 + i % 5; ++v) values.push_back("v" + std::to_string(v));
    std::vector<Atom*> x = c.variable("x", "Plain", values);
    for (int j = 0; j < 2 + i % 3; ++j) c.transition(m[0], m[1], 0.1 * (j + 1));
    const bool opposed = i % 2 == 0;
    if (opposed) c.clause({{true, m[1]}, {false, x[1]}});
    into.push_back(m[1]);
    uniform.push_back(1.0 / static_cast<double>(values.size()));
    held.push_back(x[1]);
    heldComp.push_back(i);
    heldOpposed.push_back(opposed);
    // A second held atom of the same variable, which no clause opposes.
    if (i % 3 == 0) {
      held.push_back(x[2]);
      heldComp.push_back(i);
      heldOpposed.push_back(false);
    }
  }
  State* s = k.start({});
  for (size_t h = 0; h < held.size(); ++h) {
    const int i = heldComp[h];
    if (h + 1 < held.size() && heldComp[h + 1] == i) {
      comps[i]->addElements(s, {{into[i], "true"}, {held[h], "true"}, {held[h + 1], "true"}});
      ++h;
    } else {
      comps[i]->addElements(s, {{into[i], "true"}, {held[h], "true"}});
    }
  }
  for (Atom* a : held) s->getElt(a->getId())->lock = 0;
  r.computeObsCondRough(s);
  // The transitions into the true modes in the State's order, and the
  // sums, term after term, in that order.
  std::vector<Transition*> intoModes;
  for (const auto& e : *s->elts)
    if (e.second->getVarType() == "Mode" && e.second->label == "true")
      for (Transition* t : *e.second->atom->getRefTransPost()) intoModes.push_back(t);
  ASSERT_GT(intoModes.size(), 15u);
  double expected = 1.0;
  int sums = 0;
  for (const auto& e : *s->elts) {
    auto it = std::find(held.begin(), held.end(), e.second->atom);
    if (it == held.end()) continue;
    const size_t h = static_cast<size_t>(it - held.begin());
    const int i = heldComp[h];
    double sum = 0.0;
    for (Transition* t : intoModes) {
      const bool own = t->post->getAtoms()->begin()->second == into[i];
      sum += own ? (heldOpposed[h] ? 1.0 : 0.0) : uniform[i];
    }
    if (sum != 0.0) expected *= sum;
    ++sums;
  }
  EXPECT_EQ(sums, static_cast<int>(held.size()));
  EXPECT_EQ(s->obsCond, expected);
  // The State holds the components' elements: it goes first.
  delete k.traj;
  k.traj = nullptr;
}

// An atom is opposed to a literal's atom exactly where one of that atom's
// clauses lists it among its opposites, over clauses with one opposite,
// several, another literal of the same sign (none), a unit clause and a
// clause that holds an atom with both signs.
TEST_F(Entropy, OppositesAreThoseOfTheClauses) {
  std::vector<Atom*> x = {l.atom("a"), l.atom("b"), l.atom("c"), l.atom("d"), l.atom("e")};
  Atom *a = x[0], *b = x[1], *c = x[2], *d = x[3], *e = x[4];
  l.clause({{true, a}, {false, b}});
  l.clause({{true, a}, {false, b}, {false, c}});
  l.clause({{true, c}, {true, d}, {false, b}});
  l.clause({{false, e}});
  l.clause({{true, d}, {false, d}, {false, e}});
  for (Atom* from : x)
    for (Atom* to : x) {
      bool expected = false;
      for (Clause* clause : *from->clauses) {
        std::unique_ptr<std::vector<Atom*> > opposites(clause->getOpposites(from));
        expected = expected || std::find(opposites->begin(), opposites->end(), to) != opposites->end();
      }
      SignedAtoms literals;
      literals.insert(std::make_pair(true, from));
      EXPECT_EQ(r.checkInOpposites(to, &literals), expected) << from->getId() << " against " << to->getId();
    }
  // The table has both answers, for atoms of the same clause too.
  SignedAtoms fromA;
  fromA.insert(std::make_pair(true, a));
  EXPECT_TRUE(r.checkInOpposites(c, &fromA));
  SignedAtoms fromC;
  fromC.insert(std::make_pair(true, c));
  EXPECT_FALSE(r.checkInOpposites(d, &fromC));
}

TEST_F(Entropy, PredictedAtoms) {
  Atom* a = l.atom("a");
  Atom* b = l.atom("b");
  Atom* c = l.atom("c");
  Atom* x = l.atom("x");
  l.clause({{true, a}, {false, b}});
  l.clause({{true, a}, {false, c}, {false, b}});
  std::vector<Atom*>* p = r.predictedAtoms(a, nullptr);
  EXPECT_EQ(*p, (std::vector<Atom*>{b, c, a}));
  delete p;
  std::vector<Atom*> out{a};
  r.predictedAtoms(a, &out);
  EXPECT_EQ(out, (std::vector<Atom*>{a, b, c}));

  std::vector<Atom*> obs{b, x};
  EXPECT_DOUBLE_EQ(r.probaCondObsAtom(a, &obs), 0.5);
  std::vector<Atom*> none;
  EXPECT_EQ(r.probaCondObsAtom(a, &none), 0.0);
}

}  // namespace
