// The variables pass's own work: discrete variables with their values and
// atoms, condition variables over the conditions just read, continuous
// variables with their domains, and the conditions and expressions of the
// condition variables, numbered from numCond. Only what later passes look
// up is built; errors end the program through semError.
#include "vars_pass.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "CommandVar.h"
#include "CondVar.h"
#include "DataManager.h"
#include "DependentVar.h"
#include "ModeVar.h"
#include "cond_sharing.h"
#include "def_state.h"
#include "instances.h"
#include "vk_alloc.h"
#include "mdl_parser.h"
#include "reserved_names.h"
#include "vk_errors.h"
#include "vk_exprs.h"

Comp* current_comp_def = nullptr;

namespace {

// Per definition: the discrete variables declared so far (full names), the
// continuous variables declared input or measure, and the condition
// variables whose variable may be neither (with their lines): these get
// warning 47 at the end of the definition, once every interface
// declaration has been read.
std::set<std::string> discNames;
// The names a definition's discrete variables give the class: the members
// (type_var, type_var_value) and the locals of init() (var + "name"), and
// the continuous variables' own members. One name twice would be two
// declarations of it.
std::set<std::string> classNames;
std::set<s_variable*> observed;
std::vector<std::pair<s_variable*, long> > guarded;

}  // namespace
bool vars = false;
int numCstrsCond = 0;
int diffCstrsCond = 0;
s_cond* expr_cond = nullptr;

long varsHybridParserln();

void varsFail(const std::string& detail) {
  // The report names the file first (semFile), as every report of the pass.
  std::string d = filename;
  if (!detail.empty()) d += ": " + detail;
  semError(0, varsHybridParserln(), 72, d.c_str());
  std::exit(1);  // not reached: severity 0 ends the program
}

namespace {

long line() { return varsHybridParserln(); }

void registerAtom(Atom* a) {
  DataManager::active_atoms->insert(std::make_pair(a->getId(), a));
  if (current_comp_def != nullptr) current_comp_def->atoms->insert(std::make_pair(a->getId(), a));
}

Atom* newAtom(StateVar* v, const std::string& value) {
  Atom* a = new Atom(v, value, v->getName() + "=" + value);
  registerAtom(a);
  return a;
}

std::string inFile(const char* name) { return std::string(name) + " in " + filename; }

// A discrete variable declared twice would be two members of one name in
// its class: refused like a continuous one, with its line.
void declareDiscName(const std::string& full) {
  if (!discNames.insert(full).second) semError(0, line(), 13, inFile(full.c_str()).c_str());
}

// A name that generated code cannot give to the thing declared.
void refuseName(const char* place, const std::string& why, const std::string& name) {
  if (why.empty()) return;
  semErrorText(0, line(), ("name not usable for " + std::string(place) + " (" + why + ")").c_str(), name.c_str());
}

// The class names of a discrete variable symb with its values, or of a
// continuous variable (no values, member only).
void claimClassNames(const char* place, const std::string& symb, const std::vector<std::string>* values) {
  std::vector<std::string> names;
  if (values == nullptr) {
    names.push_back(symb);
  } else {
    const std::string member = current_comp_def->type + "_" + symb;
    names.push_back(member);
    names.push_back(symb + "name");
    for (const std::string& v : *values) names.push_back(member + "_" + v);
  }
  for (const std::string& n : names) {
    if (!classNames.insert(n).second) refuseName(place, "its generated name " + n + " is taken", symb);
    if (n == symb) continue;
    // A composed name meets the runtime's or the model's on its own.
    std::string why = generatedNameRefusal(n);
    if (why.empty() && knownType(n.c_str())) why = "name of a component type";
    if (!why.empty()) refuseName(place, "its generated name " + n + " is a " + why, symb);
  }
}

s_variable* firstVariable(s_cond* c) {
  while (c != nullptr && (c->type == COND_AND || c->type == COND_OR || c->type == COND_NOT) &&
         c->var1 == nullptr)
    c = c->op1;
  return c != nullptr ? c->var1 : nullptr;
}

}  // namespace

