// thermrun on data files that are not what their names make them look
// like: display and mode files that are symbolic links out of disp/ or
// onto the model, FIFOs and folders in place of data files, lines whose
// ends or bytes the readers do not take, and the graph files that an
// earlier detection left. Every run ends by itself, names the file and
// says why, and writes nothing out of the application's folders.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "example_data.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// The example's data folders and its model files, as a user's application
// folder holds them.
void copyApplication() {
  copyExample();
  for (const char* model : {"therm.mdl", "room.def", "therm.def"})
    fs::copy_file(fs::path(THERM_EXAMPLE_DIR) / model, model, fs::copy_options::overwrite_existing);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string realPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string out = real != nullptr ? real : "";
  std::free(real);
  return out;
}

// thermrun with args, bounded: a run that blocks (in an open, say) is
// killed after a minute and fails its test instead of hanging it.
ProgramRun boundedRun(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> all = {"-s", "KILL", "60", THERMRUN_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram("/usr/bin/timeout", all, input);
}

// The display and mode files are not written through a link that leads out
// of disp/ (to a file outside the application's folder, to the model, to a
// device, or nowhere, where the open would create the file), nor onto a
// file of the model through a second name: the start-up ends before
// anything is emptied or created.
TEST(ThermrunOutputLinks, AnOutputThatLeadsOutOfItsFolderOrOntoTheModelEndsTheStartUp) {
  fs::create_directories("app");
  fs::create_directories("outside");
  writeFile("outside/notes.txt", "notes\n");
  const std::string outside = realPath("outside");
  fs::current_path("app");
  copyApplication();
  const std::string app = realPath(".");
  const std::string model = readFile("therm.mdl");
  const std::string type = readFile("room.def");
  ASSERT_EQ(symlink("../../outside/notes.txt", "disp/notes.dsp"), 0);
  ASSERT_EQ(symlink("../therm.mdl", "disp/model.dsp"), 0);
  ASSERT_EQ(symlink("../../outside/created.txt", "disp/dangling.dsp"), 0);
  ASSERT_EQ(symlink("/dev/full", "disp/full.dsp"), 0);
  ASSERT_EQ(link("room.def", "disp/hard.dsp"), 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"nominal.dat", "notes.dsp"},
       "Display file disp/notes.dsp leads out of disp/ to " + outside + "/notes.txt: refused !\n"},
      {{"nominal.dat", "model.dsp"}, "Display file disp/model.dsp leads out of disp/ to " + app + "/therm.mdl: refused !\n"},
      {{"nominal.dat", "dangling.dsp"},
       "Display file disp/dangling.dsp leads out of disp/ to " + outside + "/created.txt, which is not there: refused !\n"},
      {{"nominal.dat", "full.dsp"}, "Display file disp/full.dsp leads out of disp/ to /dev/full: refused !\n"},
      {{"nominal.dat", "hard.dsp"}, "Display file disp/hard.dsp is the same file as room.def: refused !\n"},
      {{"nominal.dat", "d.dsp", "room.scn", "model.dsp"},
       "Mode file disp/model.dsp leads out of disp/ to " + app + "/therm.mdl: refused !\n"},
      {{"nominal.dat", "d.dsp", "room.scn", "dangling.dsp"},
       "Mode file disp/dangling.dsp leads out of disp/ to " + outside + "/created.txt, which is not there: refused !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ProgramRun r = boundedRun(c.args, "init\nsimul 5 multi\nquit\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(contains(r.err, "Leaving thermrun.")) << r.err;
    EXPECT_EQ(readFile("../outside/notes.txt"), "notes\n");
    EXPECT_FALSE(fs::exists("../outside/created.txt"));
    EXPECT_EQ(readFile("therm.mdl"), model);
    EXPECT_EQ(readFile("room.def"), type);
  }
}

