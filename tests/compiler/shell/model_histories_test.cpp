// The condition histories of every application model of the tests, loaded
// as the compiler loads them, against the enumeration of every simple path
// back from the measures. Each model is loaded in a child process, since
// load runs once per program.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history_oracle.h"
#include "qor_conf.h"
#include "tirva_shell.h"
#include "vk_objet.h"
#include "vk_variable.h"

namespace fs = std::filesystem;

namespace {

struct Model {
  const char* dir;
  const char* file;
};

struct Compared {
  int status;   // 0 when the histories agreed, else the stage that failed
  long needed;  // the histories' sum over the time steps
};

// In a child, in a copy of the model's directory: load, compile the causal
// graph, then compare the histories at three time steps.
Compared compareInChild(const Model& m) {
  std::string scratch = fs::path(m.dir).filename().string();
  fs::create_directory(scratch);
  for (const auto& entry : fs::directory_iterator(m.dir))
    if (entry.path().extension() == ".mdl" || entry.path().extension() == ".def")
      fs::copy_file(entry.path(), scratch + "/" + entry.path().filename().string(),
                    fs::copy_options::overwrite_existing);
  for (const char* d : {"tmp", "bin", "C", "runtime", "fig"}) mkdir((scratch + "/" + d).c_str(), 0755);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(scratch.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(90);
    objInit();
    config_init();
    std::vector<char> file(m.file, m.file + std::strlen(m.file) + 1);
    if (vkLoad(file.data()) != 0) _exit(91);
    if (compileCausalGraph(dictionary, 1.0) != 1) _exit(92);
    long needed = 0;
    for (double step : {1.0, 0.5, 0.1}) {
      std::vector<long> want = history_oracle::enumerated(step);
      std::vector<long> got = history_oracle::computed(step);
      if (got != want) _exit(93);
      for (long n : got) needed += n;
    }
    FILE* f = std::fopen("../needed", "w");
    if (f == nullptr) _exit(94);
    std::fprintf(f, "%ld\n", needed);
    std::fclose(f);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Compared c{WIFEXITED(status) ? WEXITSTATUS(status) : -1, -1};
  if (FILE* f = std::fopen("needed", "r")) {
    if (std::fscanf(f, "%ld", &c.needed) != 1) c.needed = -1;
    std::fclose(f);
    std::remove("needed");
  }
  return c;
}

TEST(ModelHistories, EveryModelOfTheTestsAgreesWithThePathEnumeration) {
  const Model models[] = {
      {THERM_EXAMPLE_DIR, "therm.mdl"}, {PLANT_DIR, "plant.mdl"}, {LONGWIN_DIR, "pipe.mdl"},
      {TWIN_DIR, "twin.mdl"},           {TANK_DIR, "tank.mdl"},
  };
  for (const Model& m : models) {
    Compared c = compareInChild(m);
    EXPECT_EQ(c.status, 0) << m.dir;
    EXPECT_GE(c.needed, 0) << m.dir;
  }
  // The example's loop through its measure needs histories: the comparison
  // is not one of zeros only.
  EXPECT_GT(compareInChild(models[0]).needed, 0);
}

}  // namespace
