// Texts of the start-up files' head, their writing, and the creation order
// of the instances. The source includes its header by its bare name, which
// resolves from any application directory; an instance that is never bound
// gets neither a creation block nor a registration line. A creation block
// reads no other instance's members: links that need them wait for the
// cross references.
#include "runtime_head.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "Comp.h"
#include "comp_relations.h"
#include "reserved_names.h"
#include "tirva_own_files.h"

std::string appliPath;
std::string appliName;
std::string class_buf_cpp;
std::string class_buf_h;
std::string code;
std::vector<ClHeaderLine> cl_header;
std::vector<s_component*>* oco = nullptr;
std::string instanceUsings;
bool instancesInNamespace = false;

namespace {

bool started = false;  // the uses list started the texts

// Where cl_header holds each instance's pointer, each type's class header
// and the lines every clause header holds; rebuilt after cl_header changed.
bool clIndexStale = true;
std::unordered_map<std::string, size_t> clVarLine, clTypeLine;
std::vector<size_t> clFixedLines;

bool bound(const s_component* c) { return c->comp != nullptr && c->comp->behaviourParsed; }

// The file is made anew: a link at its name is replaced, never written
// through, and anything else there is refused with the reason.
bool writeText(const std::string& path, const std::string& text) {
  std::string why;
  if (tirva_writeOwnFile(path, text, why)) return true;
  std::printf("Can't write runtime file %s: %s\n", path.c_str(), why.c_str());
  return false;
}

// x takes the place of the entry `at` (which moves one up); x leaves its
// own place first, so it is in the order once.
void placeBefore(std::vector<s_component*>& v, s_component* x, s_component* at) {
  if (x == at) return;
  auto own = std::find(v.begin(), v.end(), x);
  if (own != v.end()) v.erase(own);
  auto pos = std::find(v.begin(), v.end(), at);
  v.insert(pos, x);
}

}  // namespace

std::string runtimeSourcePath() { return appliPath + "runtime/" + appliName + "_rt.cpp"; }
std::string runtimeHeaderPath() { return appliPath + "runtime/" + appliName + "_rt.h"; }

void rtBegin() {
  class_buf_cpp.clear();
  class_buf_h.clear();
  code.clear();
  cl_header.clear();
  clIndexStale = true;
  started = false;
}

void rtTypeInclude(const std::string& type) {
  std::string line = "#include \"../C/" + type + ".h\"\n";
  class_buf_h += line;
  cl_header.push_back({type, "", line});
  clIndexStale = true;
}

void rtDropTypeInclude(const std::string& type) {
  std::string line = "#include \"../C/" + type + ".h\"\n";
  std::string::size_type at = class_buf_h.find(line);
  if (at != std::string::npos) class_buf_h.erase(at, line.size());
  for (auto it = cl_header.begin(); it != cl_header.end(); ++it)
    if (it->text == line) {
      cl_header.erase(it);
      clIndexStale = true;
      break;
    }
}

std::string clHeaderFor(const std::set<std::string>& vars) {
  // Each clause file asks for a few lines of a head that grows with the
  // model: the lines are found through an index, not by a scan.
  if (clIndexStale) {
    clFixedLines.clear();
    clVarLine.clear();
    clTypeLine.clear();
    for (size_t i = 0; i < cl_header.size(); ++i) {
      const ClHeaderLine& l = cl_header[i];
      if (!l.var.empty())
        clVarLine.emplace(l.var, i);
      else if (!l.type.empty())
        clTypeLine.emplace(l.type, i);
      else
        clFixedLines.push_back(i);
    }
    clIndexStale = false;
  }
  std::set<size_t> lines(clFixedLines.begin(), clFixedLines.end());
  for (const std::string& v : vars) {
    auto var = clVarLine.find(v);
    if (var == clVarLine.end()) continue;
    lines.insert(var->second);
    auto type = clTypeLine.find(cl_header[var->second].type);
    if (type != clTypeLine.end()) lines.insert(type->second);
  }
  std::string text;
  for (size_t i : lines) text += cl_header[i].text;
  return text;
}

void rtOpenStartinit() {
  class_buf_h +=
      "#include \"Scheduler.h\"\n#include \"vesk-runt.h\"\n#include \"purge.h\"\n"
      "#include <string>\n#include <vector>\n\n";
  cl_header.push_back({"", "", "#include \"Scheduler.h\"\n#include \"Clause.h\"\n\n"});
  clIndexStale = true;
  class_buf_cpp += "#include \"" + appliName + "_rt.h\"\n\nusing namespace std;\n\n" +
                   "void startinit (Scheduler* sMM) {\n\n";
  started = true;
}

void codeComponent(s_component* c) {
  const std::string& type = *c->typeName;
  const std::string& var = *c->varName;
  class_buf_h += "\n\t" + type + "* " + var + ";";
  cl_header.push_back({type, var,
                       instancesInNamespace
                           ? "\nnamespace " + std::string(kInstanceNamespace) + " { extern " + type + "* " + var + "; }"
                           : "\n\textern " + type + "* " + var + ";"});
  clIndexStale = true;
  code = "\t" + var + " = new " + type + "(\"" + *c->displayName + "\", ";
  const std::vector<std::string>& a = *c->args;
  // A command argument naming another instance's command is linked by the
  // cross references once every instance exists: that instance may not be
  // created yet here. The last argument is no exception: the command
  // output is the last one of a type that imports nothing.
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::size_t dot = a[i].find('.');
    code += (dot == std::string::npos ? a[i] : std::string("NULL")) + (i + 1 < a.size() ? ", " : "");
  }
  code += ");\n";
  code += "\t" + var + "->type = \"" + type + "\";\n";
  code += "\t" + var + "->var_name = \"" + var + "\";\n";
  class_buf_cpp += code;
  code.clear();
}

