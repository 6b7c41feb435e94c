// Compile-time records of influences, coefficients, conditions, expressions,
// constraint variables, initialisations and mapping-function assignments.
// The behaviour builders fill them and the code generator reads them; they
// are malloc'd and live until the program ends.
#pragma once

#include "vk_variable.h"

class Comp;  // compile-time component
class Atom;

struct s_listveskLong;

// Coefficient kinds; w is the pulsation ("pulse" in messages).
enum coefType { COEF_GAIN = 0, COEF_DELAY, COEF_TREP, COEF_XI, COEF_W, COEF_N1, COEF_N2,
                COEF_A0, COEF_A1, COEF_A2 };

// Influence kinds, also the kind of a causal-graph node.
enum influType { INFL_D = 1, INFL_I = 2, INFL_S = 3, INFL_C = 4, INFL_D2 = 5 };

enum condType { COND_CONST = 1, COND_CMP = 2, COND_OR = 3, COND_AND = 4, COND_NOT = 5,
                COND_ATOM = 6, COND_EXPR = 7 };

enum exprType { EXPR_CONST = 0, EXPR_LEAF = 1, EXPR_PLUS = 2, EXPR_MINUS = 3, EXPR_MUL = 4,
                EXPR_DIV = 5, EXPR_POW = 6, EXPR_NEG = 7, EXPR_UNSET = 8 };

// One coefficient as written.
struct s_coef {
  coefType kind;
  s_objet* obj;     // copy of the value or range; null when a variable was named
  s_variable* var;  // that variable; null otherwise
};

struct s_cond;
struct s_expr;

struct s_influence {
  long num;          // 1-based, in creation order within its component
  char* rule;        // name of the enclosing rule block; null outside one
  char* symbName;    // name in generated code; set by the code generator
  influType it;
  s_variable* cause;
  s_variable* effet;
  s_cond* cd;        // activation condition; null when always active
  long condHistoLn;  // length of the activation-condition history
  s_objet* gain;     // shared coefficient objects; defaults are the constants
  s_objet* delay;
  s_objet* tRep;
  s_objet* xi;
  s_objet* w;
  s_objet* a0;
  s_objet* a1;
  s_objet* a2;
  s_objet* n1;
  s_objet* n2;
  Comp* comp;
  unsigned char rangeCoef;  // 1 when any given coefficient is a range
  const char* file;         // the definition file and the line where it is written,
  long line;                // for the checks of the causal graph; null and 0 when unknown
};

struct s_cond {
  char* name;
  long num;
  int generated;  // 1 once the code generator has written it
  condType type;
  s_cond* parent;
  s_cond* op1;
  s_cond* op2;
  s_variable* var1;
  opRel opr;
  s_objet* ob;
  s_variable* var2;
  int val;  // constant condition: 1 true, otherwise false
  Atom* at;
  s_expr* e;
  s_listveskLong* le;
};

struct s_gVar;

// Expression node; a constraint is a node whose gv is the variable it computes.
struct s_expr {
  long num;
  s_gVar* gv;  // holder of the node's value; null for a constant-only node
  exprType tex;
  s_expr* op1;
  s_expr* op2;
};

// A variable of the constraints: a model variable (var set), an auxiliary
// (aux non-zero) or a constant (neither; value in ob).
struct s_gVar {
  long num;
  int generated;
  s_variable* var;
  long aux;
  s_objet* ob;
  Comp* comp;
  s_listveskLong* ex;   // 0-based positions of the global constraints using it
  s_listveskLong* cex;  // the same for the conditions as constraints
};

struct s_initVar {
  s_variable* var;
  s_objet* val;
};

struct s_mapfVar {
  s_variable* var;
  s_objet* val;  // or null
  s_expr* e;     // or null
};
