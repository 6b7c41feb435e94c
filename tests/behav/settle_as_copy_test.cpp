// A State and a trajectory settled in place read exactly as their copies
// with locks: the same elements (not duplicated), fields, dependents and the
// same order in every container, including hash map buckets of several
// entries (which a copy reverses) and maps past a new map's bucket count.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Atom.h"
#include "Comprt.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "capture.h"
#include "therm_fixture.h"

namespace {

using therm_fixture::ThermModel;

// Ids "x.v=<n>": `same` of them in one bucket of a new map, then `more`
// others, whatever their buckets.
std::vector<std::string> idsWithCollisions(size_t same, size_t more) {
  const cstr_hash_map<int> fresh;
  const size_t buckets = fresh.bucket_count();
  std::vector<std::string> ids;
  size_t target = fresh.hash_funct()("x.v=0") % buckets;
  for (int n = 0; ids.size() < same; ++n) {
    std::string id = "x.v=" + std::to_string(n);
    if (fresh.hash_funct()(id.c_str()) % buckets == target) ids.push_back(id);
  }
  for (int n = 0; ids.size() < same + more; ++n) {
    std::string id = "y.v=" + std::to_string(n);
    ids.push_back(id);
  }
  return ids;
}

template <class Map>
std::vector<std::string> keysOf(const Map& m) {
  std::vector<std::string> keys;
  for (const auto& entry : m) keys.push_back(entry.first);
  return keys;
}

std::vector<std::pair<double, int>> entriesOf(const State::SortedProbs& m) {
  return {m.begin(), m.end()};
}

std::vector<std::pair<int, double>> entriesOf(const OrderedHash<int, double>& m) {
  return {m.begin(), m.end()};
}

std::vector<std::string> idsOf(const TrajEl::Dependents& v) {
  std::vector<std::string> ids;
  for (const TrajEl* e : v) ids.push_back(e->getId());
  return ids;
}

// Everything a reader of the State sees, compared between the settled State
// and the copy.
void expectSameReading(const State& settled, const State& copy) {
  ASSERT_EQ(keysOf(*settled.elts), keysOf(*copy.elts));
  for (const auto& entry : *copy.elts) {
    SCOPED_TRACE(entry.first);
    const TrajEl* c = entry.second;
    const TrajEl* s = settled.getElt(entry.first);
    EXPECT_EQ(s->atom, c->atom);
    EXPECT_EQ(s->label, c->label);
    EXPECT_EQ(s->lock, c->lock);
    EXPECT_EQ(s->prevTrans, c->prevTrans);
    EXPECT_EQ(s->support, c->support);
    EXPECT_EQ(s->proba, c->proba);
    EXPECT_EQ(*s->nextTrans, *c->nextTrans);
    EXPECT_EQ(*s->nextTransNeg, *c->nextTransNeg);
    EXPECT_EQ(idsOf(*s->dependents), idsOf(*c->dependents));
    for (TrajEl* d : *s->dependents) EXPECT_EQ(settled.getElt(d->getId()), d) << "a dependent outside the State";
  }
  EXPECT_EQ(keysOf(*settled.comps), keysOf(*copy.comps));
  EXPECT_EQ(keysOf(*settled.condProbs), keysOf(*copy.condProbs));
  EXPECT_EQ(entriesOf(*settled.postProbs), entriesOf(*copy.postProbs));
  EXPECT_EQ(entriesOf(*settled.sortedPostProbs), entriesOf(*copy.sortedPostProbs));
  EXPECT_EQ(*settled.obsAtoms, *copy.obsAtoms);
  EXPECT_EQ(settled.locked, copy.locked);
  EXPECT_EQ(settled.unknown, copy.unknown);
  EXPECT_EQ(settled.observed, copy.observed);
  EXPECT_EQ(settled.proba, copy.proba);
  EXPECT_EQ(settled.cover, copy.cover);
  EXPECT_EQ(settled.faults, copy.faults);
}

class SettleAsCopy : public ::testing::Test {
 protected:
  // A State over atoms of the given ids: every element true, each depending
  // on the next one and on an element that is not in the State; the first
  // element's dependent is an element its id no longer stores (replaced);
  // next-transition maps with an empty entry; components, post and
  // conditional probabilities under the same ids and numbers that share
  // buckets; equal post probabilities.
  State* makeState(const std::vector<std::string>& ids) {
    auto* s = new State();
    std::vector<TrajEl*> elts;
    for (const std::string& id : ids) elts.push_back(s->addElt(loose(newAtom(id)), true));
    outside = loose(newAtom("z.v=out"));
    for (size_t k = 0; k < elts.size(); ++k) {
      TrajEl* e = elts[k];
      e->label = "true";
      e->lock = static_cast<int>(k % 5);
      e->nextTrans->insert({static_cast<int>(k), model.R1->room_t13});
      (*e->nextTrans)[1000];  // a look-up's empty entry
      (*e->nextTransNeg)[2000];
      e->dependents->push_back(elts[(k + 1) % elts.size()]);
      e->dependents->push_back(outside);
    }
    // The first element's id now stores a newer element; the old one stays
    // listed as a dependent.
    TrajEl* replaced = elts[1];
    s->addElt(replaced, true);
    stale.emplace_back(replaced);
    elts[0]->dependents->push_back(replaced);
    for (size_t k = 0; k < ids.size(); ++k) {
      const char* key = s->getElt(ids[k].c_str())->getId();
      (*s->comps)[key] = model.R1;
      (*s->condProbs)[key] = std::make_shared<State::Distribution>();
      int bucketMates = static_cast<int>(k * s->postProbs->bucket_count());
      (*s->postProbs)[static_cast<int>(k)] = 0.1 * static_cast<double>(k);
      (*s->postProbs)[bucketMates + 7] = 0.5;
      s->sortedPostProbs->insert({k % 2 == 0 ? 0.5 : 0.25, static_cast<int>(k)});
    }
    s->obsAtoms->push_back(atoms.front().get());
    s->proba = 0.3;
    s->cover = 0.2;
    s->faults = 1.0;
    s->observed = true;
    s->locked = false;
    return s;
  }
  // An atom of no variable: only its id counts here.
  Atom* newAtom(const std::string& id) {
    captureStdout([&] { atoms.push_back(std::make_unique<Atom>(nullptr, "v", id)); });
    return atoms.back().get();
  }
  TrajEl* loose(Atom* a) {
    looseElts.push_back(std::make_unique<TrajEl>(a, nullptr, nullptr, "false"));
    return looseElts.back().get();
  }
  static void release(State* s) {
    s->clear();
    delete s;
  }

