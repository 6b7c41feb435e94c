// Copies of the single records and arrays of a continuous runtime record.
// Each returns new blocks that the caller owns and copies what the record
// owns; the links to other records are left null, for vk_copyRuntime to
// re-link through its maps.
#include <cstring>

#include "vk_copy.h"

namespace {

// A value object is plain data: the copy takes every byte of it, whatever
// its kind, so an unset history cell keeps its range too.
s_Objet* dupObjet(const s_Objet* o) {
  if (o == nullptr) return nullptr;
  s_Objet* c = static_cast<s_Objet*>(new_malloc(sizeof(s_Objet)));
  *c = *o;
  return c;
}

// The copy is byte for byte, which suits the plain long, double and boolVal elements it is used
// with here; an array of pointers needs copyArrayOf, or both arrays would share their cells.
template <class T>
T* dupArray(const T* a, long n) {
  if (a == nullptr) return nullptr;
  // The sign test comes before the cast because a negative n turned into size_t would become a
  // huge size: -1 would ask for nearly the whole address space. With n = 3 doubles of 8 bytes, 24
  // bytes are copied.
  size_t bytes = n > 0 ? static_cast<size_t>(n) * sizeof(T) : 0;
  T* c = static_cast<T*>(new_malloc(bytes));
  if (bytes != 0) std::memcpy(c, a, bytes);
  return c;
}

// The block starts zeroed, so a pointer that a copy function doesn't assign reads as null rather
// than as garbage.
template <class T>
T* newRecord() {
  return static_cast<T*>(new_calloc(1, sizeof(T)));
}

// An array of n element copies made by copy, or null for a null array.
template <class T, class Copy>
T** copyArrayOf(T** a, long n, Copy copy) {
  if (a == nullptr) return nullptr;
  T** c = static_cast<T**>(new_malloc(n > 0 ? static_cast<size_t>(n * sizeof(T*)) : 0));
  // Slots keep their positions, and a null element stays null because each copy function passed
  // here returns null for null.
  for (long i = 0; i < n; ++i) c[i] = copy(a[i]);
  return c;
}

}  // namespace

// Unlike copyDouble and copyBoolean, a count of zero or less gives null even when the source array
// exists.
long* copyLong(long* a, long n) {
  if (n <= 0) return nullptr;
  return dupArray(a, n);
}

double* copyDouble(double* a, long n) { return dupArray(a, n); }

boolVal* copyBoolean(boolVal* a, long n) { return dupArray(a, n); }

s_Objet** copyArrayObj(s_Objet** a, long n) {
  return copyArrayOf(a, n, [](s_Objet* o) { return dupObjet(o); });
}

s_Variable* copyVariable(s_Variable* v, long cumTime) {
  if (v == nullptr) return nullptr;
  s_Variable* c = newRecord<s_Variable>();
  c->nom = mkString(v->nom);
  c->cst = v->cst;
  c->dom = dupObjet(v->dom);
  c->deter = v->deter;
  c->oldVal = dupObjet(v->oldVal);
  c->newVal = dupObjet(v->newVal);
  c->mesVal = dupObjet(v->mesVal);
  c->lowalarm = v->lowalarm;
  c->highalarm = v->highalarm;
  c->lowmisb = v->lowmisb;
  c->highmisb = v->highmisb;
  c->misb = v->misb;
  // histoMisb is sized by the record's cumTime, while the other histories have histoLn entries; a
  // wrong cumTime would read past its end or cut it short.
  c->histoMisb = copyLong(v->histoMisb, cumTime);
  c->histoLn = v->histoLn;
  // Each cell gets its own block, so moveHistory can overwrite the cells of the copy without
  // changing the source. A histoLn of 3 gives one pointer array and up to three cells.
  c->histo = copyArrayObj(v->histo, v->histoLn);
  c->histoMes = copyArrayObj(v->histoMes, v->histoLn);
  c->histoLowAlrm = copyLong(v->histoLowAlrm, v->histoLn);
  c->histoHighAlrm = copyLong(v->histoHighAlrm, v->histoLn);
  c->ncd = v->ncd;
  c->relCd = copyLong(v->relCd, v->ncd);
  return c;
}

