// Code of one discrete state variable: its member and atom members, the
// statements of init() that build its domain, runtime object and atoms, the
// conditions of condition and mode variables with their condition arrays,
// the exported command, then the variable's domain clauses (per instance).
#include <string>

#include "Atom.h"
#include "CommandVar.h"
#include "Comp.h"
#include "CondVar.h"
#include "ModeVar.h"
#include "StateVar.h"
#include "gen_state.h"
#include "vk_records.h"

namespace {

// The result serves both as the runtime class name written into the generated code and as the key
// for the casts and branches below. An unknown kind gives "", on which geneStateVar warns and
// writes nothing.
std::string className(const std::string& kind) {
  if (kind == "Mode") return "ModeVar";
  if (kind == "Dependent") return "DependentVar";
  if (kind == "Observable") return "ObsVar";
  if (kind == "Cond") return "CondVar";
  if (kind == "Command") return "CommandVar";
  return "";
}

// The declared default: default_value holds "<name>=<value>".
std::string declaredDefault(StateVar* v) {
  // Only the first '=' splits the text: "mode=on" gives "on", "a=b=c" gives "b=c", and a text
  // without '=' is returned whole.
  std::string d = v->getDefault();
  std::string::size_type eq = d.find('=');
  return eq == std::string::npos ? d : d.substr(eq + 1);
}

// The emitted lines enter the position under the atom's id and flag the atom as having a
// condition. posCond is read here, so the call has to follow the geneCondition call for the same
// condition.
std::string conditionLinks(const std::string& vname, const std::string& atomValue) {
  std::string atom = vname + "_" + atomValue;
  return "\t" + vname + "->conditions->insert(pair<const char*, int>(" + atom + "->getId(), " +
         posCond + "));\n" + "\t" + atom + "->cond = 1;\n\t";
}

// The casts rely on cls having come from className for this same variable.
bool hasConditions(StateVar* v, const std::string& cls) {
  if (cls == "CondVar") return !static_cast<CondVar*>(v)->conditions->empty();
  if (cls == "ModeVar") return !static_cast<ModeVar*>(v)->conditions->empty();
  return false;
}

// A later instance of a type: the class's init() filled the variable's
// table of conditions with the first instance's positions in condi; the
// cross references fill it again with this instance's own.
std::string laterConditionLink(Comp* c, const std::string& vname, const std::string& atomValue) {
  const std::string v = c->var_name + "->";
  return v + vname + "->conditions->insert(pair<const char*, int>(" + v + vname + "_" + atomValue +
         "->getId(), " + posCond + "));\n\t";
}

}  // namespace

