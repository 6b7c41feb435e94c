// The C text by which a component's generated code names a continuous
// variable, an atom or a condition: its own member, or nothing, when the
// thing belongs to another instance that the component uses: a fix-up
// statement in cross_ref links it once every instance exists. The choice
// depends only on the two types, so the class written for a type's first
// instance suits every instance, whatever the order of generation and
// creation; a member reached through an import pointer is left for names
// that no import reaches.
#include <cstdio>
#include <string>

#include "CommandVar.h"
#include "Comp.h"
#include "StateVar.h"
#include "comp_relations.h"
#include "gen_state.h"
#include "vk_influences.h"
#include "vk_records.h"

namespace {

std::string prefixOf(const std::string& full) {
  std::string::size_type dot = full.find('.');
  return dot == std::string::npos ? full : full.substr(0, dot);
}

std::string restOf(const std::string& full) {
  std::string::size_type dot = full.find('.');
  return dot == std::string::npos ? full : full.substr(dot + 1);
}

}  // namespace

bool genNeedsFixup(Comp* c, Comp* owner) {
  if (owner == nullptr || owner == c) return false;
  if (isIncludedInComp(c, owner->type)) return true;
  // The command source, which a type reaches without importing anything.
  if (c->hasCmdInput && c->cmd_in != nullptr)
    for (CommandVar* v : *c->cmd_in)
      if (v != nullptr && v->comp_lk == owner) return true;
  return false;
}

std::string geneContSymbName(s_variable* v, Comp* c, int mode, const std::string& s1,
                             const std::string& s2, const std::string& s3) {
  std::string prefix = prefixOf(v->nom);
  std::string symb = v->symbName != nullptr ? v->symbName : "";
  if (prefix == c->var_name) return in_gen_types ? "" : symb;
  Comp* o = findComp(prefix);
  if (genNeedsFixup(c, o)) {
    const std::string& var = c->var_name;
    const std::string target = o->var_name + "->" + symb;
    switch (mode) {
      case 1:
        cross_ref += var + "->i_i" + genNum(numInflu) + "->cause = " + target + ";\n\t";
        break;
      case 2:
        cross_ref += var + "->i_i" + genNum(numInflu) + "->effet = " + target + ";\n\t";
        break;
      case 3:
        cross_ref += "(*" + var + "->" + c->type + "_t" + s1 + "->mf)[" + s3 +
                     "]->mvs->push_back (mkMapfVar (getVarName (" + target + "), " + s2 +
                     "));\n\t";
        break;
      case 4:
        cross_ref += var + "->f_" + s1 + "->uv.var = " + target + ";\n\t";
        break;
      default:
        break;
    }
    return "NULL";
  }
  if (in_gen_types) return "";
  return c->findCorresDef(prefix) + "->" + symb;
}

std::string geneDiscSymbName(StateVar* v, Comp* c, int mode, const std::string& p4,
                             const std::string& p5, const std::string& p6,
                             const std::string& p7) {
  std::string prefix = prefixOf(v->getName());
  std::string symb = v->getSymbName();
  const std::string& type = c->type;
  if (prefix == c->var_name) {
    std::string member = type + "_" + symb + "_" + p5;
    switch (mode) {
      case 2:
        if (p7.empty()) return "\t" + type + "_stf" + p4 + "->addAtom (" + member + ", " + p6 + ");\n";
        // The class serves every instance of the type: the atom is looked
        // up by the instance's run-time name, not the first one's.
        return "\t" + type + "_stf" + p4 + "->addAtom ((*atoms)[string (\"" + member +
               "\" + name + \"_" + p7 + "\").c_str ()], " + p6 + ");\n";
      case 1:
        return c->var_name + "->" + member;
      case 0:
        return "\tsetCondAtom (c_" + p4 + ", " + member + ");\n\t";
      default:
        break;
    }
  } else {
    Comp* o = findComp(prefix);
    std::string otype = o != nullptr ? o->type : "";
    std::string omember = otype + "_" + symb + "_" + p5;
    std::string formal = c->findCorresDef(prefix);
    bool fixup = genNeedsFixup(c, o);
    switch (mode) {
      case 1:
        return prefix + "->" + omember;
      case 0:
        if (fixup) {
          cross_ref += "\tsetCondAtom (" + c->var_name + "->c_" + p4 + ", " + prefix + "->" +
                       omember + ");\n\t";
          return "NULL";
        }
        if (in_gen_types) return "";
        return "\tsetCondAtom (c_" + p4 + ", " + formal + "->" + omember + ");\n\t";
      case 2:
        if (fixup) {
          if (p7.empty())
            cross_ref += "\t" + c->var_name + "->" + type + "_stf" + p4 + "->addAtom (" + prefix +
                         "->" + omember + ", " + p6 + ");\n";
          else
            cross_ref += "\t" + c->var_name + "->" + type + "_stf" + p4 + "->addAtom ((*" +
                         prefix + "->atoms)[\"" + omember + c->name + "_" + p7 + "\"], " + p6 +
                         ");\n";
          return "";
        }
        if (in_gen_types) return "";
        if (p7.empty())
          return type + "_stf" + p4 + "->addAtom ((*" + formal + "->atoms)[\"" + omember +
                 "\"], " + p6 + ");\n";
        return type + "_stf" + p4 + "->addAtom ((*" + formal + "->atoms)[string (\"" + omember +
               "\" + name + \"_" + p7 + "\").c_str ()], " + p6 + ");\n";
      default:
        break;
    }
  }
  if (!in_gen_types)
    std::printf("warning: trouble generating code for a discrete variable: %s\n",
                v->getName().c_str());
  return "";
}

std::string geneCondName(s_cond* cond, Comp* c, long mode, const std::string& s1) {
  std::string full = cond->name != nullptr ? cond->name : "";
  std::string prefix = prefixOf(full);
  std::string rest = restOf(full);
  if (prefix == c->var_name) return rest;
  Comp* o = findComp(prefix);
  if (genNeedsFixup(c, o)) {
    const std::string& var = c->var_name;
    const std::string target = o->var_name + "->" + rest;
    switch (mode) {
      case 0:
        cross_ref += var + "->" + s1 + "=" + target + ";\n\t";
        break;
      case 1:
        cross_ref += var + "->" + s1 + "->op1=" + target + ";\n\t";
        break;
      case 2:
        cross_ref += var + "->" + s1 + "->op2=" + target + ";\n\t";
        break;
      case 3:
        cross_ref += "(*" + var + "->" + s1 + "]->condition = " + target + ";\n\t";
        break;
      default:
        break;
    }
    return "NULL";
  }
  return c->findCorresDef(prefix) + "->" + rest;
}
