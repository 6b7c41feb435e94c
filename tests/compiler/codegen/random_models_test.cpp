// A campaign of random valid models (random_models.h): each is compiled by
// the installed compiler, its generated sources build without a warning,
// and the application, built with the sanitizers, runs init and a short
// simulation to its end without a crash or a sanitizer report. The campaign
// is RANDOM_MODELS models (2 by default) from the seed RANDOM_SEED (1 by
// default); `make random-models` runs a long one. Each failure names its
// seed; with RANDOM_KEEP set to a directory, a failing model's files are
// copied there under its seed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "random_models.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const int STEPS = 5;

long fromEnvironment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

class RandomModels : public CompileCommand {
 protected:
  // What went wrong with one model; empty when nothing did.
  static std::string tryModel(const std::string& installation, unsigned seed) {
    RandomModel m = randomModel(seed, STEPS);
    for (const char* d : {"inp", "obs", "disp", "tmp", "bin", "C", "runtime", "fig"}) fs::create_directories(d);
    writeFile("rnd.mdl", m.mdl);
    for (const auto& d : m.defs) writeFile(d.first, d.second);
    ProgramRun c = tirvaOn(installation, {"rnd.mdl"}, "compile\nquit\n");
    if (c.out.find("Application \"rnd\" compiled.\n") == std::string::npos)
      return "not compiled (status " + std::to_string(c.status) + "):\n" + c.out.substr(c.out.size() > 3000 ? c.out.size() - 3000 : 0) + c.err;
    std::string warnings = generatedWarnings(installation, "rnd");
    if (!warnings.empty()) return "warnings:\n" + warnings;
    buildFromScript("rnd.build");
    if (HasFatalFailure()) return "not built";
    std::vector<std::string> args;
    if (m.inputs > 0) {
      writeFile("inp/u.dat", m.inputLines);
      args.push_back("u.dat");
    }
    if (m.measures > 0) {
      writeFile("obs/y.dat", m.measureLines);
      args.push_back("y.dat");
    }
    args.push_back("rnd.dsp");
    if (!m.scenario.empty()) {
      writeFile("inp/rnd.scn", m.scenario);
      args.push_back("rnd.scn");
    }
    // Both streams in one. A simulation may ask whether to go on: the line
    // "# y" says yes to it, and is a comment when nothing was asked (a "y"
    // would then be an unknown command, which fails the session).
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", "bin/rnd_xe"});
    ProgramRun r = runProgram("/bin/sh", args, "init\nsimul " + std::to_string(STEPS) + "\n# y\nquit\n");
    const std::string tail = r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    if (r.status != 0) return "run ended with status " + std::to_string(r.status) + ":\n" + tail;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
      if (r.out.find(report) != std::string::npos) return std::string("sanitizer report:\n") + tail;
    if (r.out.find("writing ") == std::string::npos) return "no display file written:\n" + tail;
    return "";
  }
};

TEST_F(RandomModels, CompileBuildWithoutWarningsAndRunUnderTheSanitizers) {
  const std::string installation = tirvadir_;
  const long count = fromEnvironment("RANDOM_MODELS", 2);
  const long first = fromEnvironment("RANDOM_SEED", 1);
  long failed = 0;
  for (long i = 0; i < count; ++i) {
    const unsigned seed = static_cast<unsigned>(first + i);
    const fs::path work = "seed" + std::to_string(seed);
    fs::create_directories(work);
    std::string why;
    {
      InDirectory in(work);
      why = tryModel(installation, seed);
    }
    if (why.empty()) {
      fs::remove_all(work);
      continue;
    }
    ++failed;
    const std::string kept = keepFailingModel(work.string());
    ADD_FAILURE() << "model of seed " << seed << kept << ": " << why;
  }
  std::printf("%ld random models from seed %ld: %ld passed, %ld failed\n", count, first, count - failed, failed);
}

}  // namespace
