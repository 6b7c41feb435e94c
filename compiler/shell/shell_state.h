// The loaded application as the compiler's commands see it: the paths that
// load derives from the .mdl file and the state flags of load, compile and
// execute (0 at start). appliPath and appliName are the parsers'
// (runtime_head.h), set by load.
#pragma once

#include <string>

extern std::string fileIn;    // the .mdl path given to load
extern std::string tmpDir;    // appliPath + "tmp/"
extern std::string figDir;    // appliPath + "fig/"
extern std::string apBinDir;  // appliPath + "bin/"
extern int loaded;
extern int compiled;
extern int executed;

// dot -Tps fig/<name>.dot -o fig/<name>.ps under figDir, as a child
// process: 1 when it succeeded, else 0 after a report on standard error.
int vkDotPs(const std::string& name);
// The conversion, then the viewer gv in the background.
void launchPs(const std::string& name);
