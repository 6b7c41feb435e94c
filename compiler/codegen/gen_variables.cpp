// Code of continuous variables and causal-graph nodes: each variable's value
// objects, its history windows (filled by a loop in the generated code, as
// many cells as its longest delay in steps plus the continuous window) and
// its record; each node's cause and effect arrays and its entry of the
// runtime table cG.
#include <map>
#include <string>

#include "Comp.h"
#include "comp_relations.h"
#include "gen_state.h"
#include "qor_conf.h"
#include "vk_cgraph.h"

long genWindowCells(const s_variable* var) { return delaySteps(var->maxDelay, timeStep) + twc; }

void geneVariable(FILE* cpp, FILE* h, Comp* comp, s_variable* var) {
  long k = ++numVar;
  std::string ks = genNum(k);
  bool param = var->param != 0;
  std::string p = param ? "x" : "d";
  std::string obj = p + "_" + ks;
  s_objet* dom = var->dom != nullptr ? var->dom->obj : nullptr;
  genPut(cpp, "\n\tobjet " + obj + "=  (objet) new_malloc(sizeof(s_Objet));\n\t");
  if (dom != nullptr && dom->type == OBJ_RANGE) {
    s_range* r = objRange(dom);
    genPut(cpp, "\tsetObjType(" + obj + ",(objType)2);\n\t\trange r_" + ks + "0 = {");
    geneReal(cpp, r->low);
    genPut(cpp, ",");
    geneReal(cpp, r->high);
    genPut(cpp, ",");
    geneReal(cpp, r->lowClosed);
    genPut(cpp, ",");
    geneReal(cpp, r->highClosed);
  } else {
    genPut(cpp, "\tsetObjType(" + obj + ",(objType)1);\n\trange r_" + ks + "0 = {");
    geneReal(cpp, dom != nullptr && dom->type == OBJ_REAL ? objReal(dom) : 0.0);
    genPut(cpp, ",0, 1, 1");
  }
  genPut(cpp, "};\n\tsetObjRangeVal(" + obj + ",r_" + ks + "0);\n");
  long j = 1;
  if (!param) {
    genPut(cpp, "\tobjet x_" + ks + "=(objet) new_malloc(sizeof(s_Objet));\n\tsetObjType(x_" + ks +
                    ",(objType)0);\n\trange r_" + ks + "1 = {0,0, 1, 1};\n\tsetObjRangeVal(x_" +
                    ks + ",r_" + ks + "1);\n\t\tobjet y_" + ks +
                    "=(objet) new_malloc(sizeof(s_Objet));\n\tsetObjType(y_" + ks +
                    ",(objType)0);\n\trange r_" + ks + "2 = {0,0, 1, 1};\n\tsetObjRangeVal(y_" +
                    ks + ",r_" + ks + "2);\n\t");
    j = 3;
  }
  bool measured = (var->inter & INTER_MEASURE) != 0;
  if (measured) {
    genPut(cpp, "objet z_" + ks + " = (objet) new_malloc(sizeof(s_Objet));\n\tsetObjType(z_" + ks +
                    ",(objType)0);\n\trange r_" + ks + genNum(j) +
                    " = {0,0, 1, 1};\nsetObjRangeVal(z_" + ks + ",r_" + ks + genNum(j) +
                    ");\n\t");
    ++j;
  }
  const size_t index = static_cast<size_t>(k - 1);
  long cells = genClassWindowCells(comp, index);
  std::string cs = genNum(cells);
  if (cells != 0) {
    const char* names[2] = {"m", "o"};
    const char* lits[2] = {"h", "hm"};
    for (int w = 0; w < 2; ++w) {
      // Every cell starts alike, so one loop fills the window: init()'s
      // code and stack stay the same size whatever the window's length.
      std::string a = std::string(names[w]) + "_" + ks;
      std::string cell = a + "[i]";
      std::string lit = "r_" + ks + lits[w];
      genPut(cpp, "objet* " + a + " = (objet*) new_malloc (" + cs +
                      "*sizeof (objet));\n\tfor (long i = 0; i < " + cs + "; ++i) {\n\t\t" + cell +
                      " = (objet) new_malloc (sizeof (s_Objet));\n\t\tsetObjType (" + cell +
                      ", (objType)0);\n\t\trange " + lit + " = {0, 0, 1, 1};\n\t\tsetObjRangeVal (" +
                      cell + ", " + lit + ");\n\t}\n\t");
    }
    // Alarm histories through the runtime's checked allocator, zeroed.
    genPut(cpp, "long* u_" + ks + " = (long*) new_calloc (" + cs + ", sizeof (long));\n\tlong* w_" +
                    ks + " = (long*) new_calloc (" + cs + ", sizeof (long));\n\t");
  }
  std::string s = var->symbName;
  std::string t = "\t" + s + "= (variable) new_malloc (sizeof(s_Variable));\n\t" + s +
                  "->nom=mkString((name + \"." + s + "\").c_str());\n\t";
  if (param)
    t += s + "->cst = 1;\n\t" + s + "->dom = NULL;\n\t" + s + "->deter = 0;\n\t" + s +
         "->oldVal = x_" + ks + ";\n\t" + s + "->newVal = NULL;\n\t";
  else
    t += s + "->cst = 0;\n\t" + s + "->dom = d_" + ks + ";\n\t" + s + "->deter = 0;\n\t" + s +
         "->oldVal = x_" + ks + ";\n\t" + s + "->newVal = y_" + ks + ";\n\t";
  t += s + (measured ? "->mesVal = z_" + ks : std::string("->mesVal = NULL")) + ";\n\t";
  t += "resetVarAlarms (" + s + ");\n\t" + s + "->histoMisb = NULL;\n\t";
  std::string node = comp->type + "_n_" + ks;
  // The node exists when any instance of the type has one; the variable
  // points at it when this instance has it, and the cross references
  // change that for the instances that differ.
  if (genClassHasNode(comp, index))
    t += node + " = (cGraph) new_malloc (sizeof (s_CGraph));\n\t" + s + "->node = " +
         (var->cGraph != nullptr ? node : std::string("NULL")) + ";\n\t";
  else
    t += s + "->node = NULL;\n\t";
  if (cells != 0)
    t += s + "->histoLn = " + cs + ";\n\t" + s + "->histo = m_" + ks + ";\n\t" + s +
         "->histoMes = o_" + ks + ";\n\t" + s + "->histoLowAlrm = u_" + ks + ";\n\t" + s +
         "->histoHighAlrm = w_" + ks + ";\n\t";
  else
    t += "resetVarHisto (" + s + ");\n\t";
  t += s + "->ncd = 0;\n\t" + s + "->relCd = NULL;\n\t";
  genPut(cpp, t);
  genPut(h, "\tvariable " + s + ";\n");
}

