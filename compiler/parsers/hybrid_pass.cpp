// The behaviour pass's own work. Conditions and expressions depend on the
// section phase `glob`: in the variable definitions they are looked up
// among what the variables pass built, in the constraints and rules they
// are built, in the transitions conditions are looked up and expressions
// belong to mapping functions. Lists reach the component last to first.
#include "hybrid_pass.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Atom.h"
#include "Comp.h"
#include "CommandVar.h"
#include "DataManager.h"
#include "Formula.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "Transition.h"
#include "comp_relations.h"
#include "cond_index.h"
#include "cond_sharing.h"
#include "def_state.h"
#include "instances.h"
#include "vars_pass.h"
#include "vk_alloc.h"
#include "mdl_parser.h"
#include "def_names.h"
#include "reserved_names.h"
#include "vk_errors.h"
#include "vk_exprs.h"
#include "vk_record_print.h"

int numCstrsGlob = 0;
int numMFC = 0;
s_listveskExpr* mfCListvesk = nullptr;
std::vector<s_mapfVar*>* mvs = nullptr;

namespace {

// Numbers written as causes in the definition being read.
int anonymousCauses = 0;

}  // namespace

long DefHybridParserln();

long hybLine() { return DefHybridParserln(); }

void hybFail(const std::string& detail) {
  std::string d = filename;
  if (!detail.empty()) d += ": " + detail;
  semError(0, hybLine(), 78, d.c_str());
  std::exit(1);  // not reached: severity 0 ends the program
}

namespace {

std::string inFile(const char* name) { return std::string(name) + " in " + filename; }

// The class of c stores the import of formal name f in its member f from
// the constructor's parameter f "i", the parameters in the order of the
// imports, and declares its continuous variables as members too. Formal i
// of pairs cannot be the parameter of another import (that member would be
// assigned the parameter itself and stay unset), nor have its parameter
// named as the type of a later import (whose parameter would not build),
// nor be named as a variable.
std::string importClash(const std::vector<std::pair<std::string, std::string> >& pairs, std::size_t i,
                        const Comp* c) {
  const std::string& f = pairs[i].second;
  for (const auto& p : pairs)
    if (p.second + "i" == f) return "name of the constructor's parameter for the imported instance " + p.second;
  for (std::size_t j = i + 1; j < pairs.size(); ++j)
    if (pairs[j].first == f + "i") return "its constructor's parameter " + f + "i hides the type of a later import";
  if (c != nullptr && c->variables != nullptr)
    for (const s_variable* v : *c->variables)
      if (v->symbName != nullptr && f == v->symbName) return "name of a variable of the component";
  return "";
}

void appendExpr(s_listveskExpr*& list, s_expr* e) {
  s_listveskExpr* n = vk_new<s_listveskExpr>();
  n->expr = e;
  list = catListveskExpr(list, n);
}

// The file and the line where an influence is written.
void placeInfluence(s_influence* i) {
  i->file = semKeepFile(filename);
  i->line = hybLine();
}

s_listveskInfl* inflNode(s_influence* i) {
  s_listveskInfl* n = vk_new<s_listveskInfl>();
  n->infl = i;
  return n;
}

// Expressions the pass built that no record holds yet: constant leaves
// (true: the leaf owns its value variable and object) and operations over
// constants only (false), which no constraint list takes. One that only
// served a look-up is freed by release; one that a record took is adopted.
std::map<s_expr*, bool> loose;

void markLoose(s_expr* e, bool leaf) {
  if (e != nullptr) loose[e] = leaf;
}

void release(s_expr* e) {
  auto it = loose.find(e);
  if (it == loose.end()) return;  // held elsewhere: a leaf of var_expr, a constraint
  bool leaf = it->second;
  loose.erase(it);
  if (leaf) {
    freeObj(e->gv->ob);
    std::free(e->gv);
  } else {
    release(e->op1);
    release(e->op2);
  }
  std::free(e);
}

void adopt(s_expr* e) {
  auto it = loose.find(e);
  if (it == loose.end()) return;
  bool leaf = it->second;
  loose.erase(it);
  if (!leaf) {
    adopt(e->op1);
    adopt(e->op2);
  }
}

// A node built over l and r: one over constants only stays loose until a
// record takes it; any other went into a constraint list with its operands.
s_expr* built(s_expr* node, s_expr* l, s_expr* r) {
  if (node->gv == nullptr) {
    markLoose(node, false);
  } else {
    adopt(l);
    adopt(r);
  }
  return node;
}

}  // namespace

