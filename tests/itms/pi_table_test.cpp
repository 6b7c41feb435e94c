// The prime-implicant table and its file: listing, writing, reading back
// (an atom without implicants included), a read table written back under
// the file's ids, the reader's answers to a missing file, unknown ids,
// malformed lines and a last line without its line end, and the writer's
// answers to a file it cannot create or write.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "itms_support.h"

namespace {

using itms_test::ExampleModel;

std::string slurp(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PiFile : public ExampleModel {
 protected:
  void SetUp() override {
    ExampleModel::SetUp();
    saved = DataManager::model_name;
    DataManager::model_name = "therm";
  }
  void TearDown() override {
    DataManager::model_name = saved;
    ExampleModel::TearDown();
  }
  Atom* atom(const char* id) { return r.getAtom(id); }
  std::vector<std::vector<Atom*>> entry(const char* id) {
    std::vector<std::vector<Atom*>> out;
    ImplicantList* list = r.piTable->getPIs(atom(id));
    if (list != nullptr)
      for (Implicant* i : *list) out.push_back(*i);
    return out;
  }
  int read(std::string* out = nullptr, std::string* err = nullptr) {
    int result = 0;
    std::string o, e;
    e = captureStderr([&] { o = captureStdout([&] { result = r.readPI(); }); });
    if (out != nullptr) *out = o;
    if (err != nullptr) *err = e;
    return result;
  }
  std::string saved;
};

TEST_F(PiFile, WriteThenReadBack) {
  PiTable table;
  table.addPIAtom(atom("thermostat.mode=on"),
                  new ImplicantList{new Implicant{atom("room.mode=open"), atom("room.c1=c12")},
                                    new Implicant{atom("room.cmdin=open")}});
  table.addPIAtom(atom("thermostat.mode=off"), new ImplicantList());
  int written = 0;
  EXPECT_EQ(captureStdout([&] { written = table.writePI("therm"); }), "writing file therm.pi\n");
  EXPECT_EQ(written, 1);
  std::string text = slurp("therm.pi");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"thermostat.mode=off:",
                                             "thermostat.mode=on:room.mode=open room.c1=c12,"
                                             "room.cmdin=open"}));
  EXPECT_EQ(text.back(), '\n');

  std::string out;
  ASSERT_EQ(read(&out), 1);
  EXPECT_EQ(entry("thermostat.mode=on"),
            (std::vector<std::vector<Atom*>>{{atom("room.mode=open"), atom("room.c1=c12")},
                                             {atom("room.cmdin=open")}}));
  // "id:" alone is an entry without implicants.
  ASSERT_NE(r.piTable->getPIs(atom("thermostat.mode=off")), nullptr);
  EXPECT_TRUE(r.piTable->getPIs(atom("thermostat.mode=off"))->empty());
  EXPECT_EQ(out.rfind("*** File therm.pi found. Reading file...\n", 0), 0u);
  // Ids are looked up as written; their prefix names no component's variable.
  EXPECT_NE(out.find("Component not found: thermostat\n"), std::string::npos);
  EXPECT_NE(out.find("\nPI(thermostat.mode=on) => room.mode=open - room.c1=c12 - "
                     "\n\t\t=>room.cmdin=open - "),
            std::string::npos);
}

// The compiler writes ids after the instances' variables (T1, R1); they are
// read as the atoms of those instances' components.
TEST_F(PiFile, IdsNamedAfterInstanceVariablesAreTheirComponentsAtoms) {
  std::ofstream("therm.pi") << "R1.cmdin=open:T1.mode=off R1.mode=closed,room.c1=c10\n";
  std::string out, err;
  ASSERT_EQ(read(&out, &err), 1) << err;
  EXPECT_EQ(entry("room.cmdin=open"),
            (std::vector<std::vector<Atom*>>{{atom("thermostat.mode=off"), atom("room.mode=closed")},
                                             {atom("room.c1=c10")}}));
  EXPECT_EQ(out.find("Component not found"), std::string::npos);
}

// A table the reasoner read writes its atoms under the ids of the file, the
// compiler's: read and written again, a file keeps its lines, those of atoms
// without implicants too.
TEST_F(PiFile, ReadTableWritesTheLinesItRead) {
  const std::string text =
      "R1.cmdin=open:T1.mode=off R1.mode=closed,R1.c1=c10\nT1.mode=on:\nR1.mode=open:R1.cmdin=open\n";
  std::ofstream("therm.pi") << text;
  std::string err;
  ASSERT_EQ(read(nullptr, &err), 1) << err;
  ASSERT_NE(r.piTable->getPIs(atom("thermostat.mode=on")), nullptr);
  EXPECT_TRUE(r.piTable->getPIs(atom("thermostat.mode=on"))->empty());
  int written = 0;
  captureStdout([&] { written = r.piTable->writePI("back"); });
  ASSERT_EQ(written, 1);
  auto sorted = [](const std::string& t) {
    std::vector<std::string> lines;
    std::istringstream in(t);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sorted(slurp("back.pi")), sorted(text));
}

