// Code of initialisations, constraint variables and constraint expressions:
// records written once into the owning class (expressions and variables
// numbered as they are first written, operands before their parent) and
// entries of the runtime tables init, gV, aG and aC for every instance; a
// later instance's own positions and initialised variables are set by the
// cross references.
#include <string>

#include "Comp.h"
#include "comp_relations.h"
#include "gen_instances.h"
#include "gen_state.h"
#include "vk_errors.h"
#include "vk_lists.h"

namespace {

// The positions array of name (count in cell 0), when there are positions.
void positions(FILE* cpp, const std::string& name, long g, s_listveskLong* list) {
  // For g = 3 and the list 4, 7 this writes l_3 with three cells: 2, 4, 7. An empty list declares
  // no array, so a caller must test the length before naming it, as geneGVar does.
  long c = listveskLongLn(list);
  if (c == 0) return;
  std::string arr = name + "_" + genNum(g);
  std::string t = "long* " + arr + " = (long*) new_malloc (" + genNum(c + 1) +
                  "*sizeof (long));\n\t" + arr + "[0] = " + genNum(c) + ";\n\t";
  long i = 1;
  for (s_listveskLong* l = list; l != nullptr; l = l->next, ++i)
    t += arr + "[" + genNum(i) + "] = " + genNum(l->val) + ";\n\t";
  genPut(cpp, t);
}

}  // namespace

namespace {

// The initialised variable as the class names it: its own member, or NULL
// when it is another instance's, which the cross references then link for
// the instance whose member h_<k> it is.
std::string initVariable(Comp* comp, s_initVar* iv, const std::string& k) {
  // The owner is the part of the full name before the first dot. It decides between the bare
  // member, a path from this class to the owner, and a link left to cross_ref.
  std::string full = iv->var->nom != nullptr ? iv->var->nom : "";
  std::string owner = full.substr(0, full.find('.'));
  std::string symb = iv->var->symbName != nullptr ? iv->var->symbName : "";
  if (owner == comp->var_name) return symb;
  Comp* o = findComp(owner);
  if (o == nullptr || !genNeedsFixup(comp, o)) return comp->findCorresDef(owner) + "->" + symb;
  cross_ref += comp->var_name + "->h_" + k + "->var = " + o->var_name + "->" + symb + ";\n\t";
  return "NULL";
}

}  // namespace

// Writes the init records of a type's first instance and enters rows of the init table for any
// instance. Rows and members are numbered apart, since a later instance has new rows but reuses
// the class's h_ members.
void geneInitV(s_listveskInitVar* list, Comp* comp) {
  // A later instance enters the members that the class's init() built for
  // it, in the same order.
  const std::vector<long>* members = in_gen_types ? &genClassInits(comp) : nullptr;
  size_t i = 0;
  for (s_listveskInitVar* l = list; l != nullptr; l = l->next, ++i) {
    s_initVar* iv = l->initVar;
    // The row is taken before the increment and the member number after it: with numInit at 4, the
    // first instance enters init[4] = A->h_5. A later instance at row 9 enters init[9] = B->h_5.
    std::string a = genNum(numInit);
    ++numInit;
    if (members != nullptr) {
      // Past the members that the class recorded there is no h_ to enter, so the walk ends.
      if (i >= members->size()) break;
      std::string k = genNum((*members)[i]);
      // Called for the cross reference it may add; the returned name is of no use here, as init()
      // is already written.
      initVariable(comp, iv, k);
      initstr += "init[" + a + "] = " + comp->var_name + "->h_" + k + ";\n\t";
      continue;
    }
    std::string k = genNum(numInit);
    // Recorded in list order, because a later instance finds its member by position in the list
    // alone.
    genClassInit(comp, numInit);
    genPut(defCPP, "\tobjet a_" + k + " = (objet) new_malloc (sizeof (s_Objet));\n\t");
    geneObjet(defCPP, iv->val, "a_" + k);
    genPut(defCPP, "h_" + k + " = (initVar) new_malloc (sizeof (s_InitVar));\n\th_" + k +
                       "->var = " + initVariable(comp, iv, k) + ";\n\th_" + k + "->val = a_" + k +
                       ";\n\t");
    genPut(defH, "\n\tinitVar h_" + k + ";");
    initstr += "init[" + a + "] = " + comp->var_name + "->h_" + k + ";\n\t";
  }
}

