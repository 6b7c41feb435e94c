// The single block of a copied runtime record. vk_copyRuntime measures the
// source first (blockBytesOf), takes one block of that size and carves the
// record and its parts from it in the order it copies them; the release
// gives the block back at once. Measuring and carving walk the same parts,
// so a carve never runs past the end (it ends the program if it would).
#pragma once

#include <cstddef>

#include "vesk-runt.h"

namespace vk_block {

// Bytes a carve of n bytes takes: at least one (so that every part has an
// address of its own, as a separate block of 0 bytes has), rounded up to
// the alignment of the records' widest member.
inline size_t grain(size_t n) {
  const size_t a = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);
  return ((n != 0 ? n : 1) + a - 1) / a * a;
}

// Hands out consecutive pieces of one block.
class Carver {
 public:
  Carver(void* block, size_t bytes) : next_(static_cast<char*>(block)), end_(next_ + bytes) {}
  void* take(size_t n);
  template <class T>
  T* array(long n) {
    return static_cast<T*>(take(n > 0 ? static_cast<size_t>(n) * sizeof(T) : 0));
  }
  size_t left() const { return static_cast<size_t>(end_ - next_); }

 private:
  char* next_;
  char* end_;
};

// A block of the given size from malloc, not zeroed; on exhausted memory
// new_malloc's message and exit status 1.
void* takeBlock(size_t bytes);

// Bytes of the parts of rt that a copy holds in its block (the record
// itself included), except the condition and expression graphs, which the
// copy measures itself (it needs its lookup tables to count shared nodes
// once).
size_t blockBytesOf(const s_runtime* rt);

// Copies of single records into the block, with what they own there. Links
// to other records (a variable's node, an influence's cause, effet and cd,
// the entries of a node's vcause and veffet) are left for the caller, as
// the element copies of vk_copy.h leave them. histoMisb is not in the
// block: the continuous cycle replaces it with a block of its own. Nor are
// the windows: the copy shares its origin's window stores
// (vk_window_store.h).
s_Variable* blockVariable(Carver& b, const s_Variable* v, long cumTime);
s_Influence* blockInfluence(Carver& b, const s_Influence* f);
s_CGraph* blockNode(Carver& b, const s_CGraph* g);
s_GVar* blockGVar(Carver& b, const s_GVar* g);
// A condition's own parts (kind, operator, truth, atom, number, constant,
// indices in force); operands, variables and solved form for the caller.
s_Condition* blockCondition(Carver& b, const s_Condition* c);
// An expression node's kind; its links for the caller.
s_Expr* blockExpr(Carver& b, const s_Expr* x);
// What each of the single-record copies above carves.
size_t gvarBytes(const s_GVar* g);
size_t conditionBytes(const s_Condition* c);
size_t exprBytes();
// What an array of n record pointers takes (0 for a null array).
size_t pointersBytes(const void* a, long n);
// A copy of a long array: null for a null array or n <= 0 (copyLong's rule).
long* blockLongs(Carver& b, const long* a, long n);
// A copy of a string, null for null.
char* blockString(Carver& b, const char* s);

}  // namespace vk_block
