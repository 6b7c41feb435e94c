// What a failure can reach of the measures that deviated. The walk goes
// back from those measures along the causal graph (and the global
// constraints), gathering every variable whose value reaches them and every
// discrete variable that switches an influence on that way; the discrete
// constraints widen that set to the variables that decide one in it, and
// the mappings that write a gathered variable add their conditions.
//
// Two uses. The single failures replayed after a detection are those of
// the components that reach (tirva_componentsInReach): a component none of
// whose modes is gathered, and none of whose transitions maps a gathered
// variable, cannot explain the deviation; there the walk also follows the
// guards of the transitions of the components gathered (a failure that
// moves another component otherwise). And a failure in place of a
// commanded move at the detection's step acts at that step only through
// what its component's modes decide there (tirva_keepReachingReplaced):
// the search of failures of several components leaves out the moves of
// components that do not reach, whose search would walk back over every
// path of the components linked to them. Where no measure deviated the
// walk says nothing: every component reaches, every move is searched.
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "CondVar.h"
#include "DataManager.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"
#include "tirva_misb.h"

namespace {

bool deviated(const s_Variable* v) {
  if (v->lowalarm != 0 || v->highalarm != 0 || v->misb != 0) return true;
  if (v->histoLowAlrm == nullptr || v->histoHighAlrm == nullptr) return false;
  for (long d = 0; d < v->histoLn; ++d)
    if (v->histoLowAlrm[d] != 0 || v->histoHighAlrm[d] != 0) return true;
  return false;
}

// The variables and discrete variables whose values reach a deviating
// measure of one record.
class MeasureReach {
 public:
  // With `guards`, a mode also reaches where a transition of a component
  // whose mode is gathered names it in its guard: its failure moves that
  // component otherwise.
  explicit MeasureReach(const s_runtime* rt, bool guards = false) : rt_(rt) {
    for (long i = 0; i < rt->nmes; ++i)
      if (rt->mes[i] != nullptr && deviated(rt->mes[i])) addVariable(rt->mes[i]);
    any_ = !pending_.empty();
    // Each pass may add variables that a mapping writes or a constraint
    // ties: go on until nothing is added.
    bool grew = true;
    while (grew) {
      walkVariables();
      grew = tieThroughClauses();
      grew = mappingConditions() || grew;
      if (guards) grew = tieThroughGuards() || grew;
    }
  }

  // Whether any measure deviated at all.
  bool any() const { return any_; }

  // Whether a failure of the component of `modes` at this step may change
  // a deviating measure.
  bool reaches(const std::vector<Atom*>& modes) const {
    for (Atom* a : modes) {
      if (a == nullptr) continue;
      if (discrete_.count(a->getStateVar()) != 0) return true;
      const Comp* c = a->getStateVar() != nullptr ? a->getStateVar()->comp_lk : nullptr;
      if (c != nullptr && mapsIntoReach(c)) return true;
    }
    return false;
  }

 private:
  void addVariable(const s_Variable* v) {
    if (v == nullptr || !variables_.insert(v).second) return;
    pending_.push_back(v);
    if (v->nom != nullptr) names_.insert(v->nom);
  }

  void addDiscrete(const StateVar* sv) {
    if (sv == nullptr || !discrete_.insert(sv).second) return;
    // A condition variable is decided by the continuous conditions behind
    // its atoms: their variables reach as far as it does.
    if (sv->type != "Cond") return;
    const auto* cond = static_cast<const CondVar*>(sv);
    if (cond->conditions == nullptr) return;
    for (const auto& entry : *cond->conditions)
      if (entry.second >= 0 && entry.second < rt_->ncondi) addCondition(rt_->condi[entry.second]);
  }

  void addExpression(const s_Expr* e) {
    if (e == nullptr || !expressions_.insert(e).second) return;
    if (e->gv != nullptr && e->gv->tgv == GV_VARIABLE) addVariable(e->gv->uv.var);
    addExpression(e->op1);
    addExpression(e->op2);
  }

  void addCondition(const s_Condition* c) {
    if (c == nullptr || !conditions_.insert(c).second) return;
    addCondition(c->op1);
    addCondition(c->op2);
    addVariable(c->var1);
    addVariable(c->var2);
    addExpression(c->e);
    if (c->at != nullptr) addDiscrete(c->at->getStateVar());
  }

  // The causes of each variable gathered, with the conditions that switch
  // them and the variables the global constraints tie to it.
  void walkVariables() {
    while (!pending_.empty()) {
      const s_Variable* v = pending_.front();
      pending_.pop_front();
      if (const s_CGraph* node = v->node)
        for (long i = 0; i < node->ncause; ++i) {
          const s_Influence* f = node->vcause[i];
          if (f == nullptr) continue;
          addCondition(f->cd);
          addVariable(f->cause);
        }
      for (long i = 0; i < rt_->ngv; ++i) {
        const s_GVar* g = rt_->vgv[i];
        if (g == nullptr || g->tgv != GV_VARIABLE || g->uv.var != v || g->ex == nullptr) continue;
        for (long k = 1; k <= g->ex[0] && k < g->nex; ++k)
          if (g->ex[k] >= 0 && g->ex[k] < rt_->ngc) addExpression(rt_->glc[g->ex[k]]);
      }
    }
  }

