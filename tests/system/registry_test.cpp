// The model registry: bench files, registration, cover, views, checks.
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "DataManager.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Transition.h"
#include "capture.h"
#include "cstr_hash_map.h"

namespace {

// Exercises the model registry through DataManager and the static containers behind it. The bench
// files are checked by running a separate program, since they are emptied when a registry starts
// up. Tests of the Registry fixture register objects that live on the stack, so the containers
// must be emptied before the fixture's registry is destroyed. The teardown tests do the opposite:
// they hand over heap objects and let the deletion of the registry free them.
std::string slurp(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  // An empty file sets the fail bit of s, since no character is inserted, but str() still returns
  // an empty string. A file that can't be opened reads the same way.
  s << in.rdbuf();
  return s.str();
}

TEST(RegistryStartUp, EmptiesBothBenchFilesAndWritesExactLines) {
  // Both files hold a line beforehand, so an empty read after the first run shows that the old
  // content was discarded.
  for (const char* f : {"bench1.bmk", "itmsbench.bmk"}) std::ofstream(f) << "old run\n";
  ASSERT_EQ(std::system(REGISTRY_PROBE), 0);
  EXPECT_EQ(slurp("bench1.bmk"), "");
  EXPECT_EQ(slurp("itmsbench.bmk"), "");

  // The macro is a string literal, joined here with the argument. std::system waits for the
  // program to end, so its output is complete when the files are read.
  ASSERT_EQ(std::system(REGISTRY_PROBE " bench"), 0);
  EXPECT_EQ(slurp("bench1.bmk"), "3 0.25 1 2\n");
  // The leading 0 and 1 are not among the arguments passed: they number the lines of this file
  // from 0. An empty id list still leaves the blank after its count.
  EXPECT_EQ(slurp("itmsbench.bmk"),
            "0 0.5 2 room.mode=open thermostat.mode=on \n1 0.125 0 \n");
}

// Tests share the static registry: each starts and ends with it empty.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { forget(); }
  // Runs after the test's local objects are gone but before the member registry is destroyed.
  // Without it that destructor would find pointers to stack components still registered.
  void TearDown() override { forget(); }
  // Clearing drops the entries without deleting what they point to. Step 0 is then put back with
  // cover 0, so a test starts with that one step present.
  static void forget() {
    DataManager::active_comps->clear();
    DataManager::refused_comps->clear();
    DataManager::active_atoms->clear();
    DataManager::states_cover->clear();
    (*DataManager::states_cover)[0] = 0.0;
  }
  DataManager registry;
};

// A second component of a registered name is refused, named on standard
// error, and the first stays registered.
TEST_F(Registry, ComponentsAreFoundByNameAndASecondOfOneNameIsRefused) {
  Comp first("room"), second("room"), other("thermostat");
  registry.addComp(&first);
  registry.addComp(&other);
  EXPECT_EQ(captureStderr([&] { registry.addComp(&second); }),
            "[addComp] --> a component named room is already registered: the second one is "
            "refused\n");
  EXPECT_EQ(DataManager::active_comps->size(), 2u);
  // A separate buffer with the same characters, so the lookup has to compare text: a match by
  // pointer would fail here.
  std::string probe = "room";
  EXPECT_EQ(registry.getComp(probe.c_str()), &first);
  EXPECT_EQ(registry.getComp("thermostat"), &other);
  EXPECT_EQ(registry.getComp("R1"), nullptr);
  EXPECT_EQ(DataManager::active_comps->size(), 2u);  // a miss inserts nothing
  EXPECT_EQ(registry.getAtom("room.mode=open"), nullptr);
  EXPECT_TRUE(DataManager::active_atoms->empty());
}

TEST_F(Registry, CoverOfStepsAndTrajectories) {
  registry.updateTrajectoriesCover();
  registry.updateTrajectoriesCover();
  EXPECT_EQ(DataManager::traj_cover, 0.0);

  // Two components, so one transition counts for half: each update adds 0.4 / 2 = 0.2 to step 1,
  // and two updates give 0.4.
  Comp a("a"), b("b");
  registry.addComp(&a);
  registry.addComp(&b);
  Transition t(new StateFormula(), new StateFormula(), "Nominal", 0.4, 0.0, false);
  t.weight = 0.4;
  registry.updateStatesCover(1, &t);
  registry.updateStatesCover(1, &t);
  EXPECT_DOUBLE_EQ((*DataManager::states_cover)[1], 0.4);
  registry.updateTrajectoriesCover();
  // The mean over the steps present: (0.0 for step 0 + 0.4 for step 1) / 2 = 0.2.
  EXPECT_DOUBLE_EQ(DataManager::traj_cover, 0.2);
}

