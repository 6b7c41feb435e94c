// The compiler's command table and its help texts. The print and graph
// entries take their long help texts at static initialisation, before main.
#include "gen_state.h"
#include "tirva_shell.h"

const char* usage = "Usage: tirva (-{hyb,disc}) <file.mdl>";

const char* printDoc =
    "Print data structures:\n"
    "\t\tdic\tprint continuous variables\n"
    "\t\tinf\tinfluences\n"
    "\t\tcond\tconditions defined in discrete variables\n"
    "\t\tco\tlist of components in the model\n"
    "\t\tco + name\tcomponent variables, constraints and transitions\n"
    "\t\ttoms\tall boolean propositions in the model (compiled model only)\n"
    "\t\tgra\tcausal graph (compiled model only)\n"
    "\t\tupd\tupdating sequence\n"
    "\t\tglo\tglobal constraints\n"
    "\t\tcdc\tconditions as constraints\n"
    "\t\tinit\tinitializations\n";

const char* graphDoc =
    "make figures of causal graph and components:\n"
    "\t\tcg\tcausal graph\n"
    "\t\t<comp> component\n";

// Not const, because tableDocs writes into it: a null doc marks a row whose long text is filled in
// there. The row with a null name ends the table, and a row placed after it would not be reached.
vkCom cde[] = {
    {"quit", vkQuit, "Quit Tirva"},
    {"q", vkQuit, "shortcut to quit"},
    {"help", vkHelp, "Get Help"},
    {"#", vkComment, "Comment line"},
    {"load", vkLoad, "Load an application"},
    {"compile", vkCompile, "Compile and generate C code"},
    {"execute", vkExec, "Launch runtime"},
    {"exec", vkExec, "shortcut to execute"},
    {"print", vkPrint, nullptr},
    {"p", vkPrint, "shortcut to print"},
    {"graph", vkGraph, nullptr},
    {"g", vkGraph, "shortcut to graph"},
    {"reload", vkReload, "Load same application again"},
    {"unload", vkUnload, "Unload an application"},
    {"system", vkSystem, "Issue a shell command"},
    {"options", vkOptions, "Option menu"},
    {nullptr, nullptr, nullptr},
};


namespace {

// The bool exists only so that its initialiser runs the lambda. The table and the texts are
// constant-initialised, hence already in place when it runs.
const bool tableDocs = [] {
  for (vkCom* c = cde; c->name != nullptr; ++c) {
    // Matching on the handler and a null doc gives "print" the long text, while "p" has the same
    // handler but keeps its own short one.
    if (c->func == vkPrint && c->doc == nullptr) c->doc = printDoc;
    if (c->func == vkGraph && c->doc == nullptr) c->doc = graphDoc;
  }
  // compileGenerate clears this vector rather than making one. Initialisers in other source files
  // have no fixed order relative to this one, so they can't count on it.
  cl_files = new std::vector<std::string>;
  return true;
}();

}  // namespace