void hybUses(std::vector<std::string>* types) {
  if (types != nullptr) {
    for (const std::string& t : *types) {
      bool used = false;
      if (comps != nullptr)
        for (s_component* c : *comps) used = used || (c->typeName != nullptr && *c->typeName == t);
      if (!used) semError(0, hybLine(), 80, t.c_str());
    }
    delete types;
  }
  numInflu = 0;
  numCond = comp != nullptr ? static_cast<int>(comp->condCount) : 0;
}

void hybHeader(const char* type) {
  std::string t = type;
  if (!isIdentifier(t) || t != defExpectedType(filename))
    semError(0, hybLine(), 68, (t + " in " + filename).c_str());
  // Mapping functions copy the assignments, so one vector serves every pass.
  if (mvs == nullptr) mvs = new std::vector<s_mapfVar*>();
  mvs->clear();
  glob = 0;
  anonymousCauses = 0;
  numMFC = 0;
  numCstrsGlob = 0;
  numCstrsCond = 0;
  diffCstrsCond = 0;
  modes_cond = nullptr;
  mfCListvesk = nullptr;
}

namespace {

// An error in the binding's arguments: at the binding's line of the
// application file while one is read, else at the definition's line.
[[noreturn]] void bindingError(long code, const std::string& detail) {
  if (bindingLine > 0) semErrorAt(bindingFile.c_str(), 0, bindingLine, code, detail.c_str());
  else semError(0, hybLine(), code, detail.c_str());
  std::exit(1);  // severity 0 has ended the program
}

}  // namespace

void hybSharedInput(std::vector<std::string>* names) {
  delete comp->cmd_in;
  comp->cmd_in = new std::vector<CommandVar*>();
  delete comp->sharedNames;
  comp->sharedNames = names;
  if (args == nullptr || args->empty() || (*args)[0] == "0")
    bindingError(76, bindingLine > 0 ? comp_var_name : filename);
  const std::string& source = (*args)[0];
  std::string::size_type dot = source.find('.');
  std::string instance = source.substr(0, dot);
  Comp* from = findComp(instance);
  if (from != nullptr && dot != std::string::npos && source.compare(dot + 1, std::string::npos, "cmdout") == 0 &&
      from->getStateVariable(source) == nullptr) {
    // The source's exported commands: those the shared list names, every
    // one when it names none.
    for (StateVar* v : *from->stateVariables) {
      if (v->type != "Command") continue;
      bool named = names == nullptr || names->empty();
      for (std::size_t i = 0; !named && i < names->size(); ++i) named = (*names)[i] == v->getSymbName();
      if (named) comp->cmd_in->push_back(static_cast<CommandVar*>(v));
    }
    if (comp->cmd_in->empty()) bindingError(73, source);
  } else {
    StateVar* v = from != nullptr ? from->getStateVariable(source) : nullptr;
    if (v == nullptr || v->type != "Command") bindingError(73, source);
    comp->cmd_in->push_back(static_cast<CommandVar*>(v));
  }
  if (comp->argPairs == nullptr) comp->argPairs = new std::vector<ArgPair>();
  comp->hasCmdInput = true;
  comp->argPairs->push_back(ArgPair("cmpin", from != nullptr ? from->var_name : instance));
}

void hybOthers(const std::vector<std::pair<std::string, std::string> >& pairs) {
  std::size_t given = args != nullptr && args->size() >= 2 ? args->size() - 2 : 0;
  if (pairs.size() != given) bindingError(69, bindingLine > 0 ? comp_var_name : filename);
  if (comp->argPairs == nullptr) comp->argPairs = new std::vector<ArgPair>();
  if (comp->imported_comps == nullptr) comp->imported_comps = new std::vector<Comp*>();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::string why = defReservedWord(pairs[i].second) ? "a word the language reserves"
                                                        : memberNameRefusal(pairs[i].second, comp->type);
    if (why.empty() && knownType(pairs[i].second.c_str())) why = "name of a component type";
    if (why.empty()) why = importClash(pairs, i, comp);
    if (!why.empty())
      semErrorText(0, hybLine(), ("name not usable for an imported instance (" + why + ")").c_str(),
                   pairs[i].second.c_str());
    const std::string& actual = (*args)[i + 2];
    Comp* other = findComp(actual);
    if (other == nullptr) bindingError(67, actual);
    if (other->type != pairs[i].first)
      bindingError(70, bindingLine > 0 ? actual + " (" + pairs[i].first + " expected)" : actual);
    comp->argPairs->push_back(ArgPair(pairs[i].second, other->var_name));
    comp->imported_comps->push_back(other);
  }
}