void varsStartComponent() {
  discNames.clear();
  classNames.clear();
  observed.clear();
  guarded.clear();
}

void varsInterface(int kind, s_listveskVar* list) {
  if (!(kind & (INTER_INPUT | INTER_MEASURE))) return;
  for (s_listveskVar* l = list; l != nullptr; l = l->next)
    if (l->var != nullptr) observed.insert(l->var);
}

void varsEndComponent() {
  for (const auto& g : guarded) {
    if (observed.count(g.first) != 0) continue;
    semError(2, g.second, 47, inFile(g.first->nom).c_str());
    guards_int = 1;
  }
  guarded.clear();
  current_comp_def->condCount = numCond;
}

StateVar* varsMakeDiscVariable(const DefLexeme& lx) {
  static const char* const kDeclWords[] = {"ModeVar", "ObsVar", "CommandVar", "DependentVar"};
  if (lx.text.empty())
    varsFail(std::string(kDeclWords[lx.code & 3]) +
             " without a name (it is a word the language reserves, which no name can be)");
  if (defReservedWord(lx.text)) refuseName("a discrete variable", "a word the language reserves", lx.text);
  // Only a command variable can be the type's command input.
  if (lx.code != DECL_COMMAND) refuseName("a discrete variable", commandInputNameRefusal(lx.text), lx.text);
  if (!lx.hasValues || lx.items.empty()) varsFail("no value list for " + lx.text);
  declareDiscName(comp_var_name + "." + lx.text);
  refuseName("a discrete variable", discreteNameRefusal(lx.text), lx.text);
  for (const std::string& value : lx.items) refuseName("a value", discreteValueRefusal(value), value);
  {
    std::vector<std::string> values;
    for (const std::string& value : lx.items)
      if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    claimClassNames("a discrete variable", lx.text, &values);
  }
  StateVar* v = nullptr;
  switch (lx.code) {
    case DECL_MODE: v = new ModeVar(); break;
    case DECL_OBS: v = new ObsVar(); break;
    case DECL_COMMAND: v = new CommandVar(); break;
    default: v = new DependentVar(); break;
  }
  v->setName(comp_var_name + "." + lx.text);
  v->setSymbName(lx.text);
  // One atom per value, in the order written; a value written twice is
  // one value.
  for (const std::string& value : lx.items) {
    if (v->inValues(value)) continue;
    v->addValue(value);
    newAtom(v, value);
  }
  v->setDefault(lx.items.front());
  v->setCurrentState(lx.items.front());
  return v;
}

void varsFinishStateVar(StateVar* v) {
  if (v == nullptr || current_comp_def == nullptr) return;
  current_comp_def->addStateVar(v);
  if (v->type == "Mode") {
    bool unknown = false;
    for (Atom* a : *v->getAtomLinks()) {
      if (!def_discrete) mkCondAt(a, true, current_comp_def);
      unknown = unknown || a->value == "unknown";
    }
    if (!unknown) {
      std::string detail = current_comp_def->name + ": " + filename;
      semError(2, line(), 81, detail.c_str());
    }
  }
}

