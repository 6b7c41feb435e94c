/* The variables pass over a component definition: creates the instance's
   component with its discrete variables, continuous variables, parameters
   and the conditions of its condition variables. Everything else is only
   checked against the grammar. Lists are right-recursive, so the items of
   the interface and variable sections are finished last to first. */
%define api.prefix {varsHybridParser}
%parse-param {void* control}
%define parse.error verbose

%code requires {
#include <string>
#include <vector>
#include "vk_lists.h"
class StateVar;
struct VarsIfItem { int kind; StateVar* sv; };
}

%code {
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Comp.h"
#include "CommandVar.h"
#include "DataManager.h"
#include "cond_sharing.h"
#include "def_lexeme.h"
#include "def_names.h"
#include "def_parsers.h"
#include "def_state.h"
#include "vars_pass.h"
#include "vk_alloc.h"
#include "vk_errors.h"

int varsHybridParserlex();
void varsHybridParsererror(void*, const char*);

namespace {
int headers = 0;  // component headers of the file being read
char* lastWord = nullptr;  // the boolean word of the last constant leaf

// An expression standing alone as a condition must be a boolean word.
s_cond* varsLoneExpr(s_expr* e) {
  if (e == nullptr || e->tex != EXPR_CONST || e->gv == nullptr || e->gv->ob == nullptr ||
      e->gv->ob->type != OBJ_BOOL)
    if (vars) varsFail("a condition is a comparison or a boolean word");
  s_cond* c = vars && lastWord != nullptr ? varsConstCond(lastWord) : nullptr;
  std::free(lastWord);
  lastWord = nullptr;
  return c;
}

std::vector<std::pair<std::string, StateVar*> >* discVars(void* control) {
  return static_cast<parser_control*>(control)->variables_disc;
}

void addDisc(void* control, StateVar* v) {
  if (v == nullptr) return;
  if (auto* list = discVars(control)) list->push_back(std::make_pair(v->getName(), v));
}

void vars_influence_check(s_variable* cause, s_variable* effect) {
  bool causeNew = cause != nullptr && cause->created;
  bool effectNew = effect != nullptr && effect->created;
  if (!causeNew && !effectNew) return;
  semError(0, varsHybridParserln(), 16, undeclaredOfInfluence(cause, effect, false).c_str());
}

double realOf(const char* text, bool negative) {
  double v = std::strtod(text, nullptr);
  return negative ? -v : v;
}
}
}

