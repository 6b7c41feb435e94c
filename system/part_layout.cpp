// The independent parts of an application: instances are joined when one
// imports or commands the other, and when an influence, a condition, a
// constraint, a mapping function, a clause or a transition names both; the
// parts are the groups left. Every entry of the record then goes to the
// part of the instances it names, or, when it names none (a constant
// condition, an auxiliary of a constraint), to the part of what uses it.
#include "part_layout.h"

#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>

#include "Atom.h"
#include "Clause.h"
#include "CommandVar.h"
#include "Comp.h"
#include "DataManager.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"
#include "condition_map.h"
#include "vesk-runt.h"

namespace {

// Every instance is a number, its place in comps; index gives the number back, and up links the
// numbers of joined instances. The ...Comps methods gather the instances a formula, expression or
// condition names into a set, which join then merges. comps, index, compNamed and up must be
// filled before join or owner is called.
struct Finder {
  s_runtime* rt;
  std::vector<Comp*> comps;
  std::map<const Comp*, int> index;
  std::vector<int> up;  // union-find over comps
  std::map<const s_Variable*, const Comp*> varOwner;
  std::map<std::string, const s_Variable*> byName;
  // The instances by name; of two of one name, the later in the registry.
  std::unordered_map<std::string, const Comp*> compNamed;

  // Climbs to the entry that is its own parent, pointing each entry it passes at its grandparent
  // so that later climbs are shorter. With up = {0, 0, 1, 2}, root(3) sets up[3] to 1, then up[1]
  // to 0, and returns 0.
  int root(int i) {
    while (up[static_cast<size_t>(i)] != i) i = up[static_cast<size_t>(i)] = up[static_cast<size_t>(up[static_cast<size_t>(i)])];
    return i;
  }
  void join(const std::set<const Comp*>& s) {
    // The first registered instance lends its root and the roots of the others are hung under it.
    // Instances missing from index are skipped, so a set with fewer than two registered ones joins
    // nothing.
    int first = -1;
    for (const Comp* c : s) {
      auto it = index.find(c);
      if (it == index.end()) continue;
      if (first < 0) first = root(it->second);
      else up[static_cast<size_t>(root(it->second))] = first;
    }
  }

  // The instance whose name, with a point, begins the variable's name (the
  // longest such name).
  const Comp* owner(const s_Variable* v) {
    if (v == nullptr || v->nom == nullptr) return nullptr;
    // A null answer is kept too, so a variable without an instance is searched for once. Answers
    // are never renewed, hence compNamed must be complete before the first call.
    auto done = varOwner.find(v);
    if (done != varOwner.end()) return done->second;
    // The name before each point, the longest first.
    const Comp* best = nullptr;
    const std::string nom = v->nom;
    // For "a.b.x" this tries "a.b", then "a". A point at position 0 must end the search: dot - 1
    // would wrap round to npos and rfind would start again from the end of the name.
    for (size_t dot = nom.rfind('.'); dot != std::string::npos && best == nullptr;
         dot = dot == 0 ? std::string::npos : nom.rfind('.', dot - 1)) {
      auto it = compNamed.find(nom.substr(0, dot));
      if (it != compNamed.end()) best = it->second;
    }
    varOwner[v] = best;
    return best;
  }