StateVar* varsMakeCondVar(const char* qualified, std::vector<s_cond*>* conds) {
  declareDiscName(qualified);
  std::string symb = std::string(qualified).substr(std::string(qualified).find('.') + 1);
  refuseName("a discrete variable", discreteNameRefusal(symb), symb);
  refuseName("a discrete variable", commandInputNameRefusal(symb), symb);
  {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < conds->size(); ++i) values.push_back(symb + std::to_string(i));
    claimClassNames("a discrete variable", symb, &values);
  }
  CondVar* cv = new CondVar();
  s_variable* V = conds->empty() ? nullptr : firstVariable(conds->front());
  // Whether V is an input or a measure is known at the end of the
  // definition, where the warning is given.
  if (V != nullptr) guarded.emplace_back(V, line());
  if (V != nullptr) cv->condVariables->push_back(V);
  std::string name = qualified;
  cv->setName(name);
  cv->setSymbName(name.substr(name.find('.') + 1));
  std::size_t n = conds->size();
  for (std::size_t i = 0; i < n; ++i) {
    s_cond* c = (*conds)[i];
    s_variable* cvar = firstVariable(c);
    if (V == nullptr || cvar == nullptr || std::strcmp(cvar->nom, V->nom) != 0)
      semError(0, line(), 63, filename.c_str());
    std::string value = cv->getSymbName() + std::to_string(n - 1 - i);
    cv->addValue(value);
    c->at = newAtom(cv, value);
    cv->conditions->push_back(c);
  }
  if (!cv->values.empty()) {
    cv->setDefault(*cv->values.begin());
    cv->setCurrentState(*cv->values.begin());
  }
  delete conds;
  return cv;
}

s_variable* varsVariable(const char* text) {
  if (text == nullptr || current_comp_def == nullptr) return nullptr;
  std::string t = text;
  if (t.empty() || t.substr(0, t.find('.')) != current_comp_def->var_name) return nullptr;
  s_variable* v = name2Var(&dictionary, text);
  // Every mention looks the variable up again; its name stays the first one.
  if (v->symbName == nullptr) v->symbName = vk_strdup(t.substr(t.find('.') + 1).c_str());
  return v;
}

void varsDeclare(s_variable* v, int op, s_domain* dom) {
  if (v == nullptr) return;
  if (!v->created) semError(0, line(), 13, inFile(v->nom).c_str());
  if (v->symbName != nullptr) {
    const std::string symb = v->symbName;
    std::string why = memberNameRefusal(symb, current_comp_def->type);
    if (why.empty() && knownType(symb.c_str())) why = "name of a component type";
    refuseName("a variable", why, symb);
    claimClassNames("a variable", symb, nullptr);
  }
  v->created = 0;
  noteDeclared(v, semKeepFile(filename), line());
  if (dom == nullptr) {
    s_domain* whole = vk_new<s_domain>();
    whole->obj = mkRangeObj(-DBL_MAX, DBL_MAX, 1, 1);
    v->dom = whole;
  } else {
    dom2Var(v, static_cast<opRel>(op), dom);
    // A parameter named as the value gives the variable a domain of its own.
    if (v->dom != dom) freeDomain(dom);
  }
  current_comp_def->addVariable(v);
}

void varsAssigned(s_variable* v) {
  // The dictionary clears a name's "created" mark at its second mention,
  // so the declaration itself is what tells.
  const char* file = nullptr;
  long at = 0;
  if (v != nullptr && !declaredAt(v, file, at))
    semErrorText(0, line(), "undefined variable in mapping function.", v->nom);
}

s_domain* varsRealDomain(double value) { return defRealDomain(value); }

s_domain* varsRangeDomain(double lo, double hi) { return defRangeDomain(lo, hi, line()); }

s_domain* varsVarDomain(s_variable* v) { return defVarDomain(v, line()); }

s_cond* varsConstCond(const char* word) {
  if (!vars) return nullptr;
  s_cond* c = vk_new<s_cond>();
  c->num = ++numCond;
  c->type = COND_CONST;
  c->val = a2Bool(word);
  setConditionName(c, current_comp_def);
  conditions->push_back(c);
  return c;
}

s_cond* varsBinCond(condType kind, s_cond* l, s_cond* r) {
  if (!vars) return nullptr;
  s_cond* c = vk_new<s_cond>();
  c->num = ++numCond;
  c->type = kind;
  c->op1 = l;
  c->op2 = r;
  if (l != nullptr) l->parent = c;
  if (r != nullptr) r->parent = c;
  setConditionName(c, current_comp_def);
  conditions->push_back(c);
  return c;
}

