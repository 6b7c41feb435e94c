// thermrun under interrupts and SIGTERM, started as a terminal's foreground
// starts it (every signal at its default action) or with interrupts ignored
// (as a background job of a script starts), its input a pipe or a terminal.
// At the prompt an interrupt drops the line being typed and the prompt
// comes back; at simul's question it answers no; the line that init writes
// is in the display file when init ends; a second interrupt or a SIGTERM
// during a run ends the program by that signal once the display file holds
// every row the run made, each whole. A program started with interrupts
// ignored keeps ignoring them.
#include <sys/wait.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "example_data.h"
#include "output_text.h"
#include "program_session.h"
#include "run_program.h"

namespace {

using Input = ProgramSession::Input;

// Seconds that bound only what a hang would break.
constexpr int WAIT = 300;

const char* const QUESTION = "Do you want to continue anyway ? (y/n)";

size_t valueCount(const std::string& row) {
  std::istringstream in(row);
  size_t n = 0;
  for (std::string v; in >> v;) ++n;
  return n;
}

std::string statusText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "no end (" + std::to_string(status) + ")";
}

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
bool endedBy(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

const char* inputName(Input input) { return input == Input::Pipes ? "pipes" : "terminal"; }

// Sends the interrupt as the user gives it: the key on a terminal, the
// signal otherwise.
void interrupt(ProgramSession& s, Input input) {
  if (input == Input::Terminal)
    s.writeInput("\x03");
  else
    s.signal(SIGINT);
}

// ---- At the prompt -----------------------------------------------------

// "ini" is typed, then the interrupt. Caught, it drops "ini" and the prompt
// comes back: "init" typed then initialises (kept, the line would read
// "iniinit", an unknown command that fails the session). Ignored, it
// leaves the line as it is: "t" completes it.
TEST(ThermrunInterrupts, AtThePromptAnInterruptDropsTheTypedLineAndThePromptComesBack) {
  copyExample();
  const struct Case {
    Input input;
    bool ignored;
  } cases[] = {{Input::Pipes, false}, {Input::Terminal, false}, {Input::Pipes, true}, {Input::Terminal, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(inputName(c.input)) + (c.ignored ? ", interrupts ignored" : ""));
    std::vector<int> ignored;
    if (c.ignored) ignored.push_back(SIGINT);
    ProgramSession s(THERMRUN_PATH, {"nominal.dat", "prompt.dat"}, c.input, ignored);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.readUntil("e> ", 0, WAIT)) << s.text();
    const size_t prompt = s.text().size();
    s.writeInput("ini");
    // The program holds what was typed before the interrupt comes.
    if (c.input == Input::Terminal)
      ASSERT_TRUE(s.readUntil("ini", prompt, WAIT)) << s.text();
    else
      ASSERT_TRUE(s.inputRead(WAIT));
    const size_t sent = s.text().size();
    interrupt(s, c.input);
    if (c.ignored) {
      s.writeInput("t\n");
    } else {
      ASSERT_TRUE(s.readUntil("e> ", sent, WAIT)) << s.text().substr(prompt);
      s.writeInput("init\n");
    }
    ASSERT_TRUE(s.readUntil("  Initializations done.", sent, WAIT)) << s.text().substr(prompt);
    s.writeInput("quit\n");
    const int status = s.wait(WAIT);
    EXPECT_TRUE(exitedWith(status, 0)) << statusText(status) << "\n" << s.text().substr(prompt);
    EXPECT_FALSE(contains(s.text(), "Unknown Tirva executer subcommand")) << s.text().substr(prompt);
  }
}

// ---- At the question ---------------------------------------------------

// simul asks before it runs a model whose transitions jump on values it
// does not measure; an interrupt there answers no: no step runs and the
// prompt comes back, init still holds and a simul answered yes runs.
TEST(ThermrunInterrupts, AtSimulsQuestionAnInterruptAnswersNo) {
  copyExample();
  for (Input input : {Input::Pipes, Input::Terminal}) {
    SCOPED_TRACE(inputName(input));
    ProgramSession s(THERMRUN_PATH, {"nominal.dat", "question.dat"}, input);
    ASSERT_TRUE(s.started());
    s.writeInput("init\n");
    ASSERT_TRUE(s.readUntil("  Initializations done.", 0, WAIT)) << s.text();
    ASSERT_TRUE(s.readUntil("e> ", s.text().find("  Initializations done."), WAIT)) << s.text();
    const size_t asked = s.text().size();
    s.writeInput("simul 3\n");
    ASSERT_TRUE(s.readUntil(QUESTION, asked, WAIT)) << s.text().substr(asked);
    // The question waits for its answer.
    ASSERT_TRUE(s.catching(SIGINT, WAIT));
    const size_t sent = s.text().size();
    interrupt(s, input);
    ASSERT_TRUE(s.readUntil("e> ", sent, WAIT)) << s.text().substr(asked);
    EXPECT_FALSE(contains(s.text().substr(asked), "-- time = ")) << s.text().substr(asked);

    const size_t again = s.text().size();
    s.writeInput("simul 3\n");
    ASSERT_TRUE(s.readUntil(QUESTION, again, WAIT)) << s.text().substr(again);
    s.writeInput("y\n");
    ASSERT_TRUE(s.readUntil("-- time = 3 -", again, WAIT)) << s.text().substr(again);
    ASSERT_TRUE(s.readUntil("e> ", s.text().find("-- time = 3 -", again), WAIT)) << s.text().substr(again);
    s.writeInput("quit\n");
    const int status = s.wait(WAIT);
    EXPECT_TRUE(exitedWith(status, 0)) << statusText(status) << "\n" << s.text().substr(asked);
    EXPECT_EQ(lines(readFile("disp/question.dat")).size(), 4u);
  }
}