%union {
  char* str;
  long num;
  double real;
  StateVar* sv;
  VarsIfItem item;
  s_cond* cond;
  s_expr* expr;
  s_variable* var;
  s_domain* dom;
  s_listveskVar* vars;
  std::vector<s_cond*>* conds;
  std::vector<std::string>* names;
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
%token <sv> MODEVAR 284 OBSVAR 285 COMMANDVAR 286 DEPENDENTVAR 287
%token CONDVAR 288 BOOLEAN 289 CONDITION 290 POWER 291 EXO 292 INIT 293 INSTANCE 294
%token MODEL 295 MINF 296 PARAMETER 297 PINF 298 DECLVAR 299
%token <str> BOOLEEN 300
%token <num> COEFTYPE 301 INFLUTYPE 302 INTERFACE 303
%token <str> REEL 304
%token <num> OPREL 305

%type <item> interface_item
%type <sv> vardef_item condvar_decl
%type <conds> bool_cond_list
%type <cond> bool_cond equation
%type <expr> expression
%type <var> variable var_decl
%type <vars> var_decl_list interface_var_list
%type <dom> domain
%type <real> signed_real lower_bound upper_bound
%type <num> sign

%left OR
%left AND
%precedence '!'
%left '+' '-'
%left '*' '/'
%left POWER
%precedence UMINUS

/* Five shift/reduce conflicts, all resolved by shifting:
   - four on '+' and '-' after the last expression of a CONDITION form that
     heads a rule (a comparison, or an expression standing alone): shifting
     reads the sign as arithmetic (CONDITION x < 3 - 5), so a rule whose
     cause is a signed number after such a condition needs the condition in
     parentheses;
   - one on ')' after "( expression": shifting closes the expression's own
     parentheses, and the expression then stands alone as the condition,
     which is what closing the condition's parentheses would give.
   A boolean word as a condition is read as an expression standing alone,
   so the word has one rule and there is no reduce/reduce conflict. */
%expect 5

%%

def_file: component_list statement_list_opt ;

component_list: %empty | component_list component_def ;

component_def:
    uses_opt component_header semi_opt '{' interface_list '}'
    VARDEF '{' vardef_list '}'
    CONSTRAINTS '{' constraint_list '}' component_rules
    TRANSITIONS '{' transition_list '}'        { varsEndComponent(); }
  | uses_opt component_header semi_opt '{' interface_list '}'
    VARDEF '{' vardef_list '}'
    CONSTRAINTS '{' component_rules '}'
    TRANSITIONS '{' transition_list '}'        { varsEndComponent(); }
  ;

semi_opt: %empty | ';' ;

uses_opt:
    USES {
      for (const std::string& type : *$1) {
        std::string file = defFileOf(type);
        std::FILE* f = defOpen(file);
        if (f == nullptr) semError(0, varsHybridParserln(), 77, file.c_str());
        std::fclose(f);
      }
      delete $1;
    }
  | %empty ;

component_header:
    COMPONENT STRING {
      if (++headers > 1) varsFail("a definition file defines one component");
      std::string type = $2;
      std::string expected = defExpectedType(filename);
      if (!isIdentifier(type) || type != expected)
        semError(0, varsHybridParserln(), 68, (type + " in " + filename).c_str());
      varsStartComponent();
      // Every definition numbers its conditions from 1, with or without a
      // uses list: the class, written for the first instance of a type,
      // names them c_1, c_2, ..., and so does every later instance.
      numCond = 0;
      current_comp_def = new Comp(comp_var_name);
      current_comp_def->type = type;
      current_comp_def->var_name = comp_var_name;
      comp = current_comp_def;
      vars = true;
      std::free($2);
    }
  ;

interface_list:
    %empty
  | OTHERS
  | interface_item interface_list {
      if ($1.kind == 1 || $1.kind == 2) {
        delete current_comp_def->cmd_in;
        current_comp_def->cmd_in = new std::vector<CommandVar*>(1, static_cast<CommandVar*>($1.sv));
        if ($1.kind == 2) static_cast<CommandVar*>($1.sv)->exo = true;
      }
    }
  ;

interface_item:
    CIN ':' COMMANDVAR          { current_comp_def->addStateVar($3); addDisc(control, $3); $$ = {1, $3}; }
  | CIN EXO ':' COMMANDVAR      { current_comp_def->addStateVar($4); addDisc(control, $4); $$ = {2, $4}; }
  | CIN ':' SHARED CMINUS ';'   { delete $3; $$ = {0, nullptr}; }
  | CIN ':' SHARED CPLUS ';'    { delete $3; $$ = {0, nullptr}; }
  | COUT ':' COMMANDVAR         { current_comp_def->addStateVar($3); addDisc(control, $3);
                                  $$ = {3, $3}; }
  | CIN ':'                     { $$ = {0, nullptr}; }
  | COUT ':'                    { $$ = {0, nullptr}; }
  ;

vardef_list:
    %empty                      { vars = false; }
  | vardef_item vardef_list     { if ($1 != nullptr) { varsFinishStateVar($1); addDisc(control, $1); } }
  ;

vardef_item:
    MODEVAR                     { $$ = $1; }
  | OBSVAR                      { $$ = $1; }
  | DEPENDENTVAR                { $$ = $1; }
  | condvar_decl                { $$ = $1; }
  | declaration ';'             { $$ = nullptr; }
  | declaration                 { $$ = nullptr; }
  ;

condvar_decl:
    CONDVAR VARIABLE '(' bool_cond_list ')' ';' { $$ = varsMakeCondVar($2, $4); std::free($2); }
  ;

bool_cond_list:
    bool_cond                       { $$ = new std::vector<s_cond*>(); if ($1) $$->push_back($1); }
  | bool_cond ',' bool_cond_list    { $$ = $3; if ($1) $$->push_back($1); }
  ;

declaration:
    DECLVAR var_decl_list           { freeListveskVar($2); }
  | PARAMETER var_decl_list         { setListveskConst($2); freeListveskVar($2); }
  | INTERFACE interface_var_list {
      for (s_listveskVar* l = $2; l != nullptr; l = l->next)
        if (l->var->created) semError(0, varsHybridParserln(), 15, filename.c_str());
      varsInterface($1, $2);
      freeListveskVar($2);
    }
  ;

var_decl_list:
    var_decl                        { $$ = appVariable(nullptr, $1); }
  | var_decl ',' var_decl_list {
      $$ = appVariable(nullptr, $1);
      if ($$ != nullptr) $$->next = $3; else $$ = $3;
    }
  ;

var_decl:
    variable                        { varsDeclare($1, 0, nullptr); $$ = $1; }
  | variable OPREL domain           { varsDeclare($1, $2, $3); $$ = $1; }
  ;

interface_var_list:
    variable                        { $$ = appVariable(nullptr, $1); }
  | variable ',' interface_var_list { $$ = appVariable(nullptr, $1); if ($$) $$->next = $3; else $$ = $3; }
  ;

variable: VARIABLE                  { $$ = varsVariable($1); std::free($1); } ;

domain:
    signed_real                     { $$ = varsRealDomain($1); }
  | '[' lower_bound ',' upper_bound ']' { $$ = varsRangeDomain($2, $4); }
  | PINF                            { $$ = varsRealDomain(1.7976931348623157e308); }
  | MINF                            { $$ = varsRealDomain(-1.7976931348623157e308); }
  | variable                        { $$ = varsVarDomain($1); }
  ;

signed_real:
    REEL                            { $$ = realOf($1, false); std::free($1); }
  | '+' REEL                        { $$ = realOf($2, false); std::free($2); }
  | '-' REEL                        { $$ = realOf($2, true); std::free($2); }
  ;

lower_bound: signed_real { $$ = $1; } | MINF { $$ = -1.7976931348623157e308; } ;
upper_bound: signed_real { $$ = $1; } | PINF { $$ = 1.7976931348623157e308; } ;

constraint_list:
    constraint
  | constraint ';'
  | constraint ';' constraint_list
  ;

constraint:
    condition IMPLIES condition
  | condition IMPLIES VARASSIGN VARIABLE OPREL VARIABLE { std::free($4); std::free($6); }
  | '(' constraint ')' AND constraint
  | '(' constraint ')' OR constraint
  | '(' constraint ')'
  ;

condition:
    '(' atom ')' AND condition
  | '(' atom ')' OR condition
  | '(' condition ')' AND condition
  | '(' condition ')' OR condition
  | '(' atom ')'
  | '(' condition ')'
  | CONDITION bool_cond
  ;

atom: VARIABLE OPREL STRING         { std::free($1); std::free($3); } ;

bool_cond:
    expression                      { $$ = varsLoneExpr($1); }
  | equation                        { $$ = $1; }
  | '(' bool_cond ')'               { $$ = $2; }
  | bool_cond AND bool_cond         { $$ = varsBinCond(COND_AND, $1, $3); }
  | bool_cond OR bool_cond          { $$ = varsBinCond(COND_OR, $1, $3); }
  | '!' bool_cond                   { $$ = varsBinCond(COND_NOT, $2, nullptr); }
  ;

equation: expression OPREL expression { $$ = varsEquation($1, $2, $3); } ;

expression:
    REEL                            { $$ = vars ? varsConstLeaf($1, false) : nullptr; std::free($1); }
  | BOOLEEN                         { $$ = vars ? varsConstLeaf($1, true) : nullptr; std::free(lastWord); lastWord = $1; }
  | variable                        { $$ = varsVarLeaf($1); }
  | '(' expression ')'              { $$ = $2; }
  | expression '+' expression       { $$ = varsBinExpr('+', $1, $3); }
  | expression '-' expression       { $$ = varsBinExpr('-', $1, $3); }
  | expression '*' expression       { $$ = varsBinExpr('*', $1, $3); }
  | expression '/' expression       { $$ = varsBinExpr('/', $1, $3); }
  | expression POWER expression     { $$ = varsBinExpr('e', $1, $3); }
  | sign expression %prec UMINUS    { $$ = varsSignExpr($1, $2); }
  ;

sign: '+' { $$ = 0; } | '-' { $$ = 1; } ;

component_rules: %empty | rule_item component_rules ;

rule_item:
    VARIABLE ':' rule ';'                          { std::free($1); }
  | VARIABLE ':' '{' rule_list ';' '}'             { std::free($1); }
  | VARIABLE ':' condition '{' rule_list ';' '}'   { std::free($1); }
  | equation ';'
  | INIT init_var_list ';'
  ;

rule_list: rule | rule_list ';' rule ;

rule: influence | condition influence ;

influence:
    variable INFLUTYPE variable ':' coeff_list     { vars_influence_check($1, $3); }
  | variable INFLUTYPE variable                    { vars_influence_check($1, $3); }
  | signed_real INFLUTYPE variable                 { vars_influence_check(nullptr, $3); }
  ;

coeff_list: coeff | coeff_list ',' coeff ;
/* Coefficients, initial values and model parameters are only checked here:
   their domains are dropped. */
coeff: COEFTYPE OPREL domain        { freeDomain($3); } ;

init_var_list: init_var | init_var_list ',' init_var ;
init_var:
    variable OPREL domain {
      if ($1 != nullptr && $1->created) semError(0, varsHybridParserln(), 19, filename.c_str());
      freeDomain($3);
    }
  ;

transition_list: %empty | transition transition_list ;

transition:
    VARIABLE ':' '{' NOMINAL condition NEXT condition transition_reals ';' effect_list '}' { std::free($1); }
  | IDLE condition NEXT condition REEL ';'                                            { std::free($5); }
  | VARIABLE ':' '{' FAIL condition NEXT condition REEL ';' effect_list '}'          { std::free($1); std::free($8); }
  ;

transition_reals: REEL { std::free($1); } | REEL REEL { std::free($1); std::free($2); } ;

effect_list: %empty | effect ';' effect_list ;
effect: %empty | assign_list | condition ':' assign_list_opt ;
assign_list_opt: %empty | assign_list ;
assign_list: assign | assign_list ',' assign ;
assign: variable OPREL expression   { varsAssigned($1); } ;

statement_list_opt: %empty | statement_list_opt statement ;

statement:
    declaration ';'
  | VARIABLE ':' rule ';'                          { std::free($1); }
  | VARIABLE ':' '{' rule_list ';' '}'             { std::free($1); }
  | VARIABLE ':' condition '{' rule_list ';' '}'   { std::free($1); }
  | equation ';'
  | INIT init_var_list ';'
  | VARIABLE ':' INSTANCE VARIABLE '(' param_eff_list ')' ';' { std::free($1); std::free($4); }
  | model_header '}'
  ;

param_eff_list: param_eff | param_eff_list ',' param_eff ;
param_eff: REEL { std::free($1); } | BOOLEEN { std::free($1); } | VARIABLE { std::free($1); } ;

model_header:
    MODEL VARIABLE '(' model_param_list ')' '{'    { std::free($2); }
  | MODEL VARIABLE '(' model_param_list ')' '{' MODEL { semError(0, varsHybridParserln(), 50, filename.c_str()); }
  | MODEL VARIABLE '(' model_param_list ')' '{' INSTANCE { semError(0, varsHybridParserln(), 51, filename.c_str()); }
  ;

model_param_list: model_param | model_param_list ',' model_param ;
model_param:
    DECLVAR VARIABLE                   { std::free($2); }
  | DECLVAR VARIABLE OPREL domain      { std::free($2); freeDomain($4); }
  | PARAMETER VARIABLE                 { std::free($2); }
  | BOOLEAN PARAMETER VARIABLE         { std::free($3); }
  ;

%%

namespace {

// Maps a raw lexeme onto this grammar's tokens; names are qualified with
// the instance's variable name and declarations create their variable.
int tokenOf(DefLexeme& lx) {
  YYSTYPE& v = varsHybridParserlval;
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
    case LX_OTHERS: return OTHERS;
    case LX_IDENT: {
      QualifiedName q = qualifyVarsName(lx.text, comp_var_name);
      v.str = dup(q.text);
      return q.kind == LX_REEL ? REEL : q.kind == LX_BOOLEEN ? BOOLEEN : VARIABLE;
    }
    case LX_DECL: {
      v.sv = varsMakeDiscVariable(lx);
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
    case LX_MODEL: return MODEL;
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

[[noreturn]] void scanRefused(const std::string& reason) { varsFail(reason); }

}  // namespace

int varsHybridParserlex() {
  DefLexeme lx;
  defScanNext(lx);
  nligne = defScanLine();  // the line of the model checks' messages
  return tokenOf(lx);
}

long varsHybridParserln() { return defScanLine(); }

void varsHybridParsererror(void*, const char* msg) {
  if (defExpectsSemicolon(msg)) syntaxError(filename.c_str(), defScanPrevLine(), "';' missing.");
  if (!defScanReservedWord().empty())
    syntaxError(filename.c_str(), defScanLine(),
                ("unexpected " + defScanReservedWord() + ", a word the language reserves, which no name can be")
                    .c_str());
  if (std::strstr(msg, "exhausted") != nullptr) varsFail("parser stack overflow");
  syntaxError(filename.c_str(), defScanLine(), defParseError().c_str());
}

Comp* parseDef(parser_control control, const char* file) {
  filename = file;
  semFile = file;
  std::FILE* in = defOpen(file);
  if (in == nullptr) return nullptr;
  headers = 0;
  // The positions of an instance's conditions as constraints count from its
  // own first one: the code generator places each instance's in the table.
  numCstrsCond = 0;
  diffCstrsCond = 0;
  defScanFail = scanRefused;
  defScanStart(in, false);
  int result = varsHybridParserparse(&control);
  std::fclose(in);
  // A file without a header would hand back the previous pass's component.
  if (result == 0 && headers == 0) varsFail("no component header");
  return result == 1 ? nullptr : current_comp_def;
}