s_cond* varsEquation(s_expr* left, int op, s_expr* right) {
  if (left == nullptr || right == nullptr || !vars) return nullptr;
  if (left->tex != EXPR_LEAF) semError(0, line(), 44, filename.c_str());
  Comp* c = current_comp_def;
  s_expr* solved = right;
  if (op != REL_EQ) {
    solved = buildEgSolFunc(right, static_cast<opRel>(op), c->condCstrs, c->gVars, numCstrsCond);
  } else {
    // The generated class has no value to compare against for an equality
    // band: it would not build.
    semErrorText(0, line(), "a band of a condition variable is an inequality (<, <=, > or >=), not an equality.",
                 filename.c_str());
  }
  expr_cond = mkCondExpr(left, static_cast<opRel>(op), solved);
  setConditionName(expr_cond, c);
  if (op != REL_EQ) {
    s_listveskExpr* n = vk_new<s_listveskExpr>();
    n->expr = solved;
    c->condCstrs = catListveskExpr(c->condCstrs, n);
    ++numCstrsCond;
  }
  for (int k = diffCstrsCond; k < numCstrsCond; ++k) {
    s_listveskLong* cell = vk_new<s_listveskLong>();
    cell->val = k;
    expr_cond->le = catListveskLong(expr_cond->le, cell);
  }
  conditions->push_back(expr_cond);
  diffCstrsCond = numCstrsCond;
  // A shared leaf keeps its own value variable: giving it the left one
  // would make every later use of it mean the left variable.
  if (solved->tex != EXPR_LEAF && solved->tex != EXPR_CONST) {
    s_gVar* own = solved->gv;
    if (own != nullptr) c->gVars = dropGVar(c->gVars, own);
    solved->gv = left->gv;
    // The auxiliary of a node solved here has no other holder; a node
    // found among earlier expressions may share its own.
    if (op != REL_EQ) std::free(own);
  }
  return expr_cond;
}

s_expr* varsConstLeaf(const char* text, bool boolean) {
  s_gVar* g = vk_new<s_gVar>();
  g->comp = current_comp_def;
  if (boolean) {
    g->ob = vk_new<s_objet>();
    g->ob->type = OBJ_BOOL;
    g->ob->val = a2Bool(text) ? valTrue : valFalse;
  } else {
    g->ob = mkRealObj(std::strtod(text, nullptr));
  }
  s_expr* e = vk_new<s_expr>();
  e->tex = EXPR_CONST;
  e->gv = g;
  s_listveskExpr* n = vk_new<s_listveskExpr>();
  n->expr = e;
  var_expr = catListveskExpr(var_expr, n);
  return e;
}

s_expr* varsVarLeaf(s_variable* v) {
  if (v == nullptr) return nullptr;
  if (v->created) {
    semError(0, line(), 79, inFile(v->nom).c_str());
    return nullptr;
  }
  if (s_expr* e = findExpr(v)) return e;
  if (!vars) return nullptr;
  return defVarLeaf(v, current_comp_def);
}

s_expr* varsBinExpr(char op, s_expr* l, s_expr* r) {
  if (l == nullptr || r == nullptr) return nullptr;
  if (!constantExpr(l) || !constantExpr(r))
    if (s_expr* found = findExpr(l, op, r)) return found;
  if (!vars) return nullptr;
  Comp* c = current_comp_def;
  return buildExprBinOp(op, l, r, c->condCstrs, c->gVars, numCstrsCond);
}

s_expr* varsSignExpr(long sign, s_expr* e) {
  if (e == nullptr) return nullptr;
  if (sign == 0) return e;
  if (!constantExpr(e))
    if (s_expr* found = findExpr(sign, e)) return found;
  if (!vars) return nullptr;
  Comp* c = current_comp_def;
  return buildExprSgn(sign, e, c->condCstrs, c->gVars, numCstrsCond);
}
