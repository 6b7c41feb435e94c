// Where the shell meets the discrete model: the truth of condition-defining
// atoms copied into a record at start-up, the hybrid scenario handed to the
// scheduler, and one Graphviz file per tracked trajectory (those of an
// earlier run that it does not write again removed).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Atom.h"
#include "CommandVar.h"
#include "Comp.h"
#include "CondVar.h"
#include "ModeVar.h"
#include "Scheduler.h"
#include "Trajectory.h"
#include "capture.h"
#include "hybTrajectory.h"
#include "vesk-runt.h"
#include "vk_exec.h"

// Globals of the generated application unit that the linked runtime reads.
s_runtime* tirva_rt = nullptr;
std::string model_name = "links";
bool env_opti = false;
long guards_int = 0;
int Trajectory::twd = 5;

namespace {

std::string fileText(const std::string& name) {
  std::ifstream in(name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mode variable (current value on), a condition variable (current value
// low) and a command variable, with their atoms registered; a record with
// six conditions. Conditions 0 and 2 are tied to mode=on, 1 to mode=off, 3
// to level=high, 4 to level=low (whose atom is not flagged as defined by a
// condition); 5 is tied to nothing.
class ModelLinks : public testing::Test {
 protected:
  void SetUp() override {
    captureStdout([&] { sMM = new Scheduler("links"); });
    on = atom(&mode, "on", true);
    off = atom(&mode, "off", true);
    high = atom(&level, "high", true);
    low = atom(&level, "low", false);
    go = atom(&cmd, "go", true);
    mode.conditions->insert(std::make_pair(on->getId(), 0));
    mode.conditions->insert(std::make_pair(off->getId(), 1));
    mode.conditions->insert(std::make_pair(on->getId(), 2));
    level.conditions->insert(std::make_pair(high->getId(), 3));
    level.conditions->insert(std::make_pair(low->getId(), 4));
    rt = static_cast<s_runtime*>(std::calloc(1, sizeof(s_runtime)));
    rt->ncondi = 6;
    rt->condi = conds;
    for (int i = 0; i < 6; ++i) {
      cond[i].val = 7;
      conds[i] = &cond[i];
    }
  }
  void TearDown() override {
    for (Atom* a : atoms) DataManager::active_atoms->erase(a->getId());
    for (Atom* a : atoms) delete a;
    std::free(rt);
    delete nrt;
    nrt = nullptr;
    scenarFile.clear();
  }
  Atom* atom(StateVar* v, const char* value, bool definedByCondition) {
    Atom* a = new Atom(v, value, v->getName() + "=" + value);
    a->cond = definedByCondition;
    DataManager::active_atoms->insert(std::make_pair(a->getId(), a));
    atoms.push_back(a);
    return a;
  }

  ModeVar mode{"v.mode", {"off", "on"}, "on", nullptr};
  CondVar level{"v.level", {"high", "low"}, "low", nullptr};
  CommandVar cmd{"v.cmd", {"go", "none"}, "go", nullptr};
  std::vector<Atom*> atoms;
  Atom *on = nullptr, *off = nullptr, *high = nullptr, *low = nullptr, *go = nullptr;
  s_runtime* rt = nullptr;
  s_Condition cond[6] = {};
  condition conds[6] = {};
};

TEST_F(ModelLinks, LocalInitCopiesTheTruthOfModeAndConditionAtoms) {
  localInit(rt, sMM);
  std::vector<long> vals;
  for (int i = 0; i < 6; ++i) vals.push_back(cond[i].val);
  EXPECT_EQ(vals, (std::vector<long>{1, 0, 1, 0, 7, 7}));
  ASSERT_NE(nrt, nullptr);
  EXPECT_TRUE(nrt->empty());
}

TEST_F(ModelLinks, PrepareScLoadsTheHybridScenarioWhenThereIsOne) {
  std::string out = captureStdout([] { EXPECT_EQ(prepareSc(), 1); });
  EXPECT_EQ(out, "scenarFIle: \n");
  EXPECT_TRUE(sMM->events->empty());

  mkdir("inp", 0755);
  std::ofstream("inp/sc.txt") << "3 Command v.cmd=go\n";
  scenarFile = "inp/sc.txt";
  captureStderr([&] { out = captureStdout([] { EXPECT_EQ(prepareSc(), 1); }); });
  EXPECT_EQ(out, "scenarFIle: inp/sc.txt\n");
  ASSERT_EQ(sMM->events->size(), 1u);
  EXPECT_EQ(sMM->events->begin()->first, 3.0);
  EXPECT_EQ(*sMM->events->begin()->second->atoms, std::vector<Atom*>{go});
}

// Without a scenario no command is ever given: init warns, counting every
// instance's command variables but the exogenous ones, which no scenario
// gives; a model without such commands runs without a word.
TEST_F(ModelLinks, PrepareScWithoutAScenarioWarnsOfTheCommandsNeverGiven) {
  struct Case {
    const char* what;
    std::vector<std::vector<bool>> instances;  // each instance's command variables, true for exogenous
    const char* warning;
  } cases[] = {
      {"no command", {{}, {}}, ""},
      {"an exogenous command alone", {{true}}, ""},
      {"a command beside an exogenous one", {{false, true}},
       "Warning : no scenario file given: the commands of 1 command input stay at their first value !\n"},
      {"a command in each of two instances", {{false}, {true, false}},
       "Warning : no scenario file given: the commands of 2 command inputs stay at their first value !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Comp*> comps;
    for (size_t i = 0; i < c.instances.size(); ++i) {
      Comp* comp = new Comp("c" + std::to_string(i));
      for (size_t k = 0; k < c.instances[i].size(); ++k) {
        auto* v = new CommandVar(comp->name + ".cmd" + std::to_string(k), {"none", "go"}, "none", comp);
        v->exo = c.instances[i][k];
        comp->addStateVar(v);
      }
      DataManager::active_comps->insert(std::make_pair(comp->getName(), comp));
      comps.push_back(comp);
    }
    std::string out;
    std::string err = captureStderr([&] { out = captureStdout([] { EXPECT_EQ(prepareSc(), 1); }); });
    EXPECT_EQ(out, "scenarFIle: \n");
    EXPECT_EQ(err, c.warning);
    for (Comp* comp : comps) {
      DataManager::active_comps->erase(comp->getName());
      delete comp;
    }
  }
}

// The graph files of an earlier run that this one does not write again are
// removed, and only those: names graphTrajs never writes stay.
TEST_F(ModelLinks, GraphTrajsWritesOneFilePerTrackedTrajectoryAndRemovesOlderOnes) {
  for (const char* older : {"htraj1.dot", "htraj2.dot", "htraj17.dot", "htraj01.dot", "htraj2.dot.png",
                            "htrajx.dot", "xhtraj3.dot", "htraj-4.dot"})
    std::ofstream(older) << "older\n";
  ASSERT_EQ(symlink("nowhere", "htraj3.dot"), 0);
  ASSERT_EQ(mkdir("htraj4.dot", 0755), 0);
  HybTrajectorySet set;
  set.insert(std::make_pair(0.9, new hybTrajectory(DataManager::active_atoms, nullptr)));
  set.insert(std::make_pair(0.1, new hybTrajectory(DataManager::active_atoms, nullptr)));
  std::string err;
  captureStdout([&] { err = captureStderr([&] { graphTrajs(&set); }); });
  for (const char* name : {"htraj0.dot", "htraj1.dot"})
    EXPECT_EQ(fileText(name).rfind("digraph", 0), 0u) << name;
  struct stat st;
  for (const char* gone : {"htraj2.dot", "htraj3.dot", "htraj17.dot"})
    EXPECT_NE(lstat(gone, &st), 0) << gone;
  for (const char* kept : {"htraj01.dot", "htraj2.dot.png", "htrajx.dot", "xhtraj3.dot", "htraj-4.dot"})
    EXPECT_EQ(fileText(kept), "older\n") << kept;
  EXPECT_EQ(stat("htraj4.dot", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(err.find("Can't"), std::string::npos) << err;
  for (auto& e : set) delete e.second;
}

}  // namespace
