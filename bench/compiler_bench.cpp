// Timings of the model compiler's prime-implicant step on the example (the
// thermostat and the room, built by hand as the definition passes build
// them and compiled into clauses before the clock runs): as the example
// stands, whose variables hold no target, and with the room's command input
// exogenous, whose three values are then searched. Each run starts without
// an implicant file, so each one searches and writes "therm.pi".
//
// The compiler traces its work on the standard output: main points both
// descriptors at /dev/null and gives the table and the library's errors
// copies of the real ones; the runs' files go to a scratch directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Clause.h"
#include "PiTable.h"
#include "implicant_search.h"
#include "instances.h"
#include "itms.h"
#include "therm_behaviour.h"

namespace {

itms& theReasoner() {
  static itms* r = new itms();
  return *r;
}

// The example compiled into clauses, with its instances listed in `comps`;
// the destructor empties the registry and the list.
struct CompiledExample {
  ThermRoom m;

  explicit CompiledExample(bool exogenousCommand) {
    addExampleBehaviour(m);
    m.cmdin->exo = exogenousCommand;
    m.therm->imported_comps = new std::vector<Comp*>{m.room};
    m.room->imported_comps = new std::vector<Comp*>{m.therm};
    theReasoner().addComp(m.room);
    theReasoner().addComp(m.therm);
    theReasoner().clauseCompilation();
    comps = new std::vector<s_component*>{
        new s_component{new std::string("therm"), new std::string("T1"), nullptr, m.therm, nullptr},
        new s_component{new std::string("room"), new std::string("R1"), nullptr, m.room, nullptr}};
  }

  ~CompiledExample() {
    for (s_component* rec : *comps) {
      delete rec->typeName;
      delete rec->varName;
      delete rec;
    }
    delete comps;
    comps = nullptr;
    DataManager::active_comps->clear();
    DataManager::active_atoms->clear();
    DataManager::active_trans->clear();
    for (Clause* c : *DataManager::cls) delete c;
    DataManager::cls->clear();
  }
};

void searchExample(benchmark::State& state, bool exogenousCommand) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* example = new CompiledExample(exogenousCommand);
    std::remove("therm.pi");
    state.ResumeTiming();
    enumAllPI(&theReasoner(), 1, "therm", comps);
    state.PauseTiming();
    ImplicantList* on = nullptr;
    for (Atom* a : example->m.atoms)
      if (a->id == "R1.cmdin=open") on = theReasoner().piTable->getPIs(a);
    state.counters["implicants of R1.cmdin=open"] = on != nullptr ? static_cast<double>(on->size()) : 0;
    delete example;
    state.ResumeTiming();
  }
}

void BM_ImplicantSearchExample(benchmark::State& state) { searchExample(state, false); }
void BM_ImplicantSearchExampleExogenousCommand(benchmark::State& state) {
  searchExample(state, true);
}

BENCHMARK(BM_ImplicantSearchExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImplicantSearchExampleExogenousCommand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::fflush(stdout);
  std::fflush(stderr);
  int table = dup(STDOUT_FILENO);
  int errors = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (table < 0 || errors < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0 ||
      dup2(null, STDERR_FILENO) < 0) {
    std::perror("tirvacbench");
    return 1;
  }
  close(null);
  char dir[] = "/tmp/tirvacbench.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    dup2(errors, STDERR_FILENO);
    std::perror("tirvacbench");
    return 1;
  }
  std::ofstream out("/dev/fd/" + std::to_string(table));
  std::ofstream err("/dev/fd/" + std::to_string(errors));
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&err);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code failure;
  std::filesystem::remove_all(dir, failure);
  if (failure) err << "tirvacbench: cannot remove " << dir << ": " << failure.message() << "\n";
  return 0;
}