// A file that cannot be created (no such directory, a directory in its
// place) or written (a full device) is reported, with result 0.
TEST_F(PiFile, WriteFailuresAreReported) {
  PiTable table;
  table.addPIAtom(atom("thermostat.mode=on"), new ImplicantList{new Implicant{atom("room.mode=open")}});
  ASSERT_EQ(mkdir("dir.pi", 0755), 0);
  ASSERT_EQ(symlink("/dev/full", "full.pi"), 0);
  struct Case {
    const char* base;
    const char* err;
  } cases[] = {
      {"nowhere/therm", "can't create nowhere/therm.pi\n"},
      {"dir", "can't create dir.pi\n"},
      {"full", "can't write full.pi\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    int written = -1;
    std::string out;
    std::string err = captureStderr([&] { out = captureStdout([&] { written = table.writePI(c.base); }); });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(out, std::string("writing file ") + c.base + ".pi\n");
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(PiFile, MissingFileLeavesAnEmptyTable) {
  std::string out;
  EXPECT_EQ(read(&out), 0);
  EXPECT_EQ(out, "can't open therm.pi\n");
  ASSERT_NE(r.piTable, nullptr);
  EXPECT_TRUE(r.piTable->implicants->empty());
}

TEST_F(PiFile, ReaderCases) {
  const char* on = "thermostat.mode=on";
  std::vector<std::vector<Atom*>> onOpen{{atom("room.mode=open")}};
  struct Case {
    const char* name;
    const char* text;
    int result;
    bool onRead;      // thermostat.mode=on got its implicant {room.mode=open}
    const char* err;  // standard error
    bool openEntry = false;  // room.mode=open got an entry
  } cases[] = {
      {"blank line skipped", "thermostat.mode=on:room.mode=open\n\nroom.mode=open:\n", 1, true, "", true},
      {"last line without a line end is read",
       "room.c1=c12:room.mode=open\nthermostat.mode=on:room.mode=open", 1, true, ""},
      {"only line without a line end is read", "thermostat.mode=on:room.mode=open", 1, true, ""},
      {"unknown atom on a last line without a line end",
       "thermostat.mode=on:room.mode=open\nnowhere=x:room.mode=open", -1, true,
       "Atom not found: nowhere=x\n"},
      {"unknown atom before ':'", "thermostat.mode=on:room.mode=open\nnowhere=x:room.mode=open\n",
       -1, true, "Atom not found: nowhere=x\n"},
      {"unknown atom in an implicant", "thermostat.mode=on:room.mode=open,nowhere=x\n", -1, false,
       "Atom not found: nowhere=x\n"},
      {"two blanks in a row", "thermostat.mode=on:room.mode=open  room.c1=c12\n", -1, false,
       "Atom not found: \n"},
      {"blank after ','", "thermostat.mode=on:room.mode=open, room.c1=c12\n", -1, false,
       "Atom not found: \n"},
      {"bad separator", "thermostat.mode=on:room.mode=open;room.c1=c12\n", -1, false,
       "Atom not found: room.mode=open;room.c1=c12\n"},
      {"no ':'", "thermostat.mode=on room.mode=open\n", -1, false,
       "No ':' on a line of therm.pi: thermostat.mode=on room.mode=open\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream("therm.pi") << c.text;
    std::string err;
    EXPECT_EQ(read(nullptr, &err), c.result);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(entry(on), c.onRead ? onOpen : std::vector<std::vector<Atom*>>{});
    EXPECT_EQ(r.piTable->getPIs(atom("room.mode=open")) != nullptr, c.openEntry);
  }
}

TEST(PiTable, ReplacingAnEntryAndListing) {
  therm_fixture::ThermModel m;
  Atom* on = m.T1->therm_mode_on;
  PiTable table;
  table.addPIAtom(on, new ImplicantList{new Implicant{m.R1->room_mode_open}});
  table.addPIAtom(on, new ImplicantList{new Implicant{m.R1->room_c1_c12, m.R1->room_mode_open}});
  ASSERT_EQ(table.getPIs(on)->size(), 1u);
  EXPECT_EQ(table.getPIs(on)->front()->size(), 2u);
  EXPECT_EQ(table.getPIs(m.T1->therm_mode_off), nullptr);
  EXPECT_EQ(table.implicants->size(), 1u);  // a miss creates no entry
  EXPECT_EQ(captureStdout([&] { table.showAllPI(); }),
            "\nPI(thermostat.mode=on) => room.c1=c12 - room.mode=open - ");
}

}  // namespace
