// The tail of the runtime start-up file: the cross references, the tables of
// the continuous runtime record (each table zeroed where the runtime reads
// it before writing it), the record itself, and the globals the runtime
// reads; or, for a discrete-only model, the short tail. Closes both files.
#include <string>

#include "Comp.h"
#include "DataManager.h"
#include "def_state.h"
#include "gen_state.h"
#include "mdl_parser.h"
#include "qor_conf.h"
#include "runtime_head.h"
#include "vk_cgraph.h"
#include "vk_lists.h"

namespace {

// Gives one statement of the generated start-up code, ending in a newline and a tab so that
// results can be concatenated directly: entry("dico", 0, "p1->x") gives "dico[0] = p1->x;".
std::string entry(const std::string& table, long index, const std::string& value) {
  return table + "[" + genNum(index) + "] = " + value + ";\n\t";
}

// Writes one statement per element rather than a generated loop, so the text grows with count; a
// count of 0 gives an empty string.
std::string zeroed(const std::string& table, long count) {
  std::string t;
  for (long i = 0; i < count; ++i) t += table + "[" + genNum(i) + "] = 0;\n\t";
  return t;
}

// Turns a full name into an access through the instance pointer: "p1.x" becomes "p1->x". Only the
// first dot is replaced, so "a.b.c" gives "a->b.c", and a name without a dot comes back unchanged.
// full must not be null.
std::string qualified(const char* full) {
  std::string s = full;
  std::string::size_type dot = s.find('.');
  if (dot == std::string::npos) return s;
  return s.substr(0, dot) + "->" + s.substr(dot + 1);
}

// fclose flushes what is still buffered, so a write error can show up only here; that is why its
// result also sets genFileFailed. Nulling both pointers makes a second call harmless and makes a
// late genPut mark a failure instead of using a closed stream.
void closeRuntimeFiles() {
  if (runT != nullptr && std::fclose(runT) != 0) genFileFailed = true;
  if (runH != nullptr && std::fclose(runH) != 0) genFileFailed = true;
  runT = runH = nullptr;
}

// Callers build both texts before the choice is made, so neither argument may depend on the table
// being present.
std::string block(bool present, const std::string& text, const std::string& empty) {
  return present ? text : empty;
}

}  // namespace

