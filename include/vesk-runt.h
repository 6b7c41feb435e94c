// The continuous runtime record of an application and the records it points
// to, with the small operations that generated start-up code calls on them.
// Plain C records: generated code fills them field by field, by name, and
// writes a range as a literal in field order. Counts are long; a count of 0
// goes with a null array.
#pragma once

#include <cfloat>  // DBL_MAX: generated code writes the infinite bounds with it
#include <cstring>
#include <map>
#include <vector>

#include "eqbool.h"
#include "listvesk.h"

class Atom;
class Transition;

// Enumerations. Each has int as its fixed underlying type, so that any value
// that generated code writes as a cast ("(objType)0") is a valid value.

// Kind of a value object.
enum objType : int {
  OBJ_UNSET = 0,  // history and scratch cells before their first assignment
  OBJ_REAL = 1,
  OBJ_RANGE = 2,
  OBJ_WORD = 3,   // a 32-bit integer value
};

// Kind of an influence, and of the causes of a causal-graph node (0: none).
enum influType : int {
  INFL_DYNAMIC = 1,   // first-order dynamic, printed "D"
  INFL_INTEGRAL = 2,  // "I"
  INFL_STATIC = 3,    // "S"
  INFL_CONSTANT = 4,  // "C"
  INFL_DYNAMIC2 = 5,  // second-order dynamic, "D2"
};

// Kind of a condition.
enum condType : int {
  COND_UNSET = 0,  // fresh from mkCond
  COND_CONSTANT = 1,
  COND_COMPARISON = 2,
  COND_OR = 3,
  COND_AND = 4,
  COND_NOT = 5,
  COND_ATOM = 6,  // a discrete atom; its truth is written by the discrete side
  COND_EXPRESSION = 7,
};

// Operator of a comparison or expression condition.
enum opRel : int {
  REL_EQ = 1,  // "="
  REL_NE = 2,  // "!="
  REL_LE = 3,  // "<="
  REL_LT = 4,  // "<"
  REL_GE = 5,  // ">="
  REL_GT = 6,  // ">"
  REL_IN = 7,  // "in"
};

// Truth value in the activation histories of influences.
enum boolVal : int { BV_FALSE = 0, BV_TRUE = 1 };

// Kind of a global-constraint variable.
enum gVarType : int {
  GV_AUXILIARY = 0,     // value held only in its object; uv.var null
  GV_VARIABLE = 1,      // a model variable, uv.var
  GV_INTERMEDIATE = 2,  // uv.num holds its number; printed "InTeRm<number>"
};

// Kind of an expression node.
enum exprType : int {
  EX_CONSTANT = 0,
  EX_LEAF = 1,  // a global-constraint variable
  EX_PLUS = 2,
  EX_MINUS = 3,
  EX_TIMES = 4,
  EX_DIVIDE = 5,
  EX_POWER = 6,  // "**"
  EX_NEGATE = 7,
};

// Truth value of a condition: 0 false, 1 true.
typedef int boolean;

struct s_Objet;
struct s_Variable;
struct s_Influence;
struct s_CGraph;
struct s_Condition;
struct s_InitVar;
struct s_GVar;
struct s_Expr;
struct s_runtime;
struct s_WindowStore;

// Handles: generated code and the runtime hold every record through these.
typedef s_Objet* objet;
typedef s_Variable* variable;
typedef s_Influence* influence;
typedef s_CGraph* cGraph;
typedef s_Condition* condition;
typedef s_InitVar* initVar;
typedef s_GVar* gVar;
typedef s_Expr* expr;
typedef s_runtime* runtime;

// Records of one fault isolation (defined below, after Conflict): a
// misbehaving measure with its conflict sets, a behaving one, and a
// soft-conflict variable.
struct MisbVar;
struct OkVar;
struct SoftVar;

