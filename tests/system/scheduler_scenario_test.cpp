// The scheduler's construction and reset, command scheduling, and both
// scenario files, on the example model.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandVar.h"
#include "scheduler_support.h"
#include "text_lines.h"
#include "tirva_globals.h"

namespace {

using sched_test::ids;
using sched_test::scheduler;

// The scheduler under test is a local one, built and deleted inside the capture so that the trace
// of its destruction can be checked too. The ASSERT macros return from the lambda only: after such
// a failure the scheduler is not deleted, but the checks after the capture still run.
TEST(SchedulerConstruction, NamesTheModelAndStartsEmpty) {
  sched_test::forgetModel();
  std::string trace = captureStdout([] {
    Scheduler* s = new Scheduler("valves");
    EXPECT_EQ(DataManager::model_name, "valves");
    EXPECT_EQ(s->curStep, 0);
    EXPECT_TRUE(s->running);
    EXPECT_EQ(s->rankBound, 0.0);
    EXPECT_EQ(s->scenarioStream, nullptr);
    EXPECT_EQ(s->runtime, nullptr);
    ASSERT_NE(s->events, nullptr);
    EXPECT_TRUE(s->events->empty());
    ASSERT_NE(s->contEvents, nullptr);
    EXPECT_TRUE(s->contEvents->empty());
    ASSERT_NE(s->pendingCommands, nullptr);
    EXPECT_TRUE(s->pendingCommands->empty());
    s->setRunningStatus(false);
    EXPECT_FALSE(s->running);
    s->addCommandEvent(nullptr, 3);  // an event to release with the scheduler
    delete s;
  });
  EXPECT_NE(trace.find("calling destructor of DataManager\n"), std::string::npos);
  // The constructor replaced the static model name with "valves"; a name is put back because the
  // tests that follow use the same static.
  DataManager::model_name = "schedtest";
}

// Each test starts from a forgotten model on which the example has just been registered, and
// forgets it again at the end. TearDown runs before the members are destroyed, so the model m
// still exists while the scheduler lets go of it.
class ExampleScheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    sched_test::forgetModel();
    sched_test::registerExample(m);
  }
  void TearDown() override { sched_test::forgetModel(); }

  Atom* atom(const char* id) { return s.getAtom(id); }
  // Gives the discrete reader a new file at its first line. The temporary ofstream is destroyed at
  // the end of its statement, so the text is on disk before fopen. The line number and the name
  // are set by hand because the reader's messages quote them. A stream still held is closed first,
  // so scenarioStream must be either null or open on entry.
  void openScenario(const std::string& text) {
    std::ofstream("scenario.txt") << text;
    if (s.scenarioStream != nullptr) std::fclose(s.scenarioStream);
    s.scenarioStream = std::fopen("scenario.txt", "r");
    s.scenarioLine = 0;
    s.scenarioName = "scenario.txt";
    ASSERT_NE(s.scenarioStream, nullptr);
  }
  // The event map as (key, kind, ids).
  std::vector<std::string> eventList() {
    // std::to_string writes six decimals: step 2 reads "2.000000", and 3 * 0.1 reads "0.300000" in
    // spite of its rounding error. Events of one date are listed in the map's own order, which the
    // expected lists below check as well.
    std::vector<std::string> out;
    for (const auto& entry : *s.events) {
      std::string line = std::to_string(entry.first) + (entry.second->isCommand ? " C" : " O");
      for (const std::string& id : ids(entry.second->atoms)) line += " " + id;
      out.push_back(line);
    }
    return out;
  }

  therm_fixture::ThermModel m;
  Scheduler& s = scheduler();
};

TEST_F(ExampleScheduler, RazEmptiesTheTrackedSetAndTheEvents) {
  Trajectory* traj = sched_test::firstTrajectory();
  DataManager::tracked_traj->insert(std::make_pair(1.0, traj));
  s.curStep = 4;
  s.addCommandEvent(atom("room.cmdin=open"), 2);
  // One call resets the step, the tracked set and the events. The table tests below call it before
  // each case, so that no event of one case can block or join a command of the next.
  s.raz();
  EXPECT_EQ(s.curStep, 0);
  EXPECT_TRUE(DataManager::tracked_traj->empty());
  EXPECT_TRUE(s.events->empty());
  EXPECT_EQ(traj->currentTime, 0);  // the trajectory itself is left to its holder
  delete traj;
}

// Each case schedules one command onto a prepared event map.
struct ScheduleCase {
  // In `before`, each event is its date, then whether it is a command event, then the ids of its
  // atoms; `after` is the text that eventList() must return.
  const char* name;
  std::vector<std::pair<double, std::pair<bool, std::vector<const char*>>>> before;
  const char* command;
  int step;
  std::vector<std::string> after;
};