namespace {

// What the class of a type wrote for one node, by node name: later
// instances of the type whose node differs get the difference through the
// cross references.
struct ClassNode {
  long n = 0;      // number N of the class's arrays j_N and k_N; 0: no arrays
  bool own = false;  // the class points the variable at the node
  long ti = 0;
  // Per side (causes, effects), the cells as the class fills them: the
  // number of the instance's own influence, 0 for a cell set otherwise.
  std::vector<long> cells[2];
};
std::map<std::string, ClassNode> classNodes;

// The class's text of one side of the node of the instance being written;
// records the cells.
void writeSide(FILE* cpp, FILE* h, Comp* comp, int side, long n, long count, s_influence** infls,
               ClassNode& cls) {
  std::string a = std::string(side == 0 ? "j_" : "k_") + genNum(n);
  cls.cells[side].assign(static_cast<size_t>(count), 0);
  if (count == 0) return;
  genPut(h, "influence* " + a + ";\n\t");
  genPut(cpp, a + " = (influence*) new_malloc (" + genNum(count) + "*sizeof (influence));\n\t");
  for (long i = 0; i < count; ++i) {
    s_influence* infl = infls[i];
    Comp* o = infl->comp;
    std::string cell = a + "[" + genNum(i) + "]";
    if (o == comp) {
      genPut(cpp, cell + " = i_i" + genNum(infl->num) + ";\n\t");
      cls.cells[side][static_cast<size_t>(i)] = infl->num;
    } else if (o != nullptr && o->generated && !isIncludedInComp(o, comp->type)) {
      genPut(cpp, cell + " = " + comp->findCorresDef(o->var_name) + "->i_i" + genNum(infl->num) +
                      ";\n\t");
    } else {
      cross_ref += comp->var_name + "->" + cell + " = " + (o != nullptr ? o->var_name : "") +
                   "->i_i" + genNum(infl->num) + ";\n\t";
      genPut(cpp, cell + " = NULL;\n\t");
    }
  }
}

// One side of the node of a later instance: the cells that the class's
// init() does not set as this instance needs go to the cross references;
// a side whose count differs from the class's is rebuilt whole (in the
// class's array when it has one, else in the node's own field).
void laterSide(Comp* comp, int side, long count, s_influence** infls, const std::string& node,
               const ClassNode& cls) {
  const std::string v = comp->var_name + "->";
  const bool causes = side == 0;
  const std::vector<long>& classCells = cls.cells[side];
  const long allocated = static_cast<long>(classCells.size());
  const std::string field = v + node + (causes ? "->vcause" : "->veffet");
  const std::string arr =
      allocated != 0 ? v + (causes ? "j_" : "k_") + genNum(cls.n) : field;
  auto cell = [&](long i) {
    s_influence* infl = infls[i];
    return arr + "[" + genNum(i) + "] = " + (infl->comp != nullptr ? infl->comp->var_name : "") +
           "->i_i" + genNum(infl->num) + ";\n\t";
  };
  if (allocated == count) {
    for (long i = 0; i < count; ++i)
      if (infls[i]->comp != comp || classCells[static_cast<size_t>(i)] != infls[i]->num)
        cross_ref += cell(i);
    return;
  }
  if (count == 0) {
    cross_ref += v + node + (causes ? "->ncause = 0;\n\t" : "->neffet = 0;\n\t") + field +
                 " = NULL;\n\t";
    return;
  }
  if (allocated != 0) cross_ref += "free (" + arr + ");\n\t";
  cross_ref += arr + " = (influence*) new_malloc (" + genNum(count) + "*sizeof (influence));\n\t" +
               v + node + (causes ? "->ncause = " : "->neffet = ") + genNum(count) + ";\n\t";
  if (arr != field) cross_ref += field + " = " + arr + ";\n\t";
  for (long i = 0; i < count; ++i) cross_ref += cell(i);
}

}  // namespace