// ---- The line of init ----------------------------------------------------

// The line of the initial bounds is in the display file as soon as init
// ends: a SIGTERM at the prompt, which ends the program at once, leaves it
// there.
TEST(ThermrunInterrupts, TheLineOfInitIsInTheDisplayFileWhenInitEnds) {
  copyExample();
  ProgramSession s(THERMRUN_PATH, {"nominal.dat", "init.dat"}, Input::Pipes);
  ASSERT_TRUE(s.started());
  s.writeInput("init\n");
  ASSERT_TRUE(s.readUntil("  Initializations done.\n", 0, WAIT)) << s.text();
  ASSERT_TRUE(s.readUntil("e> ", s.text().find("  Initializations done.\n"), WAIT)) << s.text();
  const std::string line = "0.211899 0.211899 4 4 \n";
  EXPECT_EQ(readFile("disp/init.dat"), line);
  ASSERT_TRUE(s.signal(SIGTERM));
  const int status = s.wait(WAIT);
  EXPECT_TRUE(endedBy(status, SIGTERM)) << statusText(status);
  EXPECT_EQ(readFile("disp/init.dat"), line);
}

// ---- During a run ------------------------------------------------------

// Signals that reach a long simulation at one point of a step (where it
// waits to write to its full output pipe, so that each is taken before the
// next comes and two interrupts are two), and a SIGTERM sent once the run
// says it stops, while it writes its rows or after. The run
// stops at the end of its step with the cause; the program ends by the
// signal named; the display file holds the line of init and one row per
// step made, each with the bounds of both displays for every trajectory
// written. With interrupts ignored, the interrupt changes nothing and the
// SIGTERM stops the run.
TEST(ThermrunInterrupts, ASecondInterruptOrASigtermEndsTheRunWithEveryRowWhole) {
  copyExample();
  writeLongMeasures("obs/long.dat", 100000);
  const struct Case {
    const char* name;
    std::vector<int> ignored;
    std::vector<int> atOnePoint;
    int onceStopping;  // 0: none
    const char* cause;
    int endingSignal;
  } cases[] = {
      {"two interrupts", {}, {SIGINT, SIGINT}, 0, "interrupted", SIGINT},
      {"a SIGTERM", {}, {SIGTERM}, 0, "terminated", SIGTERM},
      {"an interrupt and a SIGTERM", {}, {SIGINT, SIGTERM}, 0, "terminated", SIGTERM},
      {"an interrupt, then a SIGTERM as the run stops", {}, {SIGINT}, SIGTERM, "interrupted", SIGTERM},
      {"interrupts ignored", {SIGINT}, {SIGINT, SIGTERM}, 0, "terminated", SIGTERM},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string display = "run" + std::to_string(++n) + ".dat";
    ProgramSession s(THERMRUN_PATH, {"long.dat", display}, Input::Pipes, c.ignored);
    ASSERT_TRUE(s.started());
    s.writeInput("init\nsimul 100000\ny\n");
    ASSERT_TRUE(s.readUntil("-- time = 300 -", 0, WAIT)) << tail(s.text());
    ASSERT_TRUE(s.heldOnOutput(WAIT));
    const size_t sent = s.text().size();
    for (int sig : c.atOnePoint) ASSERT_TRUE(s.signalTaken(sig, WAIT)) << sig;
    ASSERT_TRUE(s.readUntil("The run stops at time ", sent, WAIT)) << tail(s.text());
    if (c.onceStopping != 0) s.signal(c.onceStopping);
    const int status = s.wait(WAIT);
    EXPECT_TRUE(endedBy(status, c.endingSignal)) << statusText(status) << "\n" << tail(s.text());

    const size_t stop = s.text().find("The run stops at time ", sent);
    const long made = std::stol(s.text().substr(stop + 22));
    EXPECT_TRUE(contains(s.text(), "The run stops at time " + std::to_string(made) + ": " + c.cause + " !\n"))
        << s.text().substr(stop);
    EXPECT_EQ(lastStepTime(s.text()), made) << "no step after the one the signals came in";
    const int trajectories = numberAfter(s.text().substr(stop), "writing ");
    ASSERT_GT(trajectories, 0) << s.text().substr(stop);
    const std::string text = readFile("disp/" + display);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last row ends";
    const std::vector<std::string> rows = lines(text);
    ASSERT_EQ(rows.size(), static_cast<size_t>(made + 1));
    EXPECT_EQ(valueCount(rows[0]), 4u) << rows[0];
    size_t torn = 0;
    for (size_t k = 1; k < rows.size(); ++k)
      if (valueCount(rows[k]) != static_cast<size_t>(4 * trajectories)) ++torn;
    EXPECT_EQ(torn, 0u) << "rows without the bounds of every trajectory";
  }
}

}  // namespace
