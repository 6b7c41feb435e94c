// Listings of the continuous runtime: values and variables on standard error
// (for a reader) and on files (bare columns), the record-level listings of
// the tank record against golden files, conditions, expressions and the
// influence line of the component listing.
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "interval_text.h"
#include "tank_record.h"
#include "vk_print.h"

namespace {

// A file that cannot be opened is recorded as a non-fatal failure and yields an empty string, so
// the caller still goes on to its comparison.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(CAUSAL_GOLDEN_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << "missing golden file " << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What body writes on a file stream.
std::string onFile(const std::function<void(FILE*)>& body) {
  // The temporary stream is open for both writing and reading, so the text can be read back after
  // the rewind, and closing it removes the file.
  FILE* f = std::tmpfile();
  body(f);
  std::fflush(f);
  std::rewind(f);
  std::string out;
  // An int rather than a char, so that EOF stays distinct from the byte 0xFF.
  int ch;
  while ((ch = std::fgetc(f)) != EOF) out += static_cast<char>(ch);
  std::fclose(f);
  return out;
}

// Body receives stderr itself, because the printers choose the reader's form by the stream they
// are given; the same call under onFile gives bare columns.
std::string onStderr(const std::function<void(FILE*)>& body) {
  return captureStderr([&] { body(stderr); });
}

TEST(PrintValues, ReaderAndFileForms) {
  struct Row {
    const char* value;
    const char* reader;
    const char* file;
  };
  // On a file an infinite bound becomes plus or minus DBL_MAX at six digits, and the brackets are
  // dropped, so ]1, 2] gives "1 2" and no longer tells open bounds from closed ones.
  const Row rows[] = {
      {"2.5", " =2.5", "2.5"},
      {"-oo", " =-oo", "-1.79769e+308"},
      {"+oo", " =+oo", "1.79769e+308"},
      {"[0, +oo[", " in  [0, +oo[", "0 1.79769e+308"},
      {"]-oo, +oo[", " in ]-oo, +oo[", "-1.79769e+308 1.79769e+308"},
      {"]1, 2]", " in ]1, 2]", "1 2"},
  };
  for (const Row& r : rows) {
    s_Objet o = parseObjet(r.value);
    EXPECT_EQ(onStderr([&](FILE* f) { vk_printObjet(f, &o); }), r.reader) << r.value;
    EXPECT_EQ(onFile([&](FILE* f) { vk_printObjet(f, &o); }), r.file) << r.value;
  }
  // An object of neither kind prints the same text on both streams, with a line break that the
  // other forms lack.
  s_Objet unset{};
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printObjet(f, &unset); }), "type ?\n");
  EXPECT_EQ(onFile([&](FILE* f) { vk_printObjet(f, &unset); }), "type ?\n");
}

TEST(PrintValues, VariableValueInTwoColumnsOnFiles) {
  TankModel m = makeTank();
  // level holds [4.5, 5.5], inflow the real 2, outflow has no value this step.
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printVarValue(f, m.level); }), "  tank.level in  [4.5, 5.5]\n");
  EXPECT_EQ(onFile([&](FILE* f) { vk_printVarValue(f, m.level); }), "4.5 5.5 ");
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printVarValue(f, m.inflow); }), "  tank.inflow =2\n");
  // A real is written twice, so that it fills the same two columns as the bounds of a range.
  EXPECT_EQ(onFile([&](FILE* f) { vk_printVarValue(f, m.inflow); }), "2 2 ");
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printVarValue(f, m.outflow); }), "  tank.outflow ?\n");
  EXPECT_EQ(onFile([&](FILE* f) { vk_printVarValue(f, m.outflow); }), " ? ");
  // The NV form reads newVal, still 0 here, while the plain form above shows the old value [4.5,
  // 5.5].
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printVarValueNV(f, m.level); }), "  tank.level =0\n");
}

