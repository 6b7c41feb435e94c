// The ways the discrete values can make an influence's condition true (or
// false), as groups of atoms for the discrete side: each group lists the
// atoms that must all be false for one way to hold (the other values of
// each variable the way fixes). For a condition made true, only ways that
// fix a mode variable make a group; a condition that no mode can make true
// makes none. Groups come in the condition's order, each once, each atom
// of a group in its variable's order.
#include <algorithm>
#include <utility>
#include <vector>

#include "Atom.h"
#include "StateVar.h"
#include "vk_bridge_events.h"

namespace {

// More ways than a condition written by hand has: beyond it the rest are
// left out.
constexpr size_t MAX_WAYS = 64;

// One way for a condition to take a truth value: for each variable it
// fixes, in the order met, the values (atoms) that variable may hold.
using Way = std::vector<std::pair<StateVar*, std::vector<Atom*>>>;
using Ways = std::vector<Way>;

bool holds(const std::vector<Atom*>& atoms, const Atom* a) {
  return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

// Both ways at once; false when they leave a variable no value.
bool meet(const Way& a, const Way& b, Way& out) {
  out = a;
  for (const auto& fixed : b) {
    auto same = std::find_if(out.begin(), out.end(), [&](const auto& f) { return f.first == fixed.first; });
    if (same == out.end()) {
      out.push_back(fixed);
      continue;
    }
    std::vector<Atom*> both;
    for (Atom* x : same->second)
      if (holds(fixed.second, x)) both.push_back(x);
    if (both.empty()) return false;
    same->second = both;
  }
  return true;
}

Ways product(const Ways& a, const Ways& b) {
  Ways out;
  for (const Way& x : a)
    for (const Way& y : b) {
      Way w;
      if (out.size() < MAX_WAYS && meet(x, y, w)) out.push_back(w);
    }
  return out;
}

Ways either(Ways a, const Ways& b) {
  for (const Way& w : b)
    if (a.size() < MAX_WAYS) a.push_back(w);
  return a;
}

// The ways for c to be `truth`. What no discrete value decides (a missing
// operand, a comparison of continuous values, an atom outside a variable)
// fixes nothing.
Ways waysFor(const s_Condition* c, bool truth) {
  const Ways free{Way()};
  if (c == nullptr) return free;
  switch (c->type) {
    case COND_CONSTANT:
      return (c->val != 0) == truth ? free : Ways();
    case COND_ATOM:
    case COND_EXPRESSION: {
      Atom* at = c->at;
      if (at == nullptr || at->var == nullptr || at->var->atom_links == nullptr) return free;
      std::vector<Atom*> values;
      for (Atom* a : *at->var->atom_links)
        if ((a == at) == truth) values.push_back(a);
      if (values.empty()) return Ways();
      return Ways{Way{{at->var, values}}};
    }
    case COND_NOT:
      return waysFor(c->op1, !truth);
    case COND_OR:
      return truth ? either(waysFor(c->op1, true), waysFor(c->op2, true))
                   : product(waysFor(c->op1, false), waysFor(c->op2, false));
    case COND_AND:
      return truth ? product(waysFor(c->op1, true), waysFor(c->op2, true))
                   : either(waysFor(c->op1, false), waysFor(c->op2, false));
    default:
      return free;
  }
}

// Ways that fix one and the same variable only are one way: that variable
// holding any of their values.
Ways joinSingles(const Ways& ways) {
  Ways out;
  for (const Way& w : ways) {
    if (w.size() == 1) {
      auto same = std::find_if(out.begin(), out.end(),
                               [&](const Way& o) { return o.size() == 1 && o[0].first == w[0].first; });
      if (same != out.end()) {
        for (Atom* a : w[0].second)
          if (!holds((*same)[0].second, a)) (*same)[0].second.push_back(a);
        continue;
      }
    }
    out.push_back(w);
  }
  return out;
}

}  // namespace

std::vector<std::vector<Atom*>> vk_deactivationGroups(const s_Condition* c) {
  std::vector<std::vector<Atom*>> groups;
  if (c == nullptr) return groups;
  for (const Way& w : joinSingles(waysFor(c, false))) {
    std::vector<Atom*> group;
    for (const auto& fixed : w)
      for (Atom* a : *fixed.first->atom_links)
        if (!holds(fixed.second, a)) group.push_back(a);
    if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  return groups;
}

bool vk_namesConjunction(const s_Condition* c) {
  if (c == nullptr) return false;
  if (c->type == COND_AND) return true;
  if (c->type != COND_OR && c->type != COND_NOT) return false;
  return vk_namesConjunction(c->op1) || vk_namesConjunction(c->op2);
}

std::vector<std::vector<Atom*>> vk_activationGroups(const s_Condition* c) {
  std::vector<std::vector<Atom*>> groups;
  if (c == nullptr) return groups;
  for (const Way& w : joinSingles(waysFor(c, true))) {
    std::vector<Atom*> group;
    bool mode = false;
    for (const auto& fixed : w) {
      size_t before = group.size();
      for (Atom* a : *fixed.first->atom_links)
        if (!holds(fixed.second, a)) group.push_back(a);
      mode = mode || (group.size() > before && fixed.first->type == "Mode");
    }
    if (mode && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  return groups;
}