  // Every discrete variable a constraint ties to one gathered; true when
  // any was added.
  bool tieThroughClauses() {
    bool added = false;
    if (DataManager::cls == nullptr) return added;
    for (const Clause* cl : *DataManager::cls) {
      if (cl == nullptr || cl->internal || cl->literals == nullptr) continue;
      bool touches = false;
      for (const auto& lit : *cl->literals) {
        const StateVar* sv = lit.second != nullptr ? lit.second->getStateVar() : nullptr;
        // A mode takes its value from the transitions: a constraint
        // decides it only where the clause can imply one of its values
        // (a positive literal). Other discrete variables take theirs from
        // the constraints.
        const bool decides = sv != nullptr && (sv->type != "Mode" || !lit.first);
        touches = touches || (decides && discrete_.count(sv) != 0);
      }
      if (!touches) continue;
      for (const auto& lit : *cl->literals) {
        const StateVar* sv = lit.second != nullptr ? lit.second->getStateVar() : nullptr;
        if (sv == nullptr || sv->type == "Command" || discrete_.count(sv) != 0) continue;
        addDiscrete(sv);
        added = true;
      }
    }
    return added;
  }

  // Every discrete variable named in the guard of a transition of a
  // gathered mode variable; true when any was added.
  bool tieThroughGuards() {
    bool added = false;
    if (DataManager::active_comps == nullptr) return added;
    for (const auto& entry : *DataManager::active_comps) {
      const Comp* c = entry.second;
      if (c == nullptr || c->transitions == nullptr) continue;
      for (Transition* tr : *c->transitions) {
        if (tr == nullptr || tr->pre == nullptr || discrete_.count(tr->modeVar) == 0) continue;
        SignedAtoms* guard = tr->pre->getAllSignedAtoms();
        for (const auto& lit : *guard) {
          const StateVar* sv = lit.second != nullptr ? lit.second->getStateVar() : nullptr;
          if (sv == nullptr || sv->type == "Command" || discrete_.count(sv) != 0) continue;
          addDiscrete(sv);
          added = true;
        }
        delete guard;
      }
    }
    return added;
  }

  // Whether the mapping writes a gathered variable.
  bool writesReach(const MapFunc* m) const {
    if (m == nullptr || m->mvs == nullptr) return false;
    for (const s_mapfVar* w : *m->mvs)
      if (w != nullptr && w->name != nullptr && names_.count(w->name) != 0) return true;
    return false;
  }

  // The conditions of the mappings that write a gathered variable, with
  // the modes they name; true when anything was added.
  bool mappingConditions() {
    const size_t before = variables_.size() + discrete_.size();
    if (DataManager::active_comps != nullptr)
      for (const auto& entry : *DataManager::active_comps) {
        const Comp* c = entry.second;
        if (c == nullptr || c->transitions == nullptr) continue;
        for (const Transition* tr : *c->transitions) {
          if (tr == nullptr || tr->mf == nullptr) continue;
          for (const MapFunc* m : *tr->mf)
            if (writesReach(m)) addCondition(m->condition);
        }
      }
    return variables_.size() + discrete_.size() != before || !pending_.empty();
  }

  bool mapsIntoReach(const Comp* c) const {
    if (c->transitions == nullptr) return false;
    for (const Transition* tr : *c->transitions) {
      if (tr == nullptr || tr->mf == nullptr) continue;
      for (const MapFunc* m : *tr->mf)
        if (writesReach(m)) return true;
    }
    return false;
  }

  const s_runtime* rt_;
  bool any_ = false;
  std::set<const s_Variable*> variables_;
  std::set<std::string> names_;  // their names, which mappings write by
  std::deque<const s_Variable*> pending_;
  std::set<const StateVar*> discrete_;
  std::set<const s_Condition*> conditions_;
  std::set<const s_Expr*> expressions_;
};

}  // namespace

std::vector<Comp*> tirva_componentsInReach(const s_runtime* rt, const std::vector<Comp*>& comps) {
  const MeasureReach reach(rt, true);
  if (!reach.any()) return comps;
  std::vector<Comp*> in;
  for (Comp* c : comps) {
    std::vector<Atom*> modes;
    if (c->transitions != nullptr)
      for (const Transition* tr : *c->transitions)
        if (tr != nullptr && tr->from != nullptr) modes.push_back(tr->from);
    if (reach.reaches(modes)) in.push_back(c);
  }
  return in;
}

void tirva_keepReachingReplaced(const s_runtime* rt, std::vector<std::vector<Atom*> >& groups) {
  if (rt == nullptr || groups.empty()) return;
  const MeasureReach reach(rt);
  if (!reach.any()) return;
  std::vector<std::vector<Atom*> > kept;
  for (std::vector<Atom*>& g : groups)
    if (reach.reaches(g)) kept.push_back(std::move(g));
  groups.swap(kept);
}
