// Code of continuous conditions: each condition is written once, into the
// class of the component that owns it, operands before the condition that
// uses them, and gets one entry of the runtime table condi per instance; an
// expression condition of a later instance gets its own positions in the
// table of conditions as constraints through the cross references.
#include <string>

#include "Atom.h"
#include "Comp.h"
#include "StateVar.h"
#include "gen_instances.h"
#include "gen_state.h"
#include "vk_errors.h"
#include "vk_influences.h"
#include "vk_lists.h"

namespace {

// Names the atom's member as type, symbol and value joined by "_": type Robot, symbol Pos and
// value Idle give Robot_Pos_Idle. Without an atom or its state variable the text is NULL, which
// the generated record can hold as it stands.
std::string atomMember(Comp* comp, Atom* at) {
  if (at == nullptr || at->getStateVar() == nullptr) return "NULL";
  return comp->type + "_" + at->getStateVar()->getSymbName() + "_" + at->value;
}

// Two numbers meet here: cond->num names the member and is shared by the instances of a type,
// while numCond is the row in condi and runs on across instances. If c_5 is row 8 for the first
// instance, a later one may enter its own c_5 as row 20. Setting generated stops a second row for
// the same condition.
void enterInTable(s_cond* cond, Comp* comp) {
  cond->generated = 1;
  condstr += "condi[" + genNum(numCond) + "] = " + comp->var_name + "->c_" + genNum(cond->num) +
             ";\n\t";
  posCond = genNum(numCond);
  ++numCond;
}

// The fields of an or, and or not record, in the runtime's field order.
std::string operatorBody(const std::string& n, const std::string& op1, const std::string& op2,
                         const std::string& atom) {
  return "c_" + n + "->op1 = " + op1 + ";\n\tc_" + n + "->op2 = " + op2 + ";\n\tc_" + n +
         "->var1 = NULL;\n\tc_" + n + "->opr = (opRel)0;\n\tc_" + n + "->ob = NULL;\n\tc_" + n +
         "->var2 = NULL;\n\tc_" + n + "->val = (boolean)0;\n\tc_" + n + "->at = " + atom +
         ";\n\tc_" + n + "->num=" + n + ";\n\tc_" + n + "->nle = 0;\n\tc_" + n +
         "->le = NULL;\n\tc_" + n + "->e = NULL;\n\t";
}

}  // namespace

