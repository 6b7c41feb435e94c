// The skeleton of a component's class: the header's preamble and include
// guard, the class declaration with its import members, the constructor
// that stores the command vectors and import pointers, the empty destructor
// and the head of init(). Class text is written once per type; the import
// links that must wait for every instance go into cross_ref per instance.
#include <cctype>
#include <string>

#include "CommandVar.h"
#include "Comp.h"
#include "comp_relations.h"
#include "gen_state.h"

void geneClassHeaders(const std::string& type) {
  std::string guard;
  for (char ch : type) guard += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  guard += "_H";
  genPut(defH, "/* Generated from " + type + ".def */\n\n" + "\n#ifndef " + guard + "\n#define " +
                   guard + "\n\n" + "#include \"Comprt.h\"\n" + "#include \"vesk-runt.h\"\n");
  genPut(defCPP, "#include \"" + type + ".h\"\n\n");
}

void geneUse(Comp* c) {
  const std::string& type = c->type;
  std::string includes, forward = "\n", params, imports, members;
  std::vector<std::string> included;
  if (c->imported_comps != nullptr) {
    for (Comp* imp : *c->imported_comps) {
      std::string name = c->findCorresDef(imp->var_name);
      bool reaches = isIncludedInComp(c, imp->type);
      bool isForward = reaches && (imp->generated || isIncludedInComp(imp, type));
      std::string push;
      if (isForward) {
        forward += "class " + imp->type + ";\n";
        cross_ref += c->var_name + "->imported_comps->push_back (" + imp->var_name + ");\n\t";
      } else if (reaches) {
        if (!inVector(imp->type, &included)) {
          included.push_back(imp->type);
          includes += "#include \"" + imp->type + ".h\"\n";
        }
        push = "imported_comps->push_back ( (Comp*) " + name + "i);\n\t";
      }
      params += ", " + imp->type + "* " + name + "i";
      imports += name + " = " + name + "i;\n\t" + push;
      members += "\t" + imp->type + "* " + name + ";\n";
    }
  }
  std::string cmdType;
  bool cmdIn = c->hasCmdInput && c->cmd_in != nullptr && !c->cmd_in->empty() &&
               (*c->cmd_in)[0]->comp_lk != nullptr;
  if (cmdIn) {
    cmdType = (*c->cmd_in)[0]->comp_lk->type;
    includes += "#include \"" + cmdType + ".h\"\n";
  }
  if (in_gen_types) return;
  std::string head = includes + forward + "\n\nclass " + type + ": public Comp {\n\npublic:\n\t" +
                     type + "(string na, vector<CommandVar*>* in, vector<CommandVar*>* out" +
                     params + ");\n\t~" + type + "();\n\tvoid init();\n" + members + "\n";
  if (cmdIn) head += "\t" + cmdType + "* cmpin;\n";
  genPut(defH, head);
  std::string body = type + "::" + type + "(string na, vector<CommandVar*>* in, vector<CommandVar*>* out" +
                     params + ") : Comp(na) {\n\t\tcmd_in = in;\n\t\t";
  if (cmdIn) body += "cmpin = (" + cmdType + "*) (*cmd_in)[0]->comp_lk;\n\t\t";
  body += "cmd_out = out;\n\t" + imports + "init();\n}\n" + type + "::~" + type + "() {\n\n}\n" +
          "void " + type + "::init() {\n";
  genPut(defCPP, body);
}