// cause, effet and cd stay null here, so the copy can't be evaluated before they are linked again.
s_Influence* copyInfluence(s_Influence* f) {
  if (f == nullptr) return nullptr;
  s_Influence* c = newRecord<s_Influence>();
  c->name = mkString(f->name);
  c->it = f->it;
  c->length_act_cond_hist = f->length_act_cond_hist;
  c->act_cond_array = copyBoolean(f->act_cond_array, f->length_act_cond_hist);
  c->gain = dupObjet(f->gain);
  c->delinf = f->delinf;
  c->delsup = f->delsup;
  c->tRep = dupObjet(f->tRep);
  c->a = dupObjet(f->a);
  c->b = dupObjet(f->b);
  c->a2 = dupObjet(f->a2);
  c->b2 = dupObjet(f->b2);
  c->xi = dupObjet(f->xi);
  c->w = dupObjet(f->w);
  c->n1 = dupObjet(f->n1);
  c->n2 = dupObjet(f->n2);
  c->d0 = dupObjet(f->d0);
  c->d1 = dupObjet(f->d1);
  c->d2 = dupObjet(f->d2);
  c->inf_fct = f->inf_fct;
  return c;
}

s_CGraph* copyCGraph(s_CGraph* g) {
  if (g == nullptr) return nullptr;
  s_CGraph* c = newRecord<s_CGraph>();
  // ncause is already set while vcause is still null; vk_compInitVar indexes vcause by that count,
  // so the links must come first.
  c->ncause = g->ncause;
  c->ti = g->ti;
  c->neffet = g->neffet;
  return c;
}

// The var link stays null, and vk_initVars needs it to settle the value.
s_InitVar* copyInitVar(s_InitVar* iv) {
  if (iv == nullptr) return nullptr;
  s_InitVar* c = newRecord<s_InitVar>();
  c->val = dupObjet(iv->val);
  return c;
}

s_GVar* copyGVar(s_GVar* g) {
  if (g == nullptr) return nullptr;
  s_GVar* c = newRecord<s_GVar>();
  c->tgv = g->tgv;
  c->uv = g->uv;
  c->ob = dupObjet(g->ob);
  c->nex = g->nex;
  c->ex = copyLong(g->ex, g->nex);
  c->ncex = g->ncex;
  c->cex = copyLong(g->cex, g->ncex);
  return c;
}

s_Expr* copyExpr(s_Expr* x) {
  if (x == nullptr) return nullptr;
  s_Expr* c = newRecord<s_Expr>();
  c->tex = x->tex;
  return c;
}

s_Condition* copyCondition(s_Condition* c) {
  if (c == nullptr) return nullptr;
  s_Condition* n = newRecord<s_Condition>();
  n->type = c->type;
  n->opr = c->opr;
  n->ob = dupObjet(c->ob);
  // The last truth value travels with the condition, so the copy starts from the same state.
  n->val = c->val;
  n->at = c->at;
  n->num = c->num;
  n->nle = c->nle;
  n->le = copyLong(c->le, c->nle);
  return n;
}

// copyArrayOf passes only the element, so the lambda carries cumTime to each copyVariable call.
s_Variable** copyArrayVariables(s_Variable** a, long n, long cumTime) {
  return copyArrayOf(a, n, [cumTime](s_Variable* v) { return copyVariable(v, cumTime); });
}

s_Influence** copyArrayInf(s_Influence** a, long n) { return copyArrayOf(a, n, copyInfluence); }

s_CGraph** copyArrayCGraph(s_CGraph** a, long n) { return copyArrayOf(a, n, copyCGraph); }

s_InitVar** copyArrayInitV(s_InitVar** a, long n) { return copyArrayOf(a, n, copyInitVar); }

s_GVar** copyArrayGVar(s_GVar** a, long n) { return copyArrayOf(a, n, copyGVar); }
