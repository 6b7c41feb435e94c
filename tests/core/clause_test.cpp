// Clauses: signs, implication reading, copies, label queries, supports and
// the listing.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Clause.h"
#include "capture.h"

namespace {

// The typed null selects the constructor that takes a Comp; a bare nullptr would fit the one that
// copies from a Clause pointer just as well.
Comp* const kNoComp = nullptr;

class Clauses : public ::testing::Test {
 protected:
  Clauses()
      : pv("c.p", {"1"}, "1"), qv("c.q", {"1"}, "1"), rv("c.r", {"1"}, "1"),
        p(&pv, "1", "c.p=1"), q(&qv, "1", "c.q=1"), r(&rv, "1", "c.r=1") {}
  static std::vector<Atom*> atomsOf(const SignedAtoms& set) {
    std::vector<Atom*> out;
    for (const auto& lit : set) out.push_back(lit.second);
    return out;
  }
  // Takes ownership of the vector that getOpposites hands over, and returns a copy of it before
  // the original is freed.
  static std::vector<Atom*> take(std::vector<Atom*>* v) {
    std::unique_ptr<std::vector<Atom*>> owned(v);
    return *owned;
  }
  // The variables stand before the atoms because each atom is built with the address of its
  // variable.
  StateVar pv, qv, rv;
  Atom p, q, r;
};

// A sign of true means negated, so this clause is "non p or q or r", read as "p implies q or r".
// The negated atom iterates first, then the positive ones with the latest added in front.
TEST_F(Clauses, OppositesReadTheClauseAsAnImplication) {
  Clause c(kNoComp);
  c.addAtom(&p, true);
  c.addAtom(&q, false);
  c.addAtom(&r, false);
  EXPECT_EQ(atomsOf(*c.literals), (std::vector<Atom*>{&p, &r, &q}));
  EXPECT_TRUE(c.getSign(&p));
  EXPECT_FALSE(c.getSign(&q));
  EXPECT_EQ(take(c.getOpposites(&p)), (std::vector<Atom*>{&r, &q}));
  // The clause has p with the other sign, but q and r share theirs, so neither of them gets any
  // opposites.
  EXPECT_TRUE(take(c.getOpposites(&q)).empty());
  EXPECT_TRUE(take(c.getOpposites(&r)).empty());

  Clause unit(&p, true, kNoComp);
  EXPECT_TRUE(take(unit.getOpposites(&p)).empty());

  // An absent atom counts as positive: the negated p is its one opposite.
  Atom absent(&pv, "1", "c.p=1bis");
  Clause pq(kNoComp);
  pq.addAtom(&p, true);
  EXPECT_FALSE(pq.getSign(&absent));
  EXPECT_EQ(take(pq.getOpposites(&absent)), (std::vector<Atom*>{&p}));
}

// Among equal signs the last atom added comes first: p, q, r iterate as r, q, p. Copying adds them
// in that order and so turns it round again. The internal flag is not copied.
TEST_F(Clauses, CopyOfASingleSignClauseIteratesBackwards) {
  Clause c(kNoComp);
  c.addAtom(&p, false);
  c.addAtom(&q, false);
  c.addAtom(&r, false);
  c.setInternal(true);
  Clause copy(&c);
  EXPECT_EQ(atomsOf(*c.literals), (std::vector<Atom*>{&r, &q, &p}));
  EXPECT_EQ(atomsOf(*copy.literals), (std::vector<Atom*>{&p, &q, &r}));
  EXPECT_FALSE(copy.getInternal());
  EXPECT_TRUE(p.clauses->empty());  // neither addAtom nor copying registers
}

// Unlike addAtom, this also records the clause in the atom's own list, in call order and whatever
// the sign.
TEST_F(Clauses, AddAtomRefRegistersWithTheAtom) {
  Clause a(kNoComp), b(kNoComp);
  a.addAtomRef(&p, true);
  b.addAtomRef(&p, false);
  EXPECT_EQ(*p.clauses, (std::vector<Clause*>{&a, &b}));
}

TEST_F(Clauses, LabelQueries) {
  Clause c(kNoComp);
  c.addAtom(&p, true);
  c.addAtom(&q, false);
  c.addAtom(&r, false);
  p.setLabel("true");
  q.setLabel("false");
  EXPECT_EQ(c.getUnknown(), &r);
  // These queries return new sets that the caller frees. They sort by the atom's label and ignore
  // the sign: p counts as true although the clause holds it negated, and r, still unknown, is in
  // none of them.
  std::unique_ptr<SignedAtoms> known(c.getNotUnknown()), truths(c.getTrueAtoms()),
      falses(c.getFalseAtoms());
  EXPECT_EQ(atomsOf(*known), (std::vector<Atom*>{&p, &q}));
  EXPECT_EQ(known->begin()->first, true);  // the sign travels with the atom
  EXPECT_EQ(atomsOf(*truths), (std::vector<Atom*>{&p}));
  EXPECT_EQ(atomsOf(*falses), (std::vector<Atom*>{&q}));
  r.setLabel("true");
  EXPECT_EQ(c.getUnknown(), nullptr);
}

TEST_F(Clauses, EvalAtomUsesCurrentValuesAndSign) {
  Clause c(kNoComp);
  c.addAtom(&p, true);
  c.addAtom(&q, false);
  auto it = c.literals->begin();  // non - p
  EXPECT_EQ(c.evalAtom(it), "false");
  ++it;  // q
  EXPECT_EQ(c.evalAtom(it), "true");
  // No label is set in this test; changing the value alone is enough to turn the result for q.
  qv.setCurrentState("0");
  EXPECT_EQ(c.evalAtom(it), "false");
}

// The supported atom is added to the dependents of the clause's other atoms, whatever their sign,
// but not to its own.
TEST_F(Clauses, SupportAppendsDependentsToTheOtherAtoms) {
  Clause c(kNoComp);
  c.addAtom(&p, true);
  c.addAtom(&q, false);
  c.addAtom(&r, false);
  c.setSupport(&q);
  EXPECT_EQ(q.support, &c);
  EXPECT_EQ(*p.dependents, (std::vector<Atom*>{&q}));
  EXPECT_EQ(*r.dependents, (std::vector<Atom*>{&q}));
  EXPECT_TRUE(q.dependents->empty());
}

TEST_F(Clauses, Listing) {
  Clause empty(kNoComp);
  EXPECT_EQ(captureStdout([&] { empty.showClause(true); }), "null\ncl size: 0\n\n");
  Clause c(kNoComp);
  c.addAtom(&p, true);
  c.addAtom(&q, false);
  // Negated atoms carry the "non - " prefix and come first, here p before q.
  EXPECT_EQ(captureStdout([&] { c.showClause(false); }), "cl size: 2\nnon - c.p=1 \\/ c.q=1\n");
}

}  // namespace
