// The shared shell helpers: trimming, table lookup, help rows and the
// "No commands match" layout, the shell escape, line input with history,
// and the splitting of a command line.
#include <readline/history.h>
#include <readline/readline.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "vk_shell.h"

namespace {

// These two fill the handler field of the tables. The tests compare table entries and printed
// text, not the values returned here.
int handlerA(char*) { return 10; }
int handlerB(char*) { return 20; }

// A table shaped like the executive's: fourteen commands, two sharing a prefix.
vkCom fourteen[] = {
    {"quit", vkQuit, "Quit exec"}, {"q", vkQuit, "Shortcut to quit"},
    {"help", vkHelp, "Get Help"},  {"#", vkComment, "Comment line"},
    {"detect", handlerA, "Prediction and default detection"},
    {"gnuplot", handlerA, "Display results"}, {"gp", handlerA, "Shortcut to gnuplot"},
    {"init", handlerA, "Run initializations"}, {"print", handlerA, "Print data structures"},
    {"p", handlerA, "Shortcut to print"},     {"simul", handlerA, "Simulation"},
    {"disc", handlerA, "Run discrete only models"},
    {"system", vkSystem, "Issue a shell command"}, {"debug", handlerA, "Debug mode"},
    {nullptr, nullptr, nullptr},
};

// Writes text to a file and makes it Readline's input.
void feedReadline(const std::string& text) {
  FILE* f = std::fopen("readline_input.txt", "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  // Closed before it is reopened for reading, so that the text has left the stream's buffer.
  std::fclose(f);
  rl_instream = std::fopen("readline_input.txt", "r");
  // Prompts and echoed input go to a file, away from the test's own output.
  rl_outstream = std::fopen("readline_output.txt", "w");
}

// Pairs with feedReadline. The pointers are cleared because Readline's streams are globals that
// would otherwise refer to closed files; with null, Readline falls back to the standard streams.
void endReadline() {
  if (rl_instream != nullptr) std::fclose(rl_instream);
  if (rl_outstream != nullptr) std::fclose(rl_outstream);
  rl_instream = nullptr;
  rl_outstream = nullptr;
}

// Only the ends are trimmed: the two spaces inside "p  co R1" stay. A string of nothing but white
// space becomes empty.
TEST(StripWhite, RemovesLeadingAndTrailingSpaceInPlace) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"init", "init"},        {"  init", "init"},         {"init  ", "init"},
      {" \t p  co R1 \n", "p  co R1"}, {"", ""},           {" \t\n ", ""},
  };
  for (const Case& c : cases) {
    char buf[64];
    // stripWhite edits its argument, so the literal is copied into a writable buffer first.
    std::strcpy(buf, c.in);
    stripWhite(buf);
    EXPECT_STREQ(buf, c.out) << "input \"" << c.in << "\"";
  }
  stripWhite(nullptr);  // left alone
}

// The whole string must equal the name, case included. "pr" finds nothing although printHelp would
// accept it as a prefix, and "print\targs" finds nothing because a tab does not end the name here.
// Of the two "print" rows the later one, index 2, is returned. The row of nulls ends the table.
TEST(WhichCom, FindsTheExactNameAndTheLastOfDuplicates) {
  vkCom table[] = {
      {"print", handlerA, "first"}, {"p", handlerA, "short"},
      {"print", handlerB, "second"}, {nullptr, nullptr, nullptr},
  };
  EXPECT_EQ(whichCom(table, "p"), &table[1]);
  EXPECT_EQ(whichCom(table, "print"), &table[2]);
  EXPECT_EQ(whichCom(table, "pr"), nullptr);
  EXPECT_EQ(whichCom(table, "PRINT"), nullptr);
  EXPECT_EQ(whichCom(table, "print\targs"), nullptr);
  EXPECT_EQ(whichCom(table, nullptr), nullptr);
}

TEST(PrintHelp, RowsForEveryCommandOrThoseOfThePrefix) {
  // vkShell is a global holding the command table and the output stream, so each help test sets it
  // before printing.
  vkShell = {fourteen, stderr, nullptr};
  std::string all = captureStderr([] { EXPECT_EQ(vkHelp(nullptr), 0); });
  std::string expected;
  // The expected text is built from the table itself, up to the row with a null name: the name
  // padded to 12 columns, then the description and a full stop.
  for (vkCom* c = fourteen; c->name != nullptr; ++c) {
    char row[128];
    std::snprintf(row, sizeof row, "%-12s%s.\n", c->name, c->doc);
    expected += row;
  }
  EXPECT_EQ(all, expected);
  // An empty prefix matches every name, so it gives the same rows as the null argument above.
  EXPECT_EQ(captureStderr([] { printHelp(""); }), expected);
  // "si" picks simul but not system; "g" picks both gnuplot and gp, in table order.
  EXPECT_EQ(captureStderr([] { printHelp("si"); }), "simul       Simulation.\n");
  EXPECT_EQ(captureStderr([] { printHelp("g"); }),
            "gnuplot     Display results.\ngp          Shortcut to gnuplot.\n");
}