void codeComponents() {
  instanceUsings.clear();
  instancesInNamespace = false;
  if (oco == nullptr) return;
  bool own = false;
  for (s_component* c : *oco) own = own || instanceNeedsOwnNamespace(*c->varName);
  const std::string ns = kInstanceNamespace;
  if (own) {
    class_buf_h += "\nnamespace " + ns + " {";
    for (s_component* c : *oco) instanceUsings += "\tusing " + ns + "::" + *c->varName + ";\n";
    class_buf_cpp += instanceUsings;
  }
  instancesInNamespace = own;
  for (s_component* c : *oco) codeComponent(c);
  if (own) class_buf_h += "\n}";
}

void codeAddComp() {
  if (comps == nullptr) return;
  for (s_component* c : *comps)
    if (bound(c)) class_buf_cpp += "\tsMM->addComp(" + *c->varName + ");\n";
}

bool rtWriteFiles() {
  if (!started) return true;
  return writeText(runtimeSourcePath(), class_buf_cpp) &&
         writeText(runtimeHeaderPath(), class_buf_h);
}

bool crossRefs(s_component* a, s_component* b) {
  const std::string& t = a->comp->type;
  return isIncludedInComp(a->comp, t) && isIncludedInComp(b->comp, t);
}

bool isInComponentArgs(s_component* c, const std::string& name) {
  if (c->args == nullptr) return false;
  for (const std::string& a : *c->args) {
    if (a == name) return true;
    std::size_t dot = a.find('.');
    if (dot != std::string::npos && dot > 0 && a.compare(0, dot, name) == 0) return true;
  }
  return false;
}

bool isACommandArg(s_component* c, const std::string& name) {
  if (c->args == nullptr) return false;
  for (std::size_t i = 0; i < 2 && i < c->args->size(); ++i) {
    const std::string& a = (*c->args)[i];
    if (a == name) return true;
    std::size_t dot = a.find('.');
    if (dot != std::string::npos && dot > 0 && a.compare(0, dot, name) == 0) return true;
  }
  return false;
}

// The walk over the instances already placed. An instance that uses c's
// instance and c both ways (crossRefs) is overtaken by c; an instance that c
// uses otherwise is moved in front of c. Keys stay 1..n without gaps, so a
// later binding never collides with a key and nothing is dropped. Every
// move restarts the walk at the second entry; a move that would change
// nothing is not made, and a walk that keeps moving (instances that command
// each other round a cycle) ends after a bounded number of restarts.
void rankComponents(s_component* c) {
  if (oco == nullptr) oco = new std::vector<s_component*>();
  std::vector<s_component*>& v = *oco;
  std::size_t rank = v.size() + 1;
  bool placed = false;
  if (v.empty()) {
    v.push_back(c);
    return;
  }
  std::size_t restarts = 4 * (v.size() + 1) * (v.size() + 1);
  // crossRefs(c, other), with c's half asked once and each other's half
  // once, and only where the walk needs it: the imports do not change while
  // c is placed. Most instances placed are neither before c's rank nor
  // named by c's arguments: they are passed over without a question.
  const std::string& type = c->comp->type;
  const bool cIncludes = isIncludedInComp(c->comp, type);
  std::unordered_map<const Comp*, bool> includes;
  auto crosses = [&](s_component* other) {
    if (!cIncludes) return false;
    auto known = includes.find(other->comp);
    if (known == includes.end())
      known = includes.emplace(other->comp, isIncludedInComp(other->comp, type)).first;
    return known->second;
  };
  // The names c's arguments give (isInComponentArgs), and those of its two
  // command arguments (isACommandArg).
  std::unordered_set<std::string> argNames, commandNames;
  if (c->args != nullptr)
    for (std::size_t i = 0; i < c->args->size(); ++i) {
      const std::string& a = (*c->args)[i];
      std::size_t dot = a.find('.');
      for (const std::string& name : {a, dot != std::string::npos && dot > 0 ? a.substr(0, dot) : a}) {
        argNames.insert(name);
        if (i < 2) commandNames.insert(name);
      }
    }
  for (std::size_t i = 0; i < v.size();) {
    std::size_t k = i + 1;
    s_component* other = v[i];
    if (other != c && rank >= k && crosses(other)) {
      rank = k;
      placeBefore(v, c, other);
      if (restarts-- == 0) break;
      i = 1;
      continue;
    }
    if (other != c && rank < k &&
        (commandNames.count(*other->varName) != 0 ||
         (argNames.count(*other->varName) != 0 && !crosses(other)))) {
      s_component* at = rank - 1 < v.size() ? v[rank - 1] : nullptr;
      placeBefore(v, other, at);
      if (restarts-- == 0) break;
      i = 1;
      continue;
    }
    if (!placed) {
      if (std::find(v.begin(), v.end(), c) == v.end())
        v.insert(v.begin() + static_cast<long>(std::min(rank - 1, v.size())), c);
      placed = true;
    }
    ++i;
  }
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
