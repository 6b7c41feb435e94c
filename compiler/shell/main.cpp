// Entry point of the model compiler tirva: its shell.
#include <cstdlib>

#include "tirva_shell.h"

// The compiler builds the model's records once and keeps them until the
// program ends, without freeing what the passes stop pointing at; under the
// address sanitizer the end of the program is therefore not a leak check.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) { std::exit(vkCompilerMain(argc, argv)); }