void hybInterfaceDecl(int kind, s_listveskVar* list) {
  for (s_listveskVar* l = list; l != nullptr; l = l->next)
    if (l->var->created) semError(0, hybLine(), 15, filename.c_str());
  setListveskFct(list, static_cast<interType>(kind));
  s_listveskVar*& target = kind == INTER_INPUT ? inputListvesk
                           : kind == INTER_DISPLAY ? displayListvesk
                                                   : measureListvesk;
  // A variable declared again with the same kind is in the list once.
  for (s_listveskVar* l = list; l != nullptr; l = l->next) {
    bool listed = false;
    for (s_listveskVar* t = target; t != nullptr && !listed; t = t->next) listed = t->var == l->var;
    if (!listed) target = appVariable(target, l->var);
  }
  freeListveskVar(list);  // the global list got nodes of its own
}

void hybEndComponent() {
  // The registry's members are all static: this object only gives access.
  static DataManager* registry = new DataManager();
  registry->addComp(comp);
}

s_variable* hybVariable(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  s_variable* v = name2Var(&dictionary, text);
  if (v->symbName == nullptr) {
    const char* dot = std::strchr(text, '.');
    v->symbName = vk_strdup(dot != nullptr ? dot + 1 : text);
  }
  return v;
}

s_domain* hybRealDomain(double value) { return defRealDomain(value); }

s_domain* hybRangeDomain(double lo, double hi) { return defRangeDomain(lo, hi, hybLine()); }

s_domain* hybVarDomain(s_variable* v) { return defVarDomain(v, hybLine()); }

namespace {

// What an atom of the discrete variable named full could be: " (its
// values: a, b, c)" in the order declared, or " (no discrete variable
// <full>)".
std::string valuesNamed(const std::string& full) {
  StateVar* sv = comp->getStateVariable(full);
  if (sv == nullptr) {
    Comp* owner = findComp(full.substr(0, full.find('.')));
    if (owner != nullptr) sv = owner->getStateVariable(full);
  }
  if (sv == nullptr) return " (no discrete variable " + full + ")";
  std::string values;
  for (Atom* a : *sv->getAtomLinks()) values += (values.empty() ? "" : ", ") + a->value;
  return " (its values: " + values + ")";
}

}  // namespace

Atom* hybAtom(const char* name, int op, const char* value) {
  if (op != REL_EQ && op != REL_NE) semError(0, hybLine(), 42, filename.c_str());
  std::string n = name;
  std::string v = value;
  std::string id = n + "=" + v;
  Atom* atom = nullptr;
  // The atom of the instance's own variable, else of the instance the
  // name reaches; a value with '%' is then tried as a template.
  auto lookup = [&](const std::string& atomId, const std::string& value) -> Atom* {
    if (StateVar* sv = comp->getStateVariable(n)) {
      for (Atom* a : *sv->getAtomLinks())
        if (a->value == value) return a;
      return nullptr;
    }
    return findAtom(atomId, comp);
  };
  atom = lookup(id, v);
  if (atom == nullptr) {
    std::size_t p = v.find('%');
    if (p != std::string::npos) {
      std::string expanded = p == 0 ? comp->name + "_" + v.substr(1)
                                    : v.substr(0, p) + "_" + comp->name + "_" + v.substr(p + 1);
      id = n + "=" + expanded;
      atom = lookup(id, expanded);
      if (atom != nullptr) {
        if (atom->symb_names == nullptr) atom->symb_names = new cstr_hash_map<std::string>();
        // The key must live as long as the entry: the component's own name.
        (*atom->symb_names)[comp->getName()] = v;
      }
    }
    if (atom == nullptr) {
      std::string detail = (op == REL_EQ ? "NULL atom: " + id : id) + valuesNamed(n);
      semError(0, hybLine(), 74, detail.c_str());
    }
  }
  atom->positive = op == REL_EQ;
  return atom;
}

StateFormula* hybAtomFormula(Atom* a) {
  StateFormula* f = new StateFormula(a, a->positive);
  stfs->push_back(f);
  return f;
}