TEST_F(ExampleScheduler, CommandEventsGoToTheFirstStepWithoutInterference) {
  // Two atoms interfere when they give one variable different values. In the last case the command
  // wants step 2, finds close there, finds none at step 3 and settles at step 4. The event at step
  // 3 is an observation, so here observations block a command as much as commands do.
  const std::vector<ScheduleCase> cases = {
      {"no event at the step", {}, "room.cmdin=open", 2, {"2.000000 C room.cmdin=open"}},
      {"joins commands of other variables",
       {{2.0, {true, {"thermostat.mode=on"}}}},
       "room.cmdin=open",
       2,
       {"2.000000 C thermostat.mode=on room.cmdin=open"}},
      {"moves past an interfering command and creates an event",
       {{2.0, {true, {"room.cmdin=close"}}}},
       "room.cmdin=open",
       2,
       {"2.000000 C room.cmdin=close", "3.000000 C room.cmdin=open"}},
      {"an observation event it joins becomes a command event",
       {{2.0, {true, {"room.cmdin=close"}}}, {3.0, {false, {"thermostat.mode=on"}}}},
       "room.cmdin=open",
       2,
       {"2.000000 C room.cmdin=close", "3.000000 C thermostat.mode=on room.cmdin=open"}},
      {"moves past two interfering steps",
       {{2.0, {true, {"room.cmdin=close"}}}, {3.0, {false, {"room.cmdin=none"}}}},
       "room.cmdin=open",
       2,
       {"2.000000 C room.cmdin=close", "3.000000 O room.cmdin=none", "4.000000 C room.cmdin=open"}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the map comes first: the cases reuse steps 2 and 3, and an event left from the
    // previous case would push the command further on.
    s.raz();
    for (const auto& ev : c.before) {
      auto* list = new std::vector<Atom*>();
      for (const char* id : ev.second.second) list->push_back(atom(id));
      // The atom list is allocated for this event and handed to it, and the event is handed to the
      // map; neither is deleted here.
      s.events->insert(std::make_pair(ev.first, new scenarEvent(ev.second.first, list)));
    }
    s.addCommandEvent(atom(c.command), c.step);
    EXPECT_EQ(eventList(), c.after);
  }
}

// In a hybrid run a command is due at a cycle: it interferes with every
// event that the cycle applies (dated since the previous cycle), joins the
// event dated at the cycle's time within the tolerance, and moves on by
// whole time steps.
TEST_F(ExampleScheduler, HybridCommandsGoToTheFirstCycleWithoutInterference) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::vector<const char*>>> before;  // command events
    // The cycle at `time` covers the dates after time - ts and up to time. With 1.5 and 0.5 that
    // is 1.0 excluded to 1.5 included: close at 1.3 blocks open, which goes to 2.0, while close at
    // 1.0 belongs to the cycle before and blocks nothing. With 4.0 and 2.0, close at 4.0 blocks
    // the first cycle and none at 5.2 the one ending at 6.0, so open lands at 8.0.
    double time, ts;
    std::vector<std::string> after;
  } cases[] = {
      {"a date since the previous cycle interferes",
       {{1.3, {"room.cmdin=close"}}},
       1.5,
       0.5,
       {"1.300000 C room.cmdin=close", "2.000000 C room.cmdin=open"}},
      {"a date since the previous cycle that does not interfere stays apart",
       {{1.3, {"thermostat.mode=on"}}},
       1.5,
       0.5,
       {"1.300000 C thermostat.mode=on", "1.500000 C room.cmdin=open"}},
      {"the cycle's time within the tolerance is the same date",
       {{0.3, {"thermostat.mode=on"}}},
       3 * 0.1,
       0.1,
       {"0.300000 C thermostat.mode=on room.cmdin=open"}},
      {"a date of the previous cycle is not this cycle's",
       {{1.0, {"room.cmdin=close"}}},
       1.5,
       0.5,
       {"1.000000 C room.cmdin=close", "1.500000 C room.cmdin=open"}},
      {"moves past two interfering cycles",
       {{4.0, {"room.cmdin=close"}}, {5.2, {"room.cmdin=none"}}},
       4.0,
       2.0,
       {"4.000000 C room.cmdin=close", "5.200000 C room.cmdin=none", "8.000000 C room.cmdin=open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.raz();
    for (const auto& ev : c.before) {
      auto* list = new std::vector<Atom*>();
      for (const char* id : ev.second) list->push_back(atom(id));
      s.events->insert(std::make_pair(ev.first, new scenarEvent(true, list)));
    }
    // When the command joins an event within the tolerance, the event keeps its own key: 3 * 0.1
    // is slightly more than 0.3, yet the atom is added to the event stored at 0.3 and no second
    // entry appears.
    s.addCommandEventAt(atom("room.cmdin=open"), c.time, c.ts);
    EXPECT_EQ(eventList(), c.after);
  }
}

// Before a cycle applies its events, each command event that interferes
// with an earlier one of the cycle (or with one moved on) moves, in date
// order, to the next cycle, after the events dated there.
TEST_F(ExampleScheduler, ACycleMovesOnTheCommandsThatInterfereWithEarlierOnes) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::pair<bool, std::vector<const char*>>>> before;
    // With 31 and 1 the cycle covers the dates after 30 and up to 31, and a moved event is dated
    // 31 + 1 = 32. With 3 * 0.1 and 0.1, both 0.21 and 0.29 fall in the cycle, and the later one
    // goes to 0.4.
    double time, ts;
    std::vector<std::string> after;
    // The whole of stderr, with one line for each event moved, in date order; it is empty when
    // nothing moves.
    const char* trace;
  } cases[] = {
      {"open then close", {{30.2, {true, {"room.cmdin=open"}}}, {30.6, {true, {"room.cmdin=close"}}}}, 31, 1,
       {"30.200000 C room.cmdin=open", "32.000000 C room.cmdin=close"},
       "[Scheduler] --> the commands dated 30.6 interfere with those applied at 31: moved to 32\n"},
      {"close then open", {{30.2, {true, {"room.cmdin=close"}}}, {30.6, {true, {"room.cmdin=open"}}}}, 31, 1,
       {"30.200000 C room.cmdin=close", "32.000000 C room.cmdin=open"},
       "[Scheduler] --> the commands dated 30.6 interfere with those applied at 31: moved to 32\n"},
      {"commands of other variables apply together",
       {{30.2, {true, {"room.cmdin=open"}}}, {30.6, {true, {"thermostat.mode=on"}}}}, 31, 1,
       {"30.200000 C room.cmdin=open", "30.600000 C thermostat.mode=on"}, ""},
      {"an event of several commands moves whole",
       {{30.2, {true, {"room.cmdin=open"}}}, {30.6, {true, {"thermostat.mode=on", "room.cmdin=none"}}}}, 31, 1,
       {"30.200000 C room.cmdin=open", "32.000000 C thermostat.mode=on room.cmdin=none"},
       "[Scheduler] --> the commands dated 30.6 interfere with those applied at 31: moved to 32\n"},
      {"observations neither move nor hold back",
       {{30.2, {false, {"room.cmdin=close"}}}, {30.6, {true, {"room.cmdin=open"}}}}, 31, 1,
       {"30.200000 O room.cmdin=close", "30.600000 C room.cmdin=open"}, ""},
      // The third, given before, does not overtake the second: both move,
      // in date order, and the next cycle moves the third on in its turn.
      {"three in date order",
       {{30.2, {true, {"room.cmdin=open"}}}, {30.4, {true, {"room.cmdin=close"}}},
        {30.6, {true, {"room.cmdin=open"}}}}, 31, 1,
       {"30.200000 C room.cmdin=open", "32.000000 C room.cmdin=close", "32.000000 C room.cmdin=open"},
       "[Scheduler] --> the commands dated 30.4 interfere with those applied at 31: moved to 32\n"
       "[Scheduler] --> the commands dated 30.6 interfere with those applied at 31: moved to 32\n"},
      {"to the next cycle, after the events dated there",
       {{3.2, {true, {"room.cmdin=open"}}}, {3.6, {true, {"room.cmdin=close"}}}, {5.0, {true, {"room.cmdin=none"}}},
        {6.0, {true, {"thermostat.mode=on"}}}}, 4, 1,
       {"3.200000 C room.cmdin=open", "5.000000 C room.cmdin=none", "5.000000 C room.cmdin=close",
        "6.000000 C thermostat.mode=on"},
       "[Scheduler] --> the commands dated 3.6 interfere with those applied at 4: moved to 5\n"},
      // A command given again does not interfere with itself.
      {"one command three times",
       {{30.2, {true, {"room.cmdin=open"}}}, {30.4, {true, {"room.cmdin=open"}}},
        {30.6, {true, {"room.cmdin=open"}}}}, 31, 1,
       {"30.200000 C room.cmdin=open", "30.400000 C room.cmdin=open", "30.600000 C room.cmdin=open"}, ""},
      {"lines of one date stay apart, the later moved",
       {{30.5, {true, {"room.cmdin=open"}}}, {30.5, {true, {"room.cmdin=close"}}}}, 31, 1,
       {"30.500000 C room.cmdin=open", "32.000000 C room.cmdin=close"},
       "[Scheduler] --> the commands dated 30.5 interfere with those applied at 31: moved to 32\n"},
      {"a time step of a tenth", {{0.21, {true, {"room.cmdin=open"}}}, {0.29, {true, {"room.cmdin=close"}}}},
       3 * 0.1, 0.1, {"0.210000 C room.cmdin=open", "0.400000 C room.cmdin=close"},
       "[Scheduler] --> the commands dated 0.29 interfere with those applied at 0.3: moved to 0.4\n"},
  };
  // Order inside the list matters as much as the dates. In the case that moves to 5, close is
  // placed after the none already dated 5.0 although the two interfere: only the cycle at 4 is
  // settled here, and the conflict at 5 is left to the call made for that cycle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.raz();
    for (const auto& ev : c.before) {
      auto* list = new std::vector<Atom*>();
      for (const char* id : ev.second.second) list->push_back(atom(id));
      s.events->insert(std::make_pair(ev.first, new scenarEvent(ev.second.first, list)));
    }
    // The function takes the cycle's time and step and works on the event map in place, so its
    // effect is read from the map and its trace from stderr.
    std::string trace = captureStderr([&] { s.deferInterferingEvents(c.time, c.ts); });
    EXPECT_EQ(eventList(), c.after);
    EXPECT_EQ(trace, c.trace);
    // Once moved, the cycle's events no longer interfere.
    trace = captureStderr([&] { s.deferInterferingEvents(c.time, c.ts); });
    // The moved events are now dated one step later, outside the dates that this cycle covers, so
    // calling again for the same cycle changes nothing and prints nothing.
    EXPECT_EQ(eventList(), c.after);
    EXPECT_EQ(trace, "");
  }
}