// An interval, passed and stored by value; generated code writes it as the
// literal {inf, sup, infClosed, supClosed}. -DBL_MAX and DBL_MAX stand for
// the infinities.
typedef struct range {
  double inf;
  double sup;
  unsigned char infClosed;  // 1 when inf belongs to the interval
  unsigned char supClosed;  // 1 when sup belongs to the interval
} range;

// A value: a real, a range or a word, by its kind. A real lies where a
// range's lower bound lies, so setting a range on a real object sets the real
// to the lower bound. A kind-0 cell still carries a range.
typedef struct s_Objet {
  objType type;
  union {
    double val;  // kind 1
    range rng;   // kind 2 (and the filler of kind 0)
    int word;    // kind 3
  };
} s_Objet;

// A continuous variable or parameter. It owns every object and array it
// points to, except node (owned by the record's cg).
typedef struct s_Variable {
  char* nom;     // "<component>.<variable>", unique in the record; copies re-link by it
  long cst;      // 1 for a parameter, 0 for a variable
  objet dom;     // domain, every new value is narrowed to it; null for a parameter
  long deter;    // 1 once the variable has a value in the current step
  objet oldVal;  // current value (a parameter's value)
  objet newVal;  // value being computed for the next step; inputs arrive here; null for a parameter
  objet mesVal;  // current measure; null when not measured
  long lowalarm;   // consecutive cycles measured below the prediction, up to the threshold
  long highalarm;  // the same above
  long lowmisb;    // 0/1: lowalarm reached the threshold
  long highmisb;   // 0/1: highalarm reached the threshold
  long misb;       // 0/1: misbehaviour
  long* histoMisb;  // cumTime past misb values, newest first; measured variables once initialised, else null
  cGraph node;      // causal-graph node; null outside the graph
  long histoLn;     // length of the four histories below; 0: no history, all null
  objet* histo;     // past values: [0] one step before oldVal, [k] k+1 steps before
  objet* histoMes;  // past measures, same order
  long* histoLowAlrm;   // per past step, 1 when in low alarm
  long* histoHighAlrm;  // per past step, 1 when in high (and not low) alarm
  long ncd;     // number of conditions involving the variable
  long* relCd;  // their indices in the record's condi
  // In a copied record, the stores that hold the windows above (histo;
  // histoMes with the two alarm windows), which copies of one record
  // share until one of them writes (vk_window_store.h). Null where the
  // record owns its windows part by part, as the start-up builds them.
  s_WindowStore* histoStore;
  s_WindowStore* mesStore;
} s_Variable;

// A causal influence from cause to effet. It owns its objects and its
// activation history; cause, effet and cd are the record's own entries.
typedef struct s_Influence {
  char* name;  // rule name
  influType it;
  variable cause;
  variable effet;
  condition cd;  // activation condition; null when always active
  long length_act_cond_hist;
  boolVal* act_cond_array;  // truth of cd: [0] the current step, then older ones
  objet gain;
  long delinf;  // delay bounds, in steps
  long delsup;
  objet tRep;  // response time
  objet a;     // coefficients computed from kind, gain, tRep and the time step
  objet b;
  objet a2;
  objet b2;
  objet xi;  // damping ratio of a second-order influence, or null
  objet w;   // natural frequency of a second-order influence, or null
  objet n1;  // second-order transfer coefficients: all five set or all null
  objet n2;
  objet d0;
  objet d1;
  objet d2;
  bool inf_fct;  // takes part in the estimation of its cause by optimisation
} s_Influence;

// Causal-graph node of a variable. It owns its two arrays, not the influences.
typedef struct s_CGraph {
  long ncause;
  influence* vcause;  // influences whose effect is the variable; null when none
  influType ti;       // kind of those causes
  long neffet;
  influence* veffet;  // influences whose cause is the variable; null when none
} s_CGraph;

// An initialisation of a variable of dico; it owns val.
typedef struct s_InitVar {
  variable var;
  objet val;
} s_InitVar;

