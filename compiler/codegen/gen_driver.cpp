// The per-component generation driver: opens the class files of a
// component's type (created for the type's first instance, appended to for
// later ones), runs the generator's pieces in their fixed order, which fixes
// the layout of the class, and closes the class.
#include <string>

#include "Comp.h"
#include "StateVar.h"
#include "Transition.h"
#include "comp_relations.h"
#include "gen_state.h"
#include "runtime_head.h"
#include "tirva_own_files.h"
#include "vk_influences.h"
#include "vk_lists.h"

namespace {

void closeDefFiles() {
  if (defH != nullptr) std::fclose(defH);
  if (defCPP != nullptr) std::fclose(defCPP);
  defH = defCPP = nullptr;
}

}  // namespace

void geneComp(Comp* c) {
  in_gen_types = inVector(c->type, generated_types);
  if (in_gen_types) updateEltsNum(c);
  geneUse(c);
  numInflu = 0;
  clFilesNum = 0;
  const bool discrete = genOption("discrete");
  const bool continuous = genOption("continuous");
  if (!discrete && !in_gen_types) {
    for (s_variable* v : *c->variables) geneVariable(defCPP, defH, c, v);
  } else if (in_gen_types) {
    numVar += static_cast<long>(c->variables->size());
  }
  // Constraint code names the continuous variables' members, which a
  // discrete-only class does not have: it goes with them.
  if (!discrete) {
    if (c->gVars != nullptr) geneGlobVs(defCPP, defH, c->gVars, c);
    if (c->globalCstrs != nullptr) geneGlobCs(defCPP, defH, c->globalCstrs, c);
    if (c->condCstrs != nullptr) geneCondCs(defCPP, defH, c->condCstrs, c);
  }
  const bool clauseFiles = genClauseCount > kClausesInRuntimeFile;
  if (clauseFiles) {
    c->clauseFileCount = 0;
    geneClausesFileHeaders(c);
  }
  GenSeenVars seen;
  for (StateVar* v : *c->stateVariables) geneStateVar(c, v, seen);
  geneConstraints(c);
  numInfluG += numInflu;
  if (!continuous)
    for (Transition* t : *c->transitions) geneTransition(c, t);
  if (!discrete && c->initVars != nullptr) geneInitV(c->initVars, c);
  if (clauseFiles) geneCloseClauseFiles();
  if (!in_gen_types) {
    genPut(defH, "\n};\n");
    genPut(defCPP, "\n}\n");
  }
  c->generated = true;
}

bool qorGenerateDef(Comp* c) {
  defDir = appliPath + "C";
  defHFile = defDir + "/" + c->type + ".h";
  defCPPFile = defDir + "/" + c->type + ".cpp";
  // The type's first instance makes its files anew; a later one appends to
  // the files that one made, never through a link.
  const bool fresh = !inVector(c->type, generated_types);
  auto open = [fresh](const std::string& path, std::string& why) {
    return fresh ? tirva_openOwnFile(path, why) : tirva_appendOwnFile(path, why);
  };
  std::string why;
  defH = open(defHFile, why);
  if (defH == nullptr) {
    // The reason on a line of its own: the line after it is the compiler's own.
    std::printf("%s: %s\n[Error]:Can't create component header file: %s. Exiting.\n", defHFile.c_str(), why.c_str(),
                defHFile.c_str());
    genFileFailed = true;
    return false;
  }
  defCPP = open(defCPPFile, why);
  if (defCPP == nullptr) {
    std::printf("%s: %s\n[Error]:Can't create component body file: %s. Exiting.\n", defCPPFile.c_str(), why.c_str(),
                defCPPFile.c_str());
    closeDefFiles();
    genFileFailed = true;
    return false;
  }
  if (fresh) geneClassHeaders(c->type);
  geneComp(c);
  if ((std::fclose(defH) != 0) | (std::fclose(defCPP) != 0)) {
    std::printf("[Error]:Can't write component files of %s.\n", c->type.c_str());
    genFileFailed = true;
  }
  defH = defCPP = nullptr;
  return !genFileFailed;
}
