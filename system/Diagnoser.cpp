// The diagnoser layer of the class chain: construction and the process-wide
// set of "Fail" transitions admitted by the running diagnosis search. The
// layer keeps no data of its own, so building and tearing it down only runs
// the reasoner's constructor and destructor.
#include "Diagnoser.h"

__gnu_cxx::hash_map<int, Transition*>* Diagnoser::redux_diag =
    new __gnu_cxx::hash_map<int, Transition*>();

Diagnoser::Diagnoser() : itms() {}

Diagnoser::~Diagnoser() {}