// A global-constraint variable. It owns ob, ex and cex. ex and cex are
// counted lists: [0] holds the count c, [1..c] the indices (into glc, resp.
// cdc), and nex = c + 1; a variable in no constraint has 0 and null.
typedef struct s_GVar {
  gVarType tgv;
  union {
    variable var;  // kind 1: an entry of dico; null for kind 0
    long num;      // kind 2: the intermediate's number
  } uv;
  objet ob;  // current value during constraint propagation
  long nex;
  long* ex;
  long ncex;
  long* cex;
} s_GVar;

// A node of an expression tree. Trees may share nodes; global constraints,
// conditions as constraints and expression conditions refer to the same ones.
typedef struct s_Expr {
  exprType tex;
  gVar gv;   // holds the node's value (constant, leaf, intermediate), or null
  expr op1;  // left (or only) operand; null for leaves
  expr op2;  // right operand; null for leaves and unary minus
} s_Expr;

// A condition. It owns ob and le; operands, variables, e and at are shared.
typedef struct s_Condition {
  condType type;
  condition op1;  // first operand of or, and, not
  condition op2;  // second operand of or, and
  variable var1;  // left side of a comparison or expression condition
  opRel opr;
  objet ob;        // constant right side of a comparison, used when var2 is null
  variable var2;   // right side of a comparison, or null
  boolean val;     // current truth; the constant of kind 1; written by the discrete side for kind 6
  Atom* at;        // discrete atom standing for the condition, or null
  long num;        // the condition's number in the model
  expr e;          // solved form of an expression condition, a node of the cdc trees
  long nle;
  long* le;        // indices into cdc of the conditions as constraints it puts in force
} s_Condition;

// One conflict of fault isolation, held by value in lists.
typedef struct Conflict {
  char* name;      // rule name, or "<cause>-><effect>"; owned
  influence infl;
  long time;       // steps back at which the influence was active
  long id;         // number of the conflict in its search
  long inactive;   // 1: the influence was inactive then, suspected of acting
  // 1 for an influence active at `time` behind an effect that keeps its
  // value (integral, dynamic), whose condition a mode can make true: at an
  // earlier step at which it was off, it may have given that effect the
  // deviation it holds. 0 otherwise.
  long held;
} Conflict;

// Records of one fault isolation. A conflict set is a LISTVESK of Conflict
// held by value (the list's own copies), each copy owning its name. Every
// record below lives only while one isolation runs: the isolation releases
// them all before it returns (vk_isolation.h).

// One node of the hitting-set tree (the record's HSTree holds leaves by
// value): a candidate diagnosis.
typedef struct Leaf {
  long id;             // number of the tree node that created the leaf
  LISTVESK conflicts;  // the conflicts chosen along its branch, in order
} Leaf;

// A misbehaving measured variable (an entry of mbVA).
typedef struct MisbVar {
  variable var;
  LISTVESK conflictSet;   // its hard conflict set
  LISTVESK conflictSets;  // LISTVESK* headers: first &conflictSet, then the
                          // derived sets of one-fault exoneration (headers
                          // and conflicts owned here)
} MisbVar;

// A behaving measured variable (an entry of okVA).
typedef struct OkVar {
  variable var;
  LISTVESK conflictSet;  // filled when behaving measures take part
} OkVar;

// A measured variable in the search for derived conflict sets (an entry of
// sfVA, one per measure: the misbehaving ones first). Roots are the
// misbehaving measures; under root j a variable has children (behaving
// measures reached from it) and a list of conflict sets.
typedef struct SoftVar {
  long kind;               // 1 misbehaving, 0 behaving
  MisbVar* mv;             // its record when kind is 1, else null
  OkVar* ov;               // its record when kind is 0, else null
  long* numChildren;       // [numMisb]: children under root j
  SoftVar*** children;     // [numMisb][numOk]: the children under root j
  LISTVESK* conflictSets;  // [numMisb]: LISTVESK* headers under root j, the
                           // first a copy of its record's set; owned here
  long numSubsets;         // while its derived sets are generated: the
  long* subsetSizes;       // non-empty subsets of its children under the
  SoftVar*** subsets;      // current root, their sizes and members
} SoftVar;

