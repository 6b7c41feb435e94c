// The creation order of bound instances and the creation blocks of the
// start-up file's head, on instances built by hand: each instance's imports
// are set when it is bound, as the behaviour pass sets them.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Comp.h"
#include "runtime_head.h"

namespace {

struct Binding {
  std::string var;                // instance; its type is "t" + var
  std::vector<std::string> args;  // after the display name
  std::vector<std::string> uses;  // instances it imports
};

// Binds the instances in the order given and returns the creation order.
std::string rank(const std::vector<Binding>& bindings) {
  std::map<std::string, s_component*> recs;
  for (const Binding& b : bindings) {
    auto* c = new Comp(b.var);
    c->type = "t" + b.var;
    c->var_name = b.var;
    recs[b.var] = new s_component{new std::string(c->type), new std::string(b.var),
                                  new std::string(b.var), c, nullptr};
  }
  delete oco;
  oco = new std::vector<s_component*>();
  for (const Binding& b : bindings) {
    s_component* rec = recs[b.var];
    rec->args = new std::vector<std::string>(b.args);
    rec->comp->imported_comps = new std::vector<Comp*>();
    for (const std::string& u : b.uses) rec->comp->imported_comps->push_back(recs[u]->comp);
    rankComponents(rec);
  }
  std::string order;
  for (s_component* c : *oco) order += *c->varName;
  return order;
}

TEST(RankComponents, CreationOrderKeepsEveryBoundInstanceOnce) {
  const struct {
    const char* what;
    std::vector<Binding> bindings;
    const char* order;
  } cases[] = {
      {"first binding", {{"A", {"0", "0"}, {}}}, "A"},
      {"A uses B, B bound first", {{"B", {"0", "0"}, {}}, {"A", {"0", "0", "B"}, {"B"}}}, "BA"},
      {"A uses B, A bound first", {{"A", {"0", "0", "B"}, {"B"}}, {"B", {"0", "0"}, {}}}, "AB"},
      {"A and B use each other, A bound first",
       {{"A", {"0", "0", "B"}, {"B"}}, {"B", {"0", "0", "A"}, {"A"}}},
       "BA"},
      {"mutual, the later one commanded by the first",
       {{"A", {"0", "0", "B"}, {"B"}}, {"B", {"A.cmdout", "0", "A"}, {"A"}}},
       "AB"},
      {"three that all use each other",
       {{"A", {"0", "0", "B", "C"}, {"B", "C"}},
        {"B", {"0", "0", "A", "C"}, {"A", "C"}},
        {"C", {"0", "0", "A", "B"}, {"A", "B"}}},
       "CBA"},
      {"a chain bound from its end",
       {{"C", {"0", "0"}, {}}, {"B", {"0", "0", "C"}, {"C"}}, {"A", {"0", "0", "B"}, {"B"}}},
       "CBA"},
      {"mutual pair, then an instance that uses both",
       {{"A", {"0", "0", "B"}, {"B"}},
        {"B", {"0", "0", "A"}, {"A"}},
        {"D", {"0", "0", "A", "B"}, {"A", "B"}}},
       "BAD"},
  };
  for (const auto& c : cases) EXPECT_EQ(rank(c.bindings), c.order) << c.what;
}

s_component* record(const std::string& type, const std::string& var, const std::string& display,
                    const std::vector<std::string>& args) {
  return new s_component{new std::string(type), new std::string(var), new std::string(display),
                         nullptr, new std::vector<std::string>(args)};
}

TEST(RuntimeHead, CreationBlockArgumentsAndHeaderInclude) {
  appliPath = "dir/";
  appliName = "therm";
  rtBegin();
  rtTypeInclude("room");
  rtOpenStartinit();
  // The header resolves from the runtime directory, wherever the
  // application lives.
  EXPECT_EQ(class_buf_cpp.rfind("#include \"therm_rt.h\"\n", 0), 0u) << class_buf_cpp;
  EXPECT_EQ(runtimeSourcePath(), "dir/runtime/therm_rt.cpp");
  EXPECT_EQ(runtimeHeaderPath(), "dir/runtime/therm_rt.h");

  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"NULL", "NULL", "T1"}, "\tV = new pump(\"shown\", NULL, NULL, T1);\n"},
      // Another instance's command is linked once every instance exists:
      // the creation passes NULL in its place, and the constructor still
      // gets one argument per binding argument.
      {{"R1.cmdout", "0", "T1"}, "\tV = new pump(\"shown\", NULL, 0, T1);\n"},
      {{"0", "R1.x", "T1"}, "\tV = new pump(\"shown\", 0, NULL, T1);\n"},
      // The command output last (a type that imports nothing) is no
      // exception: a name with a point is no C++ expression.
      {{"0", "R1.cmdout"}, "\tV = new pump(\"shown\", 0, NULL);\n"},
  };
  for (const auto& c : cases) {
    class_buf_cpp.clear();
    class_buf_h.clear();
    codeComponent(record("pump", "V", "shown", c.args));
    EXPECT_EQ(class_buf_cpp, std::string(c.line) +
                                 "\tV->type = \"pump\";\n\tV->var_name = \"V\";\n");
    EXPECT_EQ(class_buf_h, "\n\tpump* V;");
  }
}

}  // namespace
