// Singly linked lists of the compile-time continuous records; the empty list
// is null. A destructive append links b's own nodes after a's (never link the
// same nodes twice); a copying append adds new nodes that share b's elements.
#pragma once

#include "vk_records.h"

struct s_listveskVar {
  s_variable* var;
  s_listveskVar* next;
};
struct s_listveskGVar {
  s_gVar* gVar;
  s_listveskGVar* next;
};
struct s_listveskExpr {
  s_expr* expr;
  s_listveskExpr* next;
};
struct s_listveskInfl {
  s_influence* infl;
  s_listveskInfl* next;
};
struct s_listveskInitVar {
  s_initVar* initVar;
  s_listveskInitVar* next;
};
struct s_listveskCoef {
  s_coef* coef;
  s_listveskCoef* next;
};
struct s_listveskLong {
  long val;
  s_listveskLong* next;
};

long listveskVarLn(s_listveskVar* l);
long listveskGVarLn(s_listveskGVar* l);
long listveskExprLn(s_listveskExpr* l);
long listveskInflLn(s_listveskInfl* l);
long listveskInitVarLn(s_listveskInitVar* l);
long listveskLongLn(s_listveskLong* l);

s_listveskVar* catListveskVar(s_listveskVar* a, s_listveskVar* b);
s_listveskGVar* catListveskGVar(s_listveskGVar* a, s_listveskGVar* b);
s_listveskExpr* catListveskExpr(s_listveskExpr* a, s_listveskExpr* b);
s_listveskInfl* catListveskInfl(s_listveskInfl* a, s_listveskInfl* b);
s_listveskInitVar* catListveskInitVar(s_listveskInitVar* a, s_listveskInitVar* b);
s_listveskCoef* catListveskCoef(s_listveskCoef* a, s_listveskCoef* b);
s_listveskLong* catListveskLong(s_listveskLong* a, s_listveskLong* b);

s_listveskGVar* addListveskGVar(s_listveskGVar* a, s_listveskGVar* b);
s_listveskExpr* addListveskExpr(s_listveskExpr* a, s_listveskExpr* b);
s_listveskInfl* addListveskInfl(s_listveskInfl* a, s_listveskInfl* b);
s_listveskInitVar* addListveskInitVar(s_listveskInitVar* a, s_listveskInitVar* b);

// Appends a new node holding var; a null var leaves the list unchanged.
s_listveskVar* appVariable(s_listveskVar* list, s_variable* var);
// Frees the nodes of a list that no record holds; the variables stay.
void freeListveskVar(s_listveskVar* list);

// The first node whose constraint variable stands for var, or null.
s_listveskGVar* isInGVarListvesk(s_variable* var, s_listveskGVar* list);
// The first node whose initialisation is of var, or null.
s_listveskInitVar* isInInitListvesk(s_variable* var, s_listveskInitVar* list);
// 1 when an influence of the list belongs to the rule block named rule.
int isInInfluListvesk(const char* rule, s_listveskInfl* list);
// The list without the first node holding gv: new nodes for the elements
// before it, then the list's own nodes after it; without gv, a whole copy.
s_listveskGVar* removeGVar(s_listveskGVar* list, s_gVar* gv);
// removeGVar for a list that only its caller holds: the nodes of list that
// the result does not reuse are freed; gv itself stays.
s_listveskGVar* dropGVar(s_listveskGVar* list, s_gVar* gv);
