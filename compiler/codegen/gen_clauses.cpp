// Clause code: every clause of the model becomes a Clause built in the
// runtime's start-up function (or, past 1000 clauses, in clause files of
// its own, one function per file) and linked to the instances' atoms. A
// clause file's header, written when the file is complete, declares only
// the instances its clauses name and includes only their classes. The
// per-component step also runs the influences and the causal-graph nodes.
#include <cstdio>
#include <set>
#include <string>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "StateVar.h"
#include "gen_state.h"
#include "reserved_names.h"
#include "runtime_head.h"
#include "tirva_own_files.h"
#include "vk_influences.h"

namespace {

// The instances that the clauses of the open clause file name.
std::set<std::string> clNamed;
// The name of its function, init_cl_ followed by it.
std::string clFunction;

std::string instanceOf(const std::string& fullName) { return fullName.substr(0, fullName.find('.')); }

}  // namespace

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
  std::set<std::string> named = {var};
  for (const auto& lit : *cl->literals) {
    Atom* a = lit.second;
    named.insert(instanceOf(a->getStateVar()->getName()));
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
    geneCloseClauseFiles();
    geneClausesFileHeaders(c);
    c->clauseFileCount = 0;
  }
  clNamed.insert(named.begin(), named.end());
  genPut(clCPP, text);
}

bool geneClausesFileHeaders(Comp* c) {
  // The instance and the file number are kept apart by '_': T1 file 10 and
  // T11 file 0 would otherwise both be cl_T110.
  std::string fn = c->var_name + "_" + genNum(clFilesNum);
  std::string base = "cl_" + fn;
  clHFile = runTDir + "/" + base + ".h";
  clCPPFile = runTDir + "/" + base + ".cpp";
  std::string why;
  clH = tirva_openOwnFile(clHFile, why);
  if (clH == nullptr) {
    std::printf("[Error]:Can't create clause file: %s: %s.\n", clHFile.c_str(), why.c_str());
    genFileFailed = true;
    return false;
  }
  clCPP = tirva_openOwnFile(clCPPFile, why);
  if (clCPP == nullptr) {
    std::printf("[Error]:Can't create clause file: %s: %s.\n", clCPPFile.c_str(), why.c_str());
    std::fclose(clH);
    clH = nullptr;
    genFileFailed = true;
    return false;
  }
  clNamed = {c->var_name};
  clFunction = fn;
  // Instances whose pointers live in the start-up file's namespace are
  // reached by clause functions of that namespace.
  const std::string nsOpen = instancesInNamespace ? "namespace " + std::string(kInstanceNamespace) + " {\n" : "";
  genPut(runH, nsOpen + "extern void init_cl_" + fn + " (Scheduler* sMM);\n\t" + (nsOpen.empty() ? "" : "}\n\t"));
  genPut(runT, (nsOpen.empty() ? "" : std::string(kInstanceNamespace) + "::") + "init_cl_" + fn + " (sMM);\n\t");
  genPut(clCPP, "#include \"" + base + ".h\"\n\n" + nsOpen + "void init_cl_" + fn + " (Scheduler* sMM) {\n\t");
  if (cl_files != nullptr) cl_files->push_back("runtime/" + base);
  ++clFilesNum;
  return true;
}

void geneCloseClauseFiles() {
  const std::string ns = kInstanceNamespace;
  genPut(clCPP, instancesInNamespace ? "}\n}\n" : "}\n");
  genPut(clH, clHeaderFor(clNamed));
  genPut(clH, instancesInNamespace ? "\nnamespace " + ns + " { extern void init_cl_" + clFunction + " (Scheduler* sMM); }\n\t"
                                   : "\n\textern void init_cl_" + clFunction + " (Scheduler* sMM);\n\t");
  for (FILE** f : {&clH, &clCPP}) {
    if (*f != nullptr && std::fclose(*f) != 0) {
      if (!genFileFailed)
        std::printf("[Error]: Can't write generated code to %s.\n", (f == &clH ? clHFile : clCPPFile).c_str());
      genFileFailed = true;
    }
    *f = nullptr;
  }
  clNamed.clear();
}
