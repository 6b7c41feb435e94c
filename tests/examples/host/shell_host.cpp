// TEST DOUBLE: the executive shell's globals and callbacks that the example's
// start-up test links against, defined as the shell defines them. Only what
// the link needs is here.
#include "tirva_globals.h"

long rt_num = 0;
char diagOut[DIAG_OUT_SIZE];
