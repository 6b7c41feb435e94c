// The passes' driver for the tests, in the order the application parser
// uses: the uses list makes the lists, each declaration runs the variables
// pass, each binding the behaviour pass.
#include "def_fixture.h"

#include <fstream>

#include "DataManager.h"
#include "def_parsers.h"
#include "def_state.h"
#include "instances.h"
#include "vars_pass.h"
#include "vk_influences.h"
#include "vk_variable.h"

void DefPassTest::SetUp() {
  // The flag lasts as long as the process, so objInit runs before the first test only, while the
  // state below is renewed for each one. A forked child inherits the flag.
  static bool constants = false;
  if (!constants) objInit();
  constants = true;
  dictionary = nullptr;
  symCons = nullptr;
  inputListvesk = displayListvesk = measureListvesk = nullptr;
  conditions = new std::vector<s_cond*>();
  numCond = 0;
  var_expr = nullptr;
  comps = new std::vector<s_component*>();
  variables_disc = new std::vector<std::pair<std::string, StateVar*> >();
  stfs = new std::vector<StateFormula*>();
  guards_int = 0;
  def_discrete = 0;
  current_comp_def = nullptr;
  DataManager::active_comps->clear();
}

void DefPassTest::write(const std::string& file, const std::string& text) {
  std::ofstream(file) << text;
}

void DefPassTest::writeDef(const std::string& type, const std::string& interface,
                           const std::string& vardef, const std::string& rules,
                           const std::string& transitions) {
  write(type + ".def", "uses " + type + ";\nComponent \"" + type + "\"\n{\n" + interface +
                           "\n}\nvardef\n{\n" + vardef + "\n}\nconstraints\n{\n" + rules +
                           "\n}\ntransitions\n{\n" + transitions + "\n}\n");
}

Comp* DefPassTest::declare(const std::string& type, const std::string& var) {
  comp_var_name = var;
  std::string file = type + ".def";
  Comp* c = parseDef({variables_disc, file.c_str()}, file.c_str());
  // The record is added even when parseDef gives null; its display name and arguments stay null
  // until bind.
  auto* rec = new s_component{new std::string(type), new std::string(var), nullptr, c, nullptr};
  comps->push_back(rec);
  return c;
}

// For R1 with {"room", "0", "0", "T1"}, room becomes the display name and 0, 0, T1 the arguments.
// The instance must have a component from declare, and an empty list makes at(0) throw.
void DefPassTest::bind(const std::string& var, const std::vector<std::string>& a) {
  for (s_component* rec : *comps) {
    if (*rec->varName != var) continue;
    rec->displayName = new std::string(a.at(0));
    rec->args = new std::vector<std::string>(a.begin() + 1, a.end());
    rec->comp->setName(a.at(0));
    // After R1 and T1 are declared this still holds T1, so it is set again before R1's file is
    // read.
    comp_var_name = var;
    std::string file = *rec->typeName + ".def";
    parseHybridDefFile(file.c_str(), rec->args, rec->comp);
    return;
  }
  FAIL() << "no declared instance " << var;
}

void expectFatal(const std::function<void()>& body, const std::string& message, long line) {
  ChildRun run = runInChild(body);
  EXPECT_EQ(run.status, 1) << run.err;
  std::string head = "Line " + std::to_string(line) + ": semantics error.";
  EXPECT_NE(run.err.find(head), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
}
