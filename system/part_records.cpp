// The record of one part: a view of the application's record that keeps the
// part's entries of every table in their order is deep-copied (the copy
// re-links every pointer to its own entries), then every index that points
// into a table is moved to the entry's position in the part's table: the
// variables' related conditions, the conditions' constraint positions, the
// constraint variables' positions, and, in the discrete model, the
// conditions of the part's discrete variables and the expressions of its
// mapping assignments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Comp.h"
#include "MapFunc.h"
#include "StateVar.h"
#include "Transition.h"
#include "condition_map.h"
#include "part_layout.h"
#include "tirva_mapping.h"
#include "vesk-runt.h"
#include "vk_copy.h"

namespace {

PartTables::Table table(const std::vector<int>& parts, int count) {
  PartTables::Table t;
  t.at.resize(static_cast<size_t>(count));
  t.to.assign(parts.size(), -1);
  t.part.assign(parts.size(), -1);
  for (size_t i = 0; i < parts.size(); ++i) {
    int p = parts[i] < 0 ? 0 : parts[i];
    if (p >= count) continue;
    std::vector<long>& at = t.at[static_cast<size_t>(p)];
    t.to[i] = static_cast<long>(at.size());
    t.part[i] = p;
    at.push_back(static_cast<long>(i));
  }
  return t;
}

// The positions of a table's entries that belong to part p, and the map
// from a position of the whole table to the part's.
struct Kept {
  const std::vector<long>& at;
  const PartTables::Table& t;
  int p;
  Kept(const PartTables::Table& table, int part) : at(table.at[static_cast<size_t>(part)]), t(table), p(part) {}
  long size() const { return static_cast<long>(at.size()); }
  long map(long i) const {
    if (i < 0 || i >= static_cast<long>(t.to.size()) || t.part[static_cast<size_t>(i)] != p) {
      std::fprintf(stderr, "[parts] an index (%ld) points outside its part !\n", i);
      return 0;
    }
    return t.to[static_cast<size_t>(i)];
  }
};

// A new array of a's kept entries (null when a is null).
template <class T>
T* pick(T* a, const std::vector<long>& at) {
  if (a == nullptr) return nullptr;
  T* c = static_cast<T*>(new_malloc((at.empty() ? 1 : at.size()) * sizeof(T)));
  for (size_t i = 0; i < at.size(); ++i) c[i] = a[at[i]];
  return c;
}

// By part, the positions in a role array (in, disp, mes, temp, untemp) of
// the variables of dico that the part keeps.
std::vector<std::vector<long> > roleKept(s_Variable** a, long n, const std::map<const s_Variable*, int>& partOf,
                                         int count) {
  std::vector<std::vector<long> > at(static_cast<size_t>(count));
  for (long i = 0; a != nullptr && i < n; ++i) {
    auto it = partOf.find(a[i]);
    if (it != partOf.end()) at[static_cast<size_t>(it->second)].push_back(i);
  }
  return at;
}

}  // namespace

PartTables partTables(s_runtime* whole, const PartLayout& layout) {
  const int count = layout.count;
  PartTables t;
  t.var = table(layout.var, count);
  t.infl = table(layout.infl, count);
  t.node = table(layout.node, count);
  t.cond = table(layout.cond, count);
  t.init = table(layout.init, count);
  t.gvar = table(layout.gvar, count);
  t.glc = table(layout.glc, count);
  t.cdc = table(layout.cdc, count);
  t.mfc = table(layout.mfc, count);
  // A variable's part; a variable that dico holds twice is kept by each of
  // its entries' parts, of which the role arrays take the last.
  std::map<const s_Variable*, int> partOf;
  for (long i = 0; whole->dico != nullptr && i < whole->nvar; ++i)
    if (t.var.part[static_cast<size_t>(i)] >= 0) partOf[whole->dico[i]] = t.var.part[static_cast<size_t>(i)];
  t.in = roleKept(whole->in, whole->nin, partOf, count);
  t.disp = roleKept(whole->disp, whole->ndisp, partOf, count);
  t.mes = roleKept(whole->mes, whole->nmes, partOf, count);
  t.temp = roleKept(whole->temp, whole->ntemp, partOf, count);
  t.untemp = roleKept(whole->untemp, whole->nuntemp, partOf, count);
  t.comps.resize(static_cast<size_t>(count));
  for (Comp* c : layout.comps) {
    auto it = layout.comp.find(c);
    if (it != layout.comp.end() && it->second >= 0 && it->second < count)
      t.comps[static_cast<size_t>(it->second)].push_back(c);
  }
  return t;
}

