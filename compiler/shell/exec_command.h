// The build half of the execute command, which the benchmarks time too.
#pragma once

// Compiles the clause files (of a model of more than 1000 clauses) and the
// start-up file side by side, then links the executable bin/<appli>_xe;
// each command is printed as it starts. False after the report of what
// failed.
bool execBuildApplication();