// The first instance of a type (in_gen_types false) writes the members and the init() code. Later
// instances share that class, so they add only what differs for them to cross_ref, and their
// clauses.
void geneStateVar(Comp* c, StateVar* v, GenSeenVars& seen) {
  const std::string& type = c->type;
  std::string symb = v->getSymbName();
  std::string vname = type + "_" + symb;
  std::string cls = className(v->getType());
  if (cls.empty()) {
    std::printf("warning: trouble generating code for a discrete variable: %s\n",
                v->getName().c_str());
    return;
  }
  if (!in_gen_types) {
    std::string head = "\t" + cls + "* " + vname + ";\n";
    for (Atom* a : *v->getAtomLinks()) head += "\tAtom* " + vname + "_" + a->value + ";\n";
    std::string body = "\n\tset<string> " + vname + "_values;\n";
    for (const std::string& val : v->values)
      body += "\t" + vname + "_values.insert(\"" + val + "\");\n";
    // The emitted order matters: the set of values is filled before the constructor takes it, and
    // the variable exists before its atoms refer to it. With symb "mode" the local is "modename",
    // built from the instance's name plus ".mode".
    body += "\tstring " + symb + "name = name + \"." + symb + "\";\n" + "\t" + vname + " = new " +
            cls + "(" + symb + "name, " + vname + "_values, \"" + declaredDefault(v) +
            "\", this);\n\t";
    if (cls == "CommandVar" && static_cast<CommandVar*>(v)->exo) body += vname + "->exo = 1;\n\t";
    body += "\taddStateVar(" + vname + ");\n\n";
    // An atom's key in the runtime map is its member name, which is the same for all instances of
    // the type, while the name given to its constructor starts with the instance's own name.
    for (Atom* a : *v->getAtomLinks()) {
      std::string atom = vname + "_" + a->value;
      body += "\t" + atom + " = new Atom(" + vname + ", \"" + a->value + "\", name + \"." + symb +
              "=" + a->value + "\");\n\t\t(*atoms)[\"" + atom + "\"]=" + atom + ";\n\t";
    }
    genPut(defH, head);
    genPut(defCPP, body);
  }

  if (!genOption("discrete")) {
    std::string links;
    std::string later;  // this later instance's positions, for cross_ref
    // The clear comes first in the text, so only this instance's inserts remain. The relCd arrays
    // need none, as their slots are overwritten by index.
    if (in_gen_types && hasConditions(v, cls))
      later = c->var_name + "->" + vname + "->conditions->clear();\n\t";
    if (cls == "CondVar") {
      CondVar* cv = static_cast<CondVar*>(v);
      // Each continuous variable read by this one gets n slots in its relCd, one per condition.
      long n = static_cast<long>(cv->conditions->size());
      std::vector<long> firstSlot;
      for (s_variable* cont : *cv->condVariables) {
        std::string vs = cont->symbName != nullptr ? cont->symbName : "";
        size_t k = 0;
        while (k < seen.vars.size() && seen.vars[k] != cont) ++k;
        // seen carries over from one discrete variable to the next, so a continuous variable gets
        // its array at first sight and a longer one when met again.
        if (k == seen.vars.size()) {
          seen.vars.push_back(cont);
          seen.related.push_back(n);
          if (!in_gen_types)
            links += vs + "->ncd = " + genNum(n) + ";\n\t" + vs + "->relCd = (long*) new_malloc (" +
                     genNum(n) + "*sizeof (long));\n\t";
        } else {
          // The total is kept for later instances too, since their slot numbers depend on it. In
          // the emitted code ncd grows first, so the old length is ncd - n: from 2 with n = 3,
          // five cells are allocated and two copied.
          seen.related[k] += n;
          if (!in_gen_types)
            // Grown through the checked allocator: a failure ends the
            // program with its message instead of leaving relCd null.
            links += vs + "->ncd += " + genNum(n) + ";\n\t{\n\t\tlong* grown = (long*) new_malloc (" + vs +
                     "->ncd*sizeof (long));\n\t\tmemcpy (grown, " + vs + "->relCd, (" + vs + "->ncd - " +
                     genNum(n) + ")*sizeof (long));\n\t\tnew_free (" + vs + "->relCd, 0);\n\t\t" + vs +
                     "->relCd = grown;\n\t}\n\t";
        }
        // This is the total before the current variable's share: with 2 earlier slots and n = 3,
        // related is 5 and the slots are 2 to 4.
        firstSlot.push_back(seen.related[k] - n);
      }
      long i = 0;
      for (s_cond* cond : *cv->conditions) {
        geneCondition(defCPP, defH, cond, c, 0, "");
        const std::string value = cond->at != nullptr ? cond->at->value : "";
        if (!in_gen_types) links += conditionLinks(vname, value);
        else later += laterConditionLink(c, vname, value);
        for (size_t k = 0; k < cv->condVariables->size(); ++k) {
          std::string vs = (*cv->condVariables)[k]->symbName;
          std::string slot = vs + "->relCd[" + genNum(firstSlot[k] + i) + "] = " + posCond + ";\n\t";
          if (!in_gen_types) links += slot;
          else later += c->var_name + "->" + slot;
        }
        ++i;
      }
    } else if (cls == "ModeVar") {
      ModeVar* mv = static_cast<ModeVar*>(v);
      for (s_cond* cond : *mv->conditions) {
        Atom* at = cond->at;
        // A mode condition without an atom of its own takes the one on its first operand.
        if (at == nullptr && cond->op1 != nullptr) at = cond->op1->at;
        geneCondition(defCPP, defH, cond, c, 0, "");
        const std::string value = at != nullptr ? at->value : "";
        if (!in_gen_types) links += conditionLinks(vname, value);
        else later += laterConditionLink(c, vname, value);
      }
    }
    genPut(defCPP, links);
    cross_ref += later;
  }

  // Every command variable is exported: the vector is made for the first.
  if (cls == "CommandVar" && !in_gen_types && v->getName().compare(0, 6, "cmdout") != 0) {
    // Command variables whose name begins with "cmdout" are left out, and do not count as the
    // first.
    genPut(defCPP, std::string(seen.cmdOut ? "" : "\tcmd_out = new vector<CommandVar*>();\n") +
                       "\tcmd_out->push_back (" + vname + ");\n\t");
    seen.cmdOut = true;
  }

  // This runs for each instance, first or later, because the clauses are per instance.
  if (!genOption("continuous") && v->internal_clauses != nullptr)
    for (Clause* cl : *v->internal_clauses) geneClause(c, cl, v);
}