StateFormula* hybCondFormula(s_cond* c) {
  if (c == nullptr || c->at == nullptr) semError(0, hybLine(), 64, filename.c_str());
  StateFormula* f = new StateFormula(c->at, true);
  stfs->push_back(f);
  return f;
}

namespace {

bool oneAtom(StateFormula* f) {
  return f->getAtoms()->size() == 1 &&
         (f->getStateFormulas() == nullptr || f->getStateFormulas()->empty());
}

}  // namespace

StateFormula* hybMerge(StateFormula* l, StateFormula* r, const char* op) {
  std::string o = op;
  std::string lo = l->getOperat();
  std::string ro = r->getOperat();
  bool mergeable = (lo == o || lo.empty()) && (ro == o || ro.empty());
  if (mergeable) {
    if (oneAtom(r)) {
      auto lit = *r->getAtoms()->begin();
      l->addAtom(lit.second, lit.first);
      l->setOperat(o);
      return l;
    }
    if (oneAtom(l)) {
      auto lit = *l->getAtoms()->begin();
      r->addAtom(lit.second, lit.first);
      r->setOperat(o);
      return r;
    }
    l->addStateFormula(r);
    l->setOperat(o);
    return l;
  }
  StateFormula* f = new StateFormula();
  f->setOperat(o);
  f->addStateFormula(l);
  f->addStateFormula(r);
  stfs->push_back(f);
  return f;
}

Formula* hybImplication(StateFormula* l, StateFormula* r) { return new Formula(l, r, nullptr); }

Formula* hybJoin(Formula* a, Formula* b, const char* op) {
  if (a->getOperat() == op && b->getOperat() == op) {
    a->addFormula(b);
    return a;
  }
  Formula* f = new Formula();
  f->setOperat(op);
  f->addFormula(a);
  f->addFormula(b);
  return f;
}

s_cond* hybLoneExpr(s_expr* e, const char* word) {
  if (e == nullptr || e->tex != EXPR_CONST || word == nullptr)
    hybFail("a condition is a comparison or a boolean word");
  long value = a2Bool(word);
  release(e);  // the condition holds the value, not the leaf
  if (glob == 1) {
    s_cond* c = vk_new<s_cond>();
    c->num = ++numCond;
    c->type = COND_CONST;
    c->val = static_cast<int>(value);
    setConditionName(c, comp);
    return c;
  }
  s_cond* c = findCond(value);
  if (c == nullptr) hybFail(std::string("no condition for the constant ") + word);
  return c;
}

s_cond* hybBinCond(condType kind, s_cond* l, s_cond* r) {
  if (glob == 2) return l;
  if (glob == 1) {
    s_cond* c = newCondition(kind, comp);
    c->op1 = l;
    c->op2 = r;
    if (l != nullptr) l->parent = c;
    if (r != nullptr) r->parent = c;
    return c;
  }
  s_cond* c = findCond(l, kind, r);
  if (c == nullptr) {
    if (kind == COND_AND)
      std::printf("error line %ld: and bool_cond not found\n", hybLine());
    else if (kind == COND_OR)
      std::printf("error: or bool_cond not found\n");
    else
      std::printf("error: ! bool_cond not found\n");
    if (l != nullptr) printCondition(l), std::printf("\n");
    if (r != nullptr) printCondition(r), std::printf("\n");
  }
  return c;
}

