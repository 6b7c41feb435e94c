// The reserved names by place, from fixed lists of what the generator
// writes and from the tables that the build reads out of the runtime's
// headers and libraries (reserved_names.inc, sorted for binary search).
// The fixed lists are sorted when the compiler is compiled (word_table.h):
// a name is looked up by binary search, never compared with every word.
#include "reserved_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string_view>

#include "reserved_names.inc"
#include "word_table.h"

const char* const kInstanceNamespace = "tirva_app";

namespace {

template <std::size_t N>
bool inTable(const char* const (&table)[N], const std::string& name) {
  return std::binary_search(std::begin(table), std::end(table), name.c_str(),
                            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

constexpr std::string_view kKeywordList[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "final", "float", "for", "friend",
    "goto", "if", "import", "inline", "int", "long", "module", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "override", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
    "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t",
    "while", "xor", "xor_eq"};
constexpr auto kKeywords = sortedWords(kKeywordList);

bool keyword(const std::string& n) { return inWords(kKeywords, n); }

// Identifiers with "__" or a leading '_' and a capital belong to the
// compiler and its library.
bool implementationName(const std::string& n) {
  return n.find("__") != std::string::npos ||
         (n.size() > 1 && n[0] == '_' && std::isupper(static_cast<unsigned char>(n[1])));
}

bool digitsFrom(const std::string& n, std::size_t at) {
  if (at >= n.size()) return false;
  for (std::size_t i = at; i < n.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(n[i]))) return false;
  return true;
}

bool startsWith(const std::string& n, const char* p) { return n.compare(0, std::strlen(p), p) == 0; }

// What the start-up function writes besides the instances: its parameter,
// its locals (cl<n>, vals, inAc, aMF, aG, inAg), the tables and record of
// the start-up file, the globals the runtime reads, and the types and
// functions its statements name.
constexpr std::string_view kStartupList[] = {
    "startinit", "sMM", "dico", "input", "inval", "display", "dinfval", "dsupval", "measure",
    "mesval", "lowalarm", "highalarm", "meslowmisb", "meshighmisb", "mesmisb", "temporal",
    "untemporal", "influ", "condin", "condout", "condi", "cG", "init", "gV", "aC", "inAc",
    "vals", "aMF", "aG", "inAg", "tirva_rt", "env_opti", "guards_int", "h_pi", "model_name",
    "Scheduler", "Clause", "Trajectory", "CommandVar", "Atom", "StateFormula", "Transition",
    "MapFunc", "variable", "influence", "condition", "cGraph", "initVar", "gVar", "expr",
    "runtime", "s_runtime", "string", "vector", "new_malloc", "new_calloc", "new_free",
    "realloc", "memcpy", "free", "influType", "opRel", "boolean", "createLeafListvesk",
    "createConflictSet", "mkString", "mkMapfVar", "getVarName", "setCondAtom", "setCondType",
    "setCondCTE", "mkCond", "setObjRangeVal", "setObjType", "resetVarAlarms", "resetVarHisto"};
constexpr auto kStartupNames = sortedWords(kStartupList);

bool startupName(const std::string& n) {
  if (n.size() > 2 && startsWith(n, "cl") && digitsFrom(n, 2)) return true;
  if (startsWith(n, "init_cl_")) return true;
  return n == kInstanceNamespace || inWords(kStartupNames, n);
}

// What a generated class names without qualification inside its own scope,
// where a member of the same name would hide it: the runtime's types and
// functions, the constructor's parameters and init().
constexpr std::string_view kClassTextList[] = {
    "Atom", "Clause", "CommandVar", "Comp", "CondVar", "ModeVar", "ObsVar", "DependentVar",
    "StateFormula", "Transition", "MapFunc", "boolVal", "boolean", "cGraph", "condition",
    "expr", "exprType", "gVar", "gVarType", "influType", "influence", "initVar", "objType",
    "objet", "opRel", "pair", "set", "string", "vector", "variable", "std", "mkCond",
    "mkString", "new_calloc", "new_malloc", "new_free", "realloc", "memcpy", "setCondAtom",
    "setCondCTE", "setCondType", "setObjRangeVal", "setObjType", "setOperat", "resetVarAlarms",
    "resetVarHisto", "mkMapfVar", "getVarName", "mkRangeObj", "na", "in", "out", "init",
    "cmpin"};
constexpr auto kClassTextNames = sortedWords(kClassTextList);

bool classTextName(const std::string& n) { return inWords(kClassTextNames, n); }

// The libraries that an application's link names with -l, its own and
// those that the compiler driver and the sanitizers add.
constexpr std::string_view kLinkedLibraryList[] = {
    "tirvaexec", "vkrunt", "tirvasysrt", "itmsrt", "tirvabehrt", "tirva", "readline", "termcap",
    "tinfo", "ncurses", "stdc++", "m", "c", "gcc", "gcc_s", "pthread", "dl", "rt", "asan", "ubsan"};
constexpr auto kLinkedLibraries = sortedWords(kLinkedLibraryList);

// The shapes of the generator's own members and locals: c_3, i_i1, s_2,
// x_1, d0_4, cle_5, the range literals r_..., and the type's prefixed
// members (type_...).
bool generatedShape(const std::string& n, const std::string& type) {
  if (startsWith(n, "r_") || (!type.empty() && startsWith(n, (type + "_").c_str()))) return true;
  if (startsWith(n, "i_i") && digitsFrom(n, 3)) return true;
  std::size_t u = n.rfind('_');
  if (u == std::string::npos || u == 0 || !digitsFrom(n, u + 1)) return false;
  for (std::size_t i = 0; i < u; ++i)
    if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
  return true;
}

// The macros that the application's compiler said it predefines.
std::set<std::string>& toldMacros() {
  static std::set<std::string>* told = new std::set<std::string>();
  return *told;
}

std::string common(const std::string& n) {
  if (keyword(n)) return "C++ keyword";
  if (compilerMacro(n)) return "macro the C++ compiler predefines";
  if (inTable(kHeaderMacros, n)) return "macro of the runtime's headers";
  if (implementationName(n)) return "name reserved to the C++ implementation";
  return "";
}

}  // namespace

bool headerMacro(const std::string& name) { return inTable(kHeaderMacros, name); }

bool compilerMacro(const std::string& name) {
  return inTable(kCompilerMacros, name) || toldMacros().count(name) != 0;
}

void setCompilerMacros(const std::vector<std::string>& names) {
  toldMacros().insert(names.begin(), names.end());
}

std::string typeNameRefusal(const std::string& name) {
  std::string why = common(name);
  if (!why.empty()) return why;
  // The runtime's own names (tirva_rt, its tirva_*.h headers) begin so.
  std::string head;
  for (std::size_t i = 0; i < name.size() && i < 6; ++i)
    head += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  if (head == "tirva_") return "prefix of the generated code's own names";
  // The class's members are named <type>_<variable>: after a trailing '_'
  // they would hold "__".
  if (!name.empty() && name.back() == '_')
    return "its members " + name + "_<variable> would hold \"__\", a name reserved to the C++ implementation";
  if (startupName(name)) return "name the generated start-up code uses";
  if (classTextName(name) || inTable(kDeclaredNames, name)) return "name the runtime's headers declare";
  if (inTable(kCompMembers, name)) return "member of the runtime's component class";
  // The class's header C/<type>.h would be read in place of the runtime's
  // header of that name, which the generated code includes.
  if (inTable(kRuntimeHeaders, name)) return "its header " + name + ".h is a header of the runtime";
  return "";
}

std::string instanceNameRefusal(const std::string& name, const std::vector<std::string>& types,
                                const std::string& appli) {
  std::string why = common(name);
  if (!why.empty()) return why;
  if (startupName(name)) return "name the generated start-up code uses";
  if (std::find(types.begin(), types.end(), name) != types.end()) return "name of a component type";
  if (name == appli + "_rt") return "name of the application's runtime record";
  return "";
}

bool instanceNeedsOwnNamespace(const std::string& name) {
  return inTable(kDeclaredNames, name) || inTable(kLinkedNames, name);
}

std::string applicationNameRefusal(const std::string& appli) {
  const std::string record = appli + "_rt";
  if (!common(record).empty() || startupName(record) || inTable(kDeclaredNames, record) ||
      inTable(kLinkedNames, record))
    return "its runtime record " + record + " is a name the runtime uses";
  // The link finds the application's library lib<appli>.a through -L. as
  // -l<appli>: named like a library the link needs (its own -l libraries,
  // those the compiler driver and the sanitizers add), it would stand in
  // for that library.
  if (inWords(kLinkedLibraries, appli))
    return "its library lib" + appli + ".a would stand in for a library the link needs";
  return "";
}

std::string commandInputNameRefusal(const std::string& name) {
  if (name == "cmdin") return "the name by which a definition reaches its command input";
  return "";
}

std::string memberNameRefusal(const std::string& name, const std::string& type) {
  std::string why = common(name);
  if (!why.empty()) return why;
  why = commandInputNameRefusal(name);
  if (!why.empty()) return why;
  if (name == type) return "name of the component type";
  if (inTable(kCompMembers, name)) return "member of the runtime's component class";
  if (classTextName(name)) return "name the generated class code uses";
  if (generatedShape(name, type)) return "name of the generated class's own members";
  return "";
}

std::string generatedNameRefusal(const std::string& name) {
  std::string why = common(name);
  if (!why.empty()) return why;
  if (inTable(kCompMembers, name)) return "member of the runtime's component class";
  if (classTextName(name)) return "name the generated class code uses";
  return "";
}

std::string discreteNameRefusal(const std::string& name) {
  if ((startsWith(name, "t") && digitsFrom(name, 1)) || (startsWith(name, "stf") && digitsFrom(name, 3)) ||
      (startsWith(name, "n_") && digitsFrom(name, 2)))
    return "name of the generated class's own members";
  if (name.size() >= 7 && name.compare(name.size() - 7, 7, "_values") == 0)
    return "name of the generated class's own members";
  return "";
}

std::string discreteValueRefusal(const std::string& value) {
  if (value == "values") return "name of the generated class's own members";
  return "";
}
