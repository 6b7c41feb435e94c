// The files tirva names itself in the application's folder (the bench files,
// the start-up files, the classes, their objects, the library and the build
// script) are made anew at their names: a symbolic link or a second name of
// a file outside standing there is replaced, and the file outside stays as
// it was. Anything else there (a FIFO) is refused with the reason and never
// opened: tirva does not wait for a reader, and the session fails when the
// command that writes the file fails.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "output_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string EXAMPLE = THERM_EXAMPLE_DIR;

// Every name that load and compile of the example write in its folder.
const std::vector<std::string> NAMES = {"bench1.bmk", "itmsbench.bmk", "runtime/therm_rt.cpp", "runtime/therm_rt.h",
                                        "C/therm.h",  "C/therm.cpp",   "C/room.h",             "C/room.cpp",
                                        "therm.o",    "room.o",        "libtherm.a",           "therm.build"};

// The file outside that a name is linked to: one a name, with a text of
// its own.
fs::path outsideOf(const std::string& name) {
  std::string flat = name;
  for (char& c : flat)
    if (c == '/') c = '_';
  return fs::absolute("outside") / flat;
}

// tirva on therm.mdl in the current folder, ended by a generous bound in
// case it waits on a FIFO (status 124 then).
ProgramRun boundedTirva(const std::string& tirvadir, const std::string& input) {
  setenv("TIRVADIR", tirvadir.c_str(), 1);
  ProgramRun r = runProgram("/usr/bin/timeout", {"300", tirvadir + "/bin/" + HOST + "/tirva", "therm.mdl"}, input);
  unsetenv("TIRVADIR");
  return r;
}

TEST_F(CompileCommand, LinksAtTheNamesItWritesAreReplacedAndTheFilesOutsideKept) {
  enum Kind { SYMBOLIC, SECOND_NAME };
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {{"a symbolic link to a file outside", SYMBOLIC}, {"a second name of a file outside", SECOND_NAME}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("outside");
    fs::create_directory("outside");
    for (const std::string& n : NAMES) {
      fs::remove(n);
      writeFile(outsideOf(n).string(), "outside " + n + "\n");
      if (c.kind == SYMBOLIC)
        fs::create_symlink(outsideOf(n), n);
      else
        fs::create_hard_link(outsideOf(n), n);
    }
    ProgramRun r = tirva("compile\nquit\n");
    EXPECT_EQ(r.status, 0) << tail(r.out) << r.err;
    EXPECT_TRUE(contains(r.out, "Application \"therm\" compiled.\n")) << tail(r.out);
    for (const std::string& n : NAMES) {
      SCOPED_TRACE(n);
      EXPECT_TRUE(readFile(outsideOf(n).string()) == "outside " + n + "\n") << "the file outside changed";
      EXPECT_EQ(fs::hard_link_count(outsideOf(n)), 1u);
      // What compile wrote is in the folder; the objects it built are gone.
      const fs::file_status here = fs::symlink_status(n);
      if (n.size() > 2 && n.compare(n.size() - 2, 2, ".o") == 0) {
        EXPECT_FALSE(fs::exists(here));
      } else {
        EXPECT_TRUE(fs::is_regular_file(here));
      }
    }
    for (const char* f : {"C/therm.h", "C/therm.cpp", "C/room.h", "C/room.cpp", "runtime/therm_rt.cpp",
                          "runtime/therm_rt.h"})
      EXPECT_TRUE(readFile(f) == readFile(EXAMPLE + "/" + f)) << f << " differs from the committed file";
    EXPECT_EQ(readFile("libtherm.a").rfind("!<arch>\n", 0), 0u);
    EXPECT_EQ(readFile("therm.build").rfind("#!/bin/csh\n", 0), 0u);
    struct stat st;
    ASSERT_EQ(lstat("therm.build", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0744u);
  }
}

// A FIFO at a name is left as it is and refused with the reason: at a
// bench file the session goes on without it, as the application does; at a
// start-up file load fails, at a class, an object, the library or the
// build script compile fails, and the session ends with status 1.
TEST_F(CompileCommand, AFifoAtANameItWritesIsRefusedWithTheReasonAndNothingWaits) {
  const std::string fifo = "a file that is not a regular one stands at that name";
  const struct {
    std::string name;
    int status;
    std::string out, err;  // parts of the standard output and error
  } cases[] = {
      {"bench1.bmk", 0, "Application \"therm\" compiled.\n", "Can't create the bench file bench1.bmk: " + fifo + " !\n"},
      {"itmsbench.bmk", 0, "Application \"therm\" compiled.\n",
       "Can't create the bench file itmsbench.bmk: " + fifo + " !\n"},
      {"runtime/therm_rt.cpp", 1,
       "Can't write runtime file runtime/therm_rt.cpp: " + fifo + "\nUnable to load \"therm.mdl\"\n", ""},
      {"runtime/therm_rt.h", 1,
       "Can't write runtime file runtime/therm_rt.h: " + fifo + "\nUnable to load \"therm.mdl\"\n", ""},
      {"C/therm.h", 1,
       "C/therm.h: " + fifo + "\n[Error]:Can't create component header file: C/therm.h. Exiting.\n", ""},
      {"C/room.cpp", 1, "C/room.cpp: " + fifo + "\n[Error]:Can't create component body file: C/room.cpp. Exiting.\n",
       ""},
      {"room.o", 1, "[Error]:Can't make the object room.o: " + fifo + ".\n... component room compilation failed.\n",
       ""},
      {"libtherm.a", 1, "[Error]:Can't make the library libtherm.a: " + fifo + ".\n... library failed.\n", ""},
      {"therm.build", 1, "[Error]:Can't write the build script therm.build: " + fifo + ".\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* d : {"C", "runtime"}) {
      fs::remove_all(d);
      fs::create_directory(d);
    }
    for (const std::string& n : NAMES) fs::remove(n);
    ASSERT_EQ(mkfifo(c.name.c_str(), 0644), 0);
    ProgramRun r = boundedTirva(tirvadir_, "compile\nquit\n");
    EXPECT_EQ(r.status, c.status) << tail(r.out) << r.err;
    EXPECT_TRUE(contains(r.out, c.out)) << tail(r.out);
    EXPECT_TRUE(contains(r.err, c.err)) << r.err;
    if (c.status != 0) {
      EXPECT_TRUE(contains(r.out, "Unable to ")) << tail(r.out);
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(c.name)));
    fs::remove(c.name);
  }
}