void genResetNodes() { classNodes.clear(); }

void geneNode(FILE* cpp, FILE* h, Comp* comp, s_variable* var) {
  long k = ++numVar;
  node* nd = var->cGraph;
  std::string name = comp->type + "_n_" + genNum(k);
  if (!in_gen_types) {
    if (nd == nullptr) {
      // Another instance of the type has the node: the class allocates it,
      // and this instance keeps it empty.
      if (!genClassHasNode(comp, static_cast<size_t>(k - 1))) return;
      classNodes[name] = ClassNode();
      genPut(cpp, name + "->ncause = 0;\n\t" + name + "->vcause = NULL;\n\t" + name +
                      "->ti = (influType)0;\n\t" + name + "->neffet = 0;\n\t" + name +
                      "->veffet = NULL;\n\t");
      genPut(h, "\n\tcGraph " + name + ";\n\t");
      return;
    }
    long n = ++numNoeud;
    nodestr += "cG[" + genNum(numGv) + "] = " + comp->var_name + "->" + name + ";\n\t";
    ++numGv;
    ClassNode& cls = classNodes[name];
    cls = ClassNode();
    cls.n = n;
    cls.own = true;
    cls.ti = nd->ti;
    writeSide(cpp, h, comp, 0, n, nd->ncause, nd->vcause, cls);
    writeSide(cpp, h, comp, 1, n, nd->neffet, nd->veffet, cls);
    std::string t;
    if (nd->ncause != 0)
      t += name + "->ncause = " + genNum(nd->ncause) + ";\n\t" + name + "->vcause = j_" +
           genNum(n) + ";\n\t";
    else
      t += name + "->ncause = 0;\n\t" + name + "->vcause = NULL;\n\t";
    t += name + "->ti = (influType)" + genNum(nd->ti) + ";\n\t";
    if (nd->neffet != 0)
      t += name + "->neffet = " + genNum(nd->neffet) + ";\n\t" + name + "->veffet = k_" +
           genNum(n) + ";\n\t";
    else
      t += name + "->neffet = 0;\n\t" + name + "->veffet = NULL;\n\t";
    genPut(cpp, t);
    genPut(h, "\n\tcGraph " + name + ";\n\t");
    return;
  }
  // A later instance: the class was written for the first one.
  auto it = classNodes.find(name);
  const std::string v = comp->var_name + "->";
  if (nd == nullptr) {
    if (it != classNodes.end() && it->second.own) cross_ref += v + var->symbName + "->node = NULL;\n\t";
    return;
  }
  ++numNoeud;
  nodestr += "cG[" + genNum(numGv) + "] = " + comp->var_name + "->" + name + ";\n\t";
  ++numGv;
  if (it == classNodes.end()) return;  // cannot happen: the class has every instance's nodes
  const ClassNode& cls = it->second;
  if (!cls.own) cross_ref += v + var->symbName + "->node = " + v + name + ";\n\t";
  if (cls.ti != nd->ti) cross_ref += v + name + "->ti = (influType)" + genNum(nd->ti) + ";\n\t";
  laterSide(comp, 0, nd->ncause, nd->vcause, name, cls);
  laterSide(comp, 1, nd->neffet, nd->veffet, name, cls);
}