// organizeCommands returns true when an event later than step t is already waiting, which it
// brings to t + 1, and false when it had to turn to the scenario file. Here the event at step 5
// comes forward to step 3 for t = 2.
TEST_F(ExampleScheduler, OrganizeCommandsMovesTheNextEventOrReadsALine) {
  s.addCommandEvent(atom("room.cmdin=open"), 5);
  EXPECT_TRUE(s.organizeCommands(2, true));
  EXPECT_EQ(eventList(), std::vector<std::string>{"3.000000 C room.cmdin=open"});
  EXPECT_TRUE(s.organizeCommands(2, true));  // already at t + 1: stays
  EXPECT_EQ(eventList(), std::vector<std::string>{"3.000000 C room.cmdin=open"});

  s.raz();
  // raz has just set the step to 0. The step matters here because it decides where a line read
  // from the file is stored.
  s.curStep = 1;
  openScenario("Command\nObservation room.mode=open\nCommand room.cmdin=close\n");
  captureStderr([&] {
    EXPECT_FALSE(s.organizeCommands(1, true));  // a line without atoms stores nothing
    EXPECT_FALSE(s.organizeCommands(1, true));
    EXPECT_FALSE(s.organizeCommands(2, false));
  });
  // With true, the observation was stored at curStep + 1 = 2; with false, the command was stored
  // at 1, the current step. The argument t does not choose the place: the call below passes t = 2
  // with true and its line is stored at 2 again, not at 3.
  EXPECT_EQ(eventList(), (std::vector<std::string>{"1.000000 C room.cmdin=close",
                                                   "2.000000 O room.mode=open"}));
  // An event read where one already is joins it.
  s.addCommandEvent(atom("thermostat.mode=on"), 2);
  openScenario("Observation room.mode=closed\n");
  captureStderr([&] { EXPECT_FALSE(s.organizeCommands(2, true)); });
  // Joining an event from the file makes no check for interference: room.mode=open and
  // room.mode=closed end up side by side. The event has been a command event since
  // thermostat.mode=on joined it, and the Observation line does not turn it back.
  EXPECT_EQ(eventList(), (std::vector<std::string>{
                             "1.000000 C room.cmdin=close",
                             "2.000000 C room.mode=open thermostat.mode=on room.mode=closed"}));
}

