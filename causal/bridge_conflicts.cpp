// Conflict groups for the discrete side: each condition that fault isolation
// suspects becomes groups of atoms of which at least one is wrong (or, for
// an influence suspected of acting while it was off, groups that say how a
// mode makes its condition true). A condition yields its groups once per
// diagnosis text; every group is appended to the record's bridgeConflicts
// exactly once and is owned there; no group holds a null atom.
#include <algorithm>
#include <map>
#include <set>

#include "vk_bridge_events.h"

std::vector<s_Condition*>* existing_conflicts = nullptr;

namespace {

// The groups made since vk_forgetGroupTimes, each with the fewest steps
// back at which a suspect that yields it acted (or was off), and those of
// influences suspected of having been off at an earlier step.
std::map<std::vector<Atom*>, long> groupTimes;
std::set<std::vector<Atom*>> heldGroups;

void noteTime(const std::vector<std::vector<Atom*>>& groups, long time) {
  for (const std::vector<Atom*>& g : groups) {
    auto it = groupTimes.find(g);
    if (it == groupTimes.end())
      groupTimes.emplace(g, time);
    else if (time < it->second)
      it->second = time;
  }
}

// Each group of `groups` appended to rt's, unless the same group is there;
// each is noted with `time`.
void addGroups(s_runtime* rt, const std::vector<std::vector<Atom*>>& groups, long time) {
  if (rt->bridgeConflicts == nullptr) rt->bridgeConflicts = new std::vector<std::vector<Atom*>*>();
  for (const std::vector<Atom*>& g : groups) {
    bool listed = false;
    for (const std::vector<Atom*>* h : *rt->bridgeConflicts) listed = listed || (h != nullptr && *h == g);
    if (!listed) rt->bridgeConflicts->push_back(new std::vector<Atom*>(g));
  }
  noteTime(groups, time);
}

// For a condition that joins operands with an and, the ways the discrete
// values make it false; none for other conditions, or where its atoms
// belong to no discrete variable (then the or-groups of the text hold).
std::vector<std::vector<Atom*>> conjunctionGroups(const s_Condition* c) {
  if (!vk_namesConjunction(c)) return {};
  return vk_deactivationGroups(c);
}

}  // namespace

long vk_groupTime(const std::vector<Atom*>& g) {
  auto it = groupTimes.find(g);
  return it != groupTimes.end() ? it->second : 0;
}

bool vk_groupHeld(const std::vector<Atom*>& g) { return heldGroups.count(g) != 0; }

void vk_forgetGroupTimes() {
  groupTimes.clear();
  heldGroups.clear();
}

void vk_addHeldInactiveGroups(s_runtime* rt, Conflict* k) {
  if (rt == nullptr || k == nullptr || k->infl == nullptr || k->infl->cd == nullptr || k->held == 0) return;
  const std::vector<std::vector<Atom*>> groups = vk_activationGroups(k->infl->cd);
  addGroups(rt, groups, k->time);
  heldGroups.insert(groups.begin(), groups.end());
}

void addBridgeConflict(s_runtime* rt, Conflict* k) {
  if (rt == nullptr || k == nullptr || k->infl == nullptr) return;
  s_Condition* c = k->infl->cd;
  if (c == nullptr) return;
  if (k->inactive != 0) {
    // Suspected of acting: the groups say how a mode makes it act.
    addGroups(rt, vk_activationGroups(c), k->time);
    return;
  }
  noteTime(vk_conflictGroups(k), k->time);
  if (existing_conflicts != nullptr &&
      std::find(existing_conflicts->begin(), existing_conflicts->end(), c) != existing_conflicts->end())
    return;
  const std::vector<std::vector<Atom*>> falsified = conjunctionGroups(c);
  if (!falsified.empty())
    addGroups(rt, falsified, k->time);  // any operand that was false makes it false
  else
    parseCondConflicts(rt, c, true, nullptr);
  if (existing_conflicts != nullptr) existing_conflicts->push_back(c);
}

namespace {

// parseCondConflicts into the groups `out`.
void parseCondGroups(std::vector<std::vector<Atom*>*>* out, s_Condition* c, bool conjunctive,
                     std::vector<Atom*>* group) {
  if (c == nullptr) return;
  switch (c->type) {
    case COND_OR:
      if (!conjunctive) {
        // Inside an or: the atoms join the enclosing or's group.
        parseCondGroups(out, c->op1, false, group);
        parseCondGroups(out, c->op2, false, group);
      } else {
        std::vector<Atom*>* working =
            group != nullptr ? new std::vector<Atom*>(*group) : new std::vector<Atom*>();
        parseCondGroups(out, c->op1, false, working);
        parseCondGroups(out, c->op2, false, working);
        out->push_back(working);
      }
      break;
    case COND_NOT:
      parseCondGroups(out, c->op1, conjunctive, group);
      break;
    case COND_ATOM:
    case COND_EXPRESSION:
      if (c->at == nullptr) break;
      if (!conjunctive && group != nullptr)
        group->push_back(c->at);
      else if (conjunctive && group == nullptr)
        out->push_back(new std::vector<Atom*>{c->at});
      // An atom directly below an and makes no group of its own.
      break;
    case COND_AND: {
      std::vector<Atom*> context = group != nullptr ? *group : std::vector<Atom*>();
      parseCondGroups(out, c->op1, true, &context);
      parseCondGroups(out, c->op2, true, &context);
      break;
    }
    default:  // constants and comparisons
      break;
  }
}

}  // namespace

void parseCondConflicts(s_runtime* rt, s_Condition* c, bool conjunctive, std::vector<Atom*>* group) {
  if (rt == nullptr || c == nullptr) return;
  if (rt->bridgeConflicts == nullptr) rt->bridgeConflicts = new std::vector<std::vector<Atom*>*>();
  parseCondGroups(rt->bridgeConflicts, c, conjunctive, group);
}

std::vector<std::vector<Atom*>> vk_conflictGroups(const Conflict* k) {
  std::vector<std::vector<Atom*>> groups;
  if (k == nullptr || k->infl == nullptr || k->infl->cd == nullptr) return groups;
  if (k->inactive != 0) return vk_activationGroups(k->infl->cd);
  groups = conjunctionGroups(k->infl->cd);
  if (!groups.empty()) return groups;
  std::vector<std::vector<Atom*>*> made;
  parseCondGroups(&made, k->infl->cd, true, nullptr);
  for (std::vector<Atom*>* g : made) {
    if (!g->empty() && std::find(groups.begin(), groups.end(), *g) == groups.end()) groups.push_back(*g);
    delete g;
  }
  return groups;
}
