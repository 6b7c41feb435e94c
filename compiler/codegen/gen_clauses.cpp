// Clause code: every clause of the model becomes a Clause built in the
// runtime's start-up function (or, past 1000 clauses, in clause files of
// its own, one function per file) and linked to the instances' atoms. The
// per-component step also runs the influences and the causal-graph nodes.
#include <string>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "StateVar.h"
#include "gen_state.h"
#include "runtime_head.h"
#include "vk_influences.h"

void geneConstraints(Comp* c) {
  if (!genOption("continuous")) {
    if (!in_gen_types) genPut(defCPP, "\texternal_clauses = new vector<Clause*>();\n");
    if (c->clauses != nullptr)
      for (Clause* cl : *c->clauses) geneClause(c, cl, nullptr);
  }
  if (!genOption("discrete")) {
    for (s_influence* infl : *c->influences) {
      ++numInflu;
      geneInfluence(defCPP, defH, infl, c);
    }
    numVarG += numVar;
    numNoeud = 0;
    numVar = 0;
    for (s_variable* v : *c->variables) geneNode(defCPP, defH, c, v);
    numNoeudG += numNoeud;
    numNoeud = 0;
    numVar = 0;
  }
}

void geneClause(Comp* c, Clause* cl, StateVar* v) {
  ++numClauses;
  std::string n = genNum(numClauses);
  const std::string& var = c->var_name;
  std::string text = "\n\tClause* cl" + n + " = new Clause (" + var + ");\n";
  for (const auto& lit : *cl->literals) {
    Atom* a = lit.second;
    std::string ref = geneDiscSymbName(a->getStateVar(), c, 1, "", a->value, "", "");
    text += "\tcl" + n + "->addAtomRef(" + ref + ", " + (lit.first ? "true" : "false") + ");\n";
  }
  if (v != nullptr && cl->getInternal())
    text += "\tcl" + n + "->setInternal(1);\n\t" + var + "->" + c->type + "_" + v->getSymbName() +
            "->internal_clauses->push_back(cl" + n + ");\n";
  else
    text += "\tcl" + n + "->setInternal(0);\n\t" + var + "->external_clauses->push_back(cl" + n +
            ");\n\t";
  text += "sMM->cls->push_back (cl" + n + ");\n\t";
  ++c->clauseFileCount;
  if (genClauseCount <= kClausesInRuntimeFile) {
    genPut(runT, text);
    return;
  }
  if (c->clauseFileCount > kClausesInRuntimeFile) {
    genPut(clCPP, "}\n");
    if (clH != nullptr) std::fclose(clH);
    if (clCPP != nullptr) std::fclose(clCPP);
    clH = clCPP = nullptr;
    geneClausesFileHeaders(c);
    c->clauseFileCount = 0;
  }
  genPut(clCPP, text);
}

bool geneClausesFileHeaders(Comp* c) {
  // The instance and the file number are kept apart by '_': T1 file 10 and
  // T11 file 0 would otherwise both be cl_T110.
  std::string fn = c->var_name + "_" + genNum(clFilesNum);
  std::string base = "cl_" + fn;
  clHFile = runTDir + "/" + base + ".h";
  clCPPFile = runTDir + "/" + base + ".cpp";
  clH = std::fopen(clHFile.c_str(), "w");
  if (clH == nullptr) {
    std::printf("[Error]:Can't create clause file: %s.\n", clHFile.c_str());
    genFileFailed = true;
    return false;
  }
  clCPP = std::fopen(clCPPFile.c_str(), "w");
  if (clCPP == nullptr) {
    std::printf("[Error]:Can't create clause file: %s.\n", clCPPFile.c_str());
    std::fclose(clH);
    clH = nullptr;
    genFileFailed = true;
    return false;
  }
  genPut(clH, cl_header);
  genPut(runH, "extern void init_cl_" + fn + " (Scheduler* sMM);\n\t");
  genPut(runT, "init_cl_" + fn + " (sMM);\n\t");
  genPut(clH, "\n\textern void init_cl_" + fn + " (Scheduler* sMM);\n\t");
  genPut(clCPP, "#include \"" + base + ".h\"\n\nvoid init_cl_" + fn + " (Scheduler* sMM) {\n\t");
  if (cl_files != nullptr) cl_files->push_back("runtime/" + base);
  ++clFilesNum;
  return true;
}
