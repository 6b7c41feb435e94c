// The executive's command loop over a table of recording handlers: what
// reaches a handler, what is skipped, the unknown-command message, the echo
// of a script's lines, and the end of the input. An unknown word fails the
// session.
#include <readline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "vk_exec.h"

namespace {

std::vector<std::string> calls;

int record(const char* name, char* rest) {
  calls.push_back(std::string(name) + "(" + (rest != nullptr ? rest : "null") + ")");
  return 1;
}
int runA(char* rest) { return record("a", rest); }
int runB(char* rest) { return record("b", rest); }

vkCom table[] = {
    {"alpha", runA, "First"},
    {"beta", runB, "Second"},
    {"quit", vkQuit, "Quit"},
    {nullptr, nullptr, nullptr},
};

// Runs the loop over the given input; returns its standard error text.
std::string runLoop(const std::string& input) {
  FILE* f = std::fopen("loop_input.txt", "w");
  std::fputs(input.c_str(), f);
  std::fclose(f);
  rl_instream = std::fopen("loop_input.txt", "r");
  rl_outstream = std::fopen("loop_prompts.txt", "w");
  calls.clear();
  done = 0;
  std::string err = captureStderr([] { vkLoop(table); });
  std::fclose(rl_instream);
  std::fclose(rl_outstream);
  rl_instream = nullptr;
  rl_outstream = nullptr;
  return err;
}

bool echoes() { return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO); }

TEST(CommandLoop, DispatchesTheWordWithTheTrimmedRest) {
  commandFailed = false;
  runLoop("alpha\n  beta   10  multi  \nalpha x\nquit\nalpha after quit\n");
  std::vector<std::string> expected = {"a(null)", "b(10  multi)", "a(x)"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(commandFailed);
}

TEST(CommandLoop, SkipsCommentsBlankLinesAndEmptyLines) {
  runLoop("#\n# alpha\n   \n\n\t\nalpha\nquit\n");
  EXPECT_EQ(calls, std::vector<std::string>{"a(null)"});
}

// An unknown word fails the session: the program's exit status says so.
TEST(CommandLoop, ReportsUnknownWordsAndGoesOn) {
  commandFailed = false;
  std::string err = runLoop("gamma 1 2\nALPHA\nbeta\nquit\n");
  EXPECT_NE(err.find("gamma: Unknown Tirva executer subcommand.\n"), std::string::npos);
  EXPECT_NE(err.find("ALPHA: Unknown Tirva executer subcommand.\n"), std::string::npos);
  EXPECT_EQ(calls, std::vector<std::string>{"b(null)"});
  EXPECT_TRUE(commandFailed);
  commandFailed = false;
}

TEST(CommandLoop, EchoesEveryReadLineWhenNotOnATerminal) {
  std::string err = runLoop("# note\nalpha 1\nquit\n");
  if (echoes())
    EXPECT_EQ(err, "# note\nalpha 1\nquit\n");
  else
    EXPECT_EQ(err, "");
}

TEST(CommandLoop, EndOfInputEndsTheLoopAsQuit) {
  runLoop("alpha\nbeta");
  std::vector<std::string> expected = {"a(null)", "b(null)"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(done, 1);
  runLoop("");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(done, 1);
}

}  // namespace
