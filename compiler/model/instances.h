// The application's instances and discrete variables, as the application
// parser and the variables pass record them and the look-ups read them.
// Kept beside the components so that the look-ups need no parser.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Comp;
class StateVar;

// One instance of the application file.
struct s_component {
  std::string* typeName;           // the component type
  std::string* varName;            // the instance's variable name
  std::string* displayName;        // the first bound argument; null until the binding
  Comp* comp;                      // made by the variables pass
  std::vector<std::string>* args;  // bound arguments after the display name; null until the binding
};

// The instances in declaration order; null until the uses list makes it.
extern std::vector<s_component*>* comps;
// (full name, variable) of every discrete variable the variables passes
// made, in the order they made them; null until the uses list makes it.
extern std::vector<std::pair<std::string, StateVar*> >* variables_disc;
