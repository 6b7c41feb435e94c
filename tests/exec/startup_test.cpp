// Start-up of an application executable with a discrete-only model whose
// start-up function builds nothing: the discrete time window is checked
// before the model is built; exhausted memory ends the program with its
// message and status 1, never with an uncaught exception.
#include <climits>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "Trajectory.h"
#include "capture.h"
#include "vesk-runt.h"
#include "vk_exec.h"

// Globals of the generated application unit that the linked runtime reads.
s_runtime* tirva_rt = nullptr;
std::string model_name = "window";
bool env_opti = false;
long guards_int = 0;
int Trajectory::twd = 5;

namespace {
int startinitCalls = 0;
// The model's start-up runs out of memory.
bool exhausted = false;
}

void startinit(Scheduler*) {
  ++startinitCalls;
  if (exhausted) throw std::bad_alloc();
}

namespace {

// Runs the start-up with one scenario argument and a window; its status
// and standard error.
int startUp(int window, std::string* err) {
  Trajectory::twd = window;
  char prog[] = "windowrun", scenario[] = "s.sc";
  char* argv[] = {prog, scenario, nullptr};
  int status = 0;
  *err = captureStderr([&] { captureStdout([&] { status = vkStartUp(2, argv); }); });
  Trajectory::twd = 5;
  return status;
}

// A window below 1 is refused with its value and status 1, before the
// model is built; a window of 1 starts the command loop.
TEST(StartUp, DiscreteWindowBelowOneIsRefused) {
  for (int window : {0, -3, INT_MIN}) {
    SCOPED_TRACE(window);
    std::string err;
    EXPECT_EQ(startUp(window, &err), 1);
    EXPECT_EQ(err, "Wrong discrete time window " + std::to_string(window) +
                       ": it must be 1 or more !\n");
    EXPECT_EQ(startinitCalls, 0);
  }
  std::string err;
  EXPECT_EQ(startUp(1, &err), -1);
  EXPECT_EQ(startinitCalls, 1);
  EXPECT_EQ(err.find("Wrong discrete time window"), std::string::npos);
  EXPECT_NE(err.find("Execution parameters: s.sc;"), std::string::npos);
}

// The whole program, with one scenario argument.
void runProgram() {
  char prog[] = "windowrun", scenario[] = "s.sc";
  char* argv[] = {prog, scenario, nullptr};
  vkExecMain(2, argv);
}

// Memory that runs out, whether operator new finds none (the handler the
// program installs) or a std::bad_alloc is thrown on the way (here by the
// model's start-up), ends the program with the runtime's message and
// status 1.
TEST(StartUp, ExhaustedMemoryEndsTheProgramWithItsMessageAndStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* const message = "\nImpossible to allocate any more dynamic memory!!!\n\n$";
  EXPECT_EXIT(
      {
        vkEndOnExhaustedMemory();
        std::new_handler handler = std::get_new_handler();
        if (handler != nullptr) handler();
        std::exit(0);
      },
      testing::ExitedWithCode(1), message);
  EXPECT_EXIT(
      {
        exhausted = true;
        runProgram();
        std::exit(0);
      },
      testing::ExitedWithCode(1), message);
}

}  // namespace
