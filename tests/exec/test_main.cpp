// The test programs of the shell bring their own main: tirvaexec holds the
// executable's main, which a linker would otherwise take from the library
// before it reaches GoogleTest's.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
