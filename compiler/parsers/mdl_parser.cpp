// The application grammar, hand-written over the scanner of mdl_scanner.h:
//   model_file: use_decl statement_list | (empty)
//   use_decl: USES | (empty)
//   statement_list: statement ';' statement_list | statement ';' | (empty)
//   statement: TYPENAME IDENT | IDENT ARGLIST | (empty)
// Each action runs as soon as its construct is complete, in file order. The
// depth that a stack parser would hold is counted, so that an overlong
// statement list is refused as its stack would refuse it.
#include "mdl_parser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Comp.h"
#include "StateVar.h"
#include "def_parsers.h"
#include "def_state.h"
#include "mdl_scanner.h"
#include "reserved_names.h"
#include "runtime_head.h"
#include "vk_errors.h"
#include "vk_influences.h"

std::vector<std::string>* declarations = nullptr;
long numConditions = 0;
std::string comp_name_mdl;
std::string defname;

namespace {

// The application file being parsed: the reports of the definition passes
// name their own file, the parser's name this one again afterwards.
std::string mdlPath;

// The line of each instance's declaration and of its binding, for the
// reports about it once the file is read.
std::map<const s_component*, long> declaredLine, boundLine;

// "<file>: Line <n>: ", the head of a report about a place of the file.
std::string at(long line) { return mdlPath + ": Line " + std::to_string(line) + ": "; }

// The stack of the original parser starts at 200 entries and doubles up to
// this many.
const long kMaxParseDepth = 10000;

[[noreturn]] void fail() {
  std::fflush(stdout);
  std::exit(1);
}

// One of the parser's own refusals, with the file and the line.
[[noreturn]] void refuseAt(long line, const std::string& what, const std::string& name) {
  std::printf("%sError => %s : %s\n", at(line).c_str(), what.c_str(), name.c_str());
  fail();
}

[[noreturn]] void refuse(const std::string& what, const std::string& name) {
  refuseAt(ModelHybridParserln(), what, name);
}

// A command argument that names another instance's command, checked once
// every instance is declared and bound.
struct CommandSource {
  long line;
  std::string arg;
};
std::vector<CommandSource> commandSources;

const char* const kBadCommandArg = "not a command argument (NULL, 0 or <instance>.cmdout)";


// The instance of a command source is bound (a declared instance that no
// binding creates has no object to take commands from), and what follows
// its point is cmdout or one of its command variables.
void checkCommandSources() {
  for (const CommandSource& s : commandSources) {
    std::string::size_type dot = s.arg.find('.');
    const std::string inst = s.arg.substr(0, dot);
    s_component* from = nullptr;
    for (s_component* c : *comps)
      if (*c->varName == inst) from = c;
    if (from == nullptr || !from->comp->behaviourParsed) refuseAt(s.line, "command source not a bound instance", s.arg);
    if (s.arg.compare(dot + 1, std::string::npos, "cmdout") == 0) continue;
    StateVar* v = from->comp->getStateVariable(s.arg);
    if (v == nullptr || v->type != "Command") refuseAt(s.line, kBadCommandArg, s.arg);
  }
}

// A name with a byte beyond ASCII, refused whole.
void checkAscii(const std::string& name, long line) {
  for (unsigned char c : name)
    if (c >= 0x80) refuseAt(line, "name refused: a name is written in ASCII letters, digits and '_'", name);
}

// A type or instance name becomes a C++ name and a file name.
void checkName(const std::string& name, long line) {
  checkAscii(name, line);
  if (!isIdentifier(name)) refuseAt(line, "not an identifier", name);
}

// Each type of the list, at the line where the list names it.
void usesList(std::vector<std::string>* types, const std::vector<long>& lines) {
  variables_disc = new std::vector<std::pair<std::string, StateVar*> >();
  declarations = types;
  comps = new std::vector<s_component*>();
  stfs = new std::vector<StateFormula*>();
  for (std::size_t i = 0; i < types->size(); ++i) {
    const std::string& t = (*types)[i];
    const long line = i < lines.size() ? lines[i] : ModelHybridParserln();
    checkName(t, line);
    std::string taken = typeNameRefusal(t);
    if (taken.empty() && t == appliName + "_rt") taken = "name of the application's runtime record";
    if (!taken.empty()) refuseAt(line, "name not usable for a component type (" + taken + ")", t);
    defname = defFileOf(t);
    if (!findDefFile(defname.c_str(), at(line))) fail();
    rtTypeInclude(t);
  }
  rtOpenStartinit();
  code.clear();
  oco = new std::vector<s_component*>();
  var_expr = nullptr;
}

void declaration(const std::string& type, const std::string& name) {
  checkAscii(type, ModelHybridParserln());
  if (!knownType(type.c_str())) semError(0, ModelHybridParserln(), 68, type.c_str());
  checkName(name, ModelHybridParserln());
  std::string taken = instanceNameRefusal(name, *declarations, appliName);
  if (!taken.empty()) refuse("name not usable for an instance (" + taken + ")", name);
  for (s_component* c : *comps)
    if (*c->varName == name) refuse("component variable declared twice", name);
  auto* rec = new s_component{new std::string(type), new std::string(name), nullptr, nullptr,
                              nullptr};
  comp_var_name = name;
  defname = defFileOf(type);
  rec->comp = parseDef({variables_disc, defname.c_str()}, defname.c_str());
  semFile = mdlPath;
  if (rec->comp == nullptr) ModelHybridParsererror("Variables parsing error\n");
  comps->push_back(rec);
  declaredLine[rec] = ModelHybridParserln();
}

void binding(const std::string& name, const std::vector<std::string>& list) {
  // The display name names the instance in scenarios and diagnoses too.
  checkAscii(name, ModelHybridParserln());
  for (const std::string& arg : list) checkAscii(arg, ModelHybridParserln());
  bool declared = false;
  for (s_component* c : *comps) declared = declared || *c->varName == name;
  if (!declared) semError(0, ModelHybridParserln(), 67, name.c_str());
  s_component* rec = searchCompVN(name);
  if (rec->comp->behaviourParsed) refuse("component variable bound twice", name);
  // The display name names the instance in the registry, the scenarios and
  // the diagnoses: two instances cannot share one.
  for (s_component* c : *comps)
    if (c != rec && c->displayName != nullptr && *c->displayName == list[0])
      semError(0, ModelHybridParserln(), 48, list[0].c_str());
  // The display name, then the command input and output: the creation
  // statement and the ranking need both.
  if (list.size() < 3) semError(0, ModelHybridParserln(), 69, name.c_str());
  // The command input and output go into the generated creation statement:
  // each is none ("NULL" or "0") or another instance's command ("R1.cmdout"),
  // which the cross references link.
  for (std::size_t i = 1; i <= 2; ++i) {
    const std::string& a = list[i];
    std::size_t dot = a.find('.');
    bool command = dot != std::string::npos && isIdentifier(a.substr(0, dot)) && dot + 1 < a.size();
    if (a != "NULL" && a != "0" && !command) refuse(kBadCommandArg, a);
    if (command) commandSources.push_back({ModelHybridParserln(), a});
  }
  // An import is an instance declared before: its pointer is an argument of
  // the creation statement.
  for (std::size_t i = 3; i < list.size(); ++i) {
    bool declared = false;
    for (s_component* c : *comps) declared = declared || *c->varName == list[i];
    if (!declared) refuse("imported instance not declared", list[i]);
  }
  rec->args = new std::vector<std::string>(list.begin() + 1, list.end());
  comp_name_mdl = list[0];
  rec->displayName = new std::string(comp_name_mdl);
  rec->comp->setName(comp_name_mdl);
  comp_var_name = *rec->varName;
  defname = defFileOf(*rec->typeName);
  bindingFile = mdlPath;
  bindingLine = ModelHybridParserln();
  parseHybridDefFile(defname.c_str(), rec->args, rec->comp);
  bindingFile.clear();
  bindingLine = 0;
  semFile = mdlPath;
  // A definition without an imports list takes no instance.
  std::size_t imports = rec->comp->imported_comps != nullptr ? rec->comp->imported_comps->size() : 0;
  if (rec->args->size() - 2 != imports) semError(0, ModelHybridParserln(), 69, name.c_str());
  boundLine[rec] = ModelHybridParserln();
  rankComponents(rec);
  std::printf("%s --- %s \t\t\t-----> [OK]\n", defname.c_str(), rec->varName->c_str());
}

// An instance that a bound instance imports or takes its commands from is
// created by the start-up only when it is bound itself.
void checkUsedInstancesBound() {
  for (s_component* c : *comps) {
    if (!c->comp->behaviourParsed) continue;
    std::vector<std::string> used;
    if (c->comp->argPairs != nullptr)
      for (const ArgPair& p : *c->comp->argPairs) used.push_back(p.second);
    for (const std::string& u : used)
      for (s_component* o : *comps)
        if (*o->varName == u && !o->comp->behaviourParsed) {
          std::printf("%sError => component variable used by %s but never bound : %s\n",
                      at(boundLine[c]).c_str(), c->varName->c_str(), u.c_str());
          fail();
        }
  }
}

void endOfFile() {
  checkCommandSources();
  checkUsedInstancesBound();
  // A type that no bound instance has gets no class: nothing may include it.
  for (const std::string& t : *declarations) {
    bool used = false;
    for (s_component* c : *oco) used = used || *c->typeName == t;
    if (!used) rtDropTypeInclude(t);
  }
  codeComponents();
  codeAddComp();
  numConditions = conditions != nullptr ? static_cast<long>(conditions->size()) : 0;
  // stfs and var_expr stay: they are the only holders of some of the state
  // formulas and expression leaves that the passes built, and the model's
  // records live until the program ends.
}

}  // namespace