TEST(PrintValues, VariableHistory) {
  TankModel m = makeTank();
  m.level->histo[0]->type = OBJ_REAL;
  m.level->histo[0]->val = 3;
  *m.level->histoMes[1] = parseObjet("3.25");
  // Measure cells come first, then the current measure, the value cells and the old and new
  // values. Each cell is followed by " * ", newest index first: histoMes[0] is unset and
  // histoMes[1] is 3.25, then histo[0] is 3 and histo[1] is unset. The line breaks inside a row
  // come from "type ?".
  std::string expected =
      "type ?\n * 3.25 * \nmes: 5.25\n"
      "3 * type ?\n * \nold: 4.5 5.5\nnew: 0";
  EXPECT_EQ(onFile([&](FILE* f) { vk_printVarHistory(f, m.level, m.rt); }), expected);
  // The parameter k has no windows and prints only its old value, without a "new" part.
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printVarHistory(f, m.k, m.rt); }), "\nold:  =0.5");
}

// Every record-level listing, in the order of the shell's keywords.
void allListings(FILE* f, s_runtime* rt) {
  // The golden files hold these listings in this order, so a reordering or an added entry changes
  // both of them.
  void (*const listings[])(FILE*, s_runtime*) = {
      vk_printDic,   vk_printSpace, vk_printInputs, vk_printDisplays, vk_printMeasures, vk_printInits,
      vk_printConds, vk_printRules, vk_printCGraph, vk_printUpdateListvesk, vk_printGlobVs, vk_printGlobCs};
  for (auto listing : listings) {
    listing(f, rt);
    // The separator follows even a listing that prints nothing, which keeps the place of each one
    // visible in the golden text.
    std::fputs("--\n", f);
  }
}

TEST(PrintRuntime, RecordListingsOnStandardError) {
  TankModel m = makeTank();
  EXPECT_EQ(onStderr([&](FILE* f) { allListings(f, m.rt); }), golden("tank_listings_stderr.txt"));
}

TEST(PrintRuntime, RecordListingsOnAFile) {
  TankModel m = makeTank();
  EXPECT_EQ(onFile([&](FILE* f) { allListings(f, m.rt); }), golden("tank_listings_file.txt"));
}

TEST(PrintRuntime, EmptyListsPrintOnlyTheirFrame) {
  TankModel m = makeTank();
  s_runtime* rt = m.rt;
  // Only the counts are cleared and the arrays stay in place, so the printers must go by the
  // counts. The inputs, initialisations and conditions then add nothing to the text.
  rt->ntemp = rt->nuntemp = rt->nin = rt->nit = rt->ncondi = 0;
  EXPECT_EQ(onFile([&](FILE* f) {
              vk_printUpdateListvesk(f, rt);
              vk_printInputs(f, rt);
              vk_printInits(f, rt);
              vk_printConds(f, rt);
            }),
            "\n Untemporal listvesk: \nsize : 0\n");
}

