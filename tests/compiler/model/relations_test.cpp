// Relations between instances: reachability of a type through imports and
// command sources, the copy of the generator's numbers to a later instance
// of a type, and the look-ups of instances, variables and atoms by name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataManager.h"
#include "MapFunc.h"
#include "capture.h"
#include "comp_relations.h"
#include "instances.h"
#include "therm_room.h"
#include "vk_lists.h"

namespace {

Comp* typed(const std::string& type) {
  auto* c = new Comp(type + "1");
  c->type = type;
  c->var_name = type + "1";
  return c;
}

void uses(Comp* c, std::vector<Comp*> imported) { c->imported_comps = new std::vector<Comp*>(imported); }

TEST(Reachability, ImportsChainsCyclesAndCommandSources) {
  Comp* a = typed("A");
  Comp* b = typed("B");
  Comp* c = typed("C");
  Comp* d = typed("D");
  Comp* e = typed("E");
  Comp* src = typed("Src");
  uses(a, {b});
  uses(b, {c});
  uses(d, {e});
  uses(e, {d});  // d and e use each other
  auto* cmd = new CommandVar();
  src->addStateVar(cmd);
  c->cmd_in = new std::vector<CommandVar*>{cmd};  // c receives a command from src
  e->cmd_in = new std::vector<CommandVar*>{cmd};

  struct {
    Comp* from;
    const char* type;
    bool included;
  } const rows[] = {
      {a, "B", true},   {a, "C", true},   {a, "Src", true},  // through b, then c's command source
      {a, "A", false},  {a, "X", false},  {b, "A", false},
      {c, "Src", false},  // a command source alone, without imports, does not count
      {d, "E", true},   {d, "D", true},   {d, "X", false},   // the cycle ends
      {e, "Src", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.from->type + " -> " + r.type);
    EXPECT_EQ(isIncludedInComp(r.from, r.type), r.included);
  }
  EXPECT_TRUE(isCommandComp(c, "Src"));
  EXPECT_FALSE(isCommandComp(a, "Src"));
  for (Comp* x : {a, b, c, d, e, src}) delete x;
}

TEST(Reachability, StringMembership) {
  std::vector<std::string> names = {"t", "u"};
  EXPECT_TRUE(inVector("u", &names));
  EXPECT_FALSE(inVector("v", &names));
  EXPECT_FALSE(inVector("t", nullptr));
}

// The look-ups read the application parser's lists; each test sets them up
// and takes them down.
class Lookups : public testing::Test {
 protected:
  void SetUp() override {
    // R1 uses T1 under the formal name t and H1 under h.
    heater = typed("heater");
    heater->var_name = "H1";
    m.room->argPairs = new std::vector<ArgPair>{{"t", "T1"}, {"h", "H1"}};
    m.room->imported_comps = new std::vector<Comp*>{m.therm, heater};
    variables_disc = new std::vector<std::pair<std::string, StateVar*> >{
        {"T1.mode", m.tMode}, {"R1.mode", m.rMode}, {"t.mode", m.tMode}, {"h.c1", m.c1}};
    comps = new std::vector<s_component*>();
    for (Comp* c : {m.therm, m.room}) {
      auto* rec = new s_component{new std::string(c->type), new std::string(c->var_name), nullptr, c, nullptr};
      comps->push_back(rec);
    }
  }
  void TearDown() override {
    for (s_component* rec : *comps) {
      delete rec->typeName;
      delete rec->varName;
      delete rec;
    }
    delete comps;
    comps = nullptr;
    delete variables_disc;
    variables_disc = nullptr;
    delete heater;
  }
  ThermRoom m;
  Comp* heater = nullptr;
};

TEST_F(Lookups, InstancesByVariableName) {
  EXPECT_EQ(findComp("T1"), m.therm);
  EXPECT_EQ(findComp("R1"), m.room);
  EXPECT_EQ(findComp("thermostat"), nullptr);
}

TEST_F(Lookups, VariablesByFullNameThenThroughEveryImport) {
  EXPECT_EQ(findDiscVariable(m.room, "R1.mode"), m.rMode);
  EXPECT_EQ(findDiscVariable(m.room, "mode"), m.tMode);  // t.mode, the first import
  EXPECT_EQ(findDiscVariable(m.room, "c1"), m.c1);       // h.c1, declared only under the second
  EXPECT_EQ(findDiscVariable(m.room, heater, "c1"), m.c1);
}

TEST_F(Lookups, VariableFoundNowhereIsFatal) {
  const char* report = "Semantics error.\n  \\.\\.\\.variable not found\\.: ";
  EXPECT_EXIT(findDiscVariable(m.room, "level"), testing::ExitedWithCode(1),
              std::string(report) + "level\n");
  EXPECT_EXIT(findDiscVariable(m.room, m.therm, "c1"), testing::ExitedWithCode(1),
              std::string(report) + "c1\n");
  // A component that imports nothing, or none at all, ends the search.
  EXPECT_EXIT(findDiscVariable(m.therm, "c1"), testing::ExitedWithCode(1), std::string(report) + "c1\n");
  EXPECT_EXIT(findDiscVariable(nullptr, "c1"), testing::ExitedWithCode(1), std::string(report) + "c1\n");
}

TEST_F(Lookups, AtomsByIdAndUnknownNames) {
  EXPECT_EQ(findAtom("T1.mode=on", nullptr), m.at("T1.mode=on"));
  EXPECT_EQ(findAtom("R1.mode=unknown", m.therm), m.at("R1.mode=unknown"));
  EXPECT_EQ(findAtom("T1.mode=melted", nullptr), nullptr);
  EXPECT_EXIT(findAtom("X9.mode=on", nullptr), testing::ExitedWithCode(1),
              "variable not found\\.: X9\\.mode\n");
}

// Expression records made by hand: leaf and constant nodes hold a gVar.
struct ExprPool {
  std::vector<s_expr*> exprs;
  std::vector<s_gVar*> gvars;
  ~ExprPool() {
    for (s_expr* e : exprs) delete e;
    for (s_gVar* g : gvars) delete g;
  }
  s_expr* node(exprType tex, long num, s_expr* op1 = nullptr, s_expr* op2 = nullptr, long gvNum = -1) {
    auto* e = new s_expr{};
    e->tex = tex;
    e->num = num;
    e->op1 = op1;
    e->op2 = op2;
    if (gvNum >= 0) {
      auto* g = new s_gVar{};
      g->num = gvNum;
      gvars.push_back(g);
      e->gv = g;
    }
    exprs.push_back(e);
    return e;
  }
  // -(leaf + constant), numbered from base.
  s_expr* tree(long base) {
    return node(EXPR_NEG, base,
                node(EXPR_PLUS, base + 1, node(EXPR_LEAF, base + 2, nullptr, nullptr, base + 3),
                     node(EXPR_CONST, base + 4, nullptr, nullptr, base + 5)));
  }
};

std::vector<long> numbers(s_expr* e) {
  if (e == nullptr) return {};
  std::vector<long> out = {e->num};
  if (e->gv != nullptr) out.push_back(e->gv->num);
  for (s_expr* op : {e->op1, e->op2})
    for (long n : numbers(op)) out.push_back(n);
  return out;
}

TEST(ExpressionRenumbering, TreesCopyNodeAndLeafNumbers) {
  ExprPool pool;
  s_expr* src = pool.tree(10);
  s_expr* dst = pool.tree(0);
  updateExprNum(dst, src);
  EXPECT_EQ(numbers(dst), (std::vector<long>{10, 11, 12, 13, 14, 15}));
  updateExprNum(nullptr, src);  // nothing to copy into
}

class Renumbering : public testing::Test {
 protected:
  void SetUp() override { DataManager::active_comps->clear(); }
  void TearDown() override { DataManager::active_comps->clear(); }