s_runtime* partRecord(s_runtime* whole, const PartTables& tables, int p, std::vector<long>& in,
                      std::vector<long>& mes, std::vector<long>& disp) {
  const Kept vars(tables.var, p), infls(tables.infl, p), nodes(tables.node, p), conds(tables.cond, p),
      inits(tables.init, p), gvars(tables.gvar, p), glcs(tables.glc, p), cdcs(tables.cdc, p),
      mfcs(tables.mfc, p);
  const size_t part = static_cast<size_t>(p);

  // The view: whole's fields, its tables narrowed to the part.
  s_runtime view = *whole;
  view.nvar = vars.size();
  view.dico = pick(whole->dico, vars.at);
  in = tables.in[part];
  view.nin = static_cast<long>(in.size());
  view.in = pick(whole->in, in);
  disp = tables.disp[part];
  view.ndisp = static_cast<long>(disp.size());
  view.disp = pick(whole->disp, disp);
  view.dispinfval = pick(whole->dispinfval, disp);
  view.dispsupval = pick(whole->dispsupval, disp);
  view.ndispall = 0;
  view.dispall = nullptr;
  mes = tables.mes[part];
  view.nmes = static_cast<long>(mes.size());
  view.mes = pick(whole->mes, mes);
  view.lowalarm = pick(whole->lowalarm, mes);
  view.highalarm = pick(whole->highalarm, mes);
  view.lowmisb = pick(whole->lowmisb, mes);
  view.highmisb = pick(whole->highmisb, mes);
  view.misb = pick(whole->misb, mes);
  const std::vector<long>& temp = tables.temp[part];
  view.ntemp = static_cast<long>(temp.size());
  view.temp = pick(whole->temp, temp);
  const std::vector<long>& untemp = tables.untemp[part];
  view.nuntemp = static_cast<long>(untemp.size());
  view.untemp = pick(whole->untemp, untemp);
  view.nifl = infls.size();
  view.infl = pick(whole->infl, infls.at);
  view.condin = pick(whole->condin, infls.at);
  view.condout = pick(whole->condout, infls.at);
  view.ncg = nodes.size();
  view.cg = pick(whole->cg, nodes.at);
  view.nit = inits.size();
  view.iv = pick(whole->iv, inits.at);
  view.ngv = gvars.size();
  view.vgv = pick(whole->vgv, gvars.at);
  view.ngc = glcs.size();
  view.glc = pick(whole->glc, glcs.at);
  view.inag = pick(whole->inag, glcs.at);
  view.ncdc = cdcs.size();
  view.cdc = pick(whole->cdc, cdcs.at);
  view.valSpc = pick(whole->valSpc, cdcs.at);
  view.inac = pick(whole->inac, cdcs.at);
  view.nmfc = mfcs.size();
  view.mfc = pick(whole->mfc, mfcs.at);
  view.ncondi = conds.size();
  view.condi = pick(whole->condi, conds.at);
  view.bridgeEvents = nullptr;
  view.bridgeConds = nullptr;
  view.bridgeTransitions = nullptr;
  view.bridgeConflicts = nullptr;
  view.blockBytes = 0;

  s_runtime* rt = vk_copyRuntime(&view);
  for (void* a : {static_cast<void*>(view.dico), static_cast<void*>(view.in), static_cast<void*>(view.disp),
                  static_cast<void*>(view.dispinfval), static_cast<void*>(view.dispsupval),
                  static_cast<void*>(view.mes), static_cast<void*>(view.lowalarm),
                  static_cast<void*>(view.highalarm), static_cast<void*>(view.lowmisb),
                  static_cast<void*>(view.highmisb), static_cast<void*>(view.misb), static_cast<void*>(view.temp),
                  static_cast<void*>(view.untemp), static_cast<void*>(view.infl), static_cast<void*>(view.condin),
                  static_cast<void*>(view.condout), static_cast<void*>(view.cg), static_cast<void*>(view.iv),
                  static_cast<void*>(view.vgv), static_cast<void*>(view.glc), static_cast<void*>(view.inag),
                  static_cast<void*>(view.cdc), static_cast<void*>(view.valSpc), static_cast<void*>(view.inac),
                  static_cast<void*>(view.mfc), static_cast<void*>(view.condi)})
    std::free(a);

  // Indices into the tables, each array moved once.
  for (long i = 0; i < rt->nvar; ++i) {
    s_Variable* v = rt->dico[i];
    for (long j = 0; v != nullptr && v->relCd != nullptr && j < v->ncd; ++j) v->relCd[j] = conds.map(v->relCd[j]);
  }
  std::set<const void*> done;
  std::function<void(s_GVar*)> gvar = [&](s_GVar* g) {
    if (g == nullptr || !done.insert(g).second) return;
    for (long k = 1; g->ex != nullptr && k < g->nex; ++k) g->ex[k] = glcs.map(g->ex[k]);
    for (long k = 1; g->cex != nullptr && k < g->ncex; ++k) g->cex[k] = cdcs.map(g->cex[k]);
  };
  std::function<void(s_Expr*)> expr = [&](s_Expr* e) {
    if (e == nullptr || !done.insert(e).second) return;
    gvar(e->gv);
    expr(e->op1);
    expr(e->op2);
  };
  std::function<void(s_Condition*)> cond = [&](s_Condition* c) {
    if (c == nullptr || !done.insert(c).second) return;
    for (long j = 0; c->le != nullptr && j < c->nle; ++j) c->le[j] = cdcs.map(c->le[j]);
    cond(c->op1);
    cond(c->op2);
    expr(c->e);
  };
  for (long i = 0; i < rt->ngv; ++i) gvar(rt->vgv[i]);
  for (auto t : {std::make_pair(rt->glc, rt->ngc), std::make_pair(rt->cdc, rt->ncdc), std::make_pair(rt->mfc, rt->nmfc)})
    for (long i = 0; t.first != nullptr && i < t.second; ++i) expr(t.first[i]);
  for (long i = 0; i < rt->ncondi; ++i) cond(rt->condi[i]);
  for (long i = 0; i < rt->nifl; ++i)
    if (rt->infl[i] != nullptr) cond(rt->infl[i]->cd);

  for (long i = 0; i < conds.size(); ++i) tirva_setConditionPosition(whole->condi[conds.at[static_cast<size_t>(i)]], i);

  // The discrete model of the part's instances.
  for (const Comp* c : tables.comps[part]) {
    if (c->state_variables != nullptr)
      for (StateVar* v : *c->state_variables) {
        std::multimap<const char*, int>* m = conditionsOf(v);
        if (m != nullptr)
          for (auto& tie : *m) tie.second = static_cast<int>(conds.map(tie.second));
      }
    if (c->transitions != nullptr)
      for (Transition* t : *c->transitions)
        if (t->mf != nullptr)
          for (MapFunc* m : *t->mf)
            for (size_t k = 0; m != nullptr && m->mvs != nullptr && k < m->mvs->size(); ++k)
              if ((*m->mvs)[k] != nullptr) (*m->mvs)[k]->mfcIndex = mfcs.map((*m->mvs)[k]->mfcIndex);
  }
  return rt;
}
