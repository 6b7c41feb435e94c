/* The behaviour pass over a component definition: adds to the instance its
   constraints, conditions, expressions, influences, initialisations and
   transitions. Lists are right-recursive: interface, variable definitions,
   constraints, rules and transitions are finished last to first. The
   section phase `glob` tells conditions and expressions where they stand. */
%define api.prefix {DefHybridParser}
%define parse.error verbose

%code requires {
#include <string>
#include <utility>
#include <vector>
#include "vk_lists.h"
class Atom;
class Formula;
class MapFunc;
class StateFormula;
struct HybRuleItem;
struct HybTransItem;
}

%code {
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Comp.h"
#include "comp_relations.h"
#include "cond_sharing.h"
#include "def_lexeme.h"
#include "def_names.h"
#include "def_parsers.h"
#include "def_state.h"
#include "hybrid_pass.h"
#include "vars_pass.h"
#include "vk_alloc.h"
#include "vk_errors.h"

int DefHybridParserlex();
void DefHybridParsererror(const char*);

namespace {
int headers = 0;
char* lastWord = nullptr;  // the boolean word of the last constant leaf

double realOf(const char* text, bool negative) {
  double v = std::strtod(text, nullptr);
  return negative ? -v : v;
}

std::vector<MapFunc*>* prepend(MapFunc* m, std::vector<MapFunc*>* list) {
  if (m == nullptr) return list;
  if (list == nullptr) list = new std::vector<MapFunc*>();
  list->insert(list->begin(), m);
  return list;
}

HybTransItem* trans(StateFormula* pre, StateFormula* post, const char* type, double p, double q,
                    bool idle, std::vector<MapFunc*>* mf) {
  return new HybTransItem{pre, post, type, p, q, idle, mf};
}

HybRuleItem* ruleItem(int kind, char* name) {
  return new HybRuleItem{kind, name, nullptr, nullptr, nullptr, nullptr};
}
}
}

%union {
  char* str;
  long num;
  double real;
  std::vector<std::string>* names;
  Atom* atom;
  StateFormula* stf;
  Formula* form;
  s_cond* cond;
  s_expr* expr;
  s_variable* var;
  s_domain* dom;
  s_listveskVar* vars;
  s_influence* infl;
  s_listveskInfl* infls;
  s_coef* coef;
  s_listveskCoef* coefs;
  s_initVar* init;
  s_listveskInitVar* inits;
  HybRuleItem* rule;
  HybTransItem* trans;
  MapFunc* mf;
  std::vector<MapFunc*>* mfs;
  struct { double p; double q; } reals;
}

%token <str> STRING 259
%token IMPLIES 260 NEXT 261 COMPONENT 262 OR 264 AND 265 CMINUS 267 CPLUS 268
%token VARASSIGN 269
%token <names> USES 270
%token TRANSITIONS 271 CONSTRAINTS 272 VARDEF 273 NOMINAL 274 IDLE 275 FAIL 276
%token CIN 277 COUT 278
%token <names> SHARED 280
%token OTHERS 281
%token <str> VARIABLE 282
%token <str> MODEVAR 284 OBSVAR 285 COMMANDVAR 286 DEPENDENTVAR 287
%token CONDVAR 288 BOOLEAN 289 CONDITION 290 POWER 291 EXO 292 INIT 293 INSTANCE 294
%token MINF 295 PARAMETER 296 PINF 297 DECLVAR 298
%token <str> BOOLEEN 299
%token <num> COEFTYPE 300 INFLUTYPE 301 INTERFACE 302
%token <str> REEL 303
%token <num> OPREL 304

%type <atom> atom
%type <stf> condition
%type <form> constraint
%type <cond> bool_cond equation
%type <expr> expression
%type <var> variable
%type <vars> interface_var_list
%type <dom> domain
%type <real> signed_real lower_bound upper_bound proba
%type <num> sign
%type <infl> influence rule
%type <infls> rule_list
%type <coef> coeff
%type <coefs> coeff_list
%type <init> init_var
%type <inits> init_var_list
%type <rule> rule_item
%type <trans> transition
%type <reals> transition_reals
%type <mf> effect
%type <mfs> effect_list