TEST(PrintRuntime, ConditionsOfEveryKind) {
  TankModel m = makeTank();
  s_Condition* t = mkCond();
  // The type codes used below are 1 for a constant, 2 for a comparison, 3 for or, 4 for and, 5 for
  // not and 6 for an atom.
  setCondType(t, 1);
  setCondCTE(t, 1);
  s_Condition* f = mkCond();
  setCondType(f, 1);
  s_Condition* rangeCmp = mkCond();
  setCondType(rangeCmp, 2);
  rangeCmp->var1 = m.level;
  rangeCmp->opr = REL_LE;
  // The last two arguments say whether the lower and upper bounds are closed: 0, 0 prints as ]1,
  // +oo[, with DBL_MAX shown as infinity, and the 1, 1 of inC prints as [0, 1].
  rangeCmp->ob = rangeObj(1, DBL_MAX, 0, 0);
  s_Condition* varCmp = mkCond();
  setCondType(varCmp, 2);
  varCmp->var1 = m.outflow;
  varCmp->opr = REL_NE;
  varCmp->var2 = m.k;
  s_Condition* atom = mkCond();
  setCondType(atom, 6);
  setCondAtom(atom, m.low);
  s_Condition* orC = mkCond();
  setCondType(orC, 3);
  orC->op1 = t;
  orC->op2 = atom;
  s_Condition* andC = mkCond();
  setCondType(andC, 4);
  andC->op1 = f;
  andC->op2 = m.above5;
  s_Condition* notC = mkCond();
  setCondType(notC, 5);
  notC->op1 = varCmp;
  s_Condition* inC = mkCond();
  setCondType(inC, 2);
  inC->var1 = m.level;
  // REL_IN has no sign of its own in the listing; the range follows the variable directly.
  inC->opr = REL_IN;
  inC->ob = rangeObj(0, 1, 1, 1);

  struct Row {
    s_Condition* c;
    const char* reader;
  };
  // A compound condition prints its operands whole, including the newline that ends each one,
  // hence the breaks before " | ", " & " and the closing parenthesis.
  const Row rows[] = {
      {t, "(true)\n"},
      {f, "(false)\n"},
      {m.above5, "(tank.level > 5)\n"},
      {rangeCmp, "(tank.level <= ]1, +oo[)\n"},
      {varCmp, "(tank.outflow != tank.k)\n"},
      {inC, "(tank.level [0, 1])\n"},
      {atom, "(tank.regime=low)\n"},
      {orC, "((true)\n | (tank.regime=low)\n)\n"},
      {andC, "((false)\n & (tank.level > 5)\n)\n"},
      {notC, "(! (tank.outflow != tank.k)\n)\n"},
      {m.lowCond, "(tank.level : ]-oo, 4[+0)\n"},
      {m.midCond, "(tank.level :  [4, 6]+0)\n"},
  };
  // The stream is called s here because f already names the false condition.
  for (const Row& r : rows) EXPECT_EQ(onStderr([&](FILE* s) { vk_printCondition(s, r.c); }), r.reader);
  EXPECT_EQ(onFile([&](FILE* s) { vk_printCondition(s, m.lowCond); }), "(tank.level : -1.79769e+308 4+0)\n");
  EXPECT_EQ(onStderr([](FILE* s) { vk_printCondition(s, nullptr); }),
            "Unable to print condition (NULL Pointer)\n");
}

TEST(PrintRuntime, ConditionValues) {
  TankModel m = makeTank();
  // The values shown come from newVal, so 6 appears although the old value is still [4.5, 5.5].
  m.level->newVal->val = 6;
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printCondValues(f, m.above5); }),
            "(tank.level :   tank.level =6\n > 5)\n");
  s_Condition* cmp = mkCond();
  setCondType(cmp, 2);
  cmp->var1 = m.outflow;
  cmp->opr = REL_GE;
  cmp->var2 = m.k;
  // With deter set, outflow is printed as 0 in two columns, while the second operand k is a single
  // bare 0.5.
  m.outflow->deter = 1;
  EXPECT_EQ(onFile([&](FILE* f) { vk_printCondValues(f, cmp); }), "(tank.outflow : 0 0  >= tank.k : 0.5)\n");
  s_Condition* atom = mkCond();
  setCondType(atom, 6);
  setCondAtom(atom, m.high);
  // The atom's op1 is listed inside its parentheses, before the " | ", with nothing after the bar
  // as no op2 is set. Level still holds the 6 stored above.
  atom->op1 = m.above5;
  EXPECT_EQ(onFile([&](FILE* f) { vk_printCondValues(f, atom); }),
            "(tank.regime=high(tank.level : 6 6  > 5)\n | )\n");
  EXPECT_EQ(onFile([&](FILE* f) { vk_printCondValues(f, m.lowCond); }), "()\n");
}

