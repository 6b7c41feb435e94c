// Work of the behaviour pass that does not fit in a grammar action: atoms
// and state formulas, constraints, continuous conditions and expressions by
// section phase, influences and rules, initialisations, transitions and
// their mapping functions. Every error ends the program through semError.
#pragma once

#include <string>
#include <vector>

#include "vk_influences.h"
#include "vk_lists.h"

class Atom;
class Formula;
class MapFunc;
class StateFormula;
struct s_mapfVar;

extern int numCstrsGlob;
extern int numMFC;
extern s_listveskExpr* mfCListvesk;
extern std::vector<s_mapfVar*>* mvs;

// One item of the rules section, worked on when the section is complete.
struct HybRuleItem {
  int kind;                    // 1 rule, 2 block, 3 conditioned block, 4 equation, 5 init
  char* name;                  // qualified rule or block name
  s_influence* infl;           // kind 1
  s_listveskInfl* list;        // kinds 2 and 3
  StateFormula* cond;          // kind 3
  s_listveskInitVar* inits;    // kind 5
};

// One transition, built when the section is complete.
struct HybTransItem {
  StateFormula* pre;
  StateFormula* post;
  const char* type;
  double proba;
  double proba2;
  bool idle;
  std::vector<MapFunc*>* mf;
};

long hybLine();
[[noreturn]] void hybFail(const std::string& detail);

void hybUses(std::vector<std::string>* types);
void hybHeader(const char* type);
void hybSharedInput(std::vector<std::string>* names);
void hybOthers(const std::vector<std::pair<std::string, std::string> >& pairs);
void hybInterfaceDecl(int kind, s_listveskVar* list);
void hybEndComponent();

s_variable* hybVariable(const char* text);
s_domain* hybRealDomain(double v);
s_domain* hybRangeDomain(double lo, double hi);
s_domain* hybVarDomain(s_variable* v);

Atom* hybAtom(const char* name, int op, const char* value);
StateFormula* hybAtomFormula(Atom* a);
StateFormula* hybCondFormula(s_cond* c);
StateFormula* hybMerge(StateFormula* l, StateFormula* r, const char* op);
Formula* hybImplication(StateFormula* l, StateFormula* r);
Formula* hybJoin(Formula* a, Formula* b, const char* op);

s_cond* hybLoneExpr(s_expr* e, const char* word);
s_cond* hybBinCond(condType kind, s_cond* l, s_cond* r);
s_cond* hybEquation(s_expr* l, int op, s_expr* r);
s_expr* hybConstLeaf(const char* text, bool boolean);
s_expr* hybVarLeaf(s_variable* v);
s_expr* hybBinExpr(char op, s_expr* l, s_expr* r);
s_expr* hybSignExpr(long sign, s_expr* e);

s_influence* hybInfluence(s_variable* cause, int kind, s_variable* effect, s_listveskCoef* coefs);
s_influence* hybConstInfluence(double value, int kind, s_variable* effect);
s_influence* hybConditioned(StateFormula* cond, s_influence* infl);
void hybRuleItems(HybRuleItem* item);
void hybStatement(HybRuleItem* item);
s_initVar* hybInitVar(s_variable* v, s_domain* d);

// The value of a probability as written; one that is not above 0 and at
// most 1 is refused with its line.
double hybProbability(const char* text);
void hybTransItem(HybTransItem* t);
MapFunc* hybEffect(StateFormula* cond);
void hybAssign(s_variable* v, s_expr* e);