%left OR
%left AND
%precedence '!'
%left '+' '-'
%left '*' '/'
%left POWER
%precedence UMINUS

/* Seven shift/reduce conflicts, all resolved by shifting:
   - four on '+' and '-' after the last expression of a CONDITION form that
     heads a rule (a comparison, or an expression standing alone): the sign
     is read as arithmetic, so a rule whose cause is a signed number after
     such a condition needs the condition in parentheses;
   - one on ')' after "( expression": the expression's own parentheses
     close, and the expression then stands alone as the condition, which is
     what closing the condition's parentheses would give;
   - two on AND and OR after a CONDITION form: the continuous condition
     takes them, so CONDITION a & b is one condition, as in the variables
     pass, which never lets a discrete operand follow such a form. */
%expect 7

%%

def_file: component_list statement_list_opt ;

component_list: %empty | component_list component_def ;

component_def:
    uses_opt component_header semi_opt '{' interface_list '}'
    VARDEF '{' vardef_list '}'
    CONSTRAINTS '{' constraint_list '}' component_rules
    TRANSITIONS '{' transition_list '}'        { hybEndComponent(); }
  | uses_opt component_header semi_opt '{' interface_list '}'
    VARDEF '{' vardef_list '}'
    CONSTRAINTS '{' component_rules '}'
    TRANSITIONS '{' transition_list '}'        { hybEndComponent(); }
  ;

semi_opt: %empty | ';' ;

uses_opt: USES { hybUses($1); } | %empty { hybUses(nullptr); } ;

component_header:
    COMPONENT STRING {
      if (++headers > 1) hybFail("a definition file defines one component");
      hybHeader($2);
      std::free($2);
    }
  ;

interface_list: %empty | OTHERS | interface_item interface_list ;

interface_item:
    CIN ':' COMMANDVAR          { std::free($3); }
  | CIN EXO ':' COMMANDVAR      { std::free($4); }
  | CIN ':' SHARED CMINUS ';'   { hybSharedInput($3); }
  | CIN ':' SHARED CPLUS ';'    { delete $3; }
  | COUT ':' COMMANDVAR         { std::free($3); }
  | CIN ':'
  | COUT ':'
  ;

vardef_list: %empty { glob = 1; } | vardef_item vardef_list ;

vardef_item:
    MODEVAR                     { std::free($1); }
  | OBSVAR                      { std::free($1); }
  | DEPENDENTVAR                { std::free($1); }
  | CONDVAR VARIABLE '(' bool_cond_list ')' ';' { findDiscVariable(comp, $2); std::free($2); }
  | declaration ';'
  ;

bool_cond_list: bool_cond | bool_cond ',' bool_cond_list ;

declaration:
    DECLVAR var_decl_list
  | PARAMETER var_decl_list
  | INTERFACE interface_var_list   { hybInterfaceDecl($1, $2); }
  ;

var_decl_list: var_decl | var_decl ',' var_decl_list ;
/* The variables pass declared them: a value given here is dropped. */
var_decl: variable | variable OPREL domain { freeDomain($3); } ;

interface_var_list:
    variable                        { $$ = appVariable(nullptr, $1); }
  | variable ',' interface_var_list { $$ = appVariable(nullptr, $1); if ($$) $$->next = $3; else $$ = $3; }
  ;

variable: VARIABLE                  { $$ = hybVariable($1); std::free($1); } ;

domain:
    signed_real                     { $$ = hybRealDomain($1); }
  | '[' lower_bound ',' upper_bound ']' { $$ = hybRangeDomain($2, $4); }
  | PINF                            { $$ = hybRealDomain(1.7976931348623157e308); }
  | MINF                            { $$ = hybRealDomain(-1.7976931348623157e308); }
  | variable                        { $$ = hybVarDomain($1); }
  ;

signed_real:
    REEL                            { $$ = realOf($1, false); std::free($1); }
  | '+' REEL                        { $$ = realOf($2, false); std::free($2); }
  | '-' REEL                        { $$ = realOf($2, true); std::free($2); }
  ;

lower_bound: signed_real { $$ = $1; } | MINF { $$ = -1.7976931348623157e308; } ;
upper_bound: signed_real { $$ = $1; } | PINF { $$ = 1.7976931348623157e308; } ;