  void atomComps(Atom* a, std::set<const Comp*>& out) {
    if (a != nullptr && a->getVarComp() != nullptr) out.insert(a->getVarComp());
  }
  // Nested formulas are followed without a record of those visited, so the nesting must hold no
  // cycle.
  void formulaComps(StateFormula* f, std::set<const Comp*>& out) {
    if (f == nullptr) return;
    if (f->literals != nullptr)
      for (const auto& lit : *f->literals) atomComps(lit.second, out);
    if (f->state_formulas != nullptr)
      for (StateFormula* g : *f->state_formulas) formulaComps(g, out);
  }
  void exprComps(const s_Expr* e, std::set<const Comp*>& out, std::set<const void*>& seen) {
    // Nodes may be shared between trees; seen makes each one count once and also ends the walk
    // should a node lead back to itself.
    if (e == nullptr || !seen.insert(e).second) return;
    if (e->gv != nullptr && e->gv->tgv == GV_VARIABLE && owner(e->gv->uv.var) != nullptr)
      out.insert(owner(e->gv->uv.var));
    exprComps(e->op1, out, seen);
    exprComps(e->op2, out, seen);
  }
  // A condition names instances through its two variables, its atom, its operands and its
  // expression. The expression walk shares seen, which works because the set holds plain
  // addresses.
  void condComps(const s_Condition* c, std::set<const Comp*>& out, std::set<const void*>& seen) {
    if (c == nullptr || !seen.insert(c).second) return;
    for (const s_Variable* v : {c->var1, c->var2})
      if (owner(v) != nullptr) out.insert(owner(v));
    atomComps(c->at, out);
    condComps(c->op1, out, seen);
    condComps(c->op2, out, seen);
    exprComps(c->e, out, seen);
  }
  std::set<const Comp*> ofCond(const s_Condition* c) {
    std::set<const Comp*> s;
    std::set<const void*> seen;
    condComps(c, s, seen);
    return s;
  }
  std::set<const Comp*> ofExpr(const s_Expr* e) {
    std::set<const Comp*> s;
    std::set<const void*> seen;
    exprComps(e, s, seen);
    return s;
  }
  const s_Variable* named(const char* nom) {
    if (nom == nullptr) return nullptr;
    auto it = byName.find(nom);
    return it == byName.end() ? nullptr : it->second;
  }
  // A position outside condi gives null, for which ofCond returns an empty set; callers can
  // therefore pass stored positions unchecked.
  s_Condition* condAt(long i) const {
    return rt->condi != nullptr && i >= 0 && i < rt->ncondi ? rt->condi[i] : nullptr;
  }
};

}  // namespace

