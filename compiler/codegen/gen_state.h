// State of the code generator: the class and runtime files being written,
// the text accumulators that the runtime file's tail writes out, and the
// counters that number generated records across components. Compile resets
// the per-compile part (genResetCompile); the rest lives for the program.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class Clause;
class Comp;
class StateFormula;
class StateVar;
class Transition;
struct s_cond;
struct s_expr;
struct s_gVar;
struct s_influence;
struct s_initVar;
struct s_variable;
struct s_listveskExpr;
struct s_listveskGVar;
struct s_listveskInitVar;

// Types whose class text exists, in the order first generated (by compile).
extern std::vector<std::string>* generated_types;
// The component being generated is a later instance of a written type.
extern bool in_gen_types;
// The class files of the component being generated, and their paths.
extern FILE* defH;
extern FILE* defCPP;
extern std::string defDir, defHFile, defCPPFile;
// The runtime file and its header, open for appending during compile.
extern FILE* runT;
extern FILE* runH;
// The open clause pair of the current component (large models only).
extern FILE* clH;
extern FILE* clCPP;
extern std::string runTDir, clHFile, clCPPFile;

// Accumulators written out by the runtime file's tail.
extern std::string cross_ref, nodestr, condstr, initstr, gvarstr, condcstr, globstr,
    mfexprstr;
// condi index of the condition entered last, in decimal.
extern std::string posCond;

// Per-compile counters (numInflu and numCond live with the influences).
extern long numInfluG, numVar, numVarG, numNoeud, numNoeudG, numGv, numInit, numGVar,
    numGVarSV, numGlobC, numCondC, numMFExpr, numExpr;
// Program-wide counters: clauses, transitions and state formulas written.
extern long numClauses, numTransitions, numStf;
// Next clause file of the current component.
extern long clFilesNum;
// The model's clause count (0 without a reasoner); above 1000 the clauses
// go into clause files.
extern long genClauseCount;
const long kClausesInRuntimeFile = 1000;
// The time step given to compile.
extern double timeStep;
// The clause files written by the last compile ("runtime/cl_<comp><n>",
// without extension), which execute builds; null until the shell creates it.
extern std::vector<std::string>* cl_files;
// The numbers of input, measure and display variables that the runtime
// file's tail counted at compile (all 0 after a discrete-only compile):
// they decide which data files execute passes to the application.
extern long numInput;
extern long numMeasure;
extern long numDisplay;
// Set when a generated file could not be created or written: compile fails.
extern bool genFileFailed;

// Empties the accumulators and zeroes the per-compile counters.
void genResetCompile();
// Writes text unchanged; a failed write marks genFileFailed once reported.
void genPut(FILE* f, const std::string& text);
// Numbers as the generated text writes them.
std::string genNum(long v);
// A double as generated code writes it: the shortest "%g"-like text that
// reads back as v, DBL_MAX / -DBL_MAX for the extreme doubles.
std::string genG(double v);
// Whether the option of that name is set (read at each test).
bool genOption(const char* key);

// The runtime file's tail: the continuous tables and record, the globals,
// or the discrete-only tail; closes runT and runH.
int qorGenerateRunT();
void geneDiscreteTail();

// Cross-component names (the thing's owner is found from its full name).
std::string geneContSymbName(s_variable* v, Comp* c, int mode, const std::string& s1,
                             const std::string& s2, const std::string& s3);
std::string geneDiscSymbName(StateVar* v, Comp* c, int mode, const std::string& p4,
                             const std::string& p5, const std::string& p6,
                             const std::string& p7);
std::string geneCondName(s_cond* cond, Comp* c, long mode, const std::string& s1);
// The owner's references need a fix-up statement after all instances exist:
// owner is another instance whose type c's type reaches, or c's command
// source.
bool genNeedsFixup(Comp* c, Comp* owner);

// The driver: writes or extends the class files of one instance (false,
// after a report, when a file cannot be created or written), and runs the
// pieces for it.
bool qorGenerateDef(Comp* c);
void geneComp(Comp* c);

// Class skeleton.
void geneClassHeaders(const std::string& type);
void geneUse(Comp* c);

// Continuous variables that already received their condition arrays in the
// component being generated, with the slots each has given out so far, and
// whether init() has made the vector of exported commands.
struct GenSeenVars {
  std::vector<s_variable*> vars;
  std::vector<long> related;
  bool cmdOut = false;
};

// Discrete pieces.
void geneStateVar(Comp* c, StateVar* v, GenSeenVars& seen);
void geneConstraints(Comp* c);
void geneClause(Comp* c, Clause* cl, StateVar* v);
bool geneClausesFileHeaders(Comp* c);
// Ends the open clause file pair: the function's closing brace, the header
// (the instances its clauses name, then the function's declaration).
void geneCloseClauseFiles();
void geneTransition(Comp* c, Transition* t);
void geneStateformula(Comp* c, StateFormula* f, const std::string& tn, bool isPre);

// Continuous pieces.
std::string geneCondition(FILE* cpp, FILE* h, s_cond* cond, Comp* comp, long mode,
                          const std::string& prefix);
void geneExpr(FILE* cpp, FILE* h, s_expr* e, Comp* comp, bool flag);
long geneGVar(FILE* cpp, FILE* h, s_gVar* gv, Comp* comp);
void geneGlobVs(FILE* cpp, FILE* h, s_listveskGVar* list, Comp* comp);
void geneGlobCs(FILE* cpp, FILE* h, s_listveskExpr* list, Comp* comp);
void geneCondCs(FILE* cpp, FILE* h, s_listveskExpr* list, Comp* comp);
void geneInitV(s_listveskInitVar* list, Comp* comp);
void geneInfluence(FILE* cpp, FILE* h, s_influence* infl, Comp* comp);
void geneVariable(FILE* cpp, FILE* h, Comp* comp, s_variable* var);
void geneNode(FILE* cpp, FILE* h, Comp* comp, s_variable* var);
// The history window of a variable in cells: its longest delay in steps
// plus the continuous window.
long genWindowCells(const s_variable* var);
// What the class of c's type gives the variable or influence at index i,
// taken over every instance of the type: the window in cells, whether the
// variable has a causal-graph node, the activation history's length.
long genClassWindowCells(Comp* c, size_t i);
bool genClassHasNode(Comp* c, size_t i);
long genClassCondHistory(Comp* c, size_t i);
// Forgets the node layouts of the classes written so far (a new compile).
void genResetNodes();
// Whether every history of the loaded model fits kMaxHistoryCells at the
// time step: each delay in steps, each variable's window, each influence's
// activation history. False after reporting each one that does not.
bool genHistoriesFit(double step);
