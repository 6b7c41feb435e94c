// The prime-implicant search on the plant in its four modes: the implicants
// found (prime implicants by brute force, whatever the table holds before),
// the targets taken, the traces, the sets tested (never one holding an
// implicant already found), complete sets whose first set is tested and
// whose implicants are shrunk to prime ones, and targets taken from the
// instances given, which a search leaves in place.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PiTable.h"
#include "capture.h"
#include "implicant_check.h"
#include "implicant_search.h"
#include "instances.h"
#include "plant_model.h"
#include "scratch_trajectory.h"
#include "tirva_own_files.h"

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
    delete DataManager::itms_stream.rdbuf(tirva_benchFileBuffer("itmsbench.bmk"));
    DataManager::itms_stream.clear();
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
  // D=lo has no implicant in any mode: nothing keeps D=hi false (M=ok,
  // K=off, D=hi satisfies every clause), though D=hi is searched first and
  // its implicants are in the table when D=lo is. Without fault atoms
  // (mode 2) D=hi has only {K=on, M=ok}; in mode 4 D=hi, named by no guard,
  // is not searched.
  struct Case {
    int mode;
    bool hiSearched;
    Ids hi;
    const char* header;
  } cases[] = {
      {1, true, kHi, "generating prime implicants  ..."},
      {2, true, {{"P1.K=on", "P1.M=ok"}}, "generating prime implicants ( nominal propositions only ) ..."},
      {3, true, kHi, "generating prime implicants  ..."},
      {4, false, {}, "generating prime implicants  ..."},
      {7, true, kHi, "generating prime implicants  ..."},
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
    EXPECT_TRUE(entry("D=lo").empty());
    EXPECT_NE(out.find("Warning: no prime implicants found for P1.D=lo\n"), std::string::npos);
    EXPECT_EQ(out.find("searching P1.D=hi... \n") != std::string::npos, c.hiSearched);
    for (const auto& implicant : c.hi) {
      std::string line = "\t=> ";
      for (const std::string& id : implicant) line += id + " /\\ ";
      EXPECT_NE(out.find(line + "\n"), std::string::npos) << line;
    }
    // Only targets get entries; candidates of every kind never do.
    for (const char* other : {"M=ok", "M=bad", "K=on", "X=x1"}) EXPECT_FALSE(hasEntry(other));
    EXPECT_EQ(ImplicantOracle(*DataManager::cls).faults(*r.piTable), std::vector<std::string>{});
  }
}

// What a target gets depends on the clauses alone: neither on the entries
// already in the table nor on which target comes first. Brute force finds
// the same prime implicants among the candidates.
TEST_F(Search, ResultDoesNotDependOnTheTableSoFar) {
  ImplicantOracle oracle(*DataManager::cls);
  std::vector<Atom*> candidates{m.at("M=ok"), m.at("M=bad"), m.at("K=on"), m.at("K=off"),
                                m.at("X=x1"), m.at("X=x2")};
  auto canonical = [](Ids ids) {
    for (auto& i : ids) std::sort(i.begin(), i.end());
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  auto brute = [&](const char* target) {
    Ids out;
    for (const auto& set : oracle.primes(m.at(target), candidates)) {
      std::vector<std::string> ids;
      for (Atom* a : set) ids.push_back(a->id);
      out.push_back(ids);
    }
    return canonical(out);
  };
  ASSERT_EQ(brute("D=hi"), canonical(kHi));
  ASSERT_TRUE(brute("D=lo").empty());

  Trajectory* fake = initFakeTrajectory(&r);
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Ids>> table;  // entries before the search
  } cases[] = {
      {"empty table", {}},
      {"the other target searched first", {{"D=hi", kHi}, {"D=lo", {}}}},
      {"entries without implicants", {{"D=hi", {}}, {"D=lo", {}}}},
      {"entries that are no implicants", {{"D=hi", {{"P1.X=x2"}}}, {"D=lo", {{"P1.K=off", "P1.M=ok"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete r.piTable;
    r.piTable = new PiTable();
    for (const auto& e : c.table) {
      auto* list = new ImplicantList();
      for (const auto& ids : e.second) {
        auto* implicant = new Implicant();
        for (const std::string& id : ids) implicant->push_back(m.at(id.substr(3)));
        list->push_back(implicant);
      }
      r.piTable->addPIAtom(m.at(e.first), list);
    }
    for (const char* target : {"D=hi", "D=lo"}) {
      ImplicantList* found = nullptr;
      captureStdout([&] { found = enumPI(m.at(target), fake, &r, 1); });
      EXPECT_EQ(canonical(idsOf(found)), brute(target)) << target;
      for (Implicant* i : *found) delete i;
      delete found;
    }
  }
  delete fake;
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

// Complete sets are not built by size: {X=x1, K=on, M=ok} is tested while
// {K=on, M=ok}, grown into it, never is. What is kept is shrunk to it.
TEST_F(Search, CompleteSetsKeepPrimeImplicantsOnly) {
  Trajectory* fake = initFakeTrajectory(&r);
  ImplicantList found;
  std::vector<Atom*> candidates{m.at("X=x1"), m.at("K=on"), m.at("M=ok")};
  std::string out =
      captureStdout([&] { enumCompleteSize(m.at("D=hi"), &candidates, fake, &r, &found); });
  EXPECT_NE(out.find("\t=> P1.M=ok /\\ P1.K=on /\\ P1.X=x1 /\\ \n"), std::string::npos) << out;
  ASSERT_EQ(found.size(), 1u);
  std::set<std::string> ids;
  for (Atom* a : *found[0]) ids.insert(a->id);
  EXPECT_EQ(ids, (std::set<std::string>{"P1.K=on", "P1.M=ok"}));
  ImplicantOracle oracle(*DataManager::cls);
  EXPECT_TRUE(oracle.prime(*found[0], m.at("D=hi")));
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