TEST(PrintRuntime, ExpressionsAndGlobalVariables) {
  s_GVar x{GV_VARIABLE, {nullptr}, nullptr, 0, nullptr, 0, nullptr};
  s_Variable xv{};
  xv.nom = const_cast<char*>("c.x");
  x.uv.var = &xv;
  s_Objet two = parseObjet("2"), unit = parseObjet("[0, 1[");
  s_GVar c2{GV_AUXILIARY, {nullptr}, &two, 0, nullptr, 0, nullptr};
  s_GVar cu{GV_AUXILIARY, {nullptr}, &unit, 0, nullptr, 0, nullptr};
  s_GVar inter{GV_INTERMEDIATE, {nullptr}, nullptr, 0, nullptr, 0, nullptr};
  // The kind decides which member of uv is read: var for a variable, num for an intermediate,
  // which gives the name InTeRm3.
  inter.uv.num = 3;
  s_Expr leafX{EX_LEAF, &x, nullptr, nullptr};
  s_Expr k2{EX_CONSTANT, &c2, nullptr, nullptr};
  s_Expr ku{EX_CONSTANT, &cu, nullptr, nullptr};
  s_Expr power{EX_POWER, nullptr, &leafX, &k2};      // no gv: printed in parentheses
  s_Expr named{EX_TIMES, &inter, &leafX, &ku};       // an intermediate: printed by name
  s_Expr minus{EX_NEGATE, nullptr, &power, nullptr};
  // The left side expands to (-(c.x**2)), while the right stops at InTeRm3 without showing its
  // operands. The root's own variable x appears only in vk_printGContr, as the left side of the
  // equation.
  s_Expr root{EX_MINUS, &x, &minus, &named};
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printExpr(f, &root); }), "(-(c.x**2))-InTeRm3");
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printGContr(f, &root); }), "c.x = (-(c.x**2))-InTeRm3;\n");
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printExpr(f, &ku); }), " in  [0, 1[");
  EXPECT_EQ(onFile([&](FILE* f) { vk_printExpr(f, &ku); }), "0 1");
  // Printed as a variable, the constant shows its range without the " in " that the expression
  // form puts before it.
  EXPECT_EQ(onStderr([&](FILE* f) { vk_printGVar(f, &cu); }), " [0, 1[");

  // A variable in global constraints 0 and 2 lists them from 1.
  long ex[3] = {2, 0, 2};
  // The positions of the non-zero entries count, not their values: 2, 0, 2 marks indices 0 and 2,
  // printed as 1 and 3.
  x.nex = 3;
  x.ex = ex;
  s_GVar* vgv[1] = {&x};
  s_runtime rt{};
  rt.ngv = 1;
  rt.vgv = vgv;
  EXPECT_EQ(onFile([&](FILE* f) { vk_printGlobVs(f, &rt); }), "  c.x: 1 3;\n");
}

TEST(PrintRuntime, InfluenceLineOfTheComponentListing) {
  TankModel m = makeTank();
  s_Influence* drain = m.rt->infl[1];
  // printInfluence takes no stream and writes to standard output, where a range gain appears in
  // the bare form, 0.4 0.6.
  EXPECT_EQ(captureStdout([&] { printInfluence(drain); }),
            "  drain: condition (tank.level > 5)\n tank.level -S-> tank.outflow: gain 0.4 0.6"
            "; delay 1, 2\n; resp. time 0; condHistoLn = 2;\n");
  s_Influence* fill = m.rt->infl[0];
  fill->name[0] = '\0';
  // This kind prints xi and w after the gain, so both need objects; the drain above, of kind S,
  // shows its gain alone. The emptied name leaves just the indentation before the colon.
  fill->it = INFL_DYNAMIC2;
  fill->xi = realObj(0.5);
  fill->w = realObj(1);
  EXPECT_EQ(captureStdout([&] { printInfluence(fill); }),
            "  : tank.inflow -D2-> tank.level: gain 1: xi 0.5: w 1; delay 0, 0\n"
            "; resp. time 3; condHistoLn = 2;\n");
}

}  // namespace
