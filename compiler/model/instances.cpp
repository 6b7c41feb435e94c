// Storage of the application's instance list and discrete-variable list;
// both stay null until the application parser makes them, and every reader
// treats null as empty.
#include "instances.h"

std::vector<s_component*>* comps = nullptr;
std::vector<std::pair<std::string, StateVar*> >* variables_disc = nullptr;
