// The prime-implicant search on models read from definition files: the
// valve, the pump with its tank, a target the clauses force and the example
// with an exogenous command give the tables worked out by hand, under their
// own names and under others; by brute force those tables hold every prime
// implicant among the candidates, and in every mode each set written is a
// prime implicant. The brute-force judge itself flags what the search used
// to write.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataManager.h"
#include "PiTable.h"
#include "capture.h"
#include "def_fixture.h"
#include "implicant_check.h"
#include "implicant_models.h"
#include "implicant_search.h"
#include "instances.h"
#include "itms.h"
#include "pi_lines.h"
#include "random_models.h"

namespace {

std::string slurp(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Instances, variables and values renamed, so that the atom maps iterate
// in other orders and values sort otherwise within their variables.
const std::map<std::string, std::string> kRenamings[] = {
    {},
    {{"V1", "Zv"}, {"m", "zeta"}, {"cmd", "omega"}, {"flow", "alpha"}, {"hi", "zz"}, {"lo", "aa"},
     {"ok", "yes_ok"}, {"stuck", "a_stuck"}, {"open", "zopen"}, {"close", "aclose"},
     {"P1", "Xp"}, {"T1", "At"}, {"running", "a_run"}, {"level", "zz_level"}, {"drain", "a_drain"},
     {"dead", "z_dead"}, {"leak", "a_leak"}, {"start", "z_start"}, {"stop", "a_stop"},
     {"rising", "m_rise"}, {"steady", "a_steady"}, {"falling", "z_fall"}, {"shut", "z_shut"}},
    {{"V1", "q7"}, {"m", "mode2"}, {"cmd", "c"}, {"flow", "f9"}, {"hi", "h1"}, {"lo", "l0"},
     {"P1", "pmp"}, {"T1", "tnk"}, {"running", "r"}, {"level", "lv"}, {"drain", "d"},
     {"on", "onn"}, {"off", "of"}, {"yes", "y"}, {"no", "n"}, {"pump", "pompe"}, {"tank", "cuve"},
     {"valve", "vanne"}},
};

class ImplicantModels : public DefPassTest {
 protected:
  itms* r = nullptr;

  // Reads the model's definitions and compiles its clauses.
  void load(const ImplicantModel& m) {
    SetUp();
    for (const auto& file : m.files) write(file.first, file.second);
    for (const auto& d : m.declarations) declare(d.first, d.second);
    for (const auto& b : m.bindings) bind(b[0], std::vector<std::string>(b.begin() + 1, b.end()));
    r = new itms();
    captureStdout([&] { r->clauseCompilation(); });
  }

  // The implicant step in the given mode on the loaded model: the ".pi"
  // file written.
  std::string search(const ImplicantModel& m, int mode = 1) {
    std::remove((m.appli + ".pi").c_str());
    captureStdout([&] { EXPECT_EQ(enumAllPI(r, mode, m.appli, comps), 1); });
    return slurp(m.appli + ".pi");
  }
};

// "a b c": the ids of a set as a ".pi" line gives them.
std::string idList(const std::vector<Atom*>& set) {
  std::string out;
  for (Atom* a : set) out += (out.empty() ? "" : " ") + a->id;
  return out;
}

std::vector<ImplicantModel> models() {
  return {valveModel(), pumpTankModel(), forcedModel(), exoExampleModel(TIRVA_EXAMPLE_DIR)};
}

TEST_F(ImplicantModels, FilesAreTheTablesWorkedOutByHandUnderEveryName) {
  for (const ImplicantModel& original : models())
    for (const auto& names : kRenamings) {
      ImplicantModel m = renamed(original, names);
      SCOPED_TRACE(m.appli + " with " + std::to_string(names.size()) + " names changed");
      load(m);
      EXPECT_EQ(canonicalLines(search(m)), canonicalLines(m.table));

      // By brute force, each entry holds every prime implicant among the
      // target's candidates, and nothing else.
      ImplicantOracle oracle(*DataManager::cls);
      ASSERT_FALSE(oracle.tooBig());
      for (const auto& entry : *r->piTable->implicants) {
        Atom* target = reinterpret_cast<Atom*>(entry.first);
        std::vector<std::string> want, got;
        for (const auto& set : oracle.primes(target, searchCandidates(target)))
          want.push_back(target->id + ":" + idList(set));
        for (const Implicant* set : *entry.second) got.push_back(target->id + ":" + idList(*set));
        EXPECT_EQ(canonicalLines(got), canonicalLines(want));
      }
    }
}

TEST_F(ImplicantModels, EverySetWrittenIsAPrimeImplicantInEveryMode) {
  for (const ImplicantModel& m : models())
    for (int mode : {1, 2, 3, 4}) {
      SCOPED_TRACE(m.appli + " in mode " + std::to_string(mode));
      load(m);
      search(m, mode);
      ImplicantOracle oracle(*DataManager::cls);
      EXPECT_EQ(oracle.faults(*r->piTable), std::vector<std::string>{});
    }
}

// The tanks and pumps and the rooms and thermostats of the copy-property
// test, in one, two and four copies, and the random valid models of the
// random-model test (the two seeds of its campaign in the suite), compiled with
// the implicant step on: every set written is a prime implicant. Models
// without targets have nothing to judge. A model with a group of linked
// variables of more than the oracle's limit of value combinations is left
// out; at least one random model must be judged.
TEST_F(ImplicantModels, EverySetWrittenIsAPrimeImplicantInCopiesAndRandomModels) {
  std::vector<ImplicantModel> all;
  struct Subsystem {
    std::string dir;
    std::vector<std::string> types, vars, shown;
    std::vector<size_t> imports;
  };
  const Subsystem subsystems[] = {
      {TIRVA_COPIES_DIR, {"tank", "pump"}, {"T", "P"}, {"tank", "pump"}, {1, 0}},
      {TIRVA_EXAMPLE_DIR, {"room", "therm"}, {"R", "T"}, {"room", "thermostat"}, {1, 0}}};
  for (const Subsystem& s : subsystems)
    for (const std::vector<int>& copies : {std::vector<int>{2}, {1, 2}, {1, 2, 3, 4}}) {
      std::map<std::string, std::string> files;
      std::string mdl = "uses " + s.types[0] + ", " + s.types[1] + ";\n";
      for (int c : copies)
        for (size_t t = 0; t < s.types.size(); ++t)
          mdl += "<" + s.types[t] + "> " + s.vars[t] + std::to_string(c) + ";\n";
      for (int c : copies)
        for (size_t t = 0; t < s.types.size(); ++t)
          mdl += s.vars[t] + std::to_string(c) + "(" + s.shown[t] + std::to_string(c) + ", NULL, NULL, " +
                 s.vars[s.imports[t]] + std::to_string(c) + ");\n";
      files["copies.mdl"] = mdl;
      for (const std::string& t : s.types) files[t + ".def"] = slurp(s.dir + "/" + t + ".def");
      all.push_back(modelOfFiles("copies", files));
    }
  const size_t firstRandom = all.size();
  for (unsigned seed = 1; seed <= 2; ++seed) {
    RandomModel r = randomModel(seed, 5);
    std::map<std::string, std::string> files = r.defs;
    files["rnd.mdl"] = r.mdl;
    all.push_back(modelOfFiles("rnd", files));
  }

  bool randomJudged = false;
  for (size_t i = 0; i < all.size(); ++i) {
    const ImplicantModel& m = all[i];
    SCOPED_TRACE(i < firstRandom ? m.files.at("copies.mdl") : "random model " + std::to_string(i - firstRandom + 1));
    load(m);
    search(m);
    if (r->piTable->implicants->empty()) continue;
    ImplicantOracle oracle(*DataManager::cls);
    if (oracle.tooBig()) continue;
    randomJudged = randomJudged || i >= firstRandom;
    EXPECT_EQ(oracle.faults(*r->piTable), std::vector<std::string>{});
  }
  EXPECT_TRUE(randomJudged);
}

// What the search wrote for the valve before its engine answered from the
// clauses alone: sets that imply nothing, and a set holding a smaller
// implicant.
TEST_F(ImplicantModels, JudgeFlagsSetsThatAreNoPrimeImplicants) {
  load(valveModel());
  auto atom = [](const char* id) { return DataManager::active_atoms->find(id)->second; };
  PiTable table;
  table.addPIAtom(atom("V1.flow=hi"), new ImplicantList{new Implicant{atom("V1.m=ok")}});
  table.addPIAtom(atom("V1.cmd=open"), new ImplicantList{new Implicant{atom("V1.m=ok")},
                                                          new Implicant{atom("V1.m=stuck")}});
  table.addPIAtom(atom("V1.flow=lo"),
                  new ImplicantList{new Implicant{atom("V1.m=stuck"), atom("V1.cmd=open")}});
  ImplicantOracle oracle(*DataManager::cls);
  EXPECT_EQ(oracle.models(), 4.0);  // ok open hi, ok close lo, stuck open lo, stuck close lo
  std::vector<std::string> faults = oracle.faults(table);
  std::sort(faults.begin(), faults.end());
  EXPECT_EQ(faults,
            (std::vector<std::string>{
                "V1.cmd=open <- {V1.m=ok}: no implicant, {V1.cmd=close V1.flow=lo V1.m=ok} satisfies every clause",
                "V1.cmd=open <- {V1.m=stuck}: no implicant, {V1.cmd=close V1.flow=lo V1.m=stuck} satisfies every clause",
                "V1.flow=hi <- {V1.m=ok}: no implicant, {V1.cmd=close V1.flow=lo V1.m=ok} satisfies every clause",
                "V1.flow=lo <- {V1.m=stuck V1.cmd=open}: not prime, {V1.m=stuck} is an implicant",
            }));
}

}  // namespace
