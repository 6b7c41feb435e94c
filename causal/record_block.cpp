// Measuring and filling the single block of a copied runtime record. Every
// *Bytes function counts exactly what the matching block* function carves,
// part by part, so the block that vk_copyRuntime takes is the size of what
// it copies. The history windows are not in the block: they lie in stores
// that the copy shares with its origin.
#include "record_block.h"
#include "vk_copy.h"
#include "vk_window_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vk_block {

void* takeBlock(size_t bytes) {
  // malloc(0) may return null, so at least one byte is asked for and null means exhausted memory
  // alone.
  void* p = std::malloc(bytes != 0 ? bytes : 1);
  if (p == nullptr) {
    std::fputs("\nImpossible to allocate any more dynamic memory!!!\n\n", stderr);
    std::exit(1);
  }
  return p;
}

// Rounding each piece with grain keeps next_ aligned for the following record, provided the block
// began aligned, as malloc's does. With an alignment of 8, 20 bytes move next_ by 24 and 0 bytes
// by 8.
void* Carver::take(size_t n) {
  size_t bytes = grain(n);
  if (bytes > left()) {
    // Measuring and carving disagree: a fault of this file, not of the data.
    std::fputs("runtime copy: the record's block is too small\n", stderr);
    std::abort();
  }
  void* p = next_;
  next_ += bytes;
  return p;
}

namespace {

constexpr size_t OBJECT = sizeof(s_Objet);

// Each part is rounded by itself, as take does: with an alignment of 8, parts of 20 and 4 bytes
// need 24 + 8 = 32, not the 24 of their sum.
size_t objectBytes(const s_Objet* o) { return o != nullptr ? grain(OBJECT) : 0; }

size_t stringBytes(const char* s) { return s != nullptr ? grain(std::strlen(s) + 1) : 0; }

// Matches blockLongs, which carves nothing for n <= 0. arrayBytes differs there: Carver::array
// still takes one grain for a non-null empty array, so the two are not interchangeable.
size_t longsBytes(const long* a, long n) {
  return a != nullptr && n > 0 ? grain(static_cast<size_t>(n) * sizeof(long)) : 0;
}

template <class T>
size_t arrayBytes(const T* a, long n) {
  return a != nullptr ? grain(n > 0 ? static_cast<size_t>(n) * sizeof(T) : 0) : 0;
}

s_Objet* blockObject(Carver& b, const s_Objet* o) {
  if (o == nullptr) return nullptr;
  s_Objet* c = static_cast<s_Objet*>(b.take(OBJECT));
  *c = *o;  // plain data: every byte, whatever the kind
  return c;
}

// histoMisb is not counted, since blockVariable gets it from copyLong, outside the block.
size_t variableBytes(const s_Variable* v) {
  if (v == nullptr) return 0;
  size_t bytes = grain(sizeof(s_Variable)) + stringBytes(v->nom);
  for (const s_Objet* o : {v->dom, v->oldVal, v->newVal, v->mesVal}) bytes += objectBytes(o);
  return bytes + longsBytes(v->relCd, v->ncd);
}

size_t influenceBytes(const s_Influence* f) {
  if (f == nullptr) return 0;
  size_t bytes = grain(sizeof(s_Influence)) + stringBytes(f->name);
  bytes += arrayBytes(f->act_cond_array, f->length_act_cond_hist);
  // The same thirteen objects as in blockInfluence; one added there alone would make the block too
  // small and end in take's abort.
  for (const s_Objet* o : {f->gain, f->tRep, f->a, f->b, f->a2, f->b2, f->xi, f->w, f->n1, f->n2, f->d0, f->d1, f->d2})
    bytes += objectBytes(o);
  return bytes;
}

size_t nodeBytes(const s_CGraph* g) {
  if (g == nullptr) return 0;
  // Only the pointer arrays count here; the influences they point to are counted through infl in
  // blockBytesOf.
  return grain(sizeof(s_CGraph)) + arrayBytes(g->vcause, g->ncause) + arrayBytes(g->veffet, g->neffet);
}


// An array of records and the records it points to.
template <class T, class Bytes>
size_t recordsBytes(T* const* a, long n, Bytes bytesOf) {
  if (a == nullptr) return 0;
  size_t bytes = arrayBytes(a, n);
  // A null entry adds nothing itself, but its slot in the pointer array is already counted.
  for (long i = 0; i < n; ++i) bytes += bytesOf(a[i]);
  return bytes;
}

}  // namespace

size_t gvarBytes(const s_GVar* g) {
  if (g == nullptr) return 0;
  return grain(sizeof(s_GVar)) + objectBytes(g->ob) + longsBytes(g->ex, g->nex) + longsBytes(g->cex, g->ncex);
}

size_t conditionBytes(const s_Condition* c) {
  if (c == nullptr) return 0;
  return grain(sizeof(s_Condition)) + objectBytes(c->ob) + longsBytes(c->le, c->nle);
}

size_t exprBytes() { return grain(sizeof(s_Expr)); }

size_t pointersBytes(const void* a, long n) { return a != nullptr ? grain(n > 0 ? static_cast<size_t>(n) * sizeof(void*) : 0) : 0; }

s_Condition* blockCondition(Carver& b, const s_Condition* c) {
  if (c == nullptr) return nullptr;
  s_Condition* n = static_cast<s_Condition*>(b.take(sizeof(s_Condition)));
  // take gives memory that is not zeroed; clearing it leaves var1, var2, op1, op2 and e null until
  // the caller links them.
  std::memset(static_cast<void*>(n), 0, sizeof(s_Condition));
  n->type = c->type;
  n->opr = c->opr;
  n->ob = blockObject(b, c->ob);
  n->val = c->val;
  // The atom stays the source's own: only the pointer is copied.
  n->at = c->at;
  n->num = c->num;
  n->nle = c->nle;
  n->le = blockLongs(b, c->le, c->nle);
  return n;
}

