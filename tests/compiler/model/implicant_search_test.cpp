// The prime-implicant search on the plant in its four modes: the implicants
// found, the targets taken, the traces, the sets tested (never one holding
// an implicant already found), complete sets whose first set is tested, and
// targets taken from the instances given, which a search leaves in place.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PiTable.h"
#include "capture.h"
#include "implicant_search.h"
#include "instances.h"
#include "plant_model.h"
#include "scratch_trajectory.h"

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

class Search : public testing::Test {
 protected:
  PlantModel m;
  itms& r = theReasoner();

  // The engine's bench lines go to a file of this test's own.
  void SetUp() override {
    DataManager::itms_stream.close();
    DataManager::itms_stream.open("itmsbench.bmk", std::ios::out | std::ios::trunc);
  }

  // The sets of atom ids given to the engine, one per bench line.
  std::vector<std::set<std::string>> tested() {
    DataManager::itms_stream.flush();
    std::vector<std::set<std::string>> out;
    std::ifstream in("itmsbench.bmk");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string skip;
      words >> skip >> skip >> skip;  // call number, seconds, solutions
      std::set<std::string> ids;
      for (std::string id; words >> id;) ids.insert(id);
      out.push_back(ids);
    }
    return out;
  }

  Ids entry(const char* shortId) { return idsOf(r.piTable->getPIs(m.at(shortId))); }
  bool hasEntry(const char* shortId) { return r.piTable->getPIs(m.at(shortId)) != nullptr; }
};

const Ids kHi = {{"P1.M=bad"}, {"P1.K=on", "P1.M=ok"}};

