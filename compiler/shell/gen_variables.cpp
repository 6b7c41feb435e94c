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

// Writes C++ source text for a component class: one routine emits the allocation and field set-up
// of a variable, another wires that variable's node to its influences. Both advance the shared
// counter numVar and build names from it, so they must meet the variables in the same order from
// the same start for the node names to agree. Links that the class text cannot settle are gathered
// in cross_ref, and table entries in nodestr, as text that goes through the instance's var_name.
// While in_gen_types is set, the node code adds only to those two strings and leaves the class
// text alone.
long genWindowCells(const s_variable* var) { return delaySteps(var->maxDelay, timeStep) + twc; }

// The value objects become locals of the generated code, reachable later only through the fields
// of the variable, which is the one member declared here in the header text. The objects are
// therefore written first and the assignments that point to them last.
void geneVariable(FILE* cpp, FILE* h, Comp* comp, s_variable* var) {
  long k = ++numVar;
  std::string ks = genNum(k);
  bool param = var->param != 0;
  std::string p = param ? "x" : "d";
  std::string obj = p + "_" + ks;
  s_objet* dom = var->dom != nullptr ? var->dom->obj : nullptr;
  genPut(cpp, "\n\tobjet " + obj + "=  (objet) new_malloc(sizeof(s_Objet));\n\t");
  // A range domain is copied with its two bounds and their closed flags as type 2. Anything else
  // becomes type 1 with the value in the first slot, 0.0 when the domain is missing or not a real.
  // For a parameter this object is x_<k>, its own value; otherwise it is d_<k>, its domain.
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
  // Next free suffix for a range local. Suffix 0 is taken above, and a non-parameter also takes 1
  // and 2 for x and y. With k = 4, a measured parameter gets r_41 for z_4 and a measured
  // non-parameter gets r_43. The suffix stays a single digit, so r_<k><j> cannot coincide with the
  // name of another variable.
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
  // One length serves all four arrays (values, measures, low and high alarms), because the
  // variable records a single histoLn. If the delay takes 5 steps and twc is 3, each array has 8
  // cells.
  long cells = genWindowCells(var);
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
  // A parameter has no y object and no domain object, so newVal and dom must be NULL here; naming
  // y_<k> or d_<k> would refer to locals that were never written.
  if (param)
    t += s + "->cst = 1;\n\t" + s + "->dom = NULL;\n\t" + s + "->deter = 0;\n\t" + s +
         "->oldVal = x_" + ks + ";\n\t" + s + "->newVal = NULL;\n\t";
  else
    t += s + "->cst = 0;\n\t" + s + "->dom = d_" + ks + ";\n\t" + s + "->deter = 0;\n\t" + s +
         "->oldVal = x_" + ks + ";\n\t" + s + "->newVal = y_" + ks + ";\n\t";
  t += s + (measured ? "->mesVal = z_" + ks : std::string("->mesVal = NULL")) + ";\n\t";
  t += "resetVarAlarms (" + s + ");\n\t" + s + "->histoMisb = NULL;\n\t";
  std::string node = comp->type + "_n_" + ks;
  // Only the allocation is written here. The member's declaration and its cause and effect fields
  // come from geneNode, which tests the same cGraph pointer.
  if (var->cGraph != nullptr)
    t += node + " = (cGraph) new_malloc (sizeof (s_CGraph));\n\t" + s + "->node = " + node +
         ";\n\t";
  else
    t += s + "->node = NULL;\n\t";
  // Must follow the same test as the allocation above: with no cells, m, o, u and w do not exist
  // in the generated code.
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

// The side counts of each node as the class allocates them, by node name
// and side: a later instance whose node has other counts (its neighbours
// differ) gets its side rebuilt by the cross references.
std::map<std::string, long> classSideCounts;

// One side of a node: the array name (j or k), its influences.
void nodeSide(FILE* cpp, FILE* h, Comp* comp, const std::string& arr, long n, long count,
              s_influence** infls, const std::string& node) {
  const bool writing = !in_gen_types;
  std::string a = arr + "_" + genNum(n);
  const std::string key = node + "/" + arr;
  // The key holds the node name, which is built from the component type and not the instance, so a
  // later instance of the type finds the counts its class was written with.
  if (writing) classSideCounts[key] = count;
  if (!writing) {
    auto it = classSideCounts.find(key);
    long allocated = it == classSideCounts.end() ? 0 : it->second;
    // The class allocates for its own count. If it wrote 2 causes and this instance has 3, the
    // cross references free the array, allocate 3 cells, set ncause to 3 and fill all three, so
    // the loop below is not needed.
    if (allocated != count) {
      const std::string v = comp->var_name + "->";
      const bool causes = arr == "j";
      if (count == 0) {
        cross_ref += v + node + (causes ? "->ncause = 0;\n\t" : "->neffet = 0;\n\t") + v + node +
                     (causes ? "->vcause = NULL;\n\t" : "->veffet = NULL;\n\t");
        return;
      }
      if (allocated != 0) cross_ref += "free (" + v + a + ");\n\t";
      cross_ref += v + a + " = (influence*) new_malloc (" + genNum(count) +
                   "*sizeof (influence));\n\t" + v + node + (causes ? "->ncause = " : "->neffet = ") +
                   genNum(count) + ";\n\t" + v + node + (causes ? "->vcause = " : "->veffet = ") + v +
                   a + ";\n\t";
      for (long i = 0; i < count; ++i)
        cross_ref += v + a + "[" + genNum(i) + "] = " +
                     (infls[i]->comp != nullptr ? infls[i]->comp->var_name : "") + "->i_i" +
                     genNum(infls[i]->num) + ";\n\t";
      return;
    }
  }
  if (count == 0) return;
  if (writing) {
    genPut(h, "influence* " + a + ";\n\t");
    genPut(cpp, a + " = (influence*) new_malloc (" + genNum(count) + "*sizeof (influence));\n\t");
  }
  for (long i = 0; i < count; ++i) {
    s_influence* infl = infls[i];
    Comp* o = infl->comp;
    std::string cell = a + "[" + genNum(i) + "]";
    // An influence of the component itself is reached by its member name, so the class text fills
    // the cell and a later instance adds nothing.
    if (o == comp) {
      if (writing) genPut(cpp, cell + " = i_i" + genNum(infl->num) + ";\n\t");
    } else if (o != nullptr && o->generated && writing && !isIncludedInComp(o, comp->type)) {
      // The class text can reach another component only through the name findCorresDef gives it,
      // and only when that one is already generated and not included in this type.
      genPut(cpp, cell + " = " + comp->findCorresDef(o->var_name) + "->i_i" + genNum(infl->num) +
                      ";\n\t");
    } else {
      // Otherwise the cell is filled through the instances' names. The class text sets it to NULL,
      // so it holds no stray pointer until the cross reference runs.
      cross_ref += comp->var_name + "->" + cell + " = " + (o != nullptr ? o->var_name : "") +
                   "->i_i" + genNum(infl->num) + ";\n\t";
      if (writing) genPut(cpp, cell + " = NULL;\n\t");
    }
  }
}

}  // namespace

void geneNode(FILE* cpp, FILE* h, Comp* comp, s_variable* var) {
  // Counted before the test for a node, since geneVariable also numbers variables without one;
  // skipping them would shift every later node name.
  long k = ++numVar;
  node* nd = var->cGraph;
  if (nd == nullptr) return;
  long n = ++numNoeud;
  std::string name = comp->type + "_n_" + genNum(k);
  // Each instance needs its own table entry, so this is added even when the class text is already
  // written.
  nodestr += "cG[" + genNum(numGv) + "] = " + comp->var_name + "->" + name + ";\n\t";
  ++numGv;
  nodeSide(cpp, h, comp, "j", n, nd->ncause, nd->vcause, name);
  nodeSide(cpp, h, comp, "k", n, nd->neffet, nd->veffet, name);
  if (in_gen_types) return;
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
  // Written after both sides, since the text assigns the j and k arrays that nodeSide's text
  // allocates.
  genPut(cpp, t);
  genPut(h, "\n\tcGraph " + name + ";\n\t");
}
