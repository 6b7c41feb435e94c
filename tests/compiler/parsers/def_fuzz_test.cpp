// Mutation run over the example's definition files: each damaged file is
// loaded by both passes in a child process, which must either accept it
// (status 0) or refuse it with a message (status 1), never crash, trip a
// sanitizer or hang. A short run from a fixed seed is a test; the variable
// TIRVA_DEF_FUZZ_COUNT sets a longer one, TIRVA_DEF_FUZZ_SEED another seed.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "def_fixture.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kFragments[] = {"(", ")", "{", "}", ";", ",", "&", "|", "!", "=", "!=", "<", ">=",
                               "\"", "/*", "*/", "\n", "\r", "Next", "Idle", "Nominal", "Fail",
                               "CondVar c(", "ModeVar", "others: ", "uses ", "shared(", "c-",
                               "cin:", "1e5", "1d5", "-oo", "+oo", "[", "]", "-S->", "-D2->",
                               "gain", "delay", "in", "init", "T.", "R.", "cmdin", "x", "%",
                               "instance", "model", "Component", "\"room\"", "\xff", "0.5 0.1"};

std::string mutate(std::string text, std::mt19937& rng) {
  int edits = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < edits && !text.empty(); ++k) {
    std::size_t at = rng() % text.size();
    switch (rng() % 5) {
      case 0: text.erase(at, 1 + rng() % 8); break;
      case 1: text.insert(at, kFragments[rng() % (sizeof kFragments / sizeof *kFragments)]); break;
      case 2: text[at] = static_cast<char>(rng() % 256); break;
      case 3: text.insert(at, text.substr(rng() % text.size(), rng() % 40)); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

class DefFuzz : public DefPassTest {};

TEST_F(DefFuzz, DamagedExampleFilesAreAcceptedOrRefused) {
  const std::string room = slurp(std::string(TIRVA_EXAMPLE_DIR) + "/room.def");
  const std::string therm = slurp(std::string(TIRVA_EXAMPLE_DIR) + "/therm.def");
  long count = 120;
  if (const char* env = std::getenv("TIRVA_DEF_FUZZ_COUNT")) count = std::atol(env);
  unsigned seed = 18;
  if (const char* env = std::getenv("TIRVA_DEF_FUZZ_SEED")) seed = static_cast<unsigned>(std::atol(env));
  std::mt19937 rng(seed);
  long accepted = 0;
  for (long n = 0; n < count; ++n) {
    bool roomSide = rng() % 2 == 0;
    std::string damaged = mutate(roomSide ? room : therm, rng);
    write("room.def", roomSide ? damaged : room);
    write("therm.def", roomSide ? therm : damaged);
    ChildRun run = runInChild([this] {
      if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(4);
      alarm(20);
      SetUp();
      // A pass that gives no component stops the load, as the
      // application parser does.
      if (declare("room", "R1") == nullptr || declare("therm", "T1") == nullptr) std::_Exit(1);
      bind("R1", {"room", "0", "0", "T1"});
      bind("T1", {"thermostat", "0", "0", "R1"});
    });
    bool sanitizer = run.err.find("Sanitizer") != std::string::npos ||
                     run.err.find("runtime error:") != std::string::npos;
    ASSERT_TRUE((run.status == 0 || run.status == 1) && !sanitizer)
        << "input " << n << " status " << run.status << "\n" << damaged << "\n---\n" << run.err;
    if (run.status == 0) ++accepted;
  }
  RecordProperty("inputs", static_cast<int>(count));
  RecordProperty("accepted", static_cast<int>(accepted));
}

}  // namespace
