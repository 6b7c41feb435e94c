// Entry point of the model compiler tirva: its shell.
#include <cstdlib>

#include "tirva_shell.h"

int main(int argc, char** argv) { std::exit(vkCompilerMain(argc, argv)); }
