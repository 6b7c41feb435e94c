// Rules of the generator that the example does not reach, on small models
// read by the definition passes.
#include <string>

#include "codegen_fixture.h"
#include "gen_state.h"
#include "vk_cgraph.h"

namespace {

TEST(Delays, StepsAndWindows) {
  struct Case {
    double delay, step;
    long steps;
  } cases[] = {{1.2, 0.5, 3}, {1.0, 0.5, 2}, {2.0, 0.5, 4}, {2.5, 1.0, 3}, {0.0, 1.0, 0}, {1.0, 1.0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.delay) + " / " + std::to_string(c.step));
    EXPECT_EQ(delaySteps(c.delay, c.step), c.steps);
  }
}

}  // namespace
