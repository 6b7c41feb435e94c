// The look-ups of shared conditions against a scan of `conditions` in
// creation order with the structural match that defines them: random
// formulas over a few atoms (nested, with either operator, with or without
// one), conditions made from formulas as the passes make them and made by
// hand (negations of negations, null operands, atoms on and-nodes), new
// conditions between look-ups, and a new vector of conditions, as a new
// load makes.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Atom.h"
#include "Comp.h"
#include "ModeVar.h"
#include "StateFormula.h"
#include "cond_sharing.h"
#include "def_state.h"
#include "vk_influences.h"

namespace {

// The match by definition: a formula and a condition state the same thing
// when they have the same operator over the same signed atoms and parts,
// nested parts of the same operator opened.
namespace by_scan {

struct Lit {
  Atom* atom;
  bool positive;
};

void flatten(StateFormula* f, const std::string& op, std::vector<Lit>& lits,
             std::vector<StateFormula*>& subs) {
  for (auto& l : *f->getAtoms()) lits.push_back({l.second, l.first});
  if (f->getStateFormulas() == nullptr) return;
  for (StateFormula* s : *f->getStateFormulas()) {
    std::size_t n = s->getAtoms()->size() + (s->getStateFormulas() ? s->getStateFormulas()->size() : 0);
    if (s->getOperat() == op || n == 1)
      flatten(s, op, lits, subs);
    else
      subs.push_back(s);
  }
}

void flattenCond(s_cond* c, condType kind, std::vector<s_cond*>& out) {
  if (c != nullptr && c->type == kind && c->at == nullptr) {
    flattenCond(c->op1, kind, out);
    flattenCond(c->op2, kind, out);
  } else {
    out.push_back(c);
  }
}

bool litMatches(s_cond* c, const Lit& l) {
  if (c == nullptr) return false;
  if (!l.positive) return c->type == COND_NOT && c->op1 != nullptr && litMatches(c->op1, {l.atom, true});
  return (c->type == COND_ATOM || c->type == COND_EXPR) && c->at == l.atom;
}

bool matches(s_cond* c, StateFormula* f);

// Every part must take a distinct operand of c.
bool matchesAll(s_cond* c, const std::vector<Lit>& lits, const std::vector<StateFormula*>& subs,
                condType kind) {
  if (lits.size() + subs.size() == 1) return lits.empty() ? matches(c, subs[0]) : litMatches(c, lits[0]);
  if (c == nullptr || c->type != kind || c->at != nullptr) return false;
  std::vector<s_cond*> ops;
  flattenCond(c, kind, ops);
  if (ops.size() != lits.size() + subs.size()) return false;
  std::vector<bool> used(ops.size(), false);
  auto take = [&](auto fits) {
    for (std::size_t i = 0; i < ops.size(); ++i)
      if (!used[i] && fits(ops[i])) {
        used[i] = true;
        return true;
      }
    return false;
  };
  for (const Lit& l : lits)
    if (!take([&](s_cond* o) { return litMatches(o, l); })) return false;
  for (StateFormula* s : subs)
    if (!take([&](s_cond* o) { return matches(o, s); })) return false;
  return true;
}

bool matches(s_cond* c, StateFormula* f) {
  std::string op = f->getOperat() == "or" ? "or" : "and";
  std::vector<Lit> lits;
  std::vector<StateFormula*> subs;
  flatten(f, op, lits, subs);
  if (lits.empty() && subs.empty()) return false;
  return matchesAll(c, lits, subs, op == "or" ? COND_OR : COND_AND);
}

s_cond* formula(StateFormula* f) {
  for (s_cond* c : *conditions)
    if (matches(c, f)) return c;
  return nullptr;
}

s_cond* atom(Atom* a) {
  for (s_cond* c : *conditions)
    if ((c->type == COND_ATOM || c->type == COND_EXPR) && c->at == a) return c;
  return nullptr;
}

s_cond* operands(s_cond* a, condType k, s_cond* b) {
  for (s_cond* c : *conditions)
    if (c->type == k && c->op1 == a && c->op2 == b) return c;
  return nullptr;
}

}  // namespace by_scan

class SharedConditions : public testing::Test {
 protected:
  void SetUp() override {
    conditions = new std::vector<s_cond*>();
    numCond = 0;
    owner = new Comp("t");
    owner->var_name = "T1";
    auto* mode = new ModeVar();
    mode->setName("T1.m");
    for (int i = 0; i < 5; ++i) {
      std::string v = "v" + std::to_string(i);
      mode->addValue(v);
      atoms.push_back(new Atom(mode, v, "T1.m=" + v));
    }
  }

