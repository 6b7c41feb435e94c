// Work of the variables pass that does not fit in a grammar action: the
// discrete variables read whole by the scanner, condition variables,
// declarations of continuous variables and the expressions and equations
// of condition variables.
#pragma once

#include <string>
#include <vector>

#include "def_lexeme.h"
#include "vk_lists.h"

class Comp;
class StateVar;

extern Comp* current_comp_def;
extern bool vars;
extern int numCstrsCond;
extern int diffCstrsCond;
extern s_cond* expr_cond;

// A component header starts a definition; its end gives the warnings that
// need the whole definition (47 for a condition variable whose variable is
// neither an input nor a measure) and the component's condition count.
void varsStartComponent();
void varsEndComponent();
// An interface declaration of the given kind over the variables of list.
void varsInterface(int kind, s_listveskVar* list);

// The variable a declaration lexeme stands for, made with its values and
// atoms: full name "<instance>.<name>", default its first value.
StateVar* varsMakeDiscVariable(const DefLexeme& lx);
// A mode, observable, dependent or condition variable finished at the end
// of the section (last written first).
void varsFinishStateVar(StateVar* v);
// A condition variable named qualified over the conditions (last written
// first).
StateVar* varsMakeCondVar(const char* qualified, std::vector<s_cond*>* conds);

s_variable* varsVariable(const char* text);
void varsDeclare(s_variable* v, int op, s_domain* dom);
// The variable that a mapping function of a transition sets: one of the
// instance's own must have been declared.
void varsAssigned(s_variable* v);
s_domain* varsRealDomain(double v);
s_domain* varsRangeDomain(double lo, double hi);
s_domain* varsVarDomain(s_variable* v);

s_cond* varsConstCond(const char* word);
s_cond* varsBinCond(condType kind, s_cond* l, s_cond* r);
s_cond* varsEquation(s_expr* l, int op, s_expr* r);
s_expr* varsConstLeaf(const char* text, bool boolean);
s_expr* varsVarLeaf(s_variable* v);
s_expr* varsBinExpr(char op, s_expr* l, s_expr* r);
s_expr* varsSignExpr(long sign, s_expr* e);

// The syntax-error report of the pass: the file name, then message 72.
[[noreturn]] void varsFail(const std::string& detail);