TEST_F(ExampleScheduler, NoneCommandsOfTheVariablesOfAtoms) {
  // Two of the three atoms belong to room.cmdin and one to a Mode variable. The result has one
  // none atom for each command atom given, so room.cmdin=none comes twice: duplicates are kept.
  // The Mode atom adds nothing.
  std::vector<Atom*> given = {atom("room.cmdin=open"), atom("thermostat.mode=on"),
                              atom("room.cmdin=close")};
  std::vector<Atom*>* nones = s.getNoneCommands(&given);
  EXPECT_EQ(ids(nones), (std::vector<std::string>{"room.cmdin=none", "room.cmdin=none"}));
  // The vector is allocated by getNoneCommands and belongs to the caller; the atoms in it belong
  // to the model and are not deleted.
  delete nones;
}

// One read of the discrete scenario: the event (or none) and its trace.
struct ReadCase {
  // When `event` is false the reader must return null, and `command` and `atoms` are not compared.
  const char* name;
  bool event;
  bool command;
  std::vector<std::string> atoms;
  std::string trace;
};

TEST_F(ExampleScheduler, DiscreteScenarioLinesBecomeEvents) {
  openScenario(
      "Command room.cmdin=open room.cmdin=open\n"
      "Observation room.mode=closed thermostat.mode=on\n"
      "command room.mode=open\n"
      "Command room.cmdin=open room.bogus=x\n"
      "Command\n"
      "\n"
      "   \n"
      "Observation\n"
      "Command\troom.cmdin=open\n"
      "Observation  room.mode=closed   thermostat.mode=on \n"
      "Command room.cmdin=open thermostat.mode=on\n"
      "Command room.cmdin=open room.cmdin=close\n"
      "Command room.cmdin=close room.c1=c10\r\n"
      "Observation room.mode=open");
  const std::string at = "Scheduler::readFromScenario --> line ";
  // A null event stands for a refused line or for the end of the file, while a kind word alone
  // gives an event with no atoms. Each atom is traced as it is recognised, before the line is
  // judged as a whole: the line with open and close shows both as received and is then refused.
  const std::vector<ReadCase> cases = {
      {"a command given twice is given once", true, true, {"room.cmdin=open"},
       "Scheduler receives a command: room.cmdin=open\n"
       "Scheduler receives a command: room.cmdin=open\n"},
      {"observation", true, false, {"room.mode=closed", "thermostat.mode=on"},
       "Scheduler receives an observation: room.mode=closed\n"
       "Scheduler receives an observation: thermostat.mode=on\n"},
      {"kind word in another case", false, false, {},
       at + "3 of scenario.txt: wrong event kind command (expecting Command or Observation) !\n"},
      {"unknown atom id", false, false, {},
       "Scheduler receives a command: room.cmdin=open\n"
       "Scheduler::readFromScenario --> received command is not valid : room.bogus=x\n" +
           at + "4 of scenario.txt: instance room has no variable bogus !\n"},
      {"kind word alone", true, true, {}, ""},
      {"blank lines are not steps", true, false, {}, ""},
      {"a tab does not separate", false, false, {},
       at + "9 of scenario.txt: wrong event kind Command\troom.cmdin=open (expecting Command or Observation; a "
            "tab does not separate words) !\n"},
      {"several blanks", true, false, {"room.mode=closed", "thermostat.mode=on"},
       "Scheduler receives an observation: room.mode=closed\n"
       "Scheduler receives an observation: thermostat.mode=on\n"},
      {"a mode after Command", false, false, {},
       "Scheduler receives a command: room.cmdin=open\nScheduler receives a command: thermostat.mode=on\n" + at +
           "11 of scenario.txt: thermostat.mode is a Mode variable, not a command: a Command line gives values of "
           "command or condition variables (thermostat.mode=on) !\n"},
      {"two values of one command", false, false, {},
       "Scheduler receives a command: room.cmdin=open\nScheduler receives a command: room.cmdin=close\n" + at +
           "12 of scenario.txt: room.cmdin=open and room.cmdin=close give room.cmdin two values on one line !\n"},
      // A condition is set by a Command line of a discrete-only model.
      {"a Windows line end", true, true, {"room.cmdin=close", "room.c1=c10"},
       "Scheduler receives a command: room.cmdin=close\nScheduler receives a command: room.c1=c10\n"},
      {"last line without line end", true, false, {"room.mode=open"},
       "Scheduler receives an observation: room.mode=open\n"},
      {"end of the file", false, false, {}, "end of the scenario !\n"},
  };
  // The cases share one open stream, so each read starts where the previous one stopped. Adding,
  // removing or moving a case requires the same change in the text above, and in the line numbers
  // of the traces that follow.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    scenarEvent* ev = nullptr;
    std::string trace = captureStderr([&] { ev = s.readFromScenario(); });
    EXPECT_EQ(trace, c.trace);
    ASSERT_EQ(ev != nullptr, c.event);
    if (ev == nullptr) continue;
    EXPECT_EQ(ev->isCommand, c.command);
    EXPECT_EQ(ids(ev->atoms), c.atoms);
    // The reader gives the event to its caller, and deleting the event is all the release that is
    // done here.
    delete ev;
  }
}