s_Expr* blockExpr(Carver& b, const s_Expr* x) {
  if (x == nullptr) return nullptr;
  s_Expr* c = static_cast<s_Expr*>(b.take(sizeof(s_Expr)));
  c->tex = x->tex;
  c->gv = nullptr;
  c->op1 = c->op2 = nullptr;
  return c;
}

long* blockLongs(Carver& b, const long* a, long n) {
  if (a == nullptr || n <= 0) return nullptr;
  long* c = b.array<long>(n);
  std::memcpy(c, a, static_cast<size_t>(n) * sizeof(long));
  return c;
}

char* blockString(Carver& b, const char* s) {
  if (s == nullptr) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(b.take(n));
  std::memcpy(c, s, n);
  return c;
}

size_t blockBytesOf(const s_runtime* rt) {
  // The parts must be those vk_copyRuntime carves. Its arrays in, disp, iv and inag are blocks of
  // their own and stay out, and cdc, condi, mfc and glc are added by GraphBytes.
  size_t bytes = grain(sizeof(s_runtime)) + stringBytes(rt->appli);
  bytes += recordsBytes(rt->dico, rt->nvar, variableBytes);
  bytes += arrayBytes(rt->mes, rt->nmes) + arrayBytes(rt->temp, rt->ntemp) + arrayBytes(rt->untemp, rt->nuntemp);
  for (const long* a : {rt->lowalarm, rt->highalarm, rt->lowmisb, rt->highmisb, rt->misb})
    bytes += longsBytes(a, rt->nmes);
  bytes += recordsBytes(rt->vgv, rt->ngv, gvarBytes);
  bytes += recordsBytes(rt->infl, rt->nifl, influenceBytes);
  bytes += longsBytes(rt->condin, rt->nifl) + longsBytes(rt->condout, rt->nifl);
  bytes += recordsBytes(rt->cg, rt->ncg, nodeBytes);
  bytes += longsBytes(rt->valSpc, rt->ncdc) + longsBytes(rt->inac, rt->ncdc);
  return bytes;
}

s_Variable* blockVariable(Carver& b, const s_Variable* v, long cumTime) {
  if (v == nullptr) return nullptr;
  s_Variable* c = static_cast<s_Variable*>(b.take(sizeof(s_Variable)));
  *c = *v;  // counts, flags and alarms; every pointer is set below
  c->nom = blockString(b, v->nom);
  c->dom = blockObject(b, v->dom);
  c->oldVal = blockObject(b, v->oldVal);
  c->newVal = blockObject(b, v->newVal);
  c->mesVal = blockObject(b, v->mesVal);
  c->histoMisb = copyLong(v->histoMisb, cumTime);
  // The assignment above left the source's node here; vk_copyRuntime sets the copy's once the
  // nodes exist.
  c->node = nullptr;
  vk_shareWindows(c, v);
  c->relCd = blockLongs(b, v->relCd, v->ncd);
  return c;
}

s_Influence* blockInfluence(Carver& b, const s_Influence* f) {
  if (f == nullptr) return nullptr;
  s_Influence* c = static_cast<s_Influence*>(b.take(sizeof(s_Influence)));
  *c = *f;
  c->name = blockString(b, f->name);
  // Cleared so that the copy does not keep the source's links; the caller sets the counterparts.
  c->cause = c->effet = nullptr;
  c->cd = nullptr;
  c->act_cond_array = nullptr;
  if (f->act_cond_array != nullptr) {
    long n = f->length_act_cond_hist;
    // Carved even when n is 0, because arrayBytes counted a grain for a non-null array of any
    // length.
    c->act_cond_array = b.array<boolVal>(n);
    if (n > 0) std::memcpy(c->act_cond_array, f->act_cond_array, static_cast<size_t>(n) * sizeof(boolVal));
  }
  // Works in place: *o still holds the source's pointer from the assignment above and is replaced
  // by the copy's. Without this the two records would share these objects.
  for (s_Objet** o : {&c->gain, &c->tRep, &c->a, &c->b, &c->a2, &c->b2, &c->xi, &c->w, &c->n1, &c->n2, &c->d0,
                      &c->d1, &c->d2})
    *o = blockObject(b, *o);
  return c;
}

s_CGraph* blockNode(Carver& b, const s_CGraph* g) {
  if (g == nullptr) return nullptr;
  s_CGraph* c = static_cast<s_CGraph*>(b.take(sizeof(s_CGraph)));
  c->ncause = g->ncause;
  c->ti = g->ti;
  c->neffet = g->neffet;
  // The entries hold no valid pointers until vk_copyRuntime fills them from its table of copied
  // influences.
  c->vcause = g->vcause != nullptr ? b.array<s_Influence*>(g->ncause) : nullptr;
  c->veffet = g->veffet != nullptr ? b.array<s_Influence*>(g->neffet) : nullptr;
  return c;
}

s_GVar* blockGVar(Carver& b, const s_GVar* g) {
  if (g == nullptr) return nullptr;
  s_GVar* c = static_cast<s_GVar*>(b.take(sizeof(s_GVar)));
  c->tgv = g->tgv;
  // For a GV_VARIABLE, uv.var still points at the source's variable until the caller links it
  // again.
  c->uv = g->uv;
  c->ob = blockObject(b, g->ob);
  c->nex = g->nex;
  c->ex = blockLongs(b, g->ex, g->nex);
  c->ncex = g->ncex;
  c->cex = blockLongs(b, g->cex, g->ncex);
  return c;
}

}  // namespace vk_block
