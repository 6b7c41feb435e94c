// The skeleton of a component's class: the header's preamble (read once,
// without a guard macro), the class declaration with its import members,
// the constructor that stores the command vectors and import pointers, the
// empty destructor and the head of init(). Class text is written once per
// type and never reads through an import: an instance's imports and command
// input are linked by cross_ref once every instance exists, so neither the
// order of creation nor that of generation matters.
#include <string>

#include "CommandVar.h"
#include "Comp.h"
#include "StateVar.h"
#include "comp_relations.h"
#include "gen_state.h"
#include "mdl_parser.h"
#include "runtime_head.h"

namespace {

// The creation rank of an instance in the start-up (oco order); instances
// outside it come last.
std::size_t creationRank(const Comp* c) {
  if (oco == nullptr) return 0;
  for (std::size_t i = 0; i < oco->size(); ++i)
    if ((*oco)[i]->comp == c) return i;
  return oco->size();
}

s_component* instanceOf(const Comp* c) {
  if (oco != nullptr)
    for (s_component* s : *oco)
      if (s->comp == c) return s;
  return nullptr;
}

// The link of c's command input, made once every instance exists: a shared
// input receives exactly the command variables the load resolved, another
// dotted source the source's exported commands.
void linkCommandInput(Comp* c, bool shared, const std::string& cmdType) {
  const std::string v = c->var_name + "->";
  if (shared) {
    cross_ref += v + "cmd_in = new vector<CommandVar*> ();\n\t";
    for (CommandVar* cmd : *c->cmd_in) {
      Comp* o = cmd->comp_lk;
      if (o == nullptr) continue;
      cross_ref += v + "cmd_in->push_back (" + o->var_name + "->" + o->type + "_" +
                   cmd->getSymbName() + ");\n\t";
    }
    cross_ref += v + "cmpin = (" + cmdType + "*) " + (*c->cmd_in)[0]->comp_lk->var_name + ";\n\t";
    return;
  }
  s_component* s = instanceOf(c);
  if (s == nullptr || s->args == nullptr || s->args->size() < 2) return;
  const std::string& in = (*s->args)[0];
  std::string::size_type dot = in.find('.');
  if (dot == std::string::npos || dot == 0) return;
  if (findComp(in.substr(0, dot)) == nullptr) return;
  cross_ref += v + "cmd_in = " + in.substr(0, dot) + "->cmd_out;\n\t";
}

}  // namespace

void geneClassHeaders(const std::string& type) {
  // No include guard: any macro name could be met by a name of the model
  // (a type TK with a discrete variable H has a member TK_H), so the header
  // is kept from a second reading without one.
  genPut(defH, "/* Generated from " + type + ".def */\n\n" + "\n#pragma once\n\n" +
                   "#include \"Comprt.h\"\n" + "#include \"vesk-runt.h\"\n");
  genPut(defCPP, "#include \"" + type + ".h\"\n\n");
}

void geneUse(Comp* c) {
  const std::string& type = c->type;
  std::string includes, forward = "\n", params, imports, members;
  std::vector<std::string> included;
  if (c->imported_comps != nullptr) {
    const std::size_t rank = creationRank(c);
    // The formal names in the order of the imports: one instance imported
    // twice keeps both its formal names.
    std::vector<std::string> formals;
    if (c->argPairs != nullptr)
      for (const ArgPair& p : *c->argPairs)
        if (p.first != "cmpin") formals.push_back(p.first);
    for (std::size_t k = 0; k < c->imported_comps->size(); ++k) {
      Comp* imp = (*c->imported_comps)[k];
      std::string name =
          formals.size() == c->imported_comps->size() ? formals[k] : c->findCorresDef(imp->var_name);
      if (!inVector(imp->type, &included)) {
        included.push_back(imp->type);
        forward += "class " + imp->type + ";\n";
      }
      // An import created after the instance was still null when the
      // constructor stored it.
      if (creationRank(imp) > rank)
        cross_ref += c->var_name + "->" + name + " = " + imp->var_name + ";\n\t";
      cross_ref += c->var_name + "->imported_comps->push_back (" + imp->var_name + ");\n\t";
      params += ", " + imp->type + "* " + name + "i";
      imports += name + " = " + name + "i;\n\t";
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
  linkCommandInput(c, cmdIn, cmdType);
  if (in_gen_types) return;
  std::string head = includes + forward + "\n\nclass " + type + ": public Comp {\n\npublic:\n\t" +
                     type + "(string na, vector<CommandVar*>* in, vector<CommandVar*>* out" +
                     params + ");\n\t~" + type + "();\n\tvoid init();\n" + members + "\n";
  if (cmdIn) head += "\t" + cmdType + "* cmpin;\n";
  genPut(defH, head);
  std::string body = type + "::" + type + "(string na, vector<CommandVar*>* in, vector<CommandVar*>* out" +
                     params + ") : Comp(na) {\n\t\tcmd_in = in;\n\t\t";
  if (cmdIn) body += "cmpin = NULL;\n\t\t";
  body += "cmd_out = out;\n\t" + imports + "init();\n}\n" + type + "::~" + type + "() {\n\n}\n" +
          "void " + type + "::init() {\n";
  genPut(defCPP, body);
}