TEST_F(Registry, CoverWithoutComponentsAddsNothing) {
  Transition t(new StateFormula(), new StateFormula(), "Nominal", 0.4, 0.0, false);
  t.weight = 0.4;
  registry.updateStatesCover(1, &t);
  // With no component there is nothing to divide by, and the step must not even be created.
  // count() is used because operator[] would insert the key it looks for.
  EXPECT_EQ(DataManager::states_cover->count(1), 0u);
}

TEST_F(Registry, JointGuardProbabilitiesFollowRegistryOrder) {
  // "thermostat" iterates before "room" in the registry.
  Comp first("thermostat"), second("room");
  // Each component's guards sum to 1 (0.25 + 0.75 here, 0.5 + 0.125 + 0.375 below), so the 2 x 3 =
  // 6 joint products sum to 1 as well. These fractions are exact in binary, which keeps the
  // printed digits exact.
  for (double g : {0.25, 0.75}) {
    auto* t = new Transition(new StateFormula(), new StateFormula(), "Nominal", g, 0.0, false);
    t->guardProba = g;
    first.addTransitionToC(t);
  }
  for (double g : {0.5, 0.125, 0.375}) {
    auto* t = new Transition(new StateFormula(), new StateFormula(), "Nominal", g, 0.0, false);
    t->guardProba = g;
    second.addTransitionToC(t);
  }
  // Registered in the reverse of the iteration order, so the output shows which one counts. The
  // component iterated first varies fastest: 0.5 x 0.25 = 0.125, then 0.5 x 0.75 = 0.375, then
  // 0.125 x 0.25 = 0.03125.
  registry.addComp(&second);
  registry.addComp(&first);
  EXPECT_EQ(captureStdout([&] { registry.testTransitionsProbas(); }),
            "[testTransitionsProbas] --> testing...\n"
            "[testTransitionsProbas] --> tabd size : 6\n"
            "0.125 0.375 0.03125 0.09375 0.09375 0.28125 "
            "test of transitions probabilities : 1\n");
}

TEST_F(Registry, ComponentListingAndMessages) {
  Comp c("room");
  c.type = "room";
  registry.addComp(&c);
  EXPECT_EQ(captureStdout([&] { registry.showComps(); }), "room -- room\n\n");
  EXPECT_EQ(captureStderr([&] { registry.showComp("nowhere"); }),
            "Warning.\n  ...component doesn't exist.\n");
  EXPECT_EQ(captureStderr([&] { registry.dataError(0, 1); }),
            "Request error.\n ...component doesn't exist.\n");
  // Changing either number of the pair 0 and 1 is enough to silence the message.
  EXPECT_EQ(captureStderr([&] { registry.dataError(2, 1); }), "");
  EXPECT_EQ(captureStderr([&] { registry.dataError(0, 9); }), "");
}

// One line per element, in the map's order: id, label, lock, probability.
TEST_F(Registry, ElementListingOfAState) {
  StateVar var("c.v", {"x", "y"}, "x");
  Atom x(&var, "x", "c.v=x"), y(&var, "y", "c.v=y");
  TrajEl ex(&x, nullptr, nullptr, "true"), ey(&y, nullptr, nullptr, "unknown");
  // Only ex gets a lock; ey keeps the one from its construction, which is the 2 expected in its
  // line.
  ex.lock = 3;
  ex.proba = 1e-06;
  ey.proba = 0.0909091;
  State::Elements elements;
  elements[x.getId()] = &ex;
  elements[y.getId()] = &ey;
  // Built by walking the same map, because the order of a hash map is not something to write down
  // in a literal.
  std::string expected;
  for (const auto& entry : elements)
    expected += entry.second == &ex ? "c.v=x -- true -- 3 -- 1e-06\n" : "c.v=y -- unknown -- 2 -- 0.0909091\n";
  EXPECT_EQ(captureStdout([&] { registry.viewHashMapTrajElLow(&elements); }), expected);
  State::Elements none;
  EXPECT_EQ(captureStdout([&] { registry.viewHashMapTrajElLow(&none); }), "");
}