TEST_F(Search, ImplicantsBySizeInEveryMode) {
  // D=lo comes after D=hi. With D=hi's implicants in the table, D=hi turns
  // true only through one of them, so {K=off, M=ok} rules D=hi out and
  // implies D=lo; without fault atoms (mode 2) D=hi has only {K=on, M=ok},
  // so K=off alone implies D=lo; in mode 4 D=hi, named by no guard, is not
  // searched and D=lo has nothing.
  const Ids lo = {{"P1.K=off", "P1.M=ok"}};
  struct Case {
    int mode;
    bool hiSearched;
    Ids hi;
    Ids lo;
    const char* header;
  } cases[] = {
      {1, true, kHi, lo, "generating prime implicants  ..."},
      {2, true, {{"P1.K=on", "P1.M=ok"}}, {{"P1.K=off"}},
       "generating prime implicants ( nominal propositions only ) ..."},
      {3, true, kHi, lo, "generating prime implicants  ..."},
      {4, false, {}, {}, "generating prime implicants  ..."},
      {7, true, kHi, lo, "generating prime implicants  ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    std::remove("plant.pi");
    std::string out = captureStdout([&] { EXPECT_EQ(enumAllPI(&r, c.mode, "plant", comps), 1); });
    EXPECT_NE(out.find(c.header), std::string::npos);
    ASSERT_NE(r.piTable, nullptr);
    EXPECT_EQ(hasEntry("D=hi"), c.hiSearched);
    EXPECT_EQ(entry("D=hi"), c.hi);
    // A transition guard names D=lo: every mode searches it.
    ASSERT_TRUE(hasEntry("D=lo"));
    EXPECT_EQ(entry("D=lo"), c.lo);
    EXPECT_EQ(out.find("Warning: no prime implicants found for P1.D=lo\n") != std::string::npos,
              c.lo.empty());
    EXPECT_EQ(out.find("searching P1.D=hi... \n") != std::string::npos, c.hiSearched);
    Ids all = c.hi;
    all.insert(all.end(), c.lo.begin(), c.lo.end());
    for (const auto& implicant : all) {
      std::string line = "\t=> ";
      for (const std::string& id : implicant) line += id + " /\\ ";
      EXPECT_NE(out.find(line + "\n"), std::string::npos) << line;
    }
    // Only targets get entries; candidates of every kind never do.
    for (const char* other : {"M=ok", "M=bad", "K=on", "X=x1"}) EXPECT_FALSE(hasEntry(other));
  }
}

TEST_F(Search, SetsHoldingAnImplicantAreNeverTested) {
  captureStdout([&] { enumAllPI(&r, 1, "plant", comps); });
  std::vector<std::set<std::string>> sets = tested();
  bool reachedThree = false;
  for (const auto& ids : sets) {
    if (ids.count("P1.D=hi") == 0) continue;
    if (ids.size() == 4) reachedThree = true;  // the target and three candidates
    EXPECT_FALSE(ids.count("P1.M=bad") && ids.size() > 2) << "a superset of {M=bad}";
    EXPECT_FALSE(ids.count("P1.K=on") && ids.count("P1.M=ok") && ids.size() > 3)
        << "a superset of {K=on, M=ok}";
    EXPECT_FALSE(ids.count("P1.M=unknown")) << "a mode's unknown value is no candidate";
    EXPECT_FALSE(ids.count("P1.D=lo")) << "a target's own variable is no candidate";
  }
  EXPECT_TRUE(reachedThree);
}

TEST_F(Search, CompleteSetsTestTheFirstSetToo) {
  // With more than five components the candidates are not tested alone, so
  // the first complete set, {M=bad} alone, is the only test that finds it.
  Trajectory* fake = initFakeTrajectory(&r);
  ImplicantList found;
  std::vector<Atom*> candidates{m.at("M=bad"), m.at("K=on"), m.at("M=ok")};
  std::string out =
      captureStdout([&] { enumCompleteSize(m.at("D=hi"), &candidates, fake, &r, &found); });
  EXPECT_EQ(idsOf(&found), (Ids{{"P1.M=bad"}, {"P1.M=ok", "P1.K=on"}}));
  EXPECT_NE(out.find("single size: 3\n"), std::string::npos);
  for (Implicant* i : found) delete i;
  delete fake;
}

TEST_F(Search, CompleteSetsPasses) {
  std::vector<Atom*> c{m.at("M=ok"), m.at("K=on"), m.at("X=x1")};
  std::vector<Implicant*> sets;
  for (Atom* a : c) sets.push_back(new Implicant(1, a));
  EXPECT_TRUE(cartVec(&sets, &c, 0));
  EXPECT_TRUE(cartVec(&sets, &c, 1));
  EXPECT_FALSE(cartVec(&sets, &c, 2));
  std::vector<std::vector<std::string>> got;
  for (Implicant* s : sets) {
    std::vector<std::string> ids;
    for (Atom* a : *s) ids.push_back(a->id.substr(3));
    got.push_back(ids);
    delete s;
  }
  // Each set grows by candidates before all of its own, one atom a variable.
  EXPECT_EQ(got, (std::vector<std::vector<std::string>>{
                     {"M=ok"}, {"K=on", "M=ok"}, {"X=x1", "M=ok"}, {"X=x1", "K=on", "M=ok"}}));
}

TEST_F(Search, TargetWithoutCandidatesGetsTheWarningAndAnEmptyEntry) {
  // Only the dependent variable is left: no candidate variable at all.
  std::vector<StateVar*>* vars = m.comp->stateVariables;
  std::vector<StateVar*> all = *vars;
  vars->assign(all.begin() + 3, all.end());
  std::string out = captureStdout([&] { enumAllPI(&r, 1, "plant", comps); });
  *vars = all;
  EXPECT_NE(out.find("\t( 1 comp )\n"), std::string::npos);
  EXPECT_NE(out.find("Warning: no prime implicants found for P1.D=hi\n"), std::string::npos);
  ASSERT_TRUE(hasEntry("D=hi"));
  EXPECT_TRUE(entry("D=hi").empty());
  std::ifstream in("plant.pi");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("P1.D=hi:\n"), std::string::npos);
}

TEST_F(Search, TargetsComeFromTheInstancesGivenWhichStay) {
  captureStdout([&] { enumAllPI(&r, 1, "plant", comps); });
  ASSERT_NE(comps, nullptr);
  ASSERT_EQ(comps->size(), 1u);
  std::remove("plant.pi");
  captureStdout([&] { enumAllPI(&r, 1, "plant", comps); });
  EXPECT_EQ(entry("D=hi"), kHi);
  EXPECT_TRUE(hasEntry("D=lo"));

  // No instances, no target: an empty table and an empty file.
  std::remove("plant.pi");
  std::string out = captureStdout([&] { enumAllPI(&r, 1, "plant", nullptr); });
  EXPECT_EQ(out.find("searching"), std::string::npos);
  EXPECT_TRUE(r.piTable->implicants->empty());
  std::ifstream in("plant.pi");
  ASSERT_TRUE(in.good());
  EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof());
}

}  // namespace