// One assignment of a mapping function: the variable named name receives the
// value of expression mfc[mfcIndex] of the record being mapped. Made by
// generated code with mkMapfVar and never freed.
typedef struct s_mapfVar {
  const char* name;  // a variable's nom in the template record, which lives until the program ends
  long mfcIndex;
} s_mapfVar;

// The continuous runtime record. The template built by generated code (the
// one in tirva_rt) is never stepped; every hybrid trajectory steps its own
// deep copy. A copy owns its appli string, every record and array it points
// to, its diagOut and its bridge containers (with the inner vectors of
// bridgeConflicts); it shares inval and mesval, the atoms and the transitions
// with its origin. In the template appli points to a string constant.
typedef struct s_runtime {
  char* appli;  // application name, given to the host callbacks
  long num;     // runtime number: 0 in the template, else taken from rt_num; key in nrt
  double ts;    // time step
  double dts;   // the trajectory's current discrete step; written, never read
  long twc;     // continuous time window, in steps
  long nvar;
  variable* dico;  // every variable and parameter; the record's own
  long nin;
  variable* in;   // input variables (entries of dico)
  double* inval;  // input values of the step; the host's array, not owned
  long ndisp;
  variable* disp;      // displayed variables (entries of dico)
  double* dispinfval;  // lower bound of each display's current value
  double* dispsupval;  // upper bound of the same
  long ndispall;               // doubles of the run's display history: 2 * ndisp a step
  struct vk_dispChunk* dispall;  // its rows written so far, shared (vk_display_history.h)
  long nmes;
  variable* mes;    // measured variables (entries of dico)
  double* mesval;   // measures of the step; the host's array, not owned
  long* lowalarm;   // per measure, copies of the variables' fields before each report
  long* highalarm;
  long* lowmisb;
  long* highmisb;
  long* misb;       // also receives the host's misbehaviour flags
  long ntemp;
  variable* temp;  // depth 0 of the updating sequence (entries of dico)
  long nuntemp;
  variable* untemp;  // depths 1 to maxDepth, in depth order (entries of dico)
  long nifl;
  influence* infl;  // every influence; the record's own
  long* condin;     // per influence, its condition's truth as the host gave it
  long* condout;    // per influence, its condition's truth after the last cycle
  long ncg;
  cGraph* cg;  // causal-graph nodes; the record's own
  long maxDepth;
  long nit;
  initVar* iv;  // initialisations; the record's own
  long ngv;
  gVar* vgv;  // global-constraint variables; the record's own
  long ngc;
  expr* glc;   // global constraints in solved form; the record's own
  long* inag;  // per global constraint, 1 while on the agenda
  long inited;  // 1 once the runtime initialisation completed
  long runGC;   // 1: propagate the global constraints in every cycle
  long cumTime;  // detection cycles kept in histoMisb
  double prec;   // relative precision of the measure check
  long onlyFaultIso;
  long numMisb;
  long numOk;
  MisbVar* mbVA;  // numMisb records of the last isolation; null outside it
  OkVar* okVA;    // numOk records of the last isolation; null outside it
  SoftVar* sfVA;  // soft-conflict variables of one isolation
  long oldNumMisb;
  variable* oldMisbVarArray;  // nmes slots: misbehaving variables of the previous isolation
  long numNodesHST;
  LISTVESK HSTree;                // hitting-set tree: leaves held by value
  LISTVESK softConflictListvesk;  // soft conflict sets
  char* diagOut;  // diagnosis text; null until the first diagnosis
  long ncondi;
  condition* condi;  // every condition; the record's own
  std::multimap<bool, Atom*, eqbool>* bridgeEvents;  // condition changes posted for the discrete side
  std::multimap<bool, Atom*, eqbool>* bridgeConds;   // condition atoms received from or kept for it
  std::vector<Transition*>* bridgeTransitions;       // transitions carried across the bridge
  std::vector<std::vector<Atom*>*>* bridgeConflicts;  // conflicts of isolation as sets of atoms
  long ncdc;
  expr* cdc;  // conditions as constraints in solved form; the record's own
  long nmfc;
  expr* mfc;  // mapping-function expressions, indexed by s_mapfVar::mfcIndex; null when none
  long* valSpc;  // per condition as constraint, 1 when in the validity space
  long* inac;    // per condition as constraint, 1 while on its agenda
  // Bytes of the one block in which a copy (vk_copyRuntime) holds itself,
  // from the record's own address on, with most of its parts (vk_copy.h);
  // 0 in a record whose parts are separate blocks: the start-up's template
  // and records built by hand. Generated code never sets it; new_malloc
  // gives zeroed blocks, so it is 0 there.
  long blockBytes;
} s_runtime;