// A FIFO or a folder in place of a data file is refused with its name and
// what it is, at start-up for an output and at init for an input; no open
// waits for a process at a FIFO's other end, and the session goes on to
// its quit with status 1.
TEST(ThermrunDataKinds, AFifoOrAFolderInPlaceOfADataFileIsRefusedWithoutWaiting) {
  copyApplication();
  for (const char* fifo : {"obs/fifo.dat", "inp/fifo.scn", "disp/fifo.dsp"})
    ASSERT_EQ(mkfifo(fifo, 0644), 0) << fifo;
  for (const char* folder : {"obs/folder.dat", "inp/folder.scn", "disp/folder.dsp"}) fs::create_directory(folder);
  struct Case {
    std::vector<std::string> args;
    std::string message;
    bool atStartUp;  // an output: the start-up ends; else init fails
  } cases[] = {
      {{"fifo.dat", "d.dsp"}, "Measure file obs/fifo.dat is not a regular file (a FIFO): refused !\n", false},
      {{"folder.dat", "d.dsp"}, "Measure file obs/folder.dat is not a regular file (a folder): refused !\n", false},
      {{"nominal.dat", "d.dsp", "fifo.scn"}, "Scenario file inp/fifo.scn is not a regular file (a FIFO): refused !\n",
       false},
      {{"nominal.dat", "d.dsp", "folder.scn"},
       "Scenario file inp/folder.scn is not a regular file (a folder): refused !\n", false},
      {{"nominal.dat", "fifo.dsp"}, "Display file disp/fifo.dsp is not a regular file (a FIFO): refused !\n", true},
      {{"nominal.dat", "folder.dsp"}, "Display file disp/folder.dsp is not a regular file (a folder): refused !\n",
       true},
      {{"nominal.dat", "d.dsp", "room.scn", "fifo.dsp"},
       "Mode file disp/fifo.dsp is not a regular file (a FIFO): refused !\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ProgramRun r = boundedRun(c.args, "init\nsimul 3 multi\nquit\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    if (c.atStartUp) {
      EXPECT_FALSE(contains(r.err, "Leaving thermrun.")) << r.err;
    } else {
      EXPECT_TRUE(contains(r.err, "init\n" + c.message + "simul 3 multi\nPlease initialize first !\n")) << r.err;
      EXPECT_TRUE(contains(r.err, "quit\nLeaving thermrun.\n")) << r.err;
    }
  }
  for (const char* fifo : {"obs/fifo.dat", "inp/fifo.scn", "disp/fifo.dsp"})
    EXPECT_TRUE(fs::is_fifo(fifo)) << fifo;
}

// Lines that the readers do not take are refused with what is wrong with
// them: a measure file whose lines end with a carriage return alone, a
// measure row holding a NUL byte, scenario lines holding tabs.
TEST(ThermrunDataKinds, ALineTheReadersDoNotTakeIsRefusedWithWhatStopsIt) {
  copyApplication();
  std::vector<std::string> rows;
  {
    std::istringstream in(readFile("obs/nominal.dat"));
    for (std::string row; std::getline(in, row);) rows.push_back(row);
  }
  ASSERT_GT(rows.size(), 10u);
  std::string returns;
  for (const std::string& row : rows) returns += row + "\r";
  writeFile("obs/returns.dat", returns);
  std::string nul;
  const std::string value = rows[2].substr(0, rows[2].find('\t'));
  for (size_t i = 0; i < rows.size(); ++i)
    nul += (i == 2 ? value + std::string(1, '\0') + rows[i].substr(value.size()) : rows[i]) + "\n";
  writeFile("obs/nul.dat", nul);
  writeFile("inp/tab_date.scn", "30\tCommand room.cmdin=open\n");
  writeFile("inp/tab_end.scn", "30 Command room.cmdin=open\t\n60 Command room.cmdin=close\n");
  writeFile("inp/returns.scn", "30 Command room.cmdin=open\r60 Command room.cmdin=close\r");
  const std::string crOnly =
      "its lines end with a carriage return alone, which ends no line: a line ends with a line feed, alone or after "
      "a carriage return";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"returns.dat", "d.dsp"}, "Line 1 of file obs/returns.dat holds a carriage return before its end (" + crOnly +
                                     ") !\n"},
      {{"nul.dat", "d.dsp"}, "Wrong value " + value +
                                 "\\x00 in file obs/nul.dat, line 3 (expecting a finite number of magnitude at most "
                                 "1e+150) !\n"},
      {{"nominal.dat", "d.dsp", "tab_date.scn"},
       "Scheduler::loadScenario --> line 1 of inp/tab_date.scn: wrong date 30\tCommand (expecting a finite time of at "
       "least 0; a tab does not separate words) !\n"},
      {{"nominal.dat", "d.dsp", "tab_end.scn"},
       "Scheduler::loadScenario --> line 1 of inp/tab_end.scn: room.cmdin has no value open\t (its values: none, "
       "open, close); a tab does not separate words !\n"},
      {{"nominal.dat", "d.dsp", "returns.scn"},
       "Scheduler::loadScenario --> line 1 of inp/returns.scn: it holds a carriage return before its end (" + crOnly +
           ") !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ProgramRun r = boundedRun(c.args, "init\nsimul 5 multi\nquit\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    EXPECT_TRUE(contains(r.err, "quit\nLeaving thermrun.\n")) << r.err;
  }
}

// A detection writes the graph files htraj<n>.dot of its trajectories and
// removes those that an earlier one left beyond them; files of other names
// stay.
TEST(ThermrunDataKinds, ADetectionRemovesTheGraphFilesOfAnEarlierOne) {
  copyApplication();
  for (const char* older : {"htraj1.dot", "htraj2.dot", "htraj3.dot", "htraj12.dot", "htraj01.dot", "htraj.dot"})
    writeFile(older, "older\n");
  ProgramRun r = boundedRun({"nominal.dat", "d.dsp"}, "init\ndetect 5 nofault 2\nquit\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<long> graphs;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name == "htraj01.dot" || name == "htraj.dot") {
      EXPECT_EQ(readFile(name), "older\n") << name;
    } else if (name.rfind("htraj", 0) == 0) {
      EXPECT_EQ(readFile(name).rfind("digraph", 0), 0u) << name;
      graphs.push_back(std::stol(name.substr(5)));
    }
  }
  std::sort(graphs.begin(), graphs.end());
  ASSERT_FALSE(graphs.empty());
  for (size_t i = 0; i < graphs.size(); ++i) EXPECT_EQ(graphs[i], static_cast<long>(i));
  EXPECT_LT(graphs.size(), 12u);
}

}  // namespace
