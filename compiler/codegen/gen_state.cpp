// The code generator's globals and the small helpers every piece uses. A
// write that fails is reported once per file name and fails the compile.
#include "gen_state.h"

#include <cstdio>

#include "gen_instances.h"
#include "qor_conf.h"
#include "runtime_head.h"
#include "vk_objet.h"

std::vector<std::string>* generated_types = nullptr;
bool in_gen_types = false;
FILE* defH = nullptr;
FILE* defCPP = nullptr;
std::string defDir, defHFile, defCPPFile;
FILE* runT = nullptr;
FILE* runH = nullptr;
FILE* clH = nullptr;
FILE* clCPP = nullptr;
std::string runTDir, clHFile, clCPPFile;

std::string cross_ref, nodestr, condstr, initstr, gvarstr, condcstr, globstr, mfexprstr;
std::string posCond;

long numInfluG = 0, numVar = 0, numVarG = 0, numNoeud = 0, numNoeudG = 0, numGv = 0,
     numInit = 0, numGVar = 0, numGVarSV = 0, numGlobC = 0, numCondC = 0, numMFExpr = 0,
     numExpr = 0;
long numClauses = 0, numTransitions = 0, numStf = 0;
long clFilesNum = 0;
long genClauseCount = 0;
double timeStep = 1.0;
std::vector<std::string>* cl_files = nullptr;
long numInput = 0;
long numMeasure = 0;
long numDisplay = 0;
bool genFileFailed = false;

// Must run before the first component of a compile is generated: the accumulators grow by
// appending, so leftover text would reach the next runtime file.
void genResetCompile() {
  cross_ref.clear();
  nodestr.clear();
  condstr.clear();
  initstr.clear();
  gvarstr.clear();
  condcstr.clear();
  globstr.clear();
  mfexprstr.clear();
  posCond.clear();
  numInfluG = numVar = numVarG = numNoeud = numNoeudG = numGv = 0;
  numInit = numGVar = numGVarSV = numGlobC = numCondC = numMFExpr = 0;
  // A failure in an earlier compile must not fail this one.
  genFileFailed = false;
  genResetNodes();
  genResetInstances();
}

namespace {

// The path of a file the generator writes, for its messages.
std::string pathOf(FILE* f) {
  // Files are recognised by their open handle, so the globals must still hold it; an unknown
  // handle gives an empty path.
  if (f == defH) return defHFile;
  if (f == defCPP) return defCPPFile;
  if (f == runT) return runtimeSourcePath();
  if (f == runH) return runtimeHeaderPath();
  if (f == clH) return clHFile;
  if (f == clCPP) return clCPPFile;
  return "";
}

}  // namespace

void genPut(FILE* f, const std::string& text) {
  // A null file means it was never opened or is already closed. Only the flag is set; no message
  // is printed here.
  if (f == nullptr) {
    genFileFailed = true;
    return;
  }
  // A short write counts as a failure. The message depends on the flag being clear, so after any
  // earlier failure later ones stay silent.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    if (!genFileFailed) std::printf("[Error]: Can't write generated code to %s.\n", pathOf(f).c_str());
    genFileFailed = true;
  }
}

std::string genNum(long v) { return std::to_string(v); }

std::string genG(double v) { return geneRealText(v); }

// Only values above 0 count as set; 0 and negative values read as off.
bool genOption(const char* key) { return conf_get(key) > 0; }