/* Every constraint reaches the instance, the last one too when it has no
   ';'; right recursion adds them last to first. */
constraint_list:
    constraint                      { comp->addFormulaToCS($1); }
  | constraint ';'                  { comp->addFormulaToCS($1); }
  | constraint ';' constraint_list  { comp->addFormulaToCS($1); }
  ;

constraint:
    condition IMPLIES condition     { $$ = hybImplication($1, $3); }
  | condition IMPLIES VARASSIGN VARIABLE OPREL VARIABLE {
      hybFail("VarAssign constraints are not supported");
    }
  | '(' constraint ')' AND constraint { $$ = hybJoin($2, $5, "and"); }
  | '(' constraint ')' OR constraint  { $$ = hybJoin($2, $5, "or"); }
  | '(' constraint ')'              { $$ = $2; }
  ;

condition:
    '(' atom ')'                    { $$ = hybAtomFormula($2); }
  | CONDITION bool_cond             { $$ = hybCondFormula($2); }
  | condition AND condition         { $$ = hybMerge($1, $3, "and"); }
  | condition OR condition          { $$ = hybMerge($1, $3, "or"); }
  | '(' condition ')'               { $$ = $2; }
  ;

atom: VARIABLE OPREL STRING         { $$ = hybAtom($1, $2, $3); std::free($1); std::free($3); } ;

bool_cond:
    expression                      { $$ = hybLoneExpr($1, lastWord); std::free(lastWord); lastWord = nullptr; }
  | equation                        { $$ = $1; }
  | '(' bool_cond ')'               { $$ = $2; }
  | bool_cond AND bool_cond         { $$ = hybBinCond(COND_AND, $1, $3); }
  | bool_cond OR bool_cond          { $$ = hybBinCond(COND_OR, $1, $3); }
  | '!' bool_cond                   { $$ = hybBinCond(COND_NOT, $2, nullptr); }
  ;

equation: expression OPREL expression { $$ = hybEquation($1, $2, $3); } ;

expression:
    REEL                            { $$ = hybConstLeaf($1, false); std::free($1); }
  | BOOLEEN                         { $$ = hybConstLeaf($1, true); std::free(lastWord); lastWord = $1; }
  | variable                        { $$ = hybVarLeaf($1); }
  | '(' expression ')'              { $$ = $2; }
  | expression '+' expression       { $$ = hybBinExpr('+', $1, $3); }
  | expression '-' expression       { $$ = hybBinExpr('-', $1, $3); }
  | expression '*' expression       { $$ = hybBinExpr('*', $1, $3); }
  | expression '/' expression       { $$ = hybBinExpr('/', $1, $3); }
  | expression POWER expression     { $$ = hybBinExpr('e', $1, $3); }
  | sign expression %prec UMINUS    { $$ = hybSignExpr($1, $2); }
  ;

sign: '+' { $$ = 0; } | '-' { $$ = 1; } ;

component_rules: %empty { glob = 2; } | rule_item component_rules { hybRuleItems($1); } ;

rule_item:
    VARIABLE ':' rule ';'           { $$ = ruleItem(1, $1); $$->infl = $3; }
  | VARIABLE ':' '{' rule_list ';' '}' { $$ = ruleItem(2, $1); $$->list = $4; }
  | VARIABLE ':' condition '{' rule_list ';' '}' { $$ = ruleItem(3, $1); $$->list = $5; $$->cond = $3; }
  | equation ';'                    { $$ = ruleItem(4, nullptr); }
  | INIT init_var_list ';'          { $$ = ruleItem(5, nullptr); $$->inits = $2; }
  ;

rule_list:
    rule                            { $$ = vk_new<s_listveskInfl>(); $$->infl = $1; }
  | rule_list ';' rule {
      s_listveskInfl* n = vk_new<s_listveskInfl>();
      n->infl = $3;
      $$ = catListveskInfl($1, n);
    }
  ;

rule: influence { $$ = $1; } | condition influence { $$ = hybConditioned($1, $2); } ;