  StateFormula* randomFormula(int depth) {
    static const char* ops[] = {"and", "or", ""};
    auto* f = new StateFormula();
    f->setOperat(ops[random() % 3]);
    int atomsIn = static_cast<int>(random() % 4);
    for (int i = 0; i < atomsIn; ++i) f->addAtom(atoms[random() % atoms.size()], random() % 3 != 0);
    int subs = depth > 0 ? static_cast<int>(random() % 3) : 0;
    for (int i = 0; i < subs; ++i) f->addStateFormula(randomFormula(depth - 1));
    formulas.push_back(f);
    return f;
  }

  s_cond* anyCondition() {
    if (conditions->empty() || random() % 8 == 0) return nullptr;
    return (*conditions)[random() % conditions->size()];
  }

  // One new condition or more, as the passes or by hand.
  void addConditions() {
    switch (random() % 4) {
      case 0:
        mkCondStf(randomFormula(2), owner);
        break;
      case 1:
        mkCondAt(atoms[random() % atoms.size()], random() % 2 == 0, owner);
        break;
      case 2: {
        static const condType kinds[] = {COND_AND, COND_OR, COND_NOT, COND_ATOM, COND_EXPR, COND_CONST};
        // Operands are older conditions: the trees have no cycle.
        s_cond* l = anyCondition();
        s_cond* r = anyCondition();
        s_cond* c = newCondition(kinds[random() % 6], owner);
        c->op1 = l;
        if (c->type != COND_NOT) c->op2 = r;
        if (random() % 3 == 0) c->at = atoms[random() % atoms.size()];
        break;
      }
      default: {  // a negation of a negation
        s_cond* a = findCond(atoms[random() % atoms.size()]);
        if (a == nullptr) break;
        s_cond* once = newCondition(COND_NOT, owner);
        once->op1 = a;
        newCondition(COND_NOT, owner)->op1 = once;
        break;
      }
    }
  }

  std::mt19937 random{7};
  Comp* owner = nullptr;
  std::vector<Atom*> atoms;
  std::vector<StateFormula*> formulas;
};

TEST_F(SharedConditions, LookUpsFindTheFirstConditionTheScanFinds) {
  int found = 0;
  for (int round = 0; round < 2000; ++round) {
    if (round == 1000) conditions = new std::vector<s_cond*>();  // a new load's conditions
    if (random() % 2 == 0) addConditions();
    StateFormula* f = randomFormula(2);
    s_cond* want = by_scan::formula(f);
    ASSERT_EQ(findCond(f), want) << "round " << round;
    if (want != nullptr) ++found;
    Atom* a = atoms[random() % atoms.size()];
    ASSERT_EQ(findCond(a), by_scan::atom(a)) << "round " << round;
    s_cond* l = anyCondition();
    s_cond* r = anyCondition();
    if (l == nullptr && r == nullptr) continue;
    condType k = static_cast<condType>(3 + random() % 3);
    ASSERT_EQ(findCond(l, k, r), by_scan::operands(l, k, r)) << "round " << round;
  }
  // Not a comparison of misses only.
  EXPECT_GT(found, 200) << found;
}

TEST_F(SharedConditions, AFormulaFindsTheTreeItWasBuiltInto) {
  // (v0 | !v1) & v2 & (v3 | v4), then the same parts in another order.
  auto lit = [this](int i, bool positive) { return new StateFormula(atoms[i], positive); };
  auto* orA = new StateFormula();
  orA->setOperat("or");
  orA->addStateFormula(lit(0, true));
  orA->addStateFormula(lit(1, false));
  auto* orB = new StateFormula();
  orB->setOperat("or");
  orB->addAtom(atoms[3]);
  orB->addAtom(atoms[4]);
  StateFormula f;
  f.setOperat("and");
  f.addAtom(atoms[2]);
  f.addStateFormula(orA);
  f.addStateFormula(orB);
  s_cond* built = mkCondStf(&f, owner);
  EXPECT_EQ(findCond(&f), built);

  StateFormula g;
  g.setOperat("and");
  g.addStateFormula(new StateFormula(*orB));
  g.addStateFormula(new StateFormula(*orA));
  g.addAtom(atoms[2]);
  EXPECT_EQ(findCond(&g), built);
  // The first two parts: the tree's inner node, which joined them first.
  StateFormula h;
  h.setOperat("and");
  h.addStateFormula(new StateFormula(*orA));
  h.addAtom(atoms[2]);
  EXPECT_EQ(findCond(&h), built->op2);
  // An atom's negation in place of the atom: none.
  StateFormula k;
  k.setOperat("and");
  k.addStateFormula(new StateFormula(*orA));
  k.addAtom(atoms[2], false);
  k.addStateFormula(new StateFormula(*orB));
  EXPECT_EQ(findCond(&k), nullptr);
}

}  // namespace
