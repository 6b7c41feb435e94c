// Mapping functions belong to the discrete model, shared by every record,
// and keep the template's conditions; a record holds its own copies, at the
// same positions of its condition table as the template it was copied from
// (the application's, or its part's). A guard is evaluated on the record's
// copy, whose truth the record's step keeps up to date.
#include "tirva_mapping.h"

#include <map>

#include "tirva_globals.h"
#include "vesk-runt.h"

namespace {

std::map<const s_Condition*, long>& positions() {
  static std::map<const s_Condition*, long> table;
  if (table.empty() && tirva_rt != nullptr && tirva_rt->condi != nullptr)
    for (long i = 0; i < tirva_rt->ncondi; ++i) table[tirva_rt->condi[i]] = i;
  return table;
}

}  // namespace

void tirva_setConditionPosition(const s_Condition* c, long i) { positions()[c] = i; }

s_Condition* tirva_recordCondition(s_runtime* rt, s_Condition* c) {
  if (rt == nullptr || c == nullptr || rt->condi == nullptr) return c;
  auto it = positions().find(c);
  if (it == positions().end() || it->second < 0 || it->second >= rt->ncondi) return c;
  // A copy has its original's kind and number.
  s_Condition* own = rt->condi[it->second];
  return own != nullptr && own->type == c->type && own->num == c->num ? own : c;
}