// The start-up files that load made are appended to by compile only as
// they are: one that a link, a second name of another file or a FIFO took
// the place of after load is refused with the reason, and the file outside
// stays as it was.
TEST_F(CompileCommand, StartUpFileReplacedAfterLoadIsRefusedWithTheReason) {
  const std::string outside = fs::absolute("outside.txt").string();
  const struct {
    std::string name, replace, reason;
  } cases[] = {
      {"runtime/therm_rt.cpp", "ln -sf " + outside, "a symbolic link stands at that name"},
      {"runtime/therm_rt.h", "ln -f " + outside, "a file with another name elsewhere stands at that name"},
      {"runtime/therm_rt.cpp", "rm runtime/therm_rt.cpp && mkfifo",
       "a file that is not a regular one stands at that name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replace + " " + c.name);
    for (const char* d : {"C", "runtime"}) {
      fs::remove_all(d);
      fs::create_directory(d);
    }
    writeFile(outside, "#include \"therm_rt.h\"\noutside\n");
    ProgramRun r = boundedTirva(tirvadir_, "system " + c.replace + " " + c.name + "\ncompile\nquit\n");
    EXPECT_EQ(r.status, 1) << tail(r.out) << r.err;
    EXPECT_TRUE(contains(r.out, "[Error]: the runtime file " + c.name + " can't be read: " + c.reason +
                                    ": reload first.\nUnable to compile \"therm.mdl\"\n"))
        << tail(r.out);
    EXPECT_EQ(readFile(outside), "#include \"therm_rt.h\"\noutside\n");
    EXPECT_FALSE(fs::exists("C/therm.cpp"));
  }
}

}  // namespace