s_cond* hybEquation(s_expr* left, int op, s_expr* right) {
  if (left == nullptr || right == nullptr) return nullptr;
  if (left->tex != EXPR_LEAF) semError(0, hybLine(), 44, filename.c_str());
  if (op != REL_EQ) {
    expr_cond = findCondExpr(true, left, static_cast<opRel>(op), right);
    if (expr_cond == nullptr) {
      std::printf("error : expression (condition) not found: %ld\n", hybLine());
      printExpr(left);
      std::printf("\n");
      printExpr(right);
      std::printf("\n");
    }
    release(right);  // a comparison only looks its condition up
    return expr_cond;
  }
  expr_cond = findCondExpr(false, left, REL_EQ, right);
  if (expr_cond == nullptr && glob == 0) std::printf("error : expression (condition) not found\n");
  if (right->tex == EXPR_LEAF || right->tex == EXPR_CONST) {
    // A leaf is shared by every expression that names it: rather than make
    // it compute the left variable, the equation gets a node of its own,
    // right + 0, which the constraints compute into the left variable.
    if (glob != 1) {
      release(right);
      return expr_cond;
    }
    adopt(right);
    s_gVar* zero = vk_new<s_gVar>();
    zero->ob = objZero;
    s_expr* z = vk_new<s_expr>();
    z->tex = EXPR_CONST;
    z->gv = zero;
    s_expr* node = buildExprBinOp('+', right, z, comp->globalCstrs, comp->gVars, numCstrsGlob);
    if (node->gv == nullptr) appendExpr(comp->globalCstrs, node), ++numCstrsGlob;
    right = node;
  } else if (glob == 1 && right->gv == nullptr) {
    // An operation over constants only went into no constraint list: the
    // equation makes it the constraint that computes the left variable.
    adopt(right);
    appendExpr(comp->globalCstrs, right);
    ++numCstrsGlob;
  }
  s_gVar* own = right->gv;
  if (own != nullptr) comp->gVars = dropGVar(comp->gVars, own);
  right->gv = left->gv;
  // Outside the variable definitions the node was built for this equation
  // and its auxiliary has no other holder; a node found there may share it.
  if (glob != 0) std::free(own);
  release(right);  // an operation over constants only: no constraint took it
  return expr_cond;
}

s_expr* hybConstLeaf(const char* text, bool boolean) {
  s_gVar* g = vk_new<s_gVar>();
  g->comp = comp;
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
  markLoose(e, true);
  return e;
}

s_expr* hybVarLeaf(s_variable* v) {
  if (v == nullptr) return nullptr;
  if (v->created) semError(0, hybLine(), 18, inFile(v->nom).c_str());
  if (s_expr* e = findExpr(v)) return e;
  return defVarLeaf(v, comp);
}

s_expr* hybBinExpr(char op, s_expr* l, s_expr* r) {
  if (l == nullptr || r == nullptr) return nullptr;
  if (glob == 0) {
    if (constantExpr(l) && constantExpr(r))
      return built(buildExprBinOp(op, l, r, mfCListvesk, comp->gVars, numMFC), l, r);
    s_expr* found = findExpr(l, op, r);
    if (found == nullptr) hybFail("expression unknown to the condition variables");
    // The node the variables pass made is the one its conditions name.
    release(l);
    release(r);
    return found;
  }
  if (glob == 1) return built(buildExprBinOp(op, l, r, comp->globalCstrs, comp->gVars, numCstrsGlob), l, r);
  return built(buildExprBinOp(op, l, r, mfCListvesk, comp->gVars, numMFC), l, r);
}

s_expr* hybSignExpr(long sign, s_expr* e) {
  if (e == nullptr) return nullptr;
  if (sign == 0) return e;
  if (glob == 0) {
    if (constantExpr(e)) return built(buildExprSgn(sign, e, mfCListvesk, comp->gVars, numMFC), e, nullptr);
    s_expr* found = findExpr(sign, e);
    if (found == nullptr) hybFail("expression unknown to the condition variables");
    release(e);
    return found;
  }
  if (glob == 1) return built(buildExprSgn(sign, e, comp->globalCstrs, comp->gVars, numCstrsGlob), e, nullptr);
  return built(buildExprSgn(sign, e, mfCListvesk, comp->gVars, numMFC), e, nullptr);
}

s_influence* hybInfluence(s_variable* cause, int kind, s_variable* effect, s_listveskCoef* coefs) {
  bool causeNew = cause == nullptr || cause->created;
  bool effectNew = effect == nullptr || effect->created;
  if (causeNew || effectNew) {
    semError(0, hybLine(), 16, undeclaredOfInfluence(cause, effect, true).c_str());
  }
  s_influence* i = buildInfluence(comp, static_cast<influType>(kind), cause, effect, coefs);
  if (i == nullptr) hybFail("influence refused");
  freeCoefList(coefs, i);  // the influence took the values it uses
  placeInfluence(i);
  comp->addInfluence(i);
  return i;
}