// Collects the source text in f and the header text in h, and writes both only at the end. The
// accumulators and counters must be complete by then, so this runs after the last component is
// generated. The text continues a function body that is already open in runT. The result is 0 even
// when a write fails; genFileFailed carries the failure.
int qorGenerateRunT() {
  const std::string& ap = appliName;
  const std::string r = ap + "_rt";
  std::string f, h;
  // The fix-ups come first, so in the generated program they run before the tables are filled.
  if (!cross_ref.empty()) f += "/* cross-reference code */\n\t" + cross_ref;
  h += "\n\tvariable* dico;\n";
  // The table is sized by numVarG but filled by the loop below, which counts with nd. Both must
  // cover the same variables, or the generated code would write outside dico.
  f += "\n\tdico = (variable*) new_malloc (" + genNum(numVarG) + "*sizeof (variable));\n\t";

  // Each table has its own running index, so its entries are packed from 0. If x is display only
  // and y is input and display, the result is display[0] = x, input[0] = y, display[1] = y.
  std::string dico, input, measure, display, influ, temporal, untemporal;
  long nd = 0, ni = 0, nm = 0, ndp = 0, nif = 0, nt = 0, nu = 0;
  for (auto& e : *DataManager::active_comps) {
    Comp* c = e.second;
    std::string inst = c->var_name + "->";
    for (s_variable* v : *c->variables) {
      std::string name = inst + v->symbName;
      dico += entry("dico", nd++, name);
      if (v->inter & INTER_INPUT) input += entry("input", ni++, name);
      if (v->inter & INTER_MEASURE) measure += entry("measure", nm++, name);
      if (v->inter & INTER_DISPLAY) display += entry("display", ndp++, name);
    }
    // Influences are numbered across components, in the same component order as the variables. nif
    // should end equal to numInfluG, which sizes influ, condin and condout.
    for (s_influence* i : *c->influences)
      influ += entry("influ", nif++, inst + "i_" + (i->symbName != nullptr ? i->symbName : ""));
  }
  // These lists span components and give only the variable's full name, so the instance pointer is
  // recovered from the part before the dot.
  for (s_listveskVar* l = temporalListvesk; l != nullptr; l = l->next)
    temporal += entry("temporal", nt++, qualified(l->var->nom));
  for (s_listveskVar* l = untemporalListvesk; l != nullptr; l = l->next)
    untemporal += entry("untemporal", nu++, qualified(l->var->nom));
  // The three interface counts stay for execute (gen_state.h).
  numInput = listveskVarLn(inputListvesk);
  // The entries above were chosen by the variables' inter bits, but the allocations below use
  // these list lengths. A variable must therefore be in a list exactly when its bit is set, or the
  // table and its count disagree.
  numDisplay = listveskVarLn(displayListvesk);
  numMeasure = listveskVarLn(measureListvesk);
  long numTemporal = listveskVarLn(temporalListvesk), numUntemporal = listveskVarLn(untemporalListvesk);
  f += dico;
  // With no inputs, neither the global nor its allocation is written. The record part repeats the
  // same test and then writes NULL, so it does not name an undeclared table.
  if (numInput != 0) {
    h += "variable* input;\n";
    f += "\n\tinput = (variable*) new_malloc (" + genNum(numInput) + "*sizeof (variable));\n\t" +
         input;
    h += "double* inval;\n";
    f += "inval = NULL;\n\t";
  }
  if (numDisplay != 0) {
    std::string n = genNum(numDisplay);
    h += "variable* display;\n";
    f += "\n\tdisplay = (variable*) new_malloc (" + n + "*sizeof (variable));\n\t" + display;
    h += "double* dinfval;\ndouble* dsupval;\n";
    f += "dinfval = (double*) new_malloc (" + n + "*sizeof(double));\n\tdsupval = (double*) new_malloc (" +
         n + "*sizeof(double));\n\t" + zeroed("dinfval", numDisplay) + zeroed("dsupval", numDisplay);
  }
  if (numMeasure != 0) {
    std::string n = genNum(numMeasure);
    h += "variable* measure;\n\t";
    f += "\n\tmeasure = (variable*) new_malloc (" + n + "*sizeof (variable));\n\t" + measure;
    h += "double* mesval;\nlong* lowalarm;long* highalarm;\nlong* meslowmisb;\nlong* meshighmisb;\nlong* mesmisb;\n";
    f += "mesval = NULL;\n\t";
    for (const char* a : {"lowalarm", "highalarm", "meslowmisb", "meshighmisb", "mesmisb"})
      f += std::string(a) + " = (long*) new_malloc(" + n + "*sizeof (long));\n\t";
    // The five arrays run parallel to measure: index i is the same variable in each. The
    // statements are grouped by variable, so all five get element 0 before any gets element 1.
    for (long i = 0; i < numMeasure; ++i)
      for (const char* a : {"lowalarm", "highalarm", "meslowmisb", "meshighmisb", "mesmisb"})
        f += std::string(a) + "[" + genNum(i) + "] = 0;\n\t";
  }
  if (numTemporal != 0) {
    h += "variable* temporal;\n\t";
    f += "temporal = (variable*) new_malloc (" + genNum(numTemporal) + "*sizeof (variable));\n\t" +
         temporal;
  }
  if (numUntemporal != 0) {
    h += "variable* untemporal;\n\t";
    f += "untemporal = (variable*) new_malloc (" + genNum(numUntemporal) +
         "*sizeof (variable));\n\t" + untemporal;
  }
  // Presence is tested on the list here but on numInfluG in the record, so the two must be empty
  // together. The same holds for the init, gV, aC and aG tables and their counters.
  if (influListvesk != nullptr) {
    std::string n = genNum(numInfluG);
    h += "influence* influ;\n\t";
    f += "\n\tinflu = (influence*) new_malloc (" + n + "*sizeof (influence));\n\t" + influ;
    h += "long* condin;\n\tlong* condout;\n\t";
    f += "condin = (long*) new_malloc (" + n + "*sizeof (long));\n\tcondout = (long*) new_malloc (" + n +
         "*sizeof (long));\n\t" + zeroed("condin", numInfluG) + zeroed("condout", numInfluG);
  }
  // condstr was filled while the components were generated, so only the allocation has to be
  // placed in front of it. The node, init, gVar and expression tables work the same way.
  if (numConditions != 0) {
    h += "condition* condi;\n\t";
    f += "condi = (condition*) new_malloc (" + genNum(numConditions) + "*sizeof (condition));\n\t" +
         condstr;
  }
  if (numNoeudG != 0) {
    h += "cGraph* cG;\n\t";
    f += "cG = (cGraph*) new_malloc (" + genNum(numNoeudG) + "*sizeof (cGraph));\n\t" + nodestr;
  }
  if (initListvesk != nullptr) {
    h += "initVar* init;\n\t";
    f += "init = (initVar*) new_malloc (" + genNum(numInit) + "*sizeof (initVar));\n\t" + initstr;
  }
  if (gVarListvesk != nullptr) {
    h += "gVar* gV;\n\t";
    f += "gV = (gVar*) new_malloc (" + genNum(numGVarSV) + "*sizeof (gVar));\n\t" + gvarstr;
  }
  if (condCListvesk != nullptr) {
    std::string n = genNum(numCondC);
    h += "expr* aC;\n\tlong inAc;\n\t";
    // vals is a local of the generated function; the record's valSpc field is what keeps the array
    // reachable after that function returns.
    f += "aC = (expr*) new_malloc (" + n + "*sizeof (expr));\n\t" + condcstr +
         "long* vals = (long*) new_malloc (" + n + "*sizeof (long));\n\t" + zeroed("vals", numCondC) +
         "long* inAc = (long*) new_malloc (" + n + "*sizeof (long));\n\t" + zeroed("inAc", numCondC);
  }
  if (numMFExpr != 0) {
    h += "expr* aMF;\n\t";
    f += "expr* aMF = (expr*) new_malloc (" + genNum(numMFExpr) + "*sizeof (expr));\n\t" + mfexprstr;
  }
  if (globCListvesk != nullptr) {
    std::string n = genNum(numGlobC);
    h += "expr* aG;\n\tlong inAg;\n\t";
    f += "expr* aG = (expr*) new_malloc (" + n + "*sizeof (expr));\n\t" + globstr +
         "long* inAg = (long*) new_malloc (" + n + "*sizeof (long));\n\t" + zeroed("inAg", numGlobC);
  }
  h += "runtime " + r + ";\n" + "runtime tirva_rt;\n";
  f += r + " = (runtime) new_malloc (sizeof (s_runtime));\n\t";
  // Prefix of each field assignment: an application named tank gives "tank_rt->".
  const std::string p = r + "->";
  // The application name is a copy the record owns, never a literal.
  f += p + "appli = mkString(\"" + ap + "\");\n\t" + p + "num = 0;\n\t" + p + "ts = " +
       genG(timeStep) + ";\n\t" + p + "dts = 0;\n\t" + p + "twc = " + genNum(twc) + ";\n\t" + p +
       "nvar = " + genNum(numVarG) + ";\n\t" + p + "dico = dico;\n\t";
  f += block(numInput != 0,
             p + "nin = " + genNum(numInput) + ";\n\t" + p + "in = input;\n\t" + p + "inval = inval;\n\t",
             p + "nin = 0;\n\t" + p + "in = NULL;\n\t" + p + "inval = NULL;\n\t");
  // ndispall and dispall start at 0 and NULL in both cases; only the other display fields depend
  // on the table.
  f += block(numDisplay != 0,
             p + "ndisp = " + genNum(numDisplay) + ";\n\t" + p + "disp = display;\n\t" + p +
                 "dispinfval = dinfval;\n\t" + p + "dispsupval = dsupval;\n\t" + p +
                 "ndispall = 0;\n\t" + p + "dispall = NULL;\n\t",
             p + "ndisp = 0;\n\t" + p + "disp = NULL;\n\t" + p + "dispinfval = NULL;\n\t" + p +
                 "dispsupval = NULL;\n\t" + p + "ndispall = 0;\n\t" + p + "dispall = NULL;\n\t");
  // The last three globals carry a mes prefix that the fields lack: meslowmisb goes to lowmisb,
  // meshighmisb to highmisb and mesmisb to misb.
  f += block(numMeasure != 0,
             p + "nmes = " + genNum(numMeasure) + ";\n\t" + p + "mes = measure;\n\t" + p +
                 "mesval = mesval;\n\t" + p + "lowalarm = lowalarm;\n\t" + p +
                 "highalarm = highalarm;\n\t" + p + "lowmisb = meslowmisb;\n\t" + p +
                 "highmisb = meshighmisb;\n\t" + p + "misb = mesmisb;\n\t",
             p + "nmes = 0;\n\t" + p + "mes = NULL;\n\t" + p + "mesval = NULL;\n\t" + p +
                 "lowalarm = NULL;\n\t" + p + "highalarm = NULL;\n\t" + p + "lowmisb = NULL;\n\t" +
                 p + "highmisb = NULL;\n\t" + p + "misb = NULL;\n\t");
  f += block(numTemporal != 0,
             p + "ntemp = " + genNum(numTemporal) + ";\n\t" + p + "temp = temporal;\n\t",
             p + "ntemp = 0;\n\t" + p + "temp = NULL;\n\t");
  f += block(numUntemporal != 0,
             p + "nuntemp = " + genNum(numUntemporal) + ";\n\t" + p + "untemp = untemporal;\n\t",
             p + "nuntemp = 0;\n\t" + p + "untemp = NULL;\n\t");
  f += block(numInfluG != 0,
             p + "nifl = " + genNum(numInfluG) + ";\n\t" + p + "infl = influ;\n\t" + p +
                 "condin = condin;\n\t" + p + "condout = condout;\n\t",
             p + "nifl = 0;\n\t" + p + "infl = NULL;\n\t" + p + "condin = NULL;\n\t" + p +
                 "condout = NULL;\n\t");
  f += block(numNoeudG != 0, p + "ncg = " + genNum(numNoeudG) + ";\n\t" + p + "cg = cG;\n\t",
             p + "ncg = 0;\n\t" + p + "cg = NULL;\n\t");
  f += p + "maxDepth = " + genNum(maxDepth) + ";\n\t";
  f += block(numInit != 0, p + "nit = " + genNum(numInit) + ";\n\t" + p + "iv = init;\n\t",
             p + "nit = 0;\n\t" + p + "iv = NULL;\n\t");
  f += block(numGVarSV != 0, p + "ngv = " + genNum(numGVarSV) + ";\n\t" + p + "vgv = gV;\n\t",
             p + "ngv = 0;\n\t" + p + "vgv = NULL;\n\t");
  f += block(numGlobC != 0,
             p + "ngc = " + genNum(numGlobC) + ";\n\t" + p + "glc = aG;\n\t" + p + "inag = inAg;\n\t",
             p + "ngc = 0;\n\t" + p + "glc = NULL;\n\t" + p + "inag = NULL;\n\t");
  f += block(numCondC != 0,
             p + "ncdc = " + genNum(numCondC) + ";\n\t" + p + "cdc = aC;\n\t" + p +
                 "valSpc = vals;\n\t" + p + "inac = inAc;\n\t",
             p + "ncdc = 0;\n\t" + p + "cdc = NULL;\n\t" + p + "valSpc = NULL;\n\t" + p +
                 "inac = NULL;\n\t");
  f += block(numMFExpr != 0, p + "nmfc = " + genNum(numMFExpr) + ";\n\t" + p + "mfc = aMF;\n\t",
             p + "nmfc = 0;\n\t" + p + "mfc = NULL;\n\t");
  // condi names both a field and a global, so "condi = condi" after the prefix copies the global
  // table into the record. Without conditions that global is not declared, hence the NULL.
  f += p + "inited = 0;\n\t" + p + "runGC = 0;\n\t" + p + "cumTime = 0;\n\t" + p + "prec = 0;\n\t" +
       p + "onlyFaultIso = 0;\n\t" + p + "numMisb = 0;\n\t" + p + "numOk = 0;\n\t" + p +
       "mbVA = NULL;\n\t" + p + "okVA = NULL;\n\t" + p + "sfVA = NULL;\n\t" + p +
       "oldNumMisb = 0;\n\t" + p + "oldMisbVarArray = NULL;\n\t" + p + "numNodesHST = 0;" + p +
       "ncondi = " + genNum(numConditions) + ";\n\t" + p +
       (numConditions != 0 ? "condi = condi;\n\t" : "condi = NULL;\n\t");
  f += p + "bridgeEvents = NULL;\n\t" + p + "bridgeConds = NULL;\n\t" + p +
       "bridgeTransitions = NULL;" + p + "bridgeConflicts = NULL;\n\t";
  // The arrow binds tighter than the ampersand, so each call gets the address of a field inside
  // the record, which must already be allocated.
  f += "createLeafListvesk (&" + p + "HSTree);\n\tcreateConflictSet (&" + p +
       "softConflictListvesk);\n\t" + p + "diagOut = NULL;\n\t";
  // The brace ends the start-up function; what follows is at file scope.
  f += "\n/* remove next line if linking several applications \t\t       together */\ntirva_rt=" + r +
       ";\n\t}";
  f += std::string("\nbool env_opti = ") + (qor_evlps_opti ? "1" : "0") + ";\n";
  // These are definitions, so a program may link only one such generated file.
  f += "long guards_int = " + genNum(guards_int) + ";\n\tint Trajectory::twd = " + genNum(twd) +
       ";\n\tlong h_pi = " + genNum(pi) + ";\n\tstring model_name = \"" + ap + "\";\n\t";
  genPut(runT, f);
  genPut(runH, h);
  closeRuntimeFiles();
  return 0;
}

// Writes no tables and no record: both runtime globals are set to NULL. Fix-ups are still needed,
// since atoms and conditions can also cross instances.
void geneDiscreteTail() {
  const std::string& ap = appliName;
  const std::string r = ap + "_rt";
  std::string f;
  if (!cross_ref.empty()) f += "/* cross-reference code */\n\t" + cross_ref;
  genPut(runH, "runtime " + r + ";\nruntime tirva_rt;\n");
  f += r + " = NULL;\ntirva_rt = " + r + ";\n}\nlong guards_int = " + genNum(guards_int) +
       ";\n\tint Trajectory::twd = " + genNum(twd) + ";\n\tlong h_pi = " + genNum(pi) + ";\n\t" +
       "\nbool env_opti = " + (qor_evlps_opti ? "1" : "0") + ";\n" + "string model_name = \"" + ap +
       "\";\n\t";
  genPut(runT, f);
  closeRuntimeFiles();
}
