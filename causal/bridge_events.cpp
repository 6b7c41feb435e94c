// Posting and withdrawing condition events of a record for the discrete
// side. Atoms are compared by pointer; a condition's truth follows its
// atom's event: the sign when posted, false when withdrawn.
#include "vk_bridge_events.h"

void addBridgeEvent(s_Condition* c, Atom* a, bool sign, s_runtime* rt) {
  if (rt->bridgeEvents == nullptr) rt->bridgeEvents = new std::multimap<bool, Atom*, eqbool>();
  for (const auto& entry : *rt->bridgeEvents)
    if (entry.second == a) return;
  rt->bridgeEvents->insert(std::make_pair(sign, a));
  c->val = sign ? 1 : 0;
}

void removeBridgeEvent(s_Condition* c, Atom* a, s_runtime* rt) {
  if (rt->bridgeEvents == nullptr) return;
  for (auto it = rt->bridgeEvents->begin(); it != rt->bridgeEvents->end(); ++it) {
    if (it->second == a) {
      rt->bridgeEvents->erase(it);
      c->val = 0;
      return;
    }
  }
}
