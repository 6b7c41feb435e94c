// The discrete/continuous bridge of a record, seen from the discrete side:
// condition events handed to the scheduler, the new discrete state written
// back into the record's conditions, and the fired transitions that carry
// mapping functions. Entries are only read or appended here; the hybrid
// cycle empties the containers after each discrete step.
#include "tirva_bridge.h"

#include <cstring>
#include <iostream>
#include <map>

#include "Atom.h"
#include "Scheduler.h"
#include "StateVar.h"
#include "Transition.h"
#include "condition_map.h"
#include "tirva_globals.h"

namespace {

typedef std::multimap<bool, Atom*, eqbool> SignedAtomsOfRecord;

SignedAtomsOfRecord* condsOf(s_runtime* rt) {
  if (rt->bridgeConds == nullptr) rt->bridgeConds = new SignedAtomsOfRecord();
  return rt->bridgeConds;
}

}  // namespace

void bridgeIncEvents(s_runtime* rt) {
  if (rt == nullptr || rt->bridgeEvents == nullptr) return;
  if (sMM == nullptr) {
    std::cerr << "bridgeIncEvents --> no scheduler to receive the condition events !\n";
    return;
  }
  for (const auto& entry : *rt->bridgeEvents) {
    Atom* a = entry.second;
    if (a->getRefTransPre()->empty())
      sMM->contEvents->insert(std::make_pair(entry.first, a));
    else if (entry.first)
      sMM->pendingCommands->push_back(a);
  }
}

void addBridgeTrans(Transition* t, s_runtime* rt) {
  if (rt == nullptr || t == nullptr || t->mf == nullptr || t->mf->empty()) return;
  if (rt->bridgeTransitions == nullptr) rt->bridgeTransitions = new std::vector<Transition*>();
  rt->bridgeTransitions->push_back(t);
}

void addBridgeCond(Atom* a, bool sign, s_runtime* rt) {
  if (rt == nullptr || a == nullptr) return;
  condsOf(rt)->insert(std::make_pair(sign, a));
}

void bridgeConditions(s_runtime* rt) {
  if (rt == nullptr || rt->bridgeConds == nullptr) return;
  for (const auto& entry : *rt->bridgeConds) {
    Atom* a = entry.second;
    std::multimap<const char*, int>* conditions = conditionsOf(a->getStateVar());
    if (conditions == nullptr) continue;
    for (const auto& tie : *conditions)
      if (std::strcmp(tie.first, a->getId()) == 0) setRTCondVal(rt, tie.second, entry.first);
  }
}

void setRTCondVal(s_runtime* rt, int i, bool v) {
  if (rt == nullptr) return;
  if (i < 0 || i >= rt->ncondi || rt->condi == nullptr || rt->condi[i] == nullptr) {
    std::cerr << "setRTCondVal --> no condition " << i << " in the record !\n";
    return;
  }
  rt->condi[i]->val = v ? 1 : 0;
}
