// The compiler's registry: its listing order (the thermostat before the
// room, whatever the registration order), the listings of an empty registry
// and of an unknown name, atom look-ups that add nothing, refusal of a second
// instance of one display name, and the bench files of a program's start.
#include <string>

#include <gtest/gtest.h>

#include "Clause.h"
#include "DataManager.h"
#include "capture.h"
#include "run_program.h"
#include "therm_room.h"

namespace {

// The registry is static: each test starts and ends with it empty, and the
// fixture's components go back to the fixture.
class Registry : public testing::Test {
 protected:
  void SetUp() override { empty(); }
  void TearDown() override { empty(); }
  static void empty() {
    DataManager::active_comps->clear();
    DataManager::active_atoms->clear();
  }
  DataManager& registry = theRegistry();
};

TEST_F(Registry, ListsTheThermostatBeforeTheRoomWhateverTheRegistrationOrder) {
  ThermRoom m;
  registry.addComp(m.room);
  registry.addComp(m.therm);
  EXPECT_EQ(captureStdout([&] { registry.showComps(); }),
            "therm -- thermostat ( T1 )\nroom -- room ( R1 )\n\n");
}

TEST_F(Registry, EmptyRegistryListsOnlyTheEmptyLine) {
  EXPECT_EQ(captureStdout([&] { registry.showComps(); }), "\n");
  EXPECT_EQ(captureStdout([&] { registry.showAtoms(); }), "\n");
}

TEST_F(Registry, UnknownComponentIsAWarningOnStandardErrorOnly) {
  ThermRoom m;
  registry.addComp(m.therm);
  std::string err;
  std::string out = captureStdout([&] { err = captureStderr([&] { registry.showComp("T1"); }); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "Warning.\n  ...component doesn't exist.\n");
}

TEST_F(Registry, AtomLookUpOfAnUnknownIdAddsNothing) {
  ThermRoom m;
  Atom* on = m.at("T1.mode=on");
  DataManager::active_atoms->insert(std::make_pair(on->getId(), on));
  EXPECT_EQ(registry.getAtom("T1.mode=on"), on);
  EXPECT_EQ(registry.getAtom("T1.mode=melted"), nullptr);
  EXPECT_EQ(DataManager::active_atoms->size(), 1u);
  EXPECT_EQ(captureStdout([&] { registry.showAtoms(); }), "T1.mode=on \n");
}

TEST_F(Registry, SecondInstanceOfADisplayNameIsRefused) {
  ThermRoom m;
  registry.addComp(m.room);
  registry.addComp(m.room);  // the same instance again is no conflict
  EXPECT_EQ(DataManager::active_comps->size(), 1u);
  Comp other("room");
  other.type = "room";
  other.var_name = "R2";
  EXPECT_EXIT(registry.addComp(&other), testing::ExitedWithCode(1),
              "Semantics error.\n  \\.\\.\\.component name or rule name already defined\\.: room\n");
  auto kept = DataManager::active_comps->find("room");
  ASSERT_NE(kept, DataManager::active_comps->end());
  EXPECT_EQ(kept->second, m.room);
}

TEST_F(Registry, ReleaseFreesTheModelAndLeavesAnEmptyUsableRegistry) {
  // A model that the registry alone owns: released under the sanitizers,
  // a component, variable, transition or atom freed twice or as the wrong
  // class would be reported.
  {
    auto* therm = new Comp("thermostat");
    auto* mode = new ModeVar();
    std::vector<Atom*> atoms;
    addVariable(therm, mode, "mode", {"off", "on"}, atoms);
    therm->addTransitionToC(new Transition(formula({{atoms[0], true}}), formula({{atoms[1], true}}),
                                           "Nominal", 0.99, 0.0, false));
    auto* room = new Comp("room");
    addVariable(room, new CondVar(), "c1", {"c10"}, atoms);
    addVariable(room, new CommandVar(), "cmdin", {"none"}, atoms);
    for (Atom* a : atoms) DataManager::active_atoms->insert(std::make_pair(a->getId(), a));
    DataManager::cls->push_back(new Clause(atoms[0], true, therm));
    DataManager owner;
    owner.addComp(therm);
    owner.addComp(room);
  }
  EXPECT_TRUE(DataManager::active_comps->empty());
  EXPECT_TRUE(DataManager::active_atoms->empty());
  EXPECT_TRUE(DataManager::cls->empty());
  EXPECT_EQ(registry.getAtom("thermostat.mode=on"), nullptr);
}

TEST(RegistryStart, EmptiesBothBenchFilesAndNumbersItmsLines) {
  writeFile("bench1.bmk", "12 0.5 1 3\n");
  writeFile("itmsbench.bmk", "0 0.1 1 T1.mode=on \n");
  ProgramRun run = runProgram(REGISTRY_PROBE, {}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile("bench1.bmk"), "");
  EXPECT_EQ(readFile("itmsbench.bmk"), "");

  run = runProgram(REGISTRY_PROBE, {"entries"}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile("itmsbench.bmk"), "0 0.5 2 T1.mode=on R1.mode=open \n1 1.25 0 \n");
}

}  // namespace