// With no match the names are laid out in columns 12 wide, six to a line. Fourteen names give
// lines of 6, 6 and 2, the last one closed by its own newline.
TEST(PrintHelp, NoMatchListsTheNamesSixToALine) {
  vkShell = {fourteen, stderr, nullptr};
  std::string out = captureStderr([] { printHelp("z"); });
  EXPECT_EQ(out,
            "No commands match `z'.  Possibilities are:\n"
            "quit        q           help        #           detect      gnuplot     \n"
            "gp          init        print       p           simul       disc        \n"
            "system      debug       \n");
  // Twelve names fill two lines exactly: no empty line follows.
  vkCom twelve[13];
  std::memcpy(twelve, fourteen, 12 * sizeof(vkCom));
  // The copy takes twelve rows without the table's end, so the row of nulls is added by hand; the
  // loops over a table stop there.
  twelve[12] = {nullptr, nullptr, nullptr};
  vkShell = {twelve, stderr, nullptr};
  out = captureStderr([] { printHelp("z"); });
  // The output ends with the padding of "disc" and one newline. The three newlines counted next
  // are the heading's and those of the two full lines.
  EXPECT_EQ(out.substr(out.size() - 2), " \n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
}

// The second field of vkShell chooses the stream. With stdout there, standard error must stay
// empty.
TEST(PrintHelp, GoesToTheShellsStream) {
  vkShell = {fourteen, stdout, nullptr};
  EXPECT_EQ(captureStdout([] { printHelp("si"); }), "simul       Simulation.\n");
  EXPECT_EQ(captureStderr([] { printHelp("si"); }), "");
}

// The handlers' results differ: quitting returns 0 and sets the global done, while a comment and a
// shell command return 1. done is put back to 0 so that later code does not see a quit.
TEST(ShellHandlers, QuitCommentAndSystem) {
  done = 0;
  EXPECT_EQ(vkQuit(nullptr), 0);
  EXPECT_EQ(done, 1);
  done = 0;
  EXPECT_EQ(vkComment(const_cast<char*>("anything")), 1);
  char cmd[] = "echo made > system_out.txt";
  EXPECT_EQ(vkSystem(cmd), 1);
  // The file can be read at once because vkSystem returns after the command has finished.
  FILE* f = std::fopen("system_out.txt", "r");
  ASSERT_NE(f, nullptr);
  char buf[16] = {0};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(buf, "made\n");
  // The command's own failure is not the shell escape's.
  char failing[] = "exit 3";
  EXPECT_EQ(vkSystem(failing), 1);
}

// The first run of spaces or tabs ends the word and is dropped, while blanks further on are kept:
// "simul\t10 \tmulti" splits into "simul" and "10 \tmulti".
TEST(SplitCommand, WordAndTrimmedRest) {
  struct Case {
    const char* line;
    const char* word;
    const char* rest;  // null: no rest
  } cases[] = {
      {"init", "init", nullptr},
      {"print co R1", "print", "co R1"},
      {"simul   10  multi", "simul", "10  multi"},
      {"help\tsi", "help", "si"},
      {"simul\t10 \tmulti", "simul", "10 \tmulti"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.line);
    // Starts as a non-null value that must not be read, so that the check for null passes only if
    // vkSplitCommand itself sets rest when there is none.
    char* rest = reinterpret_cast<char*>(1);
    char* word = vkSplitCommand(buf, &rest);
    EXPECT_STREQ(word, c.word) << c.line;
    if (c.rest == nullptr)
      EXPECT_EQ(rest, nullptr) << c.line;
    else
      EXPECT_STREQ(rest, c.rest) << c.line;
  }
}

TEST(DoGets, ReadsLinesKeepsNonEmptyOnesInTheHistoryAndEndsWithNull) {
  // Readline's history is shared by the whole process; it is emptied so that the count at the end
  // covers these lines only.
  clear_history();
  feedReadline("first line\n\nsecond\n");
  char* a = do_gets("e> ");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, "first line");
  // The global ligne holds the line just returned. Each line is checked before the next call to
  // do_gets.
  EXPECT_EQ(ligne, a);
  char* b = do_gets("e> ");
  ASSERT_NE(b, nullptr);
  // An empty line comes back as an empty string, not as null, so null is left to mean the end of
  // the input.
  EXPECT_STREQ(b, "");
  char* c = do_gets("e> ");
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c, "second");
  EXPECT_EQ(do_gets("e> "), nullptr);
  endReadline();
  // Three lines were read but two are kept, since the empty one is not added. history_get counts
  // from history_base, not from 0.
  ASSERT_EQ(history_length, 2);
  EXPECT_STREQ(history_get(history_base)->line, "first line");
  EXPECT_STREQ(history_get(history_base + 1)->line, "second");
}

}  // namespace
