// Entry points of the two passes over a component definition file. The
// application parser runs the variables pass for every declaration and the
// behaviour pass for every binding; both end the program on any error.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Comp;
class StateVar;

struct parser_control {
  std::vector<std::pair<std::string, StateVar*> >* variables_disc;
  const char* file;
};

// Variables pass: creates and returns the instance's component (null when
// the parse failed). comp_var_name must be set.
Comp* parseDef(parser_control control, const char* file);
int varsHybridParserparse(void* control);
long varsHybridParserln();

// Behaviour pass over path for the instance c bound with arguments a (after
// the display name); sets c's behaviourParsed.
void parseHybridDefFile(const char* path, std::vector<std::string>* a, Comp* c);
// Continuous-only load: the model file as a statement list, attached to
// the component c. 0 when accepted.
int parseContFile(const char* path, Comp* c);
int DefHybridParserparse();
long DefHybridParserln();
