// Entry point of every application executable: the executive shell.
#include <cstdlib>

#include "vk_exec.h"

int main(int argc, char** argv) { std::exit(vkExecMain(argc, argv)); }
