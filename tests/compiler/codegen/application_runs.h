// Runs of an application that a whole-program test built in its directory
// (bin/<app>_xe): the lists its print command gives, and a session of
// steps in simulation or detection, with both output streams merged.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"

// print <list> for each of `lists` ("inp", "mea", "dis"), then quit; the
// files are the application's command line (data files, a display file).
ProgramRun printLists(const std::string& app, const std::vector<std::string>& files,
                      const std::vector<std::string>& lists);

// init, then `steps` steps of `command`: "simul", or "detect" with the
// fault model fault1 and the alarm threshold `threshold`; then quit.
ProgramRun runSteps(const std::string& app, const std::vector<std::string>& files, const std::string& command,
                    int steps, int threshold = 3);