void ModelHybridParsererror(const char* msg) {
  std::string text = msg;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::printf("%s%s in main .mdl parser.\n", at(ModelHybridParserln()).c_str(), text.c_str());
  fail();
}

namespace {

// The next token; input the scanner cannot finish is refused with its
// reason wherever it stands.
int lex() {
  int tok = ModelHybridParserlex();
  if (tok == MDL_UNFINISHED) ModelHybridParsererror(ModelHybridParserreason());
  return tok;
}

}  // namespace

namespace {

// A parse error at tok: at the reserved word uses, said so.
[[noreturn]] void parseErrorAt(int tok) {
  if (tok == MDL_USES)
    ModelHybridParsererror("parse error at uses, a word the language reserves, which no name can be");
  ModelHybridParsererror("parse error");
}

}  // namespace

int ModelHybridParserparse() {
  long depth = 1;  // the initial state
  auto push = [&depth](long n) {
    depth += n;
    if (depth >= kMaxParseDepth) ModelHybridParsererror("parser stack overflow");
  };
  int tok = lex();
  if (tok == 0) return 0;  // an empty file
  if (tok == MDL_USES) {
    push(1);
    usesList(new std::vector<std::string>(ModelHybridParserlval.list), ModelHybridParserlval.lines);
    tok = lex();
  } else if (tok == MDL_TYPENAME || tok == MDL_IDENT || tok == ';') {
    std::printf("%sError: no 'use' declaration found.\n", at(ModelHybridParserln()).c_str());
    fail();
  } else {
    ModelHybridParsererror("parse error");
  }
  while (tok != 0) {
    if (tok == MDL_TYPENAME) {
      std::string type = ModelHybridParserlval.text;
      push(1);
      if (int t = lex(); t != MDL_IDENT) parseErrorAt(t);
      push(1);
      declaration(type, ModelHybridParserlval.text);
      depth -= 1;
      tok = lex();
    } else if (tok == MDL_IDENT) {
      std::string name = ModelHybridParserlval.text;
      push(1);
      if (lex() != MDL_ARGLIST) ModelHybridParsererror("parse error");
      push(1);
      binding(name, ModelHybridParserlval.list);
      depth -= 1;
      tok = lex();
    } else if (tok == MDL_USES) {
      parseErrorAt(tok);
    } else {
      push(1);  // the empty statement
    }
    if (tok != ';') parseErrorAt(tok);
    push(1);
    tok = lex();
  }
  endOfFile();
  return 0;
}