s_influence* hybConstInfluence(double value, int kind, s_variable* effect) {
  // Only the effect is a name to check: the cause is the number itself.
  if (effect == nullptr || effect->created)
    semError(0, hybLine(), 16, effect != nullptr ? effect->nom : "");
  // The number becomes a parameter of the instance, generated as a member
  // of its class like any declared parameter. Its name is the k-th number
  // of the definition, the same in every instance of the type, and starts
  // with '_', which no name of a definition does.
  s_variable* cst = const2Var(value);
  std::string local = "_cst" + std::to_string(++anonymousCauses);
  std::free(cst->nom);
  cst->nom = vk_strdup((comp->var_name + "." + local).c_str());
  cst->symbName = vk_strdup(local.c_str());
  cst->created = 0;
  cst->dom = defRealDomain(value);
  comp->addVariable(cst);
  s_influence* i = buildInfluence(comp, static_cast<influType>(kind), cst, effect, nullptr);
  if (i == nullptr) hybFail("influence refused");
  placeInfluence(i);
  comp->addInfluence(i);
  return i;
}

s_influence* hybConditioned(StateFormula* cond, s_influence* infl) {
  s_cond* c = indexedOwnFormulaCond(cond, comp->var_name);
  infl->cd = c != nullptr ? c : mkCondStf(cond, comp);
  return infl;
}

namespace {

void duplicateCheck(const char* name) {
  if (isInInfluListvesk(name, comp->inflRules)) semError(0, hybLine(), 48, name);
}

const char* afterDot(const char* name) {
  const char* dot = std::strchr(name, '.');
  return dot != nullptr ? dot + 1 : name;
}

void addRuleList(HybRuleItem* item, bool symbolic) {
  duplicateCheck(item->name);
  setRulesNames(item->list, item->name);
  if (symbolic)
    for (s_listveskInfl* l = item->list; l != nullptr; l = l->next)
      l->infl->symbName = vk_strdup(afterDot(item->name));
  if (item->kind == 3) andRulesConds(item->list, mkCondStf(item->cond, comp), comp);
  comp->inflRules = catListveskInfl(comp->inflRules, item->list);
}

}  // namespace

void hybRuleItems(HybRuleItem* item) {
  switch (item->kind) {
    case 1:
      duplicateCheck(item->name);
      item->infl->rule = item->name;
      item->infl->symbName = vk_strdup(afterDot(item->name));
      if (item->infl->cd == nullptr) {
        if (modes_cond == nullptr) createModeStf(comp);
        item->infl->cd = modes_cond;
      }
      comp->inflRules = catListveskInfl(comp->inflRules, inflNode(item->infl));
      break;
    case 2:
    case 3:
      addRuleList(item, true);
      break;
    case 4:
      std::printf("equation detected\n");
      break;
    case 5:
      comp->initVars = catListveskInitVar(comp->initVars, item->inits);
      break;
  }
  delete item;
}

void hybStatement(HybRuleItem* item) {
  switch (item->kind) {
    case 1:
      duplicateCheck(item->name);
      item->infl->rule = item->name;
      comp->inflRules = catListveskInfl(comp->inflRules, inflNode(item->infl));
      break;
    case 2:
    case 3:
      addRuleList(item, false);
      break;
    case 5:
      comp->initVars = catListveskInitVar(comp->initVars, item->inits);
      break;
    default:
      break;
  }
  delete item;
}

s_initVar* hybInitVar(s_variable* v, s_domain* d) {
  if (v == nullptr || v->created) semError(0, hybLine(), 19, filename.c_str());
  s_initVar* iv = buildInitVar(v, d);
  std::free(d);  // the initialisation shares the value, not the domain record
  return iv;
}

double hybProbability(const char* text) {
  double p = std::strtod(text, nullptr);
  if (!(p > 0.0 && p <= 1.0))
    semErrorText(0, hybLine(), "transition probability should be above 0 and at most 1.",
                 (std::string(text) + " in " + filename).c_str());
  return p;
}

void hybTransItem(HybTransItem* t) {
  Transition* tr = new Transition(t->pre, t->post, t->type, t->proba, t->proba2, t->idle);
  tr->mf = t->mf;
  comp->addTransitionToC(tr);
  delete t;
}

MapFunc* hybEffect(StateFormula* cond) {
  MapFunc* m = nullptr;
  if (cond != nullptr) {
    s_cond* c = indexedOwnFormulaCond(cond, comp->var_name);
    m = new MapFunc(c != nullptr ? c : mkCondStf(cond, comp), mvs);
  } else {
    m = new MapFunc(mvs);
  }
  mvs->clear();
  return m;
}

void hybAssign(s_variable* v, s_expr* e) {
  if (v == nullptr || v->created || e == nullptr) semError(0, hybLine(), 19, filename.c_str());
  adopt(e);
  mvs->push_back(buildMapfVarExpr(v, e));
}