TEST_F(ExampleScheduler, HybridScenarioIsReadWholeIntoDatedEvents) {
  std::ofstream("hybrid.txt") << "3 Command room.cmdin=open\n"
                                 "4 Observation room.mode=open\n"
                                 "5 Command room.cmdin=close\n"
                                 "5 Observation thermostat.mode=on\n"
                                 "\n"
                                 "2.5 Command\n"
                                 "8 Command room.cmdin=open\n";
  // A command that the first cycle scheduled at a date of the file stays
  // an event of its own, before the file's; lines of one date stay apart.
  s.addCommandEventAt(atom("thermostat.mode=on"), 8.0, 1.0);
  // loadScenario takes its path from this global and not from an argument. The tests clear it
  // after use so that the name does not stay set for the next one.
  scenarFile = "hybrid.txt";
  bool loaded = false;
  std::string trace = captureStderr([&] { loaded = s.loadScenario(); });
  EXPECT_TRUE(loaded);
  EXPECT_EQ(trace,
            "event date: 3\n"
            "regular token : room.cmdin=open\n"
            "Scheduler receives a command: room.cmdin=open\n"
            "event date: 4\n"
            "regular token : room.mode=open\n"
            "Scheduler receives an observation: room.mode=open\n"
            "event date: 5\n"
            "regular token : room.cmdin=close\n"
            "Scheduler receives a command: room.cmdin=close\n"
            "event date: 5\n"
            "regular token : thermostat.mode=on\n"
            "Scheduler receives an observation: thermostat.mode=on\n"
            "event date: 2.5\n"
            "event date: 8\n"
            "regular token : room.cmdin=open\n"
            "Scheduler receives a command: room.cmdin=open\n");
  // The file's dates need not be in order: 2.5 comes after 5 in the text and first in the map. The
  // line "2.5 Command" is stored as an event without atoms, whereas organizeCommands stores
  // nothing for such a line. The two lines dated 5 stay two events, in the file's order.
  EXPECT_EQ(eventList(), (std::vector<std::string>{"2.500000 C", "3.000000 C room.cmdin=open",
                                                   "4.000000 O room.mode=open", "5.000000 C room.cmdin=close",
                                                   "5.000000 O thermostat.mode=on", "8.000000 C thermostat.mode=on",
                                                   "8.000000 C room.cmdin=open"}));
  EXPECT_EQ(s.scenarioStream, nullptr);  // closed

  scenarFile = "inp/missing.txt";
  trace = captureStderr([&] { loaded = s.loadScenario(); });
  EXPECT_FALSE(loaded);
  EXPECT_EQ(trace, "can't open scenario file: inp/missing.txt\n");
  // A file that cannot be opened leaves the map as it was: the six events of the first file and
  // the one scheduled before it.
  EXPECT_EQ(s.events->size(), 7u);
  scenarFile.clear();
}

