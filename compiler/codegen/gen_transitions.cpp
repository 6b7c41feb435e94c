// Code of transitions: the guard and target state formulas, the runtime
// Transition with its kind, probabilities and idle flag, its mapping
// functions and their expression table entries. A type's first instance
// numbers transitions and formulas; later instances reuse those numbers
// for their cross references while numStf still advances, and point their
// mapping assignments at their own expressions.
#include <string>

#include "Atom.h"
#include "Comp.h"
#include "MapFunc.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "Transition.h"
#include "comp_relations.h"
#include "gen_state.h"
#include "qor_conf.h"
#include "vk_records.h"

void geneStateformula(Comp* c, StateFormula* f, const std::string& tn, bool isPre) {
  const std::string& type = c->type;
  std::string sn;
  if (!in_gen_types) {
    f->index = static_cast<int>(numStf);
    sn = genNum(numStf);
  } else {
    sn = genNum(f->index);
  }
  std::string head = "\tStateFormula* " + type + "_stf" + sn + ";\n";
  std::string body = "\n\t" + type + "_stf" + sn + " = new StateFormula();\n";
  for (const auto& lit : *f->getAtoms()) {
    Atom* x = lit.second;
    StateVar* v = x->getStateVar();
    std::string flag = lit.first ? "1" : "0";
    std::string litText;
    const std::string* ref = nullptr;
    if (x->symb_names != nullptr) {
      auto it = x->symb_names->find(c->name.c_str());
      if (it != x->symb_names->end()) ref = &it->second;
    }
    if (ref != nullptr) {
      // The text before the '%' ends with the underscore that a '%' after
      // the first character stands for, so that the value reads back as
      // the behaviour pass expanded it (a%b: a_<name>_b).
      std::string::size_type pct = ref->find('%');
      std::string value = pct == std::string::npos ? *ref
                          : pct == 0                ? std::string()
                                                    : ref->substr(0, pct) + "_";
      std::string extra = pct == std::string::npos ? *ref : ref->substr(pct + 1);
      litText = geneDiscSymbName(v, c, 2, sn, value, flag, extra);
    } else {
      litText = geneDiscSymbName(v, c, 2, sn, x->value, flag, "");
    }
    // Only an atom that the fix-up code adds is registered with the
    // transition here: a later instance's text is empty for a direct atom
    // too, which the shared class adds before the transition exists.
    std::string full = v->getName();
    std::string prefix = full.substr(0, full.find('.'));
    Comp* o = prefix == c->var_name ? nullptr : findComp(prefix);
    if (litText.empty() && genNeedsFixup(c, o)) {
      std::string aref = o->var_name + "->" + o->type + "_" + v->getSymbName() + "_" + x->value;
      if (isPre)
        cross_ref += "\t" + c->var_name + "->" + type + "_t" + tn + "->refAtomPre (" +
                     (lit.first ? "1, " : "0, ") + aref + ");\n";
      else
        cross_ref += "\t" + c->var_name + "->" + type + "_t" + tn + "->refAtomPost (" + aref +
                     ");\n";
    }
    body += litText + " /* gen */\n";
  }
  body += "\t" + type + "_stf" + sn + "->setOperat(\"" + f->getOperat() + "\");\n";
  if (!in_gen_types) {
    genPut(defH, head);
    genPut(defCPP, body);
  }
  ++numStf;
}

void geneTransition(Comp* c, Transition* t) {
  const std::string& type = c->type;
  long a = numStf, b = numStf + 1;
  std::string tn;
  if (!in_gen_types) {
    t->genNum = static_cast<int>(numTransitions);
    tn = genNum(numTransitions);
  } else {
    tn = genNum(t->genNum);
  }
  geneStateformula(c, t->pre, tn, true);
  geneStateformula(c, t->post, tn, false);
  std::string member = type + "_t" + tn;
  std::string head = "\n\tTransition* " + member + ";\n";
  std::string body = "\n\t" + member + " = new Transition(" + type + "_stf" + genNum(a) + ", " +
                     type + "_stf" + genNum(b) + ", \"" + t->getType() + "\", " +
                     genG(t->proba) + ", " + genG(t->proba2) + (t->idle ? ", 1);\n" : ", 0);\n") +
                     member + "->trans_id = " + genNum(t->id) + ";\n\t";
  // A discrete-only class has no continuous variables for the mapping
  // functions to set: its transitions carry none.
  if (t->mf != nullptr && conf_get("discrete") <= 0) {
    if (!in_gen_types) body += member + "->mf = new vector<MapFunc*> ();\n\t";
    long k = 0;
    for (MapFunc* m : *t->mf) {
      std::string ks = genNum(k);
      // The assignments the class's init() adds, in order: a later
      // instance's take its own expressions of the table aMF.
      long inClass = 0;
      if (!in_gen_types) body += member + "->mf->push_back (new MapFunc (";
      if (m->cond != nullptr) {
        std::string cn = geneCondition(defCPP, defH, m->cond, c, 3, member + "->mf)[" + ks);
        if (!in_gen_types && cn != "NULL") body += cn;
      }
      if (!in_gen_types) body += "));\n\t";
      for (s_mapfVar* mv : *m->vars) {
        if (mv->e == nullptr) continue;
        geneExpr(defCPP, defH, mv->e, c, true);
        std::string en = genNum(mv->e->num);
        std::string mn = genNum(numMFExpr);
        mfexprstr += "aMF[" + mn + "] = " + c->var_name + "->s_" + en + ";\n\t";
        std::string vn = geneContSymbName(mv->var, c, 3, tn, mn, ks);
        if (vn != "NULL") {
          if (!in_gen_types)
            body += "(*" + member + "->mf)[" + ks + "]->mvs->push_back (mkMapfVar (getVarName (" +
                    vn + "), " + mn + "));\n\t";
          else
            cross_ref += "(*(*" + c->var_name + "->" + member + "->mf)[" + ks + "]->mvs)[" +
                         genNum(inClass) + "]->mfcIndex = " + mn + ";\n\t";
          ++inClass;
        }
        ++numMFExpr;
      }
      ++k;
    }
  }
  if (in_gen_types) return;
  body += "\n\taddTransitionToC(" + member + ");\n\t";
  genPut(defH, head);
  genPut(defCPP, body);
  ++numTransitions;
}
