// Command variable: a state variable of kind "Command", possibly exogenous.
#pragma once

#include "StateVar.h"

class CommandVar : public StateVar {
 public:
  bool exo;        // exogenous: the reasoner stops entering propositions at it
  bool pi_target;  // used by the compiler's prime-implicant search only

  CommandVar();
  CommandVar(std::string name, std::set<std::string> values, std::string def);
  CommandVar(std::string name, std::set<std::string> values, std::string def, Comp* c);
  CommandVar(std::string name, std::set<std::string> values, std::string def, Comp* c, bool observed);
};
