// Compile-time continuous variables and parameters, the dictionary that
// holds every named one by qualified name, anonymous constants, symbolic
// constants, domains and the interface declarations (input, display,
// measure). Records are malloc'd once and live until the program ends.
#pragma once

#include "vk_objet.h"

struct node;  // causal-graph node, built with the causal graph
struct s_domain;

// Relation operators, numbered as the parsers pass them.
enum opRel { REL_EQ = 1, REL_NE = 2, REL_LE = 3, REL_LT = 4, REL_GE = 5, REL_GT = 6, REL_IN = 7 };

// Interface kinds, combined as bits.
enum interType { INTER_INPUT = 1, INTER_DISPLAY = 2, INTER_MEASURE = 4 };

struct s_variable {
  char* nom;         // "<instance>.<variable>", or "cst_<n>" for an anonymous constant
  char* symbName;    // name in generated code; set by the variables pass
  int created;       // 1 when the last dictionary lookup created the record
  objType vtype;     // OBJ_UNDECLARED until the kind is declared
  int param;         // 1 for a parameter (a constant of the model)
  int inter;         // interType bits; 0 for none
  s_domain* dom;     // the parameter's value or the variable's range; null when none
  s_objet* value;    // value of an anonymous constant; null otherwise
  node* cGraph;      // causal-graph node; null when no influence touches it
  long depth;        // depth in the causal graph; -1 until computed
  long treeMark;     // mark of the depth walk
  double maxDelay;   // largest delay through which the variable acts as a cause
};

// A value or range, or a parameter whose value is meant (then obj is unused).
struct s_domain {
  s_objet* obj;
  s_variable* param;
};

// Dictionary node: a search tree ordered by strcmp of the qualified names,
// smaller to the left; in-order traversal is the order of every pass over
// all variables.
struct s_arBin {
  s_arBin* left;
  s_arBin* right;
  s_variable* var;
};

// Symbolic constant node, ordered like the dictionary.
struct s_arDef {
  s_arDef* left;
  s_arDef* right;
  char* name;
  char* text;
};

struct s_listveskVar;

// Where a variable was declared: its definition file (a name that lives as
// long as the program) and line, for the reports about it after the parse.
void noteDeclared(const s_variable* v, const char* file, long line);
// False when nothing noted the variable's declaration.
bool declaredAt(const s_variable* v, const char*& file, long& line);

// Emptied or reset by every load command.
extern s_arBin* dictionary;
extern s_arDef* symCons;
extern long numCstVar;  // last number given to an anonymous constant
extern s_listveskVar* inputListvesk;
extern s_listveskVar* displayListvesk;
extern s_listveskVar* measureListvesk;

// The variable of that name, created when absent; its created field tells
// which happened.
s_variable* name2Var(s_arBin** tree, const char* name);
// A new anonymous real parameter cst_<n> holding v, kept out of the dictionary.
s_variable* const2Var(double v);

// 1 when stored, 0 when the name is already present (nothing changes). The
// name and text pointers are kept, not copied.
int storeDef(s_arDef** tree, char* name, char* text);
s_arDef* searchDef(s_arDef** tree, const char* name);

// A variable's declaration "var op dom"; wrong operators or objects are
// fatal model errors at line nligne. Returns var.
s_variable* dom2Var(s_variable* var, opRel op, s_domain* dom);
// Frees a domain that no record kept, with the value object it holds; a
// domain naming a parameter holds no object of its own. Null does nothing.
void freeDomain(s_domain* dom);

// Declares every variable of the list as of the given interface kind, of
// the given value kind, or as a parameter, with the checks of each.
void setListveskFct(s_listveskVar* list, interType kind);
void setListveskType(s_listveskVar* list, objType kind);
void setListveskConst(s_listveskVar* list);
