// State formulas and implications: literal collection orders, the one-way
// comparison, listings and purge.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Formula.h"
#include "capture.h"
#include "purge.h"

namespace {

// Checks how state formulas and implications collect, compare, print and copy their literals, and
// how purge empties a vector of pointers. The fixture keeps one variable and four atoms on it,
// which the formulas only point to, so atom lists stay valid after a formula is gone. Nested
// formulas are handed over with new and belong to the formula that receives them. Listings are
// compared as exact text, so they also fix the order of iteration.
class Formulas : public ::testing::Test {
 protected:
  Formulas()
      : v("s.v", {"a", "b", "c", "d"}, "a"),
        a(&v, "a", "s.v=a"), b(&v, "b", "s.v=b"), c(&v, "c", "s.v=c"), d(&v, "d", "s.v=d") {}
  static std::vector<Atom*> atomsOf(const SignedAtoms& set) {
    std::vector<Atom*> out;
    for (const auto& lit : set) out.push_back(lit.second);
    return out;
  }
  StateVar v;
  Atom a, b, c, d;
};

// The nested list stays null until a first formula is added, while the literal set exists from the
// start. An operator that is not accepted leaves the earlier one in place.
TEST_F(Formulas, NewFormulaAndOperator) {
  StateFormula f;
  EXPECT_EQ(f.getOperat(), "");
  EXPECT_TRUE(f.getAtoms()->empty());
  EXPECT_EQ(f.getStateFormulas(), nullptr);
  f.setOperat("xor");
  EXPECT_EQ(f.getOperat(), "");
  f.setOperat("or");
  f.setOperat("");
  EXPECT_EQ(f.getOperat(), "or");
}

TEST_F(Formulas, CollectionOrders) {
  StateFormula f;
  f.addAtom(&a);
  f.addAtom(&b);
  f.addAtom(&c);
  // The getAll calls return new containers that the caller must delete, hence the unique_ptr;
  // getAtoms returns the formula's own set, which must not be deleted.
  std::unique_ptr<SignedAtoms> all(f.getAllSignedAtoms());
  std::unique_ptr<std::vector<Atom*>> list(f.getAllAtoms());
  EXPECT_EQ(atomsOf(*f.getAtoms()), (std::vector<Atom*>{&c, &b, &a}));
  // The formula walks c, b, a. Entering them in that order into a new set under one key, each in
  // front of the last, turns the walk round to a, b, c, whereas the plain list keeps c, b, a.
  EXPECT_EQ(atomsOf(*all), (std::vector<Atom*>{&a, &b, &c}));
  EXPECT_EQ(*list, (std::vector<Atom*>{&c, &b, &a}));

  f.addStateFormula(new StateFormula(&d, false));
  std::unique_ptr<std::vector<Atom*>> nested(f.getAllAtoms());
  EXPECT_EQ(*nested, (std::vector<Atom*>{&c, &b, &a, &d}));
  std::unique_ptr<SignedAtoms> nestedSigned(f.getAllSignedAtoms());
  // d is the only negative literal: a differing key goes last.
  EXPECT_EQ(atomsOf(*nestedSigned), (std::vector<Atom*>{&a, &b, &c, &d}));
}

TEST_F(Formulas, EqIsOneWay) {
  // eq asks whether the literals of the formula it is called on are found in the other. With g1
  // holding a and g2 holding a and b, g1.eq(&g2) holds, but the reverse fails on b. The sign
  // counts too, so a negated a is not found in g2.
  StateFormula g1(&a), g2(&a);
  g2.addAtom(&b);
  EXPECT_TRUE(g1.eq(&g2));
  EXPECT_FALSE(g2.eq(&g1));
  StateFormula notA(&a, false);
  EXPECT_FALSE(notA.eq(&g2));
  StateFormula nested;
  nested.addStateFormula(new StateFormula(&b));
  EXPECT_TRUE(nested.eq(&g2));  // nested literals take part
}

// The operator is printed after a literal with a space on each side, so a formula without one
// shows two spaces, and the last literal of an and formula is still followed by its operator.
TEST_F(Formulas, Listings) {
  StateFormula single(&a);
  EXPECT_EQ(captureStdout([&] { single.showStateFormula(); }), "(s.v=a  )");

  StateFormula guard;
  guard.setOperat("and");
  guard.addAtom(&a);
  guard.addAtom(&b);
  EXPECT_EQ(captureStdout([&] { guard.showStateFormula(); }), "(s.v=b and s.v=a and )");

  StateFormula outer;
  outer.setOperat("or");
  outer.addAtom(&c, false);
  outer.addAtom(&d);
  auto* inner = new StateFormula(&a);
  inner->setOperat("and");
  outer.addStateFormula(inner);
  outer.addStateFormula(new StateFormula(&b, false));
  // Nested formulas come first, in the order added and each followed by the outer operator; the
  // outer formula's own literals close the listing.
  EXPECT_EQ(captureStdout([&] { outer.showStateFormula(); }),
            "(s.v=a and ) or (!s.v=b  ) or (!s.v=cs.v=d)");
}

// A copy owns its own literals and nested formulas: either may change or be
// destroyed first without touching the other (the address sanitizer sees a
// shared container as a double free or a use after free).
TEST_F(Formulas, CopyIsDeepAndKeepsOrder) {
  auto* source = new StateFormula();
  source->setOperat("or");
  // The mixed signs make the order sensitive to how a copy is made. The keys follow the pattern
  // ABB, so the walk is c, a, d; entering the literals again in that order would give c, d, a, and
  // the comparisons below would fail.
  source->addAtom(&c, false);
  source->addAtom(&d);
  source->addAtom(&a);
  auto* inner = new StateFormula(&a);
  inner->setOperat("and");
  inner->addStateFormula(new StateFormula(&b, false));
  source->addStateFormula(inner);
  const std::string listing = captureStdout([&] { source->showStateFormula(); });
  std::unique_ptr<std::vector<Atom*>> sourceAtoms(source->getAllAtoms());

  auto* copy = new StateFormula(*source);
  EXPECT_EQ(captureStdout([&] { copy->showStateFormula(); }), listing);
  std::unique_ptr<std::vector<Atom*>> copyAtoms(copy->getAllAtoms());
  EXPECT_EQ(*copyAtoms, *sourceAtoms);
  EXPECT_EQ(atomsOf(*copy->getAtoms()), atomsOf(*source->getAtoms()));
  EXPECT_NE(copy->getAtoms(), source->getAtoms());
  ASSERT_NE(copy->getStateFormulas(), nullptr);
  EXPECT_NE(copy->getStateFormulas(), source->getStateFormulas());
  EXPECT_NE(copy->getStateFormulas()->front(), inner);

  // Changing the copy leaves the source as it was.
  copy->addAtom(&b);
  copy->getStateFormulas()->front()->addAtom(&c);
  copy->addStateFormula(new StateFormula(&d, false));
  EXPECT_EQ(captureStdout([&] { source->showStateFormula(); }), listing);

  // A formula without nested ones copies without a nested list.
  StateFormula flat(&a);
  StateFormula flatCopy(flat);
  EXPECT_EQ(flatCopy.getStateFormulas(), nullptr);
  EXPECT_EQ(atomsOf(*flatCopy.getAtoms()), (std::vector<Atom*>{&a}));

  // The copy outlives its source, and a copy of the copy outlives both.
  delete source;
  auto* second = new StateFormula(*copy);
  std::unique_ptr<std::vector<Atom*>> all(copy->getAllAtoms());
  // The three more are the literals added to the copy above: b at the top, c in its first nested
  // formula and d in a new one.
  EXPECT_EQ(all->size(), sourceAtoms->size() + 3);
  delete copy;
  std::unique_ptr<std::vector<Atom*>> again(second->getAllAtoms());
  EXPECT_EQ(*again, *all);
  delete second;
}

// The arrow is printed with the left side, even when the right one is null; an implication with
// only a right side prints no arrow.
TEST_F(Formulas, ImplicationListing) {
  Formula plain(new StateFormula(&a), new StateFormula(&b, false), nullptr);
  EXPECT_EQ(captureStdout([&] { plain.showFormula(); }), "(s.v=a  ) => (!s.v=b  )\n");

  Formula withNested(new StateFormula(&a), new StateFormula(&b), new std::vector<Formula*>());
  withNested.addFormula(new Formula(new StateFormula(&c), nullptr, nullptr));
  withNested.addFormula(new Formula(nullptr, new StateFormula(&d), nullptr));
  EXPECT_EQ(captureStdout([&] { withNested.showFormula(); }),
            "(s.v=a  ) => (s.v=b  )(s.v=c  ) => \n\t\t(s.v=d  )\n");

  Formula empty;
  empty.addFormula(new Formula());  // a missing nested list is created
  ASSERT_NE(empty.formulas, nullptr);
  EXPECT_EQ(empty.formulas->size(), 1u);
}

// The destructor counts through a pointer, so the total survives the objects. Two of the three
// slots hold one, giving 2, and each slot is null afterwards, so no dangling pointer is left in
// the vector.
TEST(Purge, DeletesElementsKeepsSizeAndSkipsNulls) {
  struct Counted {
    explicit Counted(int* n) : count(n) {}
    ~Counted() { ++*count; }
    int* count;
  };
  int deleted = 0;
  std::vector<Counted*> v = {new Counted(&deleted), nullptr, new Counted(&deleted)};
  purge(v);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(v.size(), 3u);
  for (Counted* slot : v) EXPECT_EQ(slot, nullptr);
}

}  // namespace
