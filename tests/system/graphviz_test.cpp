// Graphviz output: the exact dot texts of the example's components and of a
// trajectory of the example (golden files), the transitions and names that
// must not break the text or the file name, unwritable files, and, when
// Graphviz is installed, a rendering of the texts to pictures.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Comprt.h"
#include "DataManager.h"
#include "Scheduler.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "capture.h"
#include "dot_output.h"
#include "therm_fixture.h"

extern char** environ;

// The shell's scenario path, which the scheduler's code refers to; defined
// here as the shell defines it, for this program without the shell.
std::string scenarFile;

namespace {

using therm_fixture::ThermModel;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string golden(const std::string& name) {
  std::string path = std::string(GRAPHVIZ_GOLDEN_DIR) + "/" + name;
  EXPECT_TRUE(exists(path)) << path;
  return slurp(path);
}

class GraphvizExample : public ::testing::Test {
 protected:
  GraphvizExample() {
    model.setInitialLabels();
    atoms.reset(model.activeAtoms());
  }

  // Adds the next step: a copy of the latest State in which each transition
  // has fired from its source mode to its target mode; the source element
  // records the transition as taken from it.
  void fire(Trajectory& traj, std::initializer_list<Transition*> fired) {
    State* prev = traj.getLastState();
    auto* next = new State(prev, true);
    for (Transition* tr : fired) {
      prev->getElt(tr->from->getId())->addToNextTrans(tr);
      TrajEl* from = next->getElt(tr->from->getId());
      from->setLabel("false");
      from->prevTrans = nullptr;
      TrajEl* to = next->getElt(tr->to->getId());
      to->setLabel("true");
      to->prevTrans = tr;
    }
    (*next->comps)[model.T1->getName()] = model.T1;
    (*next->comps)[model.R1->getName()] = model.R1;
    traj.addState(traj.getCurrentTime() + 1, next);
  }

  // Steps 0 to 5, of which the window of 5 keeps 1 to 5: the thermostat is
  // switched on, the room opened, the thermostat sticks on (a "Fail"
  // transition); step 2 has no recorded time, and the last step holds the
  // thermostat only, so the room's last mode has no successor to point to.
  std::unique_ptr<Trajectory> exampleTrajectory() {
    auto traj = std::make_unique<Trajectory>(atoms.get());
    therm_fixture::therm* T = model.T1;
    therm_fixture::room* R = model.R1;
    captureStdout([&] {
      fire(*traj, {T->therm_t10, R->room_t13});
      traj->setTimeCorr(1.5);
      fire(*traj, {T->therm_t8, R->room_t15});
      fire(*traj, {T->therm_t2, R->room_t12});
      traj->setTimeCorr(4.5);
      fire(*traj, {T->therm_t4, R->room_t12});
      traj->setTimeCorr(6.0);

      State* prev = traj->getLastState();
      auto* last = new State();
      for (const auto& entry : *prev->elts)
        if (entry.second->atom->getVarComp() == T) last->addElt(entry.second, true);
      last->getElt(T->therm_mode_stuck_on->getId())->prevTrans = T->therm_t4;
      prev->getElt(T->therm_mode_stuck_on->getId())->addToNextTrans(T->therm_t4);
      prev->getElt(R->room_mode_open->getId())->addToNextTrans(R->room_t12);
      (*last->comps)[T->getName()] = T;
      traj->addState(5, last);
      traj->setTimeCorr(7.5);
    });
    return traj;
  }