// ---- Operations on the records -------------------------------------------
// They trust the records they are given; allocations end the program on
// exhausted memory (new_malloc), so none of them returns null for that.

// A new heap copy of s (free it with free); null for a null s.
inline char* mkString(const char* s) {
  if (s == nullptr) return nullptr;
  unsigned n = static_cast<unsigned>(std::strlen(s)) + 1;
  char* copy = static_cast<char*>(new_malloc(n));
  std::memcpy(copy, s, n);
  return copy;
}

inline void setObjType(objet o, objType k) { o->type = k; }

// Stores all four members of r, whatever the object's kind.
inline void setObjRangeVal(objet o, range r) { o->rng = r; }

// A new real object (free it with free).
inline objet mkObjReal(double v) {
  objet o = static_cast<objet>(new_calloc(1, sizeof(s_Objet)));
  o->type = OBJ_REAL;
  o->val = v;
  return o;
}

// A new condition with every field zero: kind 0, no operand, variable,
// object, atom or expression. The caller sets the kind and what it needs.
inline condition mkCond() {
  return static_cast<condition>(new_calloc(1, sizeof(s_Condition)));
}

// Generated code passes the kind as a plain number.
inline void setCondType(condition c, int k) { c->type = static_cast<condType>(k); }

// Sets the truth of a constant condition (0 false, anything else true). The
// kind and every other field stay as they are.
inline void setCondCTE(condition c, long v) { c->val = v != 0 ? 1 : 0; }

inline void setCondAtom(condition c, Atom* a) { c->at = a; }

inline void resetVarAlarms(variable v) {
  v->lowalarm = 0;
  v->highalarm = 0;
  v->lowmisb = 0;
  v->highmisb = 0;
  v->misb = 0;
}

// Gives the variable no history. Frees nothing: on a fresh record these
// fields hold whatever the allocator left there.
inline void resetVarHisto(variable v) {
  v->histoLn = 0;
  v->histo = nullptr;
  v->histoMes = nullptr;
  v->histoLowAlrm = nullptr;
  v->histoHighAlrm = nullptr;
}

// Empty the hitting-set tree and the soft conflict sets; earlier nodes are
// not released.
inline int createLeafListvesk(LISTVESK* l) { return createEmpty(l); }
inline int createConflictSet(LISTVESK* l) { return createEmpty(l); }

// The first variable of rt's dico whose nom is name, or null.
inline variable vk_getVarDico(s_runtime* rt, const char* name) {
  if (rt == nullptr || name == nullptr) return nullptr;
  for (long i = 0; i < rt->nvar; ++i) {
    variable v = rt->dico[i];
    if (v != nullptr && v->nom != nullptr && std::strcmp(v->nom, name) == 0) return v;
  }
  return nullptr;
}

// The name by which the dictionary finds v; null for a null v.
inline char* getVarName(variable v) { return v != nullptr ? v->nom : nullptr; }

// A new assignment of a mapping function; it keeps the name pointer.
inline s_mapfVar* mkMapfVar(const char* name, long k) {
  s_mapfVar* m = static_cast<s_mapfVar*>(new_malloc(sizeof(s_mapfVar)));
  m->name = name;
  m->mfcIndex = k;
  return m;
}