  ThermModel model;
  std::vector<std::unique_ptr<Atom>> atoms;
  std::vector<std::unique_ptr<TrajEl>> looseElts;
  std::vector<std::unique_ptr<TrajEl>> stale;  // replaced in their States
  TrajEl* outside = nullptr;
};

TEST_F(SettleAsCopy, AStateReadsAsItsCopyWithoutNewElements) {
  const struct {
    const char* name;
    size_t sharing;  // ids in one bucket
    size_t others;
  } cases[] = {
      {"a few ids", 1, 6},
      {"three ids in one bucket", 3, 6},
      {"more entries than a new map's buckets", 4, 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    State* s = makeState(idsWithCollisions(c.sharing, c.others));
    std::vector<TrajEl*> before;
    for (const auto& entry : *s->elts) before.push_back(entry.second);
    State* copy = new State(s, true);
    int created = TrajEl::trajel_created;
    int states = State::state_created;
    s->settleAsCopy();
    EXPECT_EQ(TrajEl::trajel_created, created);
    EXPECT_EQ(State::state_created, states);
    expectSameReading(*s, *copy);
    // The same elements, in the copy's order.
    std::vector<TrajEl*> after;
    for (const auto& entry : *s->elts) after.push_back(entry.second);
    EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), after.begin(), after.end()));
    // Settling twice is reading as the copy of the copy.
    State* copyOfCopy = new State(copy, true);
    s->settleAsCopy();
    expectSameReading(*s, *copyOfCopy);
    release(copyOfCopy);
    release(copy);
    release(s);
  }
}

// Steps 0 to 3 within a window of 5 States, a State stored past the current
// step and a consistency step behind it: the settled trajectory holds what
// its copy holds, whole (up to the current step), up to an earlier step, or
// whole but for the steps whose States a caller replaces (-1).
TEST_F(SettleAsCopy, ATrajectoryReadsAsItsCopy) {
  ASSERT_GE(Trajectory::twd, 5);
  const std::vector<std::string> ids = idsWithCollisions(3, 5);
  for (int upTo : {4, 3, 1, -1}) {
    SCOPED_TRACE("the copy of the steps before " + std::to_string(upTo));
    Trajectory traj;
    traj.addState(0, makeState(ids));
    traj.timeCorr = new std::vector<std::pair<int, double>>{{0, 0.0}};
    for (int t = 1; t <= 3; ++t) {
      traj.addState(t, makeState(ids));
      traj.setTimeCorr(t);
    }
    traj.addState(5, makeState(ids));  // past the current step
    traj.consistTime = 1;
    traj.rank = 2.0;
    traj.proba = 0.125;
    traj.faultTrans = new std::multimap<int, Transition*>{{2, model.R1->room_t13}, {2, model.R1->room_t11}};

    const bool replacing = upTo < 0;
    if (replacing) upTo = traj.currentTime + 1;
    Trajectory copy(&traj, upTo, replacing ? std::initializer_list<int>{1, 3} : std::initializer_list<int>{});
    int created = Trajectory::traj_created;
    int states = State::state_created;
    if (replacing)
      traj.settleAsCopy({1, 3});
    else if (upTo == traj.currentTime + 1)
      traj.settleAsCopy();
    else
      traj.settleAsCopy(upTo);
    EXPECT_EQ(Trajectory::traj_created, created);
    EXPECT_EQ(State::state_created, states);
    EXPECT_EQ(traj.currentTime, copy.currentTime);
    EXPECT_EQ(traj.consistTime, copy.consistTime);
    EXPECT_EQ(traj.firstTime, copy.firstTime);
    EXPECT_EQ(traj.rank, copy.rank);
    EXPECT_EQ(traj.proba, copy.proba);
    EXPECT_EQ(*traj.faultTrans, *copy.faultTrans);
    EXPECT_EQ(*traj.timeCorr, *copy.timeCorr);
    std::vector<int> steps, copySteps;
    for (const auto& entry : *traj.states) steps.push_back(entry.first);
    for (const auto& entry : *copy.states) copySteps.push_back(entry.first);
    EXPECT_EQ(steps, copySteps);
    EXPECT_EQ(traj.getState(5), nullptr);
    for (int t = 0; t < upTo; ++t) {
      SCOPED_TRACE("step " + std::to_string(t));
      if (replacing && (t == 1 || t == 3)) {
        EXPECT_EQ(traj.getState(t), nullptr);
        EXPECT_EQ(copy.getState(t), nullptr);
        continue;
      }
      expectSameReading(*traj.getState(t), *copy.getState(t));
    }
  }
}

}  // namespace