  ThermModel model;
  std::unique_ptr<cstr_hash_map<Atom*>> atoms;
};

// Thermostat: no command in any guard (labels start with a blank), dotted
// "Fail" transitions. Room: the opening and closing commands in the labels.
TEST_F(GraphvizExample, ComponentGraphs) {
  std::string out = captureStdout([&] {
    toDot(model.T1);
    toDot(model.R1);
  });
  EXPECT_EQ(out,
            "[model_tools] --> graphing component thermostat\n"
            "[model_tools] --> graphing component room\n");
  EXPECT_EQ(slurp("thermostat.dot"), golden("thermostat.dot"));
  EXPECT_EQ(slurp("room.dot"), golden("room.dot"));

  // Drawing again truncates the file and writes it whole.
  std::ofstream("room.dot") << std::string(5000, 'x');
  captureStdout([&] { toDot(model.R1); });
  EXPECT_EQ(slurp("room.dot"), golden("room.dot"));
}

// A transition whose guard holds no mode literal has no source node: its
// line would make the whole file unreadable for dot, so it is left out and
// reported.
TEST_F(GraphvizExample, TransitionWithoutSourceModeIsLeftOutAndReported) {
  auto* pre = new StateFormula();
  pre->addAtom(model.R1->room_cmdin_open, true);
  auto* post = new StateFormula();
  post->addAtom(model.T1->therm_mode_on, true);
  auto* tr = new Transition(pre, post, "Nominal", 0.5, 0, false);
  tr->trans_id = 16;
  ASSERT_EQ(tr->modeVar, nullptr);
  model.T1->addTransitionToC(tr);

  std::string err;
  captureStdout([&] { err = captureStderr([&] { toDot(model.T1); }); });
  EXPECT_EQ(err, "[model_tools] --> transition 16 of thermostat has no source or target mode: not drawn\n");
  EXPECT_EQ(slurp("thermostat.dot"), golden("thermostat.dot"));
}

TEST_F(GraphvizExample, NodeNames) {
  Atom* stuck = model.T1->therm_mode_stuck_on;
  EXPECT_EQ(makeNodeName(stuck, "12"), "thermostat_stuck_on12");
  EXPECT_EQ(makeNodeNameWithLabel(stuck, "3"), "thermostat_stuck_on3 [label=\"stuck_on\"];");
}

// Legend, time line with 9999 for the step without a time, one rank per kept
// step, the invisible ties at the first kept step, coral for "Fail", dotted
// for idle transitions, and no edge from the room's mode at step 4.
TEST_F(GraphvizExample, TrajectoryGraph) {
  std::unique_ptr<Trajectory> traj = exampleTrajectory();
  ASSERT_EQ(traj->firstTime, 1);
  ASSERT_EQ(traj->getCurrentTime(), 5);

  std::string listing = captureStdout([&] { traj->showTrajectoryTransitions(); });
  std::string out = captureStdout([&] { toDot(traj.get(), "traj0"); });
  EXPECT_EQ(out, listing);
  EXPECT_EQ(slurp("traj0.dot"), golden("traj0.dot"));
}

// One kept step: a single arrow on the time line and no transition edge.
TEST_F(GraphvizExample, TrajectoryOfOneStep) {
  Trajectory traj(atoms.get());
  captureStdout([&] { toDot(&traj, "htraj0"); });
  EXPECT_EQ(slurp("htraj0.dot"), golden("htraj0.dot"));
}

// Names are data: conversion characters and blanks reach the file name and
// the text unchanged.
TEST_F(GraphvizExample, NamesAreUsedAsData) {
  Trajectory traj(atoms.get());
  const std::string name = "traj %s%n%d 0";
  captureStdout([&] { toDot(&traj, name); });
  ASSERT_TRUE(exists(name + ".dot"));
  EXPECT_EQ(slurp(name + ".dot").rfind("digraph " + name + " {\n", 0), 0u);
}

// The scheduler writes "traj<i>.dot" for the i-th trajectory of a set, the
// most probable first, and lists each one's transitions on the way.
TEST_F(GraphvizExample, SchedulerGraphsASetOfTrajectories) {
  std::unique_ptr<Trajectory> course = exampleTrajectory();
  Trajectory start(atoms.get());
  TrajectorySet set;
  set.insert(std::make_pair(0.25, &start));
  set.insert(std::make_pair(0.75, course.get()));

  const std::string savedName = DataManager::model_name;
  Scheduler* scheduler = nullptr;
  captureStdout([&] { scheduler = new Scheduler("graphviz"); });
  std::string listings = captureStdout([&] {
    course->showTrajectoryTransitions();
    start.showTrajectoryTransitions();
  });
  std::string out = captureStdout([&] { scheduler->graphTraj(&set); });
  captureStdout([&] { delete scheduler; });
  DataManager::model_name = savedName;

  EXPECT_EQ(out, listings);
  EXPECT_EQ(slurp("traj0.dot"), golden("traj0.dot"));
  std::string one = golden("htraj0.dot");
  one.replace(0, std::string("digraph htraj0").size(), "digraph traj1");
  EXPECT_EQ(slurp("traj1.dot"), one);
  EXPECT_FALSE(exists("traj2.dot"));
}

TEST_F(GraphvizExample, UnwritableFilesAreReported) {
  Trajectory traj(atoms.get());
  std::string err;
  captureStdout([&] { err = captureStderr([&] { toDot(&traj, "missing/htraj0"); }); });
  EXPECT_EQ(err, "[model_tools] --> cannot write missing/htraj0.dot: No such file or directory\n");
  EXPECT_FALSE(exists("missing"));

  model.R1->name = "missing/room";
  captureStdout([&] { err = captureStderr([&] { toDot(model.R1); }); });
  model.R1->name = "room";
  EXPECT_EQ(err, "[model_tools] --> cannot write missing/room.dot: No such file or directory\n");
}

TEST_F(GraphvizExample, NullArgumentsAreReported) {
  std::string err = captureStderr([&] {
    toDot(static_cast<Comp*>(nullptr));
    toDot(static_cast<Trajectory*>(nullptr), "traj0");
  });
  EXPECT_EQ(err,
            "[model_tools] --> no component to graph\n"
            "[model_tools] --> no trajectory to graph for traj0\n");
  EXPECT_FALSE(exists(".dot"));
  EXPECT_FALSE(exists("traj0.dot"));
}

// Graphviz's dot, when installed, through fork and exec with the file names
// as separate arguments.
std::string findDot() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/dot";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool isPng(const std::string& path) {
  std::string data = slurp(path);
  return data.size() > 8 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

TEST_F(GraphvizExample, DotRendersTheGraphs) {
  std::string dot = findDot();
  ASSERT_FALSE(dot.empty()) << "Graphviz dot is not on the path: the set-up (scripts/install-deps) installs it";
  std::unique_ptr<Trajectory> traj = exampleTrajectory();
  captureStdout([&] {
    toDot(model.T1);
    toDot(traj.get(), "traj0");
  });
  for (const char* name : {"thermostat", "traj0"}) {
    std::string in = std::string(name) + ".dot", out = std::string(name) + ".png";
    EXPECT_EQ(run({dot, "-Tpng", "-o", out, in}), 0) << name;
    EXPECT_TRUE(isPng(out)) << name;
  }
}

}  // namespace