  // Gives c the room's two transitions, one with a mapping function over
  // the expression e, and the two conditions as constraints.
  void shape(ThermRoom& f, s_expr* mapped, s_listveskExpr* cstrs) {
    f.addTransition(f.room, {{f.at("R1.mode=closed"), true}}, {{f.at("R1.mode=open"), true}}, "Nominal", 0.99);
    Transition* t = f.addTransition(f.room, {{f.at("R1.mode=open"), true}}, {{f.at("R1.mode=closed"), true}},
                                    "Nominal", 0.99);
    assignments.push_back(new s_mapfVar{nullptr, nullptr, mapped});
    std::vector<s_mapfVar*> vars = {assignments.back()};
    mappings.push_back(new MapFunc(&vars));
    t->mf = new std::vector<MapFunc*>{mappings.back()};
    f.room->condCstrs = cstrs;
  }
  ~Renumbering() override {
    for (MapFunc* mf : mappings) delete mf;
    for (s_mapfVar* a : assignments) delete a;
  }
  std::vector<s_mapfVar*> assignments;
  std::vector<MapFunc*> mappings;
};

TEST_F(Renumbering, LaterInstanceTakesTheModelInstancesNumbers) {
  ExprPool pool;
  ThermRoom model, later;
  later.room->setName("room2");
  later.room->var_name = "R2";
  DataManager& registry = theRegistry();
  registry.addComp(model.therm);
  registry.addComp(model.room);

  s_listveskExpr m2{pool.tree(40), nullptr}, m1{pool.tree(30), &m2};
  s_listveskExpr l2{pool.tree(0), nullptr}, l1{pool.tree(0), &l2};
  shape(model, pool.tree(20), &m1);
  shape(later, pool.tree(0), &l1);
  for (int i = 0; i < 2; ++i) {
    Transition* t = (*model.room->transitions)[i];
    t->genNum = 4 + i;
    t->pre->index = 10 + i;
    t->post->index = 20 + i;
  }

  updateEltsNum(later.room);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Transition* t = (*later.room->transitions)[i];
    EXPECT_EQ(t->genNum, 4 + i);
    EXPECT_EQ(t->pre->index, 10 + i);
    EXPECT_EQ(t->post->index, 20 + i);
  }
  EXPECT_EQ(numbers(assignments[1]->e), (std::vector<long>{20, 21, 22, 23, 24, 25}));
  EXPECT_EQ(numbers(l1.expr), (std::vector<long>{30, 31, 32, 33, 34, 35}));
  EXPECT_EQ(numbers(l2.expr), (std::vector<long>{40, 41, 42, 43, 44, 45}));