int parseModelFile(const char* path) {
  mdlPath = path != nullptr ? path : "";
  semFile = mdlPath;
  rtBegin();
  int result = ModelHybridParserparse();
  verifyInstances();
  // An empty model, or one whose instances are all unbound, would generate
  // nothing: no class, no start-up.
  if (oco == nullptr || oco->empty()) {
    std::printf("No bound component instance in %s\n", mdlPath.c_str());
    fail();
  }
  if (!rtWriteFiles()) result = 1;
  return result;
}

bool findDefFile(const char* name, const std::string& where) {
  struct stat st;
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    std::printf("%sError => not a regular file : %s\n", where.c_str(), name);
    return false;
  }
  std::FILE* f = std::fopen(name, "r");
  if (f != nullptr) {
    std::fclose(f);
    return true;
  }
  std::printf("%sError => file not found : %s\n", where.c_str(), name);
  return false;
}

bool knownType(const char* type) {
  return declarations != nullptr &&
         std::find(declarations->begin(), declarations->end(), type) != declarations->end();
}

s_component* searchCompVN(const std::string& name) {
  if (comps != nullptr)
    for (s_component* c : *comps)
      if (*c->varName == name) return c;
  semError(1, 0, 67, name.c_str());
  return nullptr;
}

void verifyInstances() {
  if (comps == nullptr) return;
  for (s_component* c : *comps)
    if (!c->comp->behaviourParsed) {
      auto line = declaredLine.find(c);
      if (line != declaredLine.end()) semErrorAt(mdlPath.c_str(), 2, line->second, 75, c->varName->c_str());
      else semError(3, 0, 75, c->varName->c_str());
    }
}
