// The installation as the start-up finds it: TIRVADIR, the host type of its
// config.txt and the program that reload and unload restart. The option
// store reads its installation file from here.
#include "tirva_shell.h"

std::string veskDir;
std::string hostType;
std::string vkBinDir;
std::string vkPath;