influence:
    variable INFLUTYPE variable ':' coeff_list { $$ = hybInfluence($1, $2, $3, $5); }
  | variable INFLUTYPE variable                { $$ = hybInfluence($1, $2, $3, nullptr); }
  | signed_real INFLUTYPE variable             { $$ = hybConstInfluence($1, $2, $3); }
  ;

coeff_list:
    coeff                           { $$ = vk_new<s_listveskCoef>(); $$->coef = $1; }
  | coeff_list ',' coeff {
      s_listveskCoef* n = vk_new<s_listveskCoef>();
      n->coef = $3;
      $$ = catListveskCoef($1, n);
    }
  ;

/* A coefficient copies its value: the domain ends here. */
coeff:
    COEFTYPE OPREL domain {
      $$ = dom2Coef(static_cast<coefType>($1), static_cast<opRel>($2), $3);
      freeDomain($3);
    }
  ;

init_var_list:
    init_var                        { $$ = vk_new<s_listveskInitVar>(); $$->initVar = $1; }
  | init_var_list ',' init_var {
      s_listveskInitVar* n = vk_new<s_listveskInitVar>();
      n->initVar = $3;
      $$ = catListveskInitVar($1, n);
    }
  ;

init_var: variable OPREL domain     { $$ = hybInitVar($1, $3); } ;

transition_list: %empty | transition transition_list { hybTransItem($1); } ;

transition:
    VARIABLE ':' '{' NOMINAL condition NEXT condition transition_reals ';' effect_list '}' {
      $$ = trans($5, $7, "Nominal", $8.p, $8.q, false, $10); std::free($1);
    }
  | IDLE condition NEXT condition proba ';' {
      $$ = trans($2, $4, "Nominal", $5, 0.0, true, nullptr);
    }
  | VARIABLE ':' '{' FAIL condition NEXT condition proba ';' effect_list '}' {
      $$ = trans($5, $7, "Fail", $8, 0.0, false, $10);
      std::free($1);
    }
  ;

transition_reals:
    proba                           { $$.p = $1; $$.q = 0.0; }
  | proba REEL                      { $$.p = $1; $$.q = std::strtod($2, nullptr); std::free($2); }
  ;

/* A transition's probability: above 0 and at most 1. */
proba: REEL                         { $$ = hybProbability($1); std::free($1); } ;

/* Effects come in file order: each one is put before those after it. */
effect_list: %empty { $$ = nullptr; } | effect ';' effect_list { $$ = prepend($1, $3); } ;

effect:
    %empty                          { $$ = nullptr; }
  | assign_list                     { $$ = hybEffect(nullptr); }
  | condition ':' assign_list_opt   { $$ = hybEffect($1); }
  ;

assign_list_opt: %empty | assign_list ;
assign_list: assign | assign_list ',' assign ;
assign: variable OPREL expression   { hybAssign($1, $3); } ;

statement_list_opt: %empty | statement_list_opt statement ;

statement:
    declaration ';'
  | VARIABLE ':' rule ';'           { HybRuleItem* i = ruleItem(1, $1); i->infl = $3; hybStatement(i); }
  | VARIABLE ':' '{' rule_list ';' '}' { HybRuleItem* i = ruleItem(2, $1); i->list = $4; hybStatement(i); }
  | VARIABLE ':' condition '{' rule_list ';' '}' {
      HybRuleItem* i = ruleItem(3, $1); i->list = $5; i->cond = $3; hybStatement(i);
    }
  | equation ';'
  | INIT init_var_list ';'          { HybRuleItem* i = ruleItem(5, nullptr); i->inits = $2; hybStatement(i); }
  ;

%%