// Works in strict order: fill the lookups, join all that is linked, number the groups, then place
// the entries. No join may come after the numbering, since it would merge groups that already have
// different numbers.
PartLayout findPartLayout(s_runtime* rt) {
  Finder f;
  f.rt = rt;
  if (DataManager::active_comps != nullptr)
    for (const auto& e : *DataManager::active_comps)
      if (e.second != nullptr) f.comps.push_back(e.second);
  for (size_t i = 0; i < f.comps.size(); ++i) {
    f.index[f.comps[i]] = static_cast<int>(i);
    f.compNamed[f.comps[i]->name] = f.comps[i];
  }
  // At the start each instance is its own root, that is, a group of one.
  f.up.resize(f.comps.size());
  std::iota(f.up.begin(), f.up.end(), 0);
  for (long i = 0; rt->dico != nullptr && i < rt->nvar; ++i)
    if (rt->dico[i] != nullptr && rt->dico[i]->nom != nullptr) f.byName[rt->dico[i]->nom] = rt->dico[i];

  // What links instances.
  std::map<const s_Influence*, const Comp*> inflOwner;
  // Each set gathered in this loop also holds c itself, so that whatever c's own data names is
  // tied to c and not only to each other.
  for (Comp* c : f.comps) {
    std::set<const Comp*> s{c};
    if (c->imported_comps != nullptr)
      for (Comp* o : *c->imported_comps) s.insert(o);
    if (c->cmd_in != nullptr)
      for (CommandVar* v : *c->cmd_in)
        if (v != nullptr && v->comp_lk != nullptr) s.insert(v->comp_lk);
    f.join(s);
    if (c->transitions != nullptr)
      for (Transition* t : *c->transitions) {
        std::set<const Comp*> ts{c};
        f.formulaComps(t->pre, ts);
        f.formulaComps(t->post, ts);
        if (t->posts != nullptr)
          for (const auto& p : *t->posts) f.formulaComps(p.second, ts);
        if (t->mf != nullptr)
          for (MapFunc* m : *t->mf) {
            if (m == nullptr) continue;
            for (const Comp* o : f.ofCond(m->condition)) ts.insert(o);
            // An assignment knows its target by name only, so the name is first turned into a
            // variable through byName and then into that variable's instance.
            if (m->mvs != nullptr)
              for (s_mapfVar* mv : *m->mvs)
                if (mv != nullptr && f.owner(f.named(mv->name)) != nullptr) ts.insert(f.owner(f.named(mv->name)));
          }
        f.join(ts);
      }
    if (c->influences != nullptr)
      for (s_Influence* in : *c->influences) {
        if (in == nullptr) continue;
        // Remembered for the placing below, where the influence goes to the instance that lists it
        // before its cause is considered.
        inflOwner[in] = c;
        std::set<const Comp*> is = f.ofCond(in->cd);
        is.insert(c);
        for (const s_Variable* v : {in->cause, in->effet})
          if (f.owner(v) != nullptr) is.insert(f.owner(v));
        f.join(is);
      }
    if (c->state_variables != nullptr)
      for (StateVar* v : *c->state_variables) {
        std::multimap<const char*, int>* m = conditionsOf(v);
        if (m == nullptr) continue;
        // The second value of a tie is a position in condi, not a condition.
        for (const auto& tie : *m) {
          std::set<const Comp*> cs = f.ofCond(f.condAt(tie.second));
          cs.insert(c);
          f.join(cs);
        }
      }
  }
  if (DataManager::cls != nullptr)
    for (Clause* cl : *DataManager::cls) {
      if (cl == nullptr || cl->literals == nullptr) continue;
      std::set<const Comp*> s;
      for (const auto& lit : *cl->literals) f.atomComps(lit.second, s);
      f.join(s);
    }
  // Conditions are joined even if nothing uses them. Together with the expressions joined next,
  // this lets partOfSet judge a whole set by one member.
  for (long i = 0; rt->condi != nullptr && i < rt->ncondi; ++i) f.join(f.ofCond(rt->condi[i]));
  for (auto table : {std::make_pair(rt->glc, rt->ngc), std::make_pair(rt->cdc, rt->ncdc),
                     std::make_pair(rt->mfc, rt->nmfc)})
    for (long i = 0; table.first != nullptr && i < table.second; ++i) f.join(f.ofExpr(table.first[i]));
  for (long i = 0; rt->dico != nullptr && i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    if (v == nullptr || f.owner(v) == nullptr) continue;
    // A variable's instance is tied to those its related conditions name, though the conditions
    // themselves may not mention the variable.
    for (long j = 0; v->relCd != nullptr && j < v->ncd; ++j) {
      std::set<const Comp*> s = f.ofCond(f.condAt(v->relCd[j]));
      s.insert(f.owner(v));
      f.join(s);
    }
  }

  // Parts numbered by first display, first variable, first instance.
  PartLayout out;
  out.comps = f.comps;
  std::map<int, int> partOfRoot;
  auto number = [&](const Comp* c) {
    if (c == nullptr) return;
    // Groups are told apart by their root, but the number comes from the order of the calls:
    // owners with roots 4, 2, 4 make root 4 part 0 and root 2 part 1.
    int r = f.root(f.index[c]);
    if (partOfRoot.count(r) == 0) {
      int p = static_cast<int>(partOfRoot.size());
      partOfRoot[r] = p;
    }
  };
  for (long i = 0; rt->disp != nullptr && i < rt->ndisp; ++i) number(f.owner(rt->disp[i]));
  for (long i = 0; rt->dico != nullptr && i < rt->nvar; ++i) number(f.owner(rt->dico[i]));
  // Catches instances that own no variable. Without this pass their roots would be missing from
  // partOfRoot, and the lookup below would silently put them in part 0.
  for (const Comp* c : f.comps) number(c);
  out.count = static_cast<int>(partOfRoot.size());
  for (const Comp* c : f.comps) out.comp[c] = partOfRoot[f.root(f.index[c])];
  auto partOf = [&](const Comp* c) { return c != nullptr ? out.comp[c] : -1; };
  // One member is enough, as the sets given here were joined above and their registered instances
  // share a part.
  auto partOfSet = [&](const std::set<const Comp*>& s) { return s.empty() ? -1 : partOf(*s.begin()); };

  // Entries start at -1 in this and the following tables, and keep it when the table is null or
  // nothing places them.
  out.var.assign(static_cast<size_t>(rt->nvar), -1);
  for (long i = 0; rt->dico != nullptr && i < rt->nvar; ++i) out.var[static_cast<size_t>(i)] = partOf(f.owner(rt->dico[i]));
  out.infl.assign(static_cast<size_t>(rt->nifl), -1);
  for (long i = 0; rt->infl != nullptr && i < rt->nifl; ++i) {
    auto it = inflOwner.find(rt->infl[i]);
    out.infl[static_cast<size_t>(i)] =
        it != inflOwner.end() ? partOf(it->second) : rt->infl[i] != nullptr ? partOf(f.owner(rt->infl[i]->cause)) : -1;
  }
  out.node.assign(static_cast<size_t>(rt->ncg), -1);
  {
    // A node takes the part of the last variable that points at it.
    std::unordered_map<const s_CGraph*, long> varOfNode;
    for (long k = 0; rt->dico != nullptr && k < rt->nvar; ++k)
      if (rt->dico[k] != nullptr) varOfNode[rt->dico[k]->node] = k;
    for (long i = 0; rt->cg != nullptr && i < rt->ncg; ++i) {
      auto it = varOfNode.find(rt->cg[i]);
      if (it != varOfNode.end()) out.node[static_cast<size_t>(i)] = out.var[static_cast<size_t>(it->second)];
    }
  }
  out.init.assign(static_cast<size_t>(rt->nit), -1);
  for (long i = 0; rt->iv != nullptr && i < rt->nit; ++i)
    if (rt->iv[i] != nullptr) out.init[static_cast<size_t>(i)] = partOf(f.owner(rt->iv[i]->var));

  // Conditions and constraints by what they name, then by what uses them.
  out.cond.assign(static_cast<size_t>(rt->ncondi), -1);
  for (long i = 0; rt->condi != nullptr && i < rt->ncondi; ++i) out.cond[static_cast<size_t>(i)] = partOfSet(f.ofCond(rt->condi[i]));
  // Only an unplaced condition is changed, so the first user that has a part decides. A user with
  // part -1 leaves it open: with users in parts -1, 2 and 0, in that order, the condition goes to
  // part 2.
  auto useCond = [&](long i, int p) {
    if (i >= 0 && i < rt->ncondi && out.cond[static_cast<size_t>(i)] < 0) out.cond[static_cast<size_t>(i)] = p;
  };
  for (long i = 0; rt->dico != nullptr && i < rt->nvar; ++i)
    for (long j = 0; rt->dico[i] != nullptr && rt->dico[i]->relCd != nullptr && j < rt->dico[i]->ncd; ++j)
      useCond(rt->dico[i]->relCd[j], out.var[static_cast<size_t>(i)]);
  for (const Comp* c : f.comps) {
    if (c->state_variables == nullptr) continue;
    for (StateVar* v : *c->state_variables) {
      std::multimap<const char*, int>* m = conditionsOf(v);
      if (m != nullptr)
        for (const auto& tie : *m) useCond(tie.second, partOf(c));
    }
  }
  {
    // The positions of each condition in condi, in order.
    std::unordered_map<const s_Condition*, std::vector<long> > positions;
    // An influence holds its condition by pointer, and condi may hold the same pointer at several
    // positions; all of them are then placed.
    for (long k = 0; rt->condi != nullptr && k < rt->ncondi; ++k) positions[rt->condi[k]].push_back(k);
    for (long i = 0; rt->infl != nullptr && i < rt->nifl; ++i)
      if (rt->infl[i] != nullptr && rt->infl[i]->cd != nullptr) {
        auto it = positions.find(rt->infl[i]->cd);
        if (it != positions.end())
          for (long k : it->second) useCond(k, out.infl[static_cast<size_t>(i)]);
      }
  }

  std::vector<std::pair<std::vector<int>*, std::pair<s_Expr**, long> > > tables = {
      {&out.glc, {rt->glc, rt->ngc}}, {&out.cdc, {rt->cdc, rt->ncdc}}, {&out.mfc, {rt->mfc, rt->nmfc}}};
  for (auto& t : tables) {
    t.first->assign(static_cast<size_t>(t.second.second), -1);
    for (long i = 0; t.second.first != nullptr && i < t.second.second; ++i)
      (*t.first)[static_cast<size_t>(i)] = partOfSet(f.ofExpr(t.second.first[i]));
  }
  // A constraint that names no instance follows the first condition listing it that has a part.
  // This must wait until out.cond is final.
  for (long i = 0; rt->condi != nullptr && i < rt->ncondi; ++i) {
    s_Condition* c = rt->condi[i];
    for (long j = 0; c != nullptr && c->le != nullptr && j < c->nle; ++j)
      if (c->le[j] >= 0 && c->le[j] < rt->ncdc && out.cdc[static_cast<size_t>(c->le[j])] < 0)
        out.cdc[static_cast<size_t>(c->le[j])] = out.cond[static_cast<size_t>(i)];
  }
  for (Comp* c : f.comps)
    if (c->transitions != nullptr)
      for (Transition* t : *c->transitions)
        if (t->mf != nullptr)
          for (MapFunc* m : *t->mf)
            for (size_t k = 0; m != nullptr && m->mvs != nullptr && k < m->mvs->size(); ++k) {
              // A null assignment yields -1, which the range test rejects. An expression naming no
              // instance, such as a constant, goes to the part of the instance whose transition
              // assigns it.
              long x = (*m->mvs)[k] != nullptr ? (*m->mvs)[k]->mfcIndex : -1;
              if (x >= 0 && x < rt->nmfc && out.mfc[static_cast<size_t>(x)] < 0) out.mfc[static_cast<size_t>(x)] = partOf(c);
            }

  // Constraint variables: their variable's part, else the part of a
  // constraint whose tree holds them.
  std::map<const s_GVar*, int> gvPart;
  // The first placed tree to reach a constraint variable decides its part. It has to run after the
  // two fallbacks above, because a tree still at -1 marks nothing.
  std::function<void(const s_Expr*, int)> mark = [&](const s_Expr* e, int p) {
    if (e == nullptr || p < 0) return;
    if (e->gv != nullptr && gvPart.count(e->gv) == 0) gvPart[e->gv] = p;
    mark(e->op1, p);
    mark(e->op2, p);
  };
  for (auto& t : tables)
    for (long i = 0; t.second.first != nullptr && i < t.second.second; ++i) mark(t.second.first[i], (*t.first)[static_cast<size_t>(i)]);
  out.gvar.assign(static_cast<size_t>(rt->ngv), -1);
  for (long i = 0; rt->vgv != nullptr && i < rt->ngv; ++i) {
    s_GVar* g = rt->vgv[i];
    if (g == nullptr) continue;
    // A variable's own instance comes first. Auxiliaries, and variables without an instance, start
    // at -1 here and take the part that mark recorded, if there is one.
    int p = g->tgv == GV_VARIABLE ? partOf(f.owner(g->uv.var)) : -1;
    if (p < 0 && gvPart.count(g) != 0) p = gvPart[g];
    out.gvar[static_cast<size_t>(i)] = p;
  }
  return out;
}