// Listings of many sizes in turn, each read as std::cout writes its pieces:
// a long one after short ones, a short one after a long one, and one under
// other number settings of std::cout.
TEST_F(Registry, ElementListingsOfManySizesAndSettings) {
  const size_t kAtoms = 400;
  std::vector<std::string> values;
  // The run of 0 to 36 letters varies the line lengths, and the number at the end keeps the values
  // distinct.
  for (size_t k = 0; k < kAtoms; ++k) values.push_back("value" + std::string(k % 37, 'v') + std::to_string(k));
  StateVar var("a.long.component.name.v", std::set<std::string>(values.begin(), values.end()), values[0]);
  // The atoms own the ids that serve as map keys below, so they must outlive each elements map.
  // Growing the vector moves only the pointers, not the atoms.
  std::vector<std::unique_ptr<Atom> > atoms;
  std::vector<std::unique_ptr<TrajEl> > elts;
  const char* labels[] = {"true", "false", "unknown"};
  for (size_t k = 0; k < kAtoms; ++k) {
    atoms.emplace_back(new Atom(&var, values[k], "a.long.component.name.v=" + values[k]));
    elts.emplace_back(new TrajEl(atoms.back().get(), nullptr, nullptr, labels[k % 3]));
    // The lock with the most digits.
    elts.back()->lock = k % 5 == 0 ? std::numeric_limits<int>::min() : static_cast<int>(k);
    // Runs from 1/3 down to 1/402; most of these have more digits than are printed, so a change of
    // precision shows.
    elts.back()->proba = 1.0 / static_cast<double>(k + 3);
  }
  struct Case {
    size_t elements;
    int precision;
    bool fixed;
  };
  // The order matters: 400 follows 3, and 1 and 0 follow 400, so text left over from a longer
  // listing would show up.
  const Case cases[] = {{3, 6, false}, {400, 6, false}, {1, 6, false}, {0, 6, false}, {250, 10, false}, {40, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.elements) + " elements, precision " + std::to_string(c.precision));
    State::Elements elements;
    for (size_t k = 0; k < c.elements; ++k) elements[atoms[k]->getId()] = elts[k].get();
    const std::streamsize precision = std::cout.precision(c.precision);
    if (c.fixed) std::cout.setf(std::ios::fixed, std::ios::floatfield);
    std::ostringstream expected;
    // Taken after the settings of this case are applied, so the expected text is formatted with
    // the same precision and float mode as std::cout.
    expected.copyfmt(std::cout);
    for (const auto& entry : elements)
      expected << entry.first << " -- " << entry.second->label << " -- " << entry.second->lock << " -- "
               << entry.second->proba << "\n";
    const std::string got = captureStdout([&] { registry.viewHashMapTrajElLow(&elements); });
    // std::cout is shared by the whole program, so its settings are put back before the next case.
    std::cout.precision(precision);
    std::cout.unsetf(std::ios::floatfield);
    EXPECT_EQ(got, expected.str());
  }
}

TEST(RegistryTeardown, ReleasesTheModelAndLeavesAnEmptyUsableRegistry) {
  // Stays on the stack outside the capture, so it outlives the atoms that point to it and are
  // freed with the registry.
  StateVar var("doomed.v", {"x", "y"}, "x");
  std::string out = captureStdout([&] {
    DataManager* registry = new DataManager();
    registry->addComp(new Comp("doomed"));
    registry->addAtom(new Atom(&var, "x", "doomed.v=x"));
    registry->addAtom(new Atom(&var, "y", "doomed.v=y"));
    DataManager::cls->push_back(new Clause(static_cast<Comp*>(nullptr)));
    delete registry;
  });
  EXPECT_EQ(out, "calling destructor of DataManager\ntracked_traj deleted\n");
  EXPECT_TRUE(DataManager::refused_comps->empty());
  // Fatal on failure, since the next lines dereference the containers. They must exist and be
  // empty after the deletion, not be null.
  ASSERT_NE(DataManager::active_comps, nullptr);
  EXPECT_TRUE(DataManager::active_comps->empty());
  EXPECT_TRUE(DataManager::active_atoms->empty());
  EXPECT_TRUE(DataManager::cls->empty());
  DataManager again;
  Comp c("later");
  again.addComp(&c);
  EXPECT_EQ(again.getComp("later"), &c);
  // c is on the stack and goes before again does, so it has to be unregistered first or the
  // registry's destructor would reach a dead component.
  DataManager::active_comps->clear();
}

// Refused components stay valid until the registry is released, which frees
// each of them once: offering the registered or a refused object again
// neither frees it twice nor loses it (the leak checker sees a lost one).
TEST(RegistryTeardown, RefusedComponentsLiveUntilTheRegistryAndAreFreedOnce) {
  captureStdout([&] {
    DataManager* registry = new DataManager();
    Comp* first = new Comp("twin");
    Comp* second = new Comp("twin");
    captureStderr([&] {
      registry->addComp(first);
      registry->addComp(second);
      // Offering second twice must leave one entry in the refused list, or the registry would free
      // it twice. Offering first again must not list it there, as it is already registered.
      registry->addComp(second);
      registry->addComp(first);
    });
    EXPECT_EQ(registry->getComp("twin"), first);
    ASSERT_EQ(DataManager::refused_comps->size(), 1u);
    EXPECT_EQ(DataManager::refused_comps->front(), second);
    EXPECT_STREQ(second->getName(), "twin");  // still a live object
    delete registry;
  });
  EXPECT_TRUE(DataManager::active_comps->empty());
  EXPECT_TRUE(DataManager::refused_comps->empty());
}

}  // namespace
