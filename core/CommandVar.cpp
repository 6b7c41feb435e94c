// Command variables: every constructor sets the kind and clears both flags.
#include "CommandVar.h"

CommandVar::CommandVar() : exo(false), pi_target(false) {
  type = "Command";
  guard_count = 0;
}

// The base constructor checks def against the domain. The kind is assigned in the body because
// type is a member of StateVar, which a derived class cannot name in its initializer list.
CommandVar::CommandVar(std::string n, std::set<std::string> v, std::string def)
    : StateVar(std::move(n), std::move(v), std::move(def)), exo(false), pi_target(false) {
  type = "Command";
  guard_count = 0;
}

CommandVar::CommandVar(std::string n, std::set<std::string> v, std::string def, Comp* c)
    : StateVar(std::move(n), std::move(v), std::move(def), c), exo(false), pi_target(false) {
  type = "Command";
  guard_count = 0;
}

// The only form that passes on obsFlag, without which matchObs accepts whatever the current state
// is.
CommandVar::CommandVar(std::string n, std::set<std::string> v, std::string def, Comp* c,
                       bool obsFlag)
    : StateVar(std::move(n), std::move(v), std::move(def), c, obsFlag), exo(false),
      pi_target(false) {
  type = "Command";
  guard_count = 0;
}