// Returns the number k of the member f_k that holds the variable. The record is written on the
// first call for a first instance; further calls just ask for the name of the continuous variable
// again, for this component.
long geneGVar(FILE* cpp, FILE* h, s_gVar* gv, Comp* comp) {
  const bool writing = !in_gen_types;
  // The generated flag decides: number 0 is a valid number.
  if (gv->generated) {
    if (gv->var != nullptr) geneContSymbName(gv->var, comp, 4, genNum(gv->num), "", "");
    return gv->num;
  }
  if (!writing) {
    if (gv->var != nullptr) geneContSymbName(gv->var, comp, 4, genNum(gv->num), "", "");
    // A variable owned by another component is skipped, since the fix-up would name it as a member
    // of comp. This path leaves generated unset and can be taken again; genLaterGVarPositions
    // itself lets each variable through once.
    if (gv->comp == nullptr || gv->comp == comp) genLaterGVarPositions(comp, gv);
    return gv->num;
  }
  long g = numGVar;
  std::string gs = genNum(g);
  std::string f = "f_" + gs;
  genPut(cpp, "\tobjet b_" + gs + " = (objet) new_malloc (sizeof (s_Objet));\n\t");
  geneObjet(cpp, gv->ob != nullptr ? gv->ob : objZero, "b_" + gs);
  // The arrays go out before the record because its text below refers to l_ and lc_ by name.
  positions(cpp, "l", g, gv->ex);
  positions(cpp, "lc", g, gv->cex);
  genPut(h, "gVar " + f + ";\n\t");
  std::string t = f + " = (gVar) new_malloc (sizeof (s_GVar));\n\t";
  if (gv->var == nullptr) {
    t += f + "->tgv = (gVarType)0;\n\t" + f + "->uv.var = NULL;\n\t";
  } else {
    std::string v = geneContSymbName(gv->var, comp, 4, gs, "", "");
    t += f + "->tgv = (gVarType)1;\n\t" + f + "->uv.var = " + v + ";\n\t";
  }
  t += f + "->ob = b_" + gs + ";\n\t";
  // The length includes the count cell: two positions give nex = 3. The cells recorded for later
  // instances are counted the same way, so a refill keeps the field consistent.
  long c = listveskLongLn(gv->ex);
  t += c == 0 ? f + "->nex = 0;\n\t" + f + "->ex = NULL;\n\t"
              : f + "->nex = " + genNum(c + 1) + ";\n\t" + f + "->ex = l_" + gs + ";\n\t";
  c = listveskLongLn(gv->cex);
  t += c == 0 ? f + "->ncex = 0;\n\t" + f + "->cex = NULL;\n\t"
              : f + "->ncex = " + genNum(c + 1) + ";\n\t" + f + "->cex = lc_" + gs + ";\n\t";
  genPut(cpp, t);
  // The number must be stored before genClassGVarPositions, which uses it as part of its key.
  gv->num = g;
  gv->generated = 1;
  genClassGVarPositions(comp, gv);
  ++numGVar;
  return g;
}

void geneGlobVs(FILE* cpp, FILE* h, s_listveskGVar* list, Comp* comp) {
  for (s_listveskGVar* l = list; l != nullptr; l = l->next) {
    long g = geneGVar(cpp, h, l->gVar, comp);
    // The row numGVarSV runs on across instances, while g is the number in the class; they agree
    // at most by chance.
    gvarstr += "gV[" + genNum(numGVarSV) + "] = " + comp->var_name + "->f_" + genNum(g) + ";\n\t";
    ++numGVarSV;
  }
}

