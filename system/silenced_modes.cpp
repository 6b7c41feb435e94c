// Failures into a mode that silences its component: the mode `unknown`,
// under which every influence of the component whose condition names its
// mode variable is inactive (the influences written without a condition
// act only while the mode is known). Such a failure predicts nothing of
// what those influences drive; the searches for failures of several
// components at once leave it out, as the last resort of single failures.
// The question is read off the record's conditions: a condition is judged
// with the failed mode variable set to the target value and every other
// atom, band or comparison left open.
#include <cstring>
#include <string>

#include "Atom.h"
#include "Comp.h"
#include "StateFormula.h"
#include "Trajectory.h"
#include "Transition.h"
#include "tirva_misb.h"
#include "vesk-runt.h"

namespace {

enum class Truth { no, yes, open };

// c's truth where `var` holds the value of atom `target`.
Truth truthUnder(const s_Condition* c, const StateVar* var, const std::string& target) {
  if (c == nullptr) return Truth::yes;
  switch (c->type) {
    case COND_CONSTANT:
      return c->val != 0 ? Truth::yes : Truth::no;
    case COND_ATOM:
      if (c->at == nullptr || c->at->var != var) return Truth::open;
      return c->at->id == target ? Truth::yes : Truth::no;
    case COND_NOT: {
      const Truth t = truthUnder(c->op1, var, target);
      return t == Truth::open ? t : t == Truth::yes ? Truth::no : Truth::yes;
    }
    case COND_AND: {
      const Truth a = truthUnder(c->op1, var, target), b = truthUnder(c->op2, var, target);
      if (a == Truth::no || b == Truth::no) return Truth::no;
      return a == Truth::yes && b == Truth::yes ? Truth::yes : Truth::open;
    }
    case COND_OR: {
      const Truth a = truthUnder(c->op1, var, target), b = truthUnder(c->op2, var, target);
      if (a == Truth::yes || b == Truth::yes) return Truth::yes;
      return a == Truth::no && b == Truth::no ? Truth::no : Truth::open;
    }
    default:
      return Truth::open;
  }
}

// Whether c names an atom of var.
bool names(const s_Condition* c, const StateVar* var) {
  if (c == nullptr) return false;
  if (c->type == COND_ATOM) return c->at != nullptr && c->at->var == var;
  return names(c->op1, var) || names(c->op2, var);
}

// Whether influence f is one of comp's own: its rule name begins with the
// instance's name in the application file.
bool ownedBy(const s_Influence* f, const Comp* comp) {
  if (f->name == nullptr || comp == nullptr || comp->var_name.empty()) return false;
  const std::string& prefix = comp->var_name;
  return std::strncmp(f->name, prefix.c_str(), prefix.size()) == 0 && f->name[prefix.size()] == '.';
}

// Whether the value of atom `target` silences its variable's component in
// rt: it is the mode `unknown`, and the component's own influences whose
// conditions name the variable (one at least) are all off under it. A
// working mode under which the component drives nothing (a valve blocked,
// whose only rule acts while it is open) predicts that nothing: the
// record's sums go on without it.
bool silences(const Atom* target, const s_runtime* rt) {
  if (target == nullptr || target->var == nullptr || rt == nullptr || target->getValue() != "unknown") return false;
  const Comp* comp = target->var->getComp();
  bool named = false;
  for (long i = 0; i < rt->nifl; ++i) {
    const s_Influence* f = rt->infl[i];
    if (f == nullptr || !ownedBy(f, comp) || !names(f->cd, target->var)) continue;
    if (truthUnder(f->cd, target->var, target->id) != Truth::no) return false;
    named = true;
  }
  return named;
}

}  // namespace

bool tirva_silencingTransition(const Transition* tr, const s_runtime* rt) {
  if (tr == nullptr || tr->type != "Fail" || tr->post == nullptr || tr->post->literals == nullptr) return false;
  for (const auto& lit : *tr->post->literals)
    if (lit.first && silences(lit.second, rt)) return true;
  return false;
}

bool tirva_silencingFailure(const Trajectory* traj, const s_runtime* rt) {
  if (traj == nullptr || traj->faultTrans == nullptr) return false;
  for (const auto& entry : *traj->faultTrans)
    if (tirva_silencingTransition(entry.second, rt)) return true;
  return false;
}
