// Name qualification of both definition passes. A symbolic constant is
// looked up under the qualified name, so constants are per instance too.
#include "def_names.h"

#include <cctype>

#include "Comp.h"
#include "CommandVar.h"
#include "vk_errors.h"
#include "vk_variable.h"

namespace {

// Only these four spellings count: "True" is no boolean word here, so constantOrName takes it for
// a name.
bool isBooleanWord(const std::string& t) {
  return t == "TRUE" || t == "true" || t == "FALSE" || t == "false";
}

}  // namespace

QualifiedName constantOrName(const std::string& qualified) {
  s_arDef* def = searchDef(&symCons, qualified.c_str());
  // A name that is no symbolic constant comes back unchanged, so callers can pass in any qualified
  // name.
  if (def == nullptr) return {LX_IDENT, qualified};
  std::string text = def->text != nullptr ? def->text : "";
  // Tested before the first letter is, since "true" also starts with a letter and would otherwise
  // come back as LX_IDENT. Of the other texts, "-3.5" or an empty one gives LX_REEL and "open"
  // gives LX_IDENT.
  if (isBooleanWord(text)) return {LX_BOOLEEN, text};
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return {LX_REEL, text};
  return {LX_IDENT, text};
}

QualifiedName qualifyBehaviourName(const std::string& raw, Comp* comp,
                                   const std::string& compVarName, long line) {
  if (raw == "cmdin") {
    // Severity 0 ends the program, so front() below is reached only with a non-empty list.
    if (comp == nullptr || comp->cmd_in == nullptr || comp->cmd_in->empty())
      semError(0, line, 73, "cmdin");
    return constantOrName(comp->cmd_in->front()->getName());
  }
  std::size_t dot = raw.find('.');
  if (dot == std::string::npos) return constantOrName(compVarName + "." + raw);
  std::string formal = raw.substr(0, dot);
  std::string rest = raw.substr(dot + 1);
  // For a.b.c, rest is "b.c" and is cut to "b"; without a second dot find gives npos and rest
  // stays whole.
  rest = rest.substr(0, rest.find('.'));
  std::string actual = comp != nullptr ? comp->findCorresName(formal) : "";
  if (actual.empty()) semError(0, line, 73, formal.c_str());
  return constantOrName(actual + "." + rest);
}

QualifiedName qualifyVarsName(const std::string& raw, const std::string& compVarName) {
  if (raw.find('.') != std::string::npos) return {LX_IDENT, ""};
  return constantOrName(compVarName + "." + raw);
}

std::string undeclaredOfInfluence(const s_variable* cause, const s_variable* effect, bool nullIsUndeclared) {
  std::string names;
  for (const s_variable* v : {cause, effect}) {
    // A null cause with an undeclared effect c.x gives "(no name) and c.x" when nullIsUndeclared
    // is set, and just "c.x" when it is not.
    bool undeclared = v == nullptr ? nullIsUndeclared : v->created != 0;
    if (!undeclared) continue;
    if (!names.empty()) names += " and ";
    names += v != nullptr && v->nom != nullptr ? v->nom : "(no name)";
  }
  return names;
}