// Numbers the expression first and writes it last. For a + b the sum becomes s_1 and its operands
// s_2 and s_3, but the code order is s_2, s_3, s_1. A number other than 0 marks an expression as
// done, so a shared one is written once. A later instance walks its tree too, without writing, to
// get the numbers by which its table rows name the class's members.
void geneExpr(FILE* cpp, FILE* h, s_expr* e, Comp* comp, bool flag) {
  if (e == nullptr || e->num != 0) return;
  const bool writing = !in_gen_types;
  e->num = ++numExpr;
  std::string m = genNum(e->num);
  std::string s = "s_" + m;
  long g = 0;
  if (e->gv != nullptr) g = e->gv->generated ? e->gv->num : geneGVar(cpp, h, e->gv, comp);
  std::string head = "s_" + m + " = (expr) new_malloc (sizeof (s_Expr));\n\ts_" + m +
                     "->tex = (exprType)" + genNum(e->tex) + ";\n\t";
  // The pointer decides, not g: g is 0 without a variable, yet f_0 is a valid member.
  std::string gvText = e->gv != nullptr ? "f_" + genNum(g) : "NULL";
  switch (e->tex) {
    case EXPR_CONST:
    case EXPR_LEAF: {
      std::string t = head;
      if (e->gv == nullptr) {
        t += s + "->gv = NULL;\n\t" + s + "->op1 = NULL;\n\t" + s + "->op2 = NULL;\n\t";
      } else if (e->gv->comp == nullptr || e->gv->comp == comp) {
        t += s + "->gv = f_" + genNum(g) + ";\n\t" + s + "->op1 = NULL;\n\t" + s +
             "->op2 = NULL;\n\t";
      } else if (genNeedsFixup(comp, e->gv->comp)) {
        // Added whether or not the class is being written, since the link belongs to this
        // instance; the text in t is for the class alone.
        cross_ref += comp->var_name + "->s_" + m + "->gv = " + e->gv->comp->var_name + "->f_" +
                     genNum(g) + ";\n\t";
        t += s + "->op1 = NULL;\n\t" + s + "->op2 = NULL;\n\t";
      } else {
        t += s + "->gv = " + comp->findCorresDef(e->gv->comp->var_name) + "->f_" + genNum(g) +
             ";\n\t" + s + "->op1 = NULL;\n\t" + s + "->op2 = NULL;\n\t";
      }
      if (writing) {
        genPut(cpp, t);
        genPut(h, "\n\texpr " + s + ";\n\t");
      }
      break;
    }
    case EXPR_PLUS:
    case EXPR_MINUS:
    case EXPR_MUL:
    case EXPR_DIV:
    case EXPR_POW:
      // Both operands must have their numbers before the parent's text is built from op1->num and
      // op2->num.
      geneExpr(cpp, h, e->op1, comp, flag);
      geneExpr(cpp, h, e->op2, comp, flag);
      if (writing) {
        genPut(cpp, head + s + "->gv = " + gvText + ";\n\t" + s + "->op1 = s_" +
                        genNum(e->op1->num) + ";\n\t" + s + "->op2 = s_" + genNum(e->op2->num) +
                        ";\n\t");
        genPut(h, "\n\texpr " + s + ";\n\t");
      }
      break;
    case EXPR_NEG:
      geneExpr(cpp, h, e->op1, comp, flag);
      if (writing) {
        genPut(cpp, head + s + "->gv = " + gvText + ";\n\t" + s + "->op1 = s_" +
                        genNum(e->op1->num) + ";\n\t" + s + "->op2 = NULL;\n\t");
        genPut(h, "\n\texpr " + s + ";\n\t");
      }
      break;
    default:
      break;
  }
}

void geneGlobCs(FILE* cpp, FILE* h, s_listveskExpr* list, Comp* comp) {
  // Restarting for the component lets a later instance count through the same s_ numbers as its
  // class, provided that its lists have the same order and shape. geneCondCs does not restart, so
  // its expressions follow on.
  numExpr = 0;
  for (s_listveskExpr* l = list; l != nullptr; l = l->next) {
    if (l->expr->tex == EXPR_CONST) implError(9);
    geneExpr(cpp, h, l->expr, comp, false);
    globstr += "aG[" + genNum(numGlobC) + "] = " + comp->var_name + "->s_" +
               genNum(l->expr->num) + ";\n\t";
    ++numGlobC;
  }
}

void geneCondCs(FILE* cpp, FILE* h, s_listveskExpr* list, Comp* comp) {
  // The base is the row of this component's first entry in aC, so it must be stored before the
  // loop moves numCondC. With a base of 10, position 2 in a condition's list means aC[12].
  genSetCondCBase(comp, numCondC);
  for (s_listveskExpr* l = list; l != nullptr; l = l->next) {
    geneExpr(cpp, h, l->expr, comp, true);
    // The number is read after geneExpr, which sets it; an expression already numbered among the
    // global constraints keeps that number and gets a row here as well.
    condcstr += "aC[" + genNum(numCondC) + "] = " + comp->var_name + "->s_" +
                genNum(l->expr->num) + ";\n\t";
    ++numCondC;
  }
}
