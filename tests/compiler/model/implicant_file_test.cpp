// The implicant file on the compiler's side: lines read into the table (an
// unknown id reported and nothing added to the registry, a last line without
// its line end, an id without implicants), a table written, read back and
// written again line for line, and the step that reads an existing file
// instead of searching, or searches and writes a missing one.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PiTable.h"
#include "capture.h"
#include "pi_lines.h"
#include "implicant_search.h"
#include "instances.h"
#include "plant_model.h"

namespace {

typedef std::vector<std::vector<std::string>> Ids;

Ids idsOf(const ImplicantList* list) {
  Ids out;
  if (list == nullptr) return out;
  for (const Implicant* i : *list) {
    std::vector<std::string> ids;
    for (const Atom* a : *i) ids.push_back(a->id);
    out.push_back(ids);
  }
  return out;
}

std::string slurp(const char* name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PiFileCompiler : public testing::Test {
 protected:
  PlantModel m;
  itms& r = theReasoner();
};

TEST_F(PiFileCompiler, ReadingLines) {
  struct Case {
    const char* name;
    const char* text;
    int result;
    Ids hi;       // entry of P1.D=hi
    bool loEntry;  // P1.D=lo got an entry
    const char* err;
  } cases[] = {
      {"two implicants", "P1.D=hi:P1.K=on P1.M=ok,P1.M=bad\n", 1,
       {{"P1.K=on", "P1.M=ok"}, {"P1.M=bad"}}, false, ""},
      {"id and colon alone: an entry without implicants", "P1.D=lo:\nP1.D=hi:P1.M=bad\n", 1,
       {{"P1.M=bad"}}, true, ""},
      {"last line without line end", "P1.D=lo:P1.K=off\nP1.D=hi:P1.M=bad", 1, {{"P1.M=bad"}}, true,
       ""},
      {"unknown target", "P1.D=hi:P1.M=bad\nP1.nowhere=x:P1.M=bad\n", -1, {{"P1.M=bad"}}, false,
       "Atom not found: P1.nowhere=x\n"},
      {"unknown atom in an implicant", "P1.D=lo:P1.K=off\nP1.D=hi:P1.M=bad,x\n", -1, {}, true,
       "Atom not found: x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream("plant.pi") << c.text;
    size_t atoms = DataManager::active_atoms->size();
    PiTable table;
    int result = 0;
    std::string out;
    std::string err =
        captureStderr([&] { out = captureStdout([&] { result = r.readPI(&table, "plant"); }); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, "*** File plant.pi found. Reading file...\n");
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(idsOf(table.getPIs(m.at("D=hi"))), c.hi);
    EXPECT_EQ(table.getPIs(m.at("D=lo")) != nullptr, c.loEntry);
    EXPECT_EQ(DataManager::active_atoms->size(), atoms);  // a look-up adds nothing
    EXPECT_EQ(DataManager::active_atoms->count("P1.nowhere=x"), 0u);
  }
}

// Written, read and written again: the same lines, the entry without
// implicants included, and the same table.
TEST_F(PiFileCompiler, WrittenTableReadsBackLineForLine) {
  PiTable written;
  written.addPIAtom(m.at("D=hi"), new ImplicantList{new Implicant{m.at("K=on"), m.at("M=ok")},
                                                    new Implicant{m.at("M=bad")}});
  written.addPIAtom(m.at("D=lo"), new ImplicantList{});
  captureStdout([&] { EXPECT_EQ(written.writePI("plant"), 1); });
  std::string first = slurp("plant.pi");
  EXPECT_NE(first.find("P1.D=lo:\n"), std::string::npos) << first;
  PiTable read;
  captureStdout([&] { EXPECT_EQ(r.readPI(&read, "plant"), 1); });
  EXPECT_EQ(idsOf(read.getPIs(m.at("D=hi"))), idsOf(written.getPIs(m.at("D=hi"))));
  ASSERT_NE(read.getPIs(m.at("D=lo")), nullptr);
  EXPECT_TRUE(read.getPIs(m.at("D=lo"))->empty());
  EXPECT_EQ(read.implicants->size(), 2u);
  captureStdout([&] { EXPECT_EQ(read.writePI("again"), 1); });
  EXPECT_EQ(canonicalLines(slurp("again.pi")), canonicalLines(first));
  EXPECT_EQ(slurp("again.pi").size(), first.size());
}

TEST_F(PiFileCompiler, FirstCompileSearchesAndWritesSecondReads) {
  std::string first = captureStdout([&] { EXPECT_EQ(enumAllPI(&r, 1, "plant", comps), 1); });
  EXPECT_EQ(first.rfind("can't open plant.pi\n", 0), 0u);
  EXPECT_NE(first.find("generating prime implicants"), std::string::npos);
  EXPECT_NE(first.find(" seconds.\nwriting file plant.pi\n"), std::string::npos);
  std::string text = slurp("plant.pi");
  EXPECT_NE(text.find("P1.D=hi:P1.M=bad,P1.K=on P1.M=ok\n"), std::string::npos) << text;

  // Marks the file so that a rewrite would show.
  std::ofstream("plant.pi", std::ios::app) << "P1.D=lo:P1.X=x2\n";
  std::string marked = slurp("plant.pi");
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    std::string second = captureStdout([&] { EXPECT_EQ(enumAllPI(&r, mode, "plant", comps), 1); });
    EXPECT_EQ(second.rfind("*** File plant.pi found. Reading file...\n", 0), 0u);
    EXPECT_EQ(second.find("generating"), std::string::npos);
    EXPECT_EQ(second.find("writing file"), std::string::npos);
    EXPECT_EQ(slurp("plant.pi"), marked);
    EXPECT_EQ(idsOf(r.piTable->getPIs(m.at("D=lo"))), (Ids{{"P1.X=x2"}}));
    EXPECT_EQ(idsOf(r.piTable->getPIs(m.at("D=hi"))), (Ids{{"P1.M=bad"}, {"P1.K=on", "P1.M=ok"}}));
  }
}

TEST_F(PiFileCompiler, ReadErrorSearchesAndLeavesTheFile) {
  const char* bad = "P1.D=lo:P1.X=x2\nP1.nowhere=x:\n";
  std::ofstream("plant.pi") << bad;
  std::string out;
  std::string err = captureStderr([&] { out = captureStdout([&] { enumAllPI(&r, 1, "plant", comps); }); });
  EXPECT_EQ(err, "Atom not found: P1.nowhere=x\n");
  EXPECT_NE(out.find("error while reading prime implicants file\ngenerating prime implicants"),
            std::string::npos);
  EXPECT_EQ(out.find("writing file"), std::string::npos);
  EXPECT_EQ(slurp("plant.pi"), bad);
  EXPECT_EQ(idsOf(r.piTable->getPIs(m.at("D=hi"))), (Ids{{"P1.M=bad"}, {"P1.K=on", "P1.M=ok"}}));
}

TEST_F(PiFileCompiler, FilesThatCannotBeReadOrWrittenAreReported) {
  // No such directory: the search runs and its file cannot be created.
  std::string err = captureStderr([&] {
    captureStdout([&] { EXPECT_EQ(enumAllPI(&r, 1, "nowhere/plant", comps), 0); });
  });
  EXPECT_EQ(err, "can't create nowhere/plant.pi\n");

  // A directory of that name opens but does not read: reported, searched,
  // left in place.
  mkdir("plant.pi", 0755);
  std::string out;
  err = captureStderr([&] { out = captureStdout([&] { EXPECT_EQ(enumAllPI(&r, 1, "plant", comps), 1); }); });
  EXPECT_EQ(err, "can't read plant.pi\n");
  EXPECT_NE(out.find("error while reading prime implicants file\n"), std::string::npos);
  EXPECT_EQ(idsOf(r.piTable->getPIs(m.at("D=hi"))), (Ids{{"P1.M=bad"}, {"P1.K=on", "P1.M=ok"}}));
}

}  // namespace
