// The Graphviz file of the causal graph: a node per variable with a node
// (its name with the first "." made "_") and an edge per influence, labelled
// with its rule and coloured by the kind of the node it enters.
#include <cerrno>
#include <cstring>
#include <string>

#include "vk_listings.h"

namespace {

std::string dotName(const char* nom) {
  std::string s = nom;
  std::string::size_type dot = s.find('.');
  if (dot != std::string::npos) s[dot] = '_';
  return s;
}

const char* edgeColour(int ti) {
  switch (ti) {
    case INFL_D: return "color=green4 ];\n";
    case INFL_I: return "color=violetred ];\n";
    case INFL_S: return "color=orange ];\n";
    case INFL_C: return "color=black ];\n";
    case INFL_D2: return "color=red ];\n";
    default: return "];\n";
  }
}

}  // namespace

void geneDotHeaders(FILE* out, const char* appliName) {
  std::fprintf(out, "digraph %s {\n\trankdir=LR;\n\tsize=\"8,5\";\n\tnode [shape = plaintext];\n\t",
               appliName);
}

void dotNode(s_variable* v, FILE* out) {
  const node* n = v->cGraph;
  if (n == nullptr) return;
  std::string name = dotName(v->nom);
  std::fprintf(out, "%s;\n", name.c_str());
  for (long i = 0; i < n->ncause; ++i) {
    const s_influence* infl = n->vcause[i];
    // An influence outside a rule block has no rule: its label is empty.
    std::fprintf(out, "%s -> %s [label = \"%s\",", dotName(infl->cause->nom).c_str(), name.c_str(),
                 infl->rule != nullptr ? infl->rule : "");
    std::fputs(edgeColour(n->ti), out);
  }
}

void dotCGraph(s_arBin* tree, FILE* out) {
  if (tree == nullptr) return;
  dotCGraph(tree->left, out);
  dotNode(tree->var, out);
  dotCGraph(tree->right, out);
}

int writeCGraphDot(const std::string& path, const char* appliName) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "Cannot create the graph file %s: %s\n", path.c_str(), std::strerror(errno));
    return 0;
  }
  geneDotHeaders(out, appliName);
  dotCGraph(dictionary, out);
  std::fprintf(out, "}");
  bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0) failed = true;
  if (failed) {
    std::fprintf(stderr, "Cannot write the graph file %s\n", path.c_str());
    return 0;
  }
  return 1;
}