namespace {

int tokenOf(DefLexeme& lx) {
  YYSTYPE& v = DefHybridParserlval;
  auto dup = [](const std::string& s) { return vk_strdup(s.c_str()); };
  switch (lx.kind) {
    case LX_END: return 0;
    case LX_CHAR: return lx.code;
    case LX_STRING: v.str = dup(lx.text); return STRING;
    case LX_IMPLIES: return IMPLIES;
    case LX_NEXT: return NEXT;
    case LX_COMPONENT: return COMPONENT;
    case LX_OR: return OR;
    case LX_AND: return AND;
    case LX_CMINUS: return CMINUS;
    case LX_CPLUS: return CPLUS;
    case LX_VARASSIGN: return VARASSIGN;
    case LX_USES: v.names = new std::vector<std::string>(lx.items); return USES;
    case LX_TRANSITIONS: return TRANSITIONS;
    case LX_CONSTRAINTS: return CONSTRAINTS;
    case LX_VARDEF: return VARDEF;
    case LX_NOMINAL: return NOMINAL;
    case LX_IDLE: return IDLE;
    case LX_FAIL: return FAIL;
    case LX_CIN: return CIN;
    case LX_COUT: return COUT;
    case LX_SHARED: v.names = new std::vector<std::string>(lx.items); return SHARED;
    case LX_OTHERS:
      hybOthers(lx.pairs);
      return OTHERS;
    case LX_MODEL:  // a word only the variables pass knows: a name here
    case LX_IDENT: {
      QualifiedName q = qualifyBehaviourName(lx.text, comp, comp_var_name, defScanLine());
      v.str = dup(q.text);
      return q.kind == LX_REEL ? REEL : q.kind == LX_BOOLEEN ? BOOLEEN : VARIABLE;
    }
    case LX_DECL: {
      // The variables pass declared it; a name it lacks is fatal here.
      std::string full = comp_var_name + "." + lx.text;
      findDiscVariable(comp, full);
      v.str = dup(full);
      static const int kinds[] = {MODEVAR, OBSVAR, COMMANDVAR, DEPENDENTVAR};
      return kinds[lx.code];
    }
    case LX_CONDVAR: return CONDVAR;
    case LX_BOOLEAN: return BOOLEAN;
    case LX_CONDITION: return CONDITION;
    case LX_POWER: return POWER;
    case LX_EXO: return EXO;
    case LX_INIT: return INIT;
    case LX_INSTANCE: return INSTANCE;
    case LX_MINF: return MINF;
    case LX_PARAMETER: return PARAMETER;
    case LX_PINF: return PINF;
    case LX_DECLVAR: return DECLVAR;
    case LX_BOOLEEN: v.str = dup(lx.text); return BOOLEEN;
    case LX_COEFTYPE: v.num = lx.code; return COEFTYPE;
    case LX_INFLUTYPE: v.num = lx.code; return INFLUTYPE;
    case LX_INTERFACE: v.num = lx.code; return INTERFACE;
    case LX_REEL: v.str = dup(lx.text); return REEL;
    case LX_OPREL: v.num = lx.code; return OPREL;
  }
  return lx.code;
}

[[noreturn]] void scanRefused(const std::string& reason) { hybFail(reason); }

int runParse(std::FILE* in) {
  headers = 0;
  defScanFail = scanRefused;
  defScanStart(in, true);
  int result = DefHybridParserparse();
  std::fclose(in);
  return result;
}

}  // namespace

int DefHybridParserlex() {
  DefLexeme lx;
  defScanNext(lx);
  nligne = defScanLine();  // the line of the model checks' messages
  return tokenOf(lx);
}

long DefHybridParserln() { return defScanLine(); }

void DefHybridParsererror(const char* msg) {
  if (defExpectsSemicolon(msg)) syntaxError(filename.c_str(), defScanPrevLine(), "';' missing.");
  if (!defScanReservedWord().empty())
    syntaxError(filename.c_str(), defScanLine(),
                ("unexpected " + defScanReservedWord() + ", a word the language reserves, which no name can be")
                    .c_str());
  if (std::strstr(msg, "exhausted") != nullptr) hybFail("parser stack overflow");
  syntaxError(filename.c_str(), defScanLine(), defParseError().c_str());
}

void parseHybridDefFile(const char* path, std::vector<std::string>* a, Comp* c) {
  args = a;
  filename = path;
  semFile = path;
  comp = c;
  std::FILE* in = defOpen(path);
  if (in == nullptr) hybFail("cannot open the file");
  runParse(in);
  c->behaviourParsed = true;
}

int parseContFile(const char* path, Comp* c) {
  std::FILE* in = defOpen(path);
  if (in == nullptr) {
    loadError = 1;
    return 1;
  }
  filename = path;
  semFile = path;
  comp = c;
  return runParse(in);
}