  // The model instance itself keeps its numbers.
  updateEltsNum(model.room);
  EXPECT_EQ((*model.room->transitions)[1]->genNum, 5);
  EXPECT_EQ(numbers(m1.expr), (std::vector<long>{30, 31, 32, 33, 34, 35}));
}

TEST_F(Renumbering, ConstraintVariablesFollowOwnerTypeOrAuxiliaryRule) {
  ThermRoom model, later;
  later.room->var_name = "R2";
  DataManager& registry = theRegistry();
  registry.addComp(model.room);
  s_variable x{}, y{};
  // Model: an auxiliary, x of the room, y of the thermostat, another auxiliary.
  s_gVar g1{}, g2{}, g3{}, g4{};
  g1.num = 7, g1.aux = 1;
  g2.num = 8, g2.var = &x, g2.comp = model.room;
  g3.num = 9, g3.var = &y, g3.comp = model.therm;
  g4.num = 10, g4.aux = 2;
  s_listveskGVar m4{&g4, nullptr}, m3{&g3, &m4}, m2{&g2, &m3}, m1{&g1, &m2};
  // Later instance: x of its room, then an auxiliary.
  s_gVar c1{}, c2{};
  c1.var = &x, c1.comp = later.room;
  c2.aux = 1, c2.comp = later.therm;
  s_listveskGVar l2{&c2, nullptr}, l1{&c1, &l2};
  model.room->gVars = &m1;
  later.room->gVars = &l1;

  updateEltsNum(later.room);
  // g1 (an auxiliary) does not fit c1 (a variable): the cursor stays; g2
  // fits c1; g3 (a variable) does not fit c2 (an auxiliary of the same
  // owner type); g4 (an auxiliary without owner) fits c2.
  EXPECT_EQ(c1.num, 8);
  EXPECT_EQ(c2.num, 10);
}

TEST_F(Renumbering, TypeWithoutRegisteredInstanceChangesNothing) {
  ThermRoom model;
  DataManager& registry = theRegistry();
  registry.addComp(model.therm);
  Transition* t = model.addTransition(model.room, {{model.at("R1.mode=closed"), true}},
                                      {{model.at("R1.mode=open"), true}}, "Nominal", 0.99);
  EXPECT_EQ(captureStdout([&] { updateEltsNum(model.room); }),
            "can't find the component from which the class has been generated: room\n");
  EXPECT_EQ(t->genNum, -1);
}

}  // namespace
