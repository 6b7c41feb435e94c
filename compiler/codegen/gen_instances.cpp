// The class of a type is written with its first instance's numbers; what
// differs for a later instance is given to it by the cross references: its
// positions in the tables of conditions as constraints and of global
// constraints (kept by its conditions and constraint variables), its
// initialisation entries, its influences' names and conditions. The class's own values
// are recorded here while it is written.
#include "gen_instances.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Comp.h"
#include "gen_state.h"
#include "vk_lists.h"
#include "vk_records.h"

namespace {

typedef std::pair<std::string, long> Key;  // (type, number in the class)

std::map<const Comp*, long> condCBase;
std::map<Key, std::vector<long> > classLe, classEx, classCex;
std::map<std::string, std::vector<long> > classInits;
std::map<std::pair<std::string, std::string>, std::string> classInflCond;  // (type, member)
std::set<const s_gVar*> laterDone;

// The cells of a positions array: the list, with its count in front for the
// arrays of constraint variables.
std::vector<long> cells(s_listveskLong* list, bool counted) {
  std::vector<long> v;
  if (counted && list != nullptr) v.push_back(listveskLongLn(list));
  for (s_listveskLong* l = list; l != nullptr; l = l->next) v.push_back(l->val);
  return v;
}

// Statements that make the array arr, of length field len, hold want in a
// later instance where the class filled it with have.
std::string refill(const std::string& arr, const std::string& len, const std::vector<long>& have,
                   const std::vector<long>& want) {
  if (have == want) return "";
  std::string t;
  if (have.size() == want.size()) {
    for (std::size_t i = 0; i < want.size(); ++i)
      if (have[i] != want[i]) t += arr + "[" + genNum(static_cast<long>(i)) + "] = " + genNum(want[i]) + ";\n\t";
    return t;
  }
  if (!have.empty()) t += "new_free (" + arr + ", 0);\n\t";
  if (want.empty()) return t + arr + " = NULL;\n\t" + len + " = 0;\n\t";
  const std::string n = genNum(static_cast<long>(want.size()));
  t += arr + " = (long*) new_malloc (" + n + "*sizeof (long));\n\t" + len + " = " + n + ";\n\t";
  for (std::size_t i = 0; i < want.size(); ++i)
    t += arr + "[" + genNum(static_cast<long>(i)) + "] = " + genNum(want[i]) + ";\n\t";
  return t;
}

}  // namespace

void genResetInstances() {
  condCBase.clear();
  classLe.clear();
  classEx.clear();
  classCex.clear();
  classInits.clear();
  classInflCond.clear();
  laterDone.clear();
}

void genSetCondCBase(const Comp* c, long base) { condCBase[c] = base; }

std::vector<long> genCondPositions(const Comp* c, s_listveskLong* le) {
  auto it = condCBase.find(c);
  const long base = it != condCBase.end() ? it->second : 0;
  std::vector<long> v = cells(le, false);
  for (long& p : v) p += base;
  return v;
}

void genClassCondPositions(const Comp* c, long n, const std::vector<long>& positions) {
  classLe[Key(c->type, n)] = positions;
}

void genLaterCondPositions(const Comp* c, long n, const std::vector<long>& positions) {
  const std::string cond = c->var_name + "->c_" + genNum(n);
  cross_ref += refill(cond + "->le", cond + "->nle", classLe[Key(c->type, n)], positions);
}

void genClassGVarPositions(const Comp* c, const s_gVar* gv) {
  classEx[Key(c->type, gv->num)] = cells(gv->ex, true);
  classCex[Key(c->type, gv->num)] = cells(gv->cex, true);
}

void genLaterGVarPositions(const Comp* c, const s_gVar* gv) {
  if (!laterDone.insert(gv).second) return;
  const Key k(c->type, gv->num);
  const std::string f = c->var_name + "->f_" + genNum(gv->num);
  cross_ref += refill(f + "->ex", f + "->nex", classEx[k], cells(gv->ex, true));
  cross_ref += refill(f + "->cex", f + "->ncex", classCex[k], cells(gv->cex, true));
}

void genClassInit(const Comp* c, long member) { classInits[c->type].push_back(member); }

const std::vector<long>& genClassInits(const Comp* c) { return classInits[c->type]; }

void genLaterInfluenceName(const Comp* c, const std::string& member, const char* rule) {
  const std::string i = c->var_name + "->" + member;
  cross_ref += "new_free (" + i + "->name, 0);\n\t" + i + "->name = mkString(\"" +
               (rule != nullptr ? rule : "") + "\");\n\t";
}

void genClassInfluenceCond(const Comp* c, const std::string& member, const std::string& cd) {
  classInflCond[std::make_pair(c->type, member)] = cd;
}

void genLaterInfluenceCond(const Comp* c, const std::string& member, const std::string& cd) {
  // An empty text or NULL: the condition is linked by a cross reference of
  // its own, or there is none.
  if (cd.empty() || cd == "NULL") return;
  auto it = classInflCond.find(std::make_pair(c->type, member));
  if (it != classInflCond.end() && it->second == cd) return;
  cross_ref += c->var_name + "->" + member + "->cd = " + c->var_name + "->" + cd + ";\n\t";
}
