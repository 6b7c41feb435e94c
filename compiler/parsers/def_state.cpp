// The definitions of the passes' shared state, two small name checks and
// the domain builders of both passes.
#include "def_state.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Comp.h"
#include "def_lexeme.h"
#include "runtime_head.h"
#include "vk_alloc.h"
#include "vk_errors.h"

std::string comp_var_name;
std::string filename;
s_listveskExpr* var_expr = nullptr;
std::vector<StateFormula*>* stfs = nullptr;
long guards_int = 0;
int def_discrete = 0;
Comp* comp = nullptr;
std::vector<std::string>* args = nullptr;
std::string bindingFile;
long bindingLine = 0;
int glob = 0;

std::string defExpectedType(const std::string& path) {
  // Without a '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the base
  // name.
  std::string base = path.substr(path.find_last_of('/') + 1);
  const std::string ext = ".def";
  // The strict comparison leaves a file called just ".def" its name; "models/tank.def" gives
  // "tank".
  if (base.size() > ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
    base.erase(base.size() - ext.size());
  return base;
}

std::FILE* defOpen(const std::string& path) {
  struct stat st;
  // Checked before fopen, which on POSIX systems can open a directory for reading and fail only at
  // the first read. When stat itself fails, fopen is still tried, so that errno supplies the
  // reason printed.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::printf("Can't open file %s: not a regular file\n", path.c_str());
    return nullptr;
  }
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) std::printf("Can't open file %s: %s\n", path.c_str(), std::strerror(errno));
  return f;
}

// No separator is added, so appliPath has to end with its own '/' unless it is empty.
std::string defFileOf(const std::string& type) { return appliPath + type + ".def"; }

bool defExpectsSemicolon(const char* msg) {
  // The search for ';' starts at "expecting ", so a ';' that is itself the unexpected token does
  // not count.
  const char* expecting = msg != nullptr ? std::strstr(msg, "expecting ") : nullptr;
  return expecting != nullptr && std::strstr(expecting, "';'") != nullptr;
}

bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

s_domain* defRealDomain(double value) {
  s_domain* d = vk_new<s_domain>();
  d->obj = mkRealObj(value);
  return d;
}

s_domain* defRangeDomain(double lo, double hi, long line) {
  // Equal bounds pass and give a range of one value.
  if (lo > hi) semError(0, line, 11, filename.c_str());
  s_domain* d = vk_new<s_domain>();
  d->obj = mkRangeObj(lo, hi, 1, 1);
  return d;
}

s_domain* defVarDomain(s_variable* v, long line) {
  if (v == nullptr) return nullptr;
  if (v->created) semError(0, line, 14, (std::string(v->nom) + " in " + filename).c_str());
  s_domain* d = vk_new<s_domain>();
  d->param = v;
  return d;
}

s_expr* defVarLeaf(s_variable* v, Comp* c) {
  s_expr* e = vk_new<s_expr>();
  // The constant shares the value object with the parameter, so the leaf must not free it. A
  // parameter never enters c's constraint variables.
  if (v->param) {
    e->tex = EXPR_CONST;
    e->gv = vk_new<s_gVar>();
    e->gv->ob = v->dom != nullptr ? v->dom->obj : v->value;
    e->gv->comp = c;
  } else {
    e->tex = EXPR_LEAF;
    // Each call makes a new expression node, but the leaves of one variable share a single s_gVar
    // through this look-up; a second one would split the variable between constraints.
    s_listveskGVar* found = isInGVarListvesk(v, c->gVars);
    if (found != nullptr) {
      e->gv = found->gVar;
    } else {
      e->gv = vk_new<s_gVar>();
      e->gv->var = v;
      e->gv->comp = c;
      s_listveskGVar* n = vk_new<s_listveskGVar>();
      n->gVar = e->gv;
      c->gVars = catListveskGVar(c->gVars, n);
    }
  }
  s_listveskExpr* n = vk_new<s_listveskExpr>();
  n->expr = e;
  var_expr = catListveskExpr(var_expr, n);
  return e;
}
