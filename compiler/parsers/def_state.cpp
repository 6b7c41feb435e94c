// The definitions of the passes' shared state, two small name checks and
// the domain builders of both passes.
#include "def_state.h"

#include <cctype>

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
int glob = 0;

std::string defExpectedType(const std::string& path) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  const std::string ext = ".def";
  if (base.size() > ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
    base.erase(base.size() - ext.size());
  return base;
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
