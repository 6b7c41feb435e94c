// The variable dictionary, anonymous constants and symbolic constants. Both
// trees are ordered by strcmp of the names (smaller to the left) and never
// hold a name twice; a lookup that misses creates the variable in place.
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "vk_alloc.h"
#include "vk_lists.h"
#include "vk_variable.h"

s_arBin* dictionary = nullptr;
s_arDef* symCons = nullptr;
long numCstVar = 0;
s_listveskVar* inputListvesk = nullptr;
s_listveskVar* displayListvesk = nullptr;
s_listveskVar* measureListvesk = nullptr;

namespace {

// The map is created on first use and never destroyed, so it can be used during static
// initialisation and up to program exit. Keys are variable addresses, not names.
std::map<const s_variable*, std::pair<const char*, long> >& declarations() {
  static auto* places = new std::map<const s_variable*, std::pair<const char*, long> >();
  return *places;
}

s_variable* newVariable(const char* name) {
  s_variable* v = vk_new<s_variable>();  // zero-filled: no kind, no domain, no node
  v->nom = vk_strdup(name);
  // Stays 1 until name2Var finds the variable again, so a caller can tell a first mention from a
  // later one.
  v->created = 1;
  v->vtype = OBJ_UNDECLARED;
  v->depth = -1;
  v->maxDelay = 0.0;
  return v;
}

}  // namespace

// A second note for the same variable replaces the first. The file pointer is stored without
// copying the text, so the string must outlive the map entry.
void noteDeclared(const s_variable* v, const char* file, long line) {
  declarations()[v] = std::make_pair(file, line);
}

// When v was never noted, file and line keep the values the caller gave them.
bool declaredAt(const s_variable* v, const char*& file, long& line) {
  auto it = declarations().find(v);
  if (it == declarations().end()) return false;
  file = it->second.first;
  line = it->second.second;
  return true;
}

s_variable* name2Var(s_arBin** tree, const char* name) {
  // link addresses the pointer that led to the current node. After a miss it is the empty slot
  // itself, so a new root needs no special case.
  s_arBin** link = tree;
  while (*link != nullptr) {
    int order = std::strcmp(name, (*link)->var->nom);
    if (order == 0) {
      (*link)->var->created = 0;
      return (*link)->var;
    }
    link = order < 0 ? &(*link)->left : &(*link)->right;
  }
  s_arBin* n = vk_new<s_arBin>();
  n->var = newVariable(name);
  *link = n;
  return n->var;
}

// The constant is not put in the dictionary, so name2Var cannot find it through that tree. The
// first one is named cst_1, and it carries a value but no domain.
s_variable* const2Var(double v) {
  ++numCstVar;
  char name[32];
  std::snprintf(name, sizeof name, "cst_%ld", numCstVar);
  s_variable* c = newVariable(name);
  c->vtype = OBJ_REAL;
  c->param = 1;
  c->value = mkRealObj(v);
  return c;
}

// The node keeps both pointers without copying them. On a duplicate it returns 0 and stores
// neither, so they remain the caller's.
int storeDef(s_arDef** tree, char* name, char* text) {
  s_arDef** link = tree;
  while (*link != nullptr) {
    int order = std::strcmp(name, (*link)->name);
    if (order == 0) return 0;
    link = order < 0 ? &(*link)->left : &(*link)->right;
  }
  s_arDef* n = vk_new<s_arDef>();
  n->name = name;
  n->text = text;
  *link = n;
  return 1;
}

s_arDef* searchDef(s_arDef** tree, const char* name) {
  s_arDef* n = *tree;
  while (n != nullptr) {
    int order = std::strcmp(name, n->name);
    if (order == 0) return n;
    n = order < 0 ? n->left : n->right;
  }
  return nullptr;
}