// A line that cannot be applied refuses the whole file, in either reader,
// naming the file, the line and what is wrong; nothing of the file is
// loaded. The hybrid reader's check before a run says the same as its load.
TEST_F(ExampleScheduler, AScenarioLineThatCannotBeAppliedRefusesTheFile) {
  // The table needs room.cmdin both as an ordinary command and as an exogenous one, so its flag is
  // switched on the model's own variable, which every reader consults through the atoms.
  auto* cmdin = static_cast<CommandVar*>(atom("room.cmdin=open")->getStateVar());
  struct Case {
    const char* line;       // the discrete line; the hybrid one is "2 " + line
    const char* invalidId;  // an id that names no atom, or null
    const char* reason;
  } cases[] = {
      {"Command rom.cmdin=open", "rom.cmdin=open", "no instance is displayed as rom in rom.cmdin=open"},
      {"Command R1.cmdin=open", "R1.cmdin=open",
       "R1 is the model name of the instance displayed as room: write room.cmdin=open"},
      {"Command room.cmdin=opn", "room.cmdin=opn", "room.cmdin has no value opn (its values: none, open, close)"},
      {"Observation room.cmdn=open", "room.cmdn=open", "instance room has no variable cmdn"},
      {"Command room.cmdin", "room.cmdin", "room.cmdin is not of the form <instance>.<variable>=<value>"},
      {"Command room.cmdin=", "room.cmdin=", "room.cmdin is given no value (its values: none, open, close)"},
      {"Command =open", "=open", "=open is not of the form <instance>.<variable>=<value>"},
      {"Command room.cmdin=open\troom.cmdin=close", "room.cmdin=open\troom.cmdin=close",
       "room.cmdin has no value open\troom.cmdin=close (its values: none, open, close); a tab does not separate "
       "words"},
      {"Command room.cmdin=open", nullptr,
       "room.cmdin is an exogenous command: the model does not take it from a scenario"},
      {"Observation thermostat.mode=on room.cmdin=close", nullptr,
       "room.cmdin is an exogenous command: the model does not take it from a scenario"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases without an invalid id are the ones that expect the exogenous refusal, so the null
    // pointer also serves as the switch. The flag is set again for each case, and cleared after
    // the loop for the good lines and the hybrid cases that follow.
    cmdin->exo = c.invalidId == nullptr;
    // An id that names no atom is reported in a first message of its own, before the one that
    // gives the line and the reason. Lines refused for another reason print only the second.
    const std::string notValid =
        c.invalidId != nullptr
            ? std::string("Scheduler::readFromScenario --> received command is not valid : ") + c.invalidId + "\n"
            : "";
    // The bad line is the third, after a good line and a blank one, so the number shows that blank
    // lines are counted. The whole trace is compared, which also shows that the check does not
    // print the "receives" lines and stops at the first refusal.
    std::ofstream("disc.txt") << "Observation thermostat.mode=on\n\n" << c.line << "\nCommand room.cmdin=close\n";
    bool valid = true;
    std::string trace = captureStderr([&] { valid = s.checkScenario("disc.txt"); });
    EXPECT_FALSE(valid);
    EXPECT_EQ(trace, notValid + "Scheduler::checkScenario --> line 3 of disc.txt: " + c.reason + " !\n");

    // The discrete run reads the line as it checked it.
    openScenario(std::string(c.line) + "\n");
    s.scenarioLine = 0;
    s.scenarioName = "scenario.txt";
    scenarEvent* ev = nullptr;
    trace = captureStderr([&] { ev = s.readFromScenario(); });
    EXPECT_EQ(ev, nullptr);
    // The run's reader also traces the atoms it recognises before it refuses the line, so the
    // expected text is searched for and not compared with the whole trace.
    EXPECT_NE(trace.find(notValid + "Scheduler::readFromScenario --> line 1 of scenario.txt: " + c.reason + " !\n"),
              std::string::npos)
        << trace;
    std::fclose(s.scenarioStream);
    // The stream is closed by hand, so the pointer must go back to null: openScenario closes any
    // stream that is not null, and on the next case it would close this one a second time.
    s.scenarioStream = nullptr;
    s.scenarioName.clear();

    s.raz();
    std::ofstream("hybrid.txt") << "1 Observation thermostat.mode=on\n2 " << c.line << "\n3 Command room.cmdin=close\n";
    trace = captureStderr([&] { valid = s.checkHybridScenario("hybrid.txt"); });
    EXPECT_FALSE(valid);
    const std::string refused = notValid + "Scheduler::loadScenario --> line 2 of hybrid.txt: " + c.reason + " !\n";
    // The check's message bears the name of loadScenario, so the same text can be looked for in
    // the load's own trace below.
    EXPECT_EQ(trace, refused);
    scenarFile = "hybrid.txt";
    trace = captureStderr([&] { valid = s.loadScenario(); });
    scenarFile.clear();
    EXPECT_FALSE(valid);
    EXPECT_NE(trace.find(refused), std::string::npos) << trace;
    EXPECT_TRUE(s.events->empty());
  }
  cmdin->exo = false;

  // Lines of the hybrid file alone.
  const char* returns =
      "it holds a carriage return before its end (its lines end with a carriage return alone, which ends no line: a "
      "line ends with a line feed, alone or after a carriage return)";
  // In a hybrid line the first word is the date, and only blanks end a word. In "6\tCommand" the
  // tab therefore stays inside the date, and the message speaks of a wrong date and not of a wrong
  // kind. A Cond variable is refused here after Command, although the discrete reader accepts
  // room.c1=c10.
  struct HybridCase {
    const char* line;
    const char* reason;
  } hybridCases[] = {
      {"abc Command room.cmdin=close", "wrong date abc (expecting a finite time of at least 0)"},
      {"6", "no event kind after the date 6"},
      {"6 room.cmdin=close", "wrong event kind room.cmdin=close (expecting Command or Observation)"},
      {"6 command room.cmdin=close", "wrong event kind command (expecting Command or Observation)"},
      {"6 Command room.mode=open",
       "room.mode is a Mode variable, not a command: a Command line gives values of command variables "
       "(room.mode=open)"},
      {"6 Command room.c1=c10",
       "room.c1 is a Cond variable, not a command: a Command line gives values of command variables (room.c1=c10)"},
      {"6 Command room.cmdin=close room.cmdin=open",
       "room.cmdin=close and room.cmdin=open give room.cmdin two values on one line"},
      {"6\tCommand room.cmdin=close",
       "wrong date 6\tCommand (expecting a finite time of at least 0; a tab does not separate words)"},
      {"6 Command room.cmdin=close\r7 Command room.cmdin=open", returns},
  };
  for (const HybridCase& c : hybridCases) {
    SCOPED_TRACE(c.line);
    std::ofstream("hybrid.txt") << "1 Command room.cmdin=open\n\n" << c.line << "\n";
    bool valid = true;
    std::string trace = captureStderr([&] { valid = s.checkHybridScenario("hybrid.txt"); });
    EXPECT_FALSE(valid);
    EXPECT_EQ(trace, std::string("Scheduler::loadScenario --> line 3 of hybrid.txt: ") + c.reason + " !\n");
  }
  // A discrete file whose lines end with a carriage return alone is refused
  // by its check and by the run's reader alike.
  std::ofstream("disc.txt") << "Command room.cmdin=open\rCommand room.cmdin=close\r";
  bool checked = true;
  EXPECT_EQ(captureStderr([&] { checked = s.checkScenario("disc.txt"); }),
            std::string("Scheduler::checkScenario --> line 1 of disc.txt: ") + returns + " !\n");
  EXPECT_FALSE(checked);
  openScenario("Command room.cmdin=open\rCommand room.cmdin=close\r");
  scenarEvent* read = nullptr;
  EXPECT_EQ(captureStderr([&] { read = s.readFromScenario(); }),
            std::string("Scheduler::readFromScenario --> line 1 of scenario.txt: ") + returns + " !\n");
  EXPECT_EQ(read, nullptr);
  std::fclose(s.scenarioStream);
  s.scenarioStream = nullptr;
  s.scenarioName.clear();

  // Good files pass both checks, and the check prints nothing.
  std::ofstream("disc.txt") << "Command room.cmdin=open\nObservation room.mode=open thermostat.mode=on\nCommand\n";
  std::ofstream("hybrid.txt") << "1 Command room.cmdin=open\n2 Observation room.mode=open\n3 Command\n";
  bool discValid = false, hybridValid = false;
  EXPECT_EQ(captureStderr([&] {
              discValid = s.checkScenario("disc.txt");
              hybridValid = s.checkHybridScenario("hybrid.txt");
            }),
            "");
  EXPECT_TRUE(discValid);
  EXPECT_TRUE(hybridValid);
  // Checking reads the same kinds of lines as loading but leaves the event map untouched, so a
  // file can be checked before a run.
  EXPECT_TRUE(s.events->empty());
}

TEST_F(ExampleScheduler, AHybridLineWhoseDateIsNotAFiniteTimeIsRefused) {
  // The refused dates fail in different ways: "1e999" overflows a double to infinity, "-1e-300" is
  // tiny but still negative, "3abc" has characters left after the number, and "0,5" uses a comma
  // where a point is expected. Zero is the lowest date accepted.
  struct Case {
    const char* date;
    bool accepted;
  } cases[] = {
      {"nan", false}, {"NaN", false},  {"inf", false}, {"-infinity", false}, {"1e999", false},
      {"-1", false},  {"-1e-300", false}, {"3abc", false}, {"0,5", false},
      {"0", true},    {"0.3", true},   {"1e2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    s.raz();
    // The first line is good and dated 7, so an empty map after a refusal shows that it was
    // dropped with the rest of the file.
    std::ofstream("dates.txt") << "7 Command room.cmdin=close\n" << c.date << " Command room.cmdin=open\n";
    scenarFile = "dates.txt";
    bool loaded = false;
    std::string trace = captureStderr([&] { loaded = s.loadScenario(); });
    scenarFile.clear();
    EXPECT_EQ(loaded, c.accepted);
    if (c.accepted) {
      double date = std::strtod(c.date, nullptr);
      std::vector<std::string> expected = {std::to_string(date) + " C room.cmdin=open", "7.000000 C room.cmdin=close"};
      // The map sorts by date: 0 and 0.3 come before 7, but "1e2" is 100 and comes after it, so
      // the expected lines change places.
      if (date > 7) std::swap(expected[0], expected[1]);
      EXPECT_EQ(eventList(), expected);
    } else {
      EXPECT_NE(trace.find(std::string("Scheduler::loadScenario --> line 2 of dates.txt: wrong date ") + c.date +
                           " (expecting a finite time of at least 0) !\n"),
                std::string::npos)
          << trace;
      EXPECT_TRUE(s.events->empty());
    }
  }
}

TEST_F(ExampleScheduler, ALineLongerThanTheBoundEndsEitherReader) {
  const std::string bound = std::to_string(MAX_TEXT_LINE);
  // The kind word and its blank take eight characters, so this line exceeds the bound by eight; in
  // the hybrid file the "3 " before it makes that ten.
  std::string longLine = "Command " + std::string(MAX_TEXT_LINE, 'x');
  // Hybrid file: the file is refused, nothing of it loaded and nothing
  // after the long line read.
  std::ofstream("long.txt") << "1 Command room.cmdin=open\n\n3 " << longLine << "\n4 Command room.cmdin=close\n";
  scenarFile = "long.txt";
  bool loaded = true;
  std::string trace = captureStderr([&] { loaded = s.loadScenario(); });
  EXPECT_FALSE(loaded);
  EXPECT_NE(trace.find("Scheduler::loadScenario --> line 3 of long.txt is too long (more than " + bound +
                       " characters) !\n"),
            std::string::npos)
      << trace;
  EXPECT_TRUE(s.events->empty());
  EXPECT_EQ(s.scenarioStream, nullptr);

  // A device without line ends, as hybrid and as discrete scenario.
  s.raz();
  scenarFile = "/dev/zero";
  trace = captureStderr([&] { s.loadScenario(); });
  scenarFile.clear();
  EXPECT_EQ(trace, "Scheduler::loadScenario --> line 1 of /dev/zero is too long (more than " + bound +
                       " characters) !\n");
  EXPECT_TRUE(s.events->empty());

  // Discrete file: the long line gives no event, with its line's number.
  openScenario("Command room.cmdin=open\n" + longLine + "\nCommand room.cmdin=close\n");
  s.scenarioLine = 0;
  s.scenarioName = "scenario.txt";
  scenarEvent* ev = nullptr;
  captureStderr([&] { ev = s.readFromScenario(); });
  ASSERT_NE(ev, nullptr);
  delete ev;
  trace = captureStderr([&] { ev = s.readFromScenario(); });
  EXPECT_EQ(ev, nullptr);
  // The first line of the file was read normally before this one, and the long line is then
  // refused under its own number, 2.
  EXPECT_EQ(trace, "Scheduler::readFromScenario --> line 2 of scenario.txt is too long (more than " +
                       bound + " characters) !\n");
  std::fclose(s.scenarioStream);
  // The stream is replaced by hand because openScenario always reads scenario.txt. The line number
  // and the name must be set along with it, since the message quotes both.
  s.scenarioStream = std::fopen("/dev/zero", "r");
  s.scenarioLine = 0;
  s.scenarioName = "/dev/zero";
  trace = captureStderr([&] { ev = s.readFromScenario(); });
  EXPECT_EQ(ev, nullptr);
  EXPECT_EQ(trace, "Scheduler::readFromScenario --> line 1 of /dev/zero is too long (more than " + bound +
                       " characters) !\n");
  std::fclose(s.scenarioStream);
  s.scenarioStream = nullptr;
  s.scenarioName.clear();
}

// A cycle at time k * ts applies the events dated after the previous cycle
// and up to its own time, both ends within a billionth of the step: a date
// between two cycles goes to the later one, and each date to one cycle only.
TEST_F(ExampleScheduler, AHybridCycleTakesTheEventsDatedSinceThePreviousCycle) {
  // The events carry no atoms, since only their dates are examined. All five stay in the map for
  // the whole table: eventsDue selects events and does not remove them.
  for (double date : {0.3, 0.7, 1.3, 3.0, 1e6}) s.storeEvent(date, new scenarEvent(true, new std::vector<Atom*>()));
  struct Case {
    long step;
    double ts;
    std::vector<double> dates;  // of the events the cycle applies
  } cases[] = {
      {3, 0.1, {0.3}},  // 3 * 0.1 is 0.30000000000000004
      {7, 0.1, {0.7}},  // 7 * 0.1 is 0.7000000000000001
      {30, 0.1, {3.0}}, {3, 1.0, {3.0}}, {10000000, 0.1, {1e6}},
      {4, 0.1, {}},     {6, 0.05, {0.3}}, {29, 0.1, {}}, {31, 0.1, {}},
      // Dates between two cycles: the next cycle takes them.
      {2, 0.5, {0.7}},  {3, 0.5, {1.3}},  {4, 0.5, {}},  {1, 0.35, {0.3}}, {2, 0.35, {0.7}},
      {1, 2.0, {0.3, 0.7, 1.3}}, {2, 2.0, {3.0}}, {2, 1.0, {1.3}},
      // The first cycle takes every date up to its time.
      {1, 1.0, {0.3, 0.7}},
  };
  for (const Case& c : cases) {
    // The time is a product, as in the cases above, and carries its rounding error. For step 3 and
    // 0.1 it is a little over 0.3, and for step 4 the previous cycle's time is that same value:
    // 0.3 must be taken at step 3 and not again at step 4. Likewise 3.0 appears for step 30 but
    // for neither 29 nor 31.
    double time = static_cast<double>(c.step) * c.ts;
    // The result is a pair of iterators, the second one past the last event due; when the two are
    // equal the cycle has nothing to apply. For step 2 and 0.35 the range runs from 0.35 to 0.7,
    // so it holds 0.7 but not 0.3.
    auto due = s.eventsDue(time, c.ts);
    std::vector<double> found;
    for (auto it = due.first; it != due.second; ++it) found.push_back(it->first);
    EXPECT_EQ(found, c.dates) << c.step << " * " << c.ts;
  }
}

TEST_F(ExampleScheduler, ScenarioPathsOfAnyLengthAreKept) {
  std::string dir(200, 'd');
  // The -p option makes mkdir succeed when the directory is already there, so the test can be run
  // again in the same place. The path is 209 characters long, and the event is found only if
  // loadScenario opens it under its full name.
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  std::ofstream(dir + "/scenario") << "1 Command room.cmdin=open\n";
  scenarFile = dir + "/scenario";
  captureStderr([&] { s.loadScenario(); });
  EXPECT_EQ(eventList(), std::vector<std::string>{"1.000000 C room.cmdin=open"});
  scenarFile.clear();
}

}  // namespace