// Returns the text by which the user of the condition refers to it, and writes the condition on
// the way if that is still due. The calls use mode 0 for an influence, 1 for op1 and 2 for op2;
// prefix is the place that receives the link, and an empty one stands for the condition itself.
std::string geneCondition(FILE* cpp, FILE* h, s_cond* cond, Comp* comp, long mode,
                          const std::string& prefix) {
  std::string n = genNum(cond->num);
  std::string place = prefix.empty() ? "c_" + n : prefix;
  std::string result = geneCondName(cond, comp, mode, place);
  // Another component's condition is written when that component is.
  if (cond->generated || result == "NULL" || result.find("->") != std::string::npos)
    return result;
  std::string parent = "c_" + n;
  if (!in_gen_types) {
    std::string body;
    switch (cond->type) {
      case COND_CONST:
        body = "setCondCTE (c_" + n + ", " + genNum(cond->val) + ");\n\t";
        break;
      case COND_OR:
      case COND_AND: {
        // The operands write their records to cpp during these calls, while this record is still
        // held in body. An and numbered 7 over 5 and 6 thus comes out as c_5, c_6, c_7, so op1 and
        // op2 copy pointers that are already set.
        std::string o1 = geneCondition(cpp, h, cond->op1, comp, 1, parent);
        std::string o2 = geneCondition(cpp, h, cond->op2, comp, 2, parent);
        body = operatorBody(n, o1, o2, atomMember(comp, cond->at));
        break;
      }
      case COND_NOT: {
        std::string o1 = geneCondition(cpp, h, cond->op1, comp, 1, parent);
        body = operatorBody(n, o1, "NULL", "NULL");
        break;
      }
      case COND_ATOM: {
        // With mode 0 the returned text is written as a statement of its own after setCondCTE, not
        // assigned to a field as in the other cases.
        std::string t = cond->at != nullptr && cond->at->getStateVar() != nullptr
                            ? geneDiscSymbName(cond->at->getStateVar(), comp, 0, n,
                                               cond->at->value, "", "")
                            : "NULL";
        if (t != "NULL")
          body = "setCondCTE (c_" + n + ", " + genG(0.0) + ");\n" + t + ";\n\t";
        else
          body = "c_" + n + "->at = NULL;\n\t";
        break;
      }
      case COND_EXPR: {
        // cond->le counts from the component's own first row; genCondPositions adds the base that
        // geneCondCs stored, so geneCondCs must run first. With base 10, {0, 2} becomes {10, 12}.
        // The result is recorded for later instances to compare with.
        const std::vector<long> positions = genCondPositions(comp, cond->le);
        genClassCondPositions(comp, cond->num, positions);
        long len = static_cast<long>(positions.size());
        std::string arr = "long* cle_" + n + " = (long*) new_malloc (" + genNum(len) +
                          "*sizeof (long));\n\t";
        for (long i = 0; i < len; ++i)
          arr += "cle_" + n + "[" + genNum(i) + "] = " + genNum(positions[i]) + ";\n\t";
        genPut(cpp, arr);
        std::string var = cond->var1 != nullptr && cond->var1->symbName != nullptr
                              ? cond->var1->symbName
                              : "NULL";
        // The expression is referred to by number alone, so geneExpr must have numbered it before
        // this point.
        std::string expr = cond->e != nullptr ? genNum(cond->e->num) : "0";
        body = "c_" + n + "->op1 = NULL;\n\tc_" + n + "->op2 = NULL;\n\tc_" + n + "->var1 = " +
               var + ";\n\tc_" + n + "->opr = (opRel)" + genNum(cond->opr) + ";\n\tc_" + n +
               "->ob = NULL;\n\tc_" + n + "->var2 = NULL;\n\tc_" + n +
               "->val = (boolean)0;\n\tc_" + n + "->at = " + atomMember(comp, cond->at) +
               ";\n\tc_" + n + "->num=" + n + ";\n\tc_" + n + "->nle = " + genNum(len) +
               ";\n\tc_" + n + "->le = cle_" + n + ";\n\tc_" + n + "->e = s_" + expr + ";\n\t";
        break;
      }
      default:
        implError(6);
        break;
    }
    genPut(h, "condition c_" + n + ";\n\t");
    genPut(cpp, "c_" + n + " = mkCond ();\n\tsetCondType (c_" + n + ", " + genNum(cond->type) +
                    ");\n\t" + body);
    // Entering the table after the operands gives them lower rows and leaves posCond on this
    // condition, not on an operand.
    enterInTable(cond, comp);
    return result;
  }
  // A later instance of a written type: only its table entries and links.
  switch (cond->type) {
    case COND_OR:
    case COND_AND:
      // The returned names are dropped: the calls are made for the operands' own table rows and
      // cross references.
      geneCondition(cpp, h, cond->op1, comp, 1, parent);
      geneCondition(cpp, h, cond->op2, comp, 2, parent);
      break;
    case COND_NOT:
      geneCondition(cpp, h, cond->op1, comp, 1, parent);
      break;
    case COND_ATOM:
      if (cond->at != nullptr && cond->at->getStateVar() != nullptr)
        geneDiscSymbName(cond->at->getStateVar(), comp, 0, n, cond->at->value, "", "");
      break;
    case COND_EXPR:
      // If the class holds {10, 12} and this instance's base is 14, the wanted {14, 16} differs
      // and both cells are reassigned through cross_ref; equal arrays add nothing.
      genLaterCondPositions(comp, cond->num, genCondPositions(comp, cond->le));
      break;
    default:
      break;
  }
  enterInTable(cond, comp);
  return result;
}
