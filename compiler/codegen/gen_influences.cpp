// Code of one influence: its activation condition, the history of that
// condition (allocated, so that it outlives init() with the record that
// keeps it, and filled by a loop), its coefficient objects, its delay in
// time steps and the runtime record registered with the component. A later
// instance's record gets its own rule name, and its own condition where
// that is another member, through the cross references.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Comp.h"
#include "gen_instances.h"
#include "gen_state.h"
#include "qor_conf.h"
#include "vk_alloc.h"
#include "vk_cgraph.h"
#include "vk_errors.h"
#include "vk_influences.h"

namespace {

void object(FILE* cpp, const std::string& name, s_objet* o) {
  genPut(cpp, "objet " + name + "=(objet) new_malloc(sizeof(s_Objet));\n\t");
  geneObjet(cpp, o, name);
}

}  // namespace

void geneInfluence(FILE* cpp, FILE* h, s_influence* infl, Comp* comp) {
  const std::string n = genNum(numInflu);
  const bool writing = !in_gen_types;
  if (writing) genPut(cpp, "\n");
  std::string cd;
  if (infl->cd != nullptr) cd = geneCondition(cpp, h, infl->cd, comp, 0, "i_i" + n + "->cd");
  // The class's history serves every instance of the type: as long as the
  // longest any of them keeps.
  long hist = genClassCondHistory(comp, static_cast<size_t>(numInflu - 1));
  long delinf = 0, delsup = 0;
  if (writing) {
    // Every cell starts true: one loop fills the history, whatever its
    // length.
    const std::string hs = genNum(hist);
    genPut(cpp, "\tboolVal* t_" + n + " = (boolVal*) new_malloc (" + hs +
                    "*sizeof (boolVal));\n\tfor (long i = 0; i < " + hs + "; ++i) t_" + n +
                    "[i] = (boolVal)1;\n\t");
    object(cpp, "g_" + n, infl->gain);
    if (infl->delay != nullptr && infl->delay->type == OBJ_RANGE) {
      delinf = delaySteps(objRange(infl->delay)->low, timeStep);
      delsup = delaySteps(objRange(infl->delay)->high, timeStep);
      if (delinf == 0) semError(1, 0, 37);
    } else if (infl->delay != nullptr && infl->delay->type == OBJ_REAL) {
      delinf = delsup = delaySteps(objReal(infl->delay), timeStep);
    }
    if (infl->xi != nullptr) object(cpp, "xi_" + n, infl->xi);
    else genPut(cpp, "objet xi_" + n + "=NULL;\n\t");
    if (infl->w != nullptr) object(cpp, "wn_" + n, infl->w);
    else genPut(cpp, "objet wn_" + n + "=NULL;\n\t");
    if (infl->n1 != nullptr) {
      object(cpp, "n1_" + n, infl->n1);
      object(cpp, "n2_" + n, infl->n2 != nullptr ? infl->n2 : objZero);
      object(cpp, "d0_" + n, infl->a0 != nullptr ? infl->a0 : objZero);
      object(cpp, "d1_" + n, infl->a1 != nullptr ? infl->a1 : objZero);
      object(cpp, "d2_" + n, infl->a2 != nullptr ? infl->a2 : objZero);
    } else {
      genPut(cpp, "objet n1_" + n + "=NULL;\n\tobjet n2_" + n + "=NULL;\n\tobjet d0_" + n +
                      "=NULL;\n\tobjet d1_" + n + "=NULL;\n\tobjet d2_" + n + "=NULL;\n\t");
    }
    object(cpp, "er_" + n, infl->tRep);
    object(cpp, "p_" + n, objZero);
    object(cpp, "q_" + n, objZero);
    object(cpp, "sa_" + n, objZero);
    object(cpp, "uu_" + n, objZero);
    genPut(cpp, "i_i" + n + "=(influence) new_malloc(sizeof(s_Influence));\n\t");
    genPut(h, "influence i_i" + n + ";\n\t");
    genPut(cpp, "i_i" + n + "->name = mkString(\"" + (infl->rule != nullptr ? infl->rule : "") +
                    "\");\n\ti_i" + n + "->it = (influType)" + genNum(infl->it) + ";\n\t");
  }
  std::string symb = "i" + n;
  std::free(infl->symbName);
  infl->symbName = vk_strdup(symb.c_str());
  std::string cs = geneContSymbName(infl->cause, comp, 1, "", "", "");
  // A link that waits for cross_ref is written NULL here, so the malloc'd
  // record never holds an undefined pointer before the fix-up runs.
  if (writing) genPut(cpp, "i_i" + n + "->cause = " + cs + ";\n\t");
  std::string es = geneContSymbName(infl->effet, comp, 2, "", "", "");
  if (writing) genPut(cpp, "i_i" + n + "->effet = " + es + ";\n\t");
  if (!writing) {
    genLaterInfluenceName(comp, "i_i" + n, infl->rule);
    genLaterInfluenceCond(comp, "i_i" + n, cd);
    return;
  }
  genClassInfluenceCond(comp, "i_i" + n, cd);
  std::string i = "i_i" + n;
  std::string text = i + "->cd = " + (cd.empty() ? std::string("NULL") : cd) + ";\n\t";
  text += i + "->length_act_cond_hist = " + genNum(hist) + ";\n\t" + i + "->act_cond_array = t_" +
          n + ";\n\t";
  text += i + "->gain = g_" + n + ";\n\t" + i + "->delinf = " + genNum(delinf) + ";\n\t" + i +
          "->delsup = " + genNum(delsup) + ";\n\t" + i + "->tRep = er_" + n + ";\n\t" + i +
          "->a = p_" + n + ";\n\t" + i + "->b = q_" + n + ";\n\t" + i + "->a2 = sa_" + n +
          ";\n\t" + i + "->b2 = uu_" + n + ";\n\t" + i + "->xi = xi_" + n + ";\n\t" + i +
          "->w = wn_" + n + ";\n\t" + i + "->n1 = n1_" + n + ";\n\t" + i + "->n2 = n2_" + n +
          ";\n\t" + i + "->d0 = d0_" + n + ";\n\t" + i + "->d1 = d1_" + n + ";\n\t" + i +
          "->d2 = d2_" + n + ";\n\t";
  text += "addInfluence (" + i + ");\n\t";
  bool narrow = qor_evlps_opti && (infl->it == INFL_S || infl->it == INFL_D ||
                                   infl->it == INFL_I || infl->it == INFL_D2);
  text += i + "->inf_fct = " + (narrow ? "true" : "false") + ";\n\t";
  genPut(cpp, text);
}
