// Graphviz graph of one component: every mode is a node, every transition an
// edge from its source mode to its target mode, dotted for a "Fail"
// transition and labelled with the command that triggers it and its
// probability. Each drawable transition gives exactly one line; a transition
// without a source or a target mode has no edge to draw and is reported and
// left out, so the file always stays valid dot text.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"
#include "dot_file.h"
#include "dot_output.h"
#include "tirva_own_files.h"

namespace {

// A probability as "%3.2f" would print it, however large the number.
std::string formatProba(double p) {
  int n = std::snprintf(nullptr, 0, "%3.2f", p);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), "%3.2f", p);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// The line of one transition, or false when it names no source mode or no
// target mode.
bool transitionLine(Transition* tr, std::string& line) {
  std::string source, target, cmd;
  if (tr->pre != nullptr && tr->modeVar != nullptr) {
    SignedAtoms* guard = tr->pre->getAllSignedAtoms();
    for (const auto& lit : *guard) {
      Atom* a = lit.second;
      if (a->getStateVar() == tr->modeVar)
        source += a->getValue() + " -> ";
      else if (lit.first && a->getVarType() == "Command")
        cmd = a->getValue();
    }
    delete guard;
  }
  if (tr->post != nullptr && tr->modeVar != nullptr) {
    SignedAtoms* post = tr->post->getAllSignedAtoms();
    for (const auto& lit : *post)
      if (lit.second->getStateVar() == tr->modeVar) target += lit.second->getValue() + " [ ";
    delete post;
  }
  if (source.empty() || target.empty()) return false;
  line = source + target;
  if (tr->type == "Fail") line += "style=dotted,";
  line += " label = \"" + cmd + " (" + formatProba(tr->proba) + ")\" ];\n\t";
  return true;
}

}  // namespace

bool writeDotFile(std::string const& name, std::string const& text) {
  std::string path = name + ".dot";
  std::string why;
  if (tirva_writeOwnFile(path, text, why)) return true;
  std::cerr << "[model_tools] --> cannot write " << path << ": " << why << std::endl;
  return false;
}

void toDot(Comp* c) {
  if (c == nullptr) {
    std::cerr << "[model_tools] --> no component to graph" << std::endl;
    return;
  }
  std::cout << "[model_tools] --> graphing component " << c->name << std::endl;
  std::string text = "digraph " + c->name +
                     " {\n\trankdir=TB;\n\tsize=\"8,5\"\n\torientation=portrait;\n\t"
                     "node [shape = circle];\n\t";
  if (c->transitions != nullptr)
    for (Transition* tr : *c->transitions) {
      if (tr == nullptr) continue;
      std::string line;
      if (transitionLine(tr, line))
        text += line;
      else
        std::cerr << "[model_tools] --> transition " << tr->trans_id << " of " << c->name
                  << " has no source or target mode: not drawn" << std::endl;
    }
  text += "}";
  writeDotFile(c->name, text);
}
