// A family of models with two and three instances of each type, compiled by
// the installed compiler, built, initialised and simulated: panels whose
// command several pumps share, pumps that take their flow from their own
// input column, set their tank's first level and stop at their tank's top
// band (a condition variable of the tank in the pump's guard), tanks that
// import their pump back and hold at that band with a mapping function
// guarded by the pump's mode, gauges that read a tank that knows nothing
// of them. Each model is bound in both orders of its mutual imports, with
// its one-way imports before and after their targets, and with display
// names that make either class generated first; every instance's displays
// follow the values worked out by hand.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string FAMILY = FAMILY_DIR;

// How one model of the family is written.
struct Variant {
  const char* label;
  int copies;         // instances of each type: 2 or 3
  bool pumpsFirst;    // pumps bound before the tanks they import (and that import them)
  bool gaugesFirst;   // gauges bound before the tanks they import
  // Display-name stems of tanks, pumps, panels and gauges, which decide the
  // order in which the classes are generated: "tank, pump, panel, meter"
  // the gauge's, the pump's, then the tank's; "a, b, c, d" the tank's, the
  // pump's, then the gauge's.
  const char* names[4];
  const char* generatedFirst;  // the instance whose class text comes first
};

// The expected level h of each tank, step by step (step 0 is the display
// file's first line, from init). A pump's flow f is its input u; its tank
// integrates it from the step after the pump's start command, h += u per
// step of 1, from the first level 4 that the pump sets; at the step where h
// reaches its top band (h >= 6) the pump is done and the tank holds, and
// the tank's mapping, guarded by the pump being done, sets h to 2, where it
// stays. The tank's d is h / 2 and its gauge's g is 2 h.
//
// Two copies: pump 1 takes panel 1's command (u = 1), pump 2 panel 2's
// (u = 0.5); panel 1 commands at time 2, panel 2 at time 3.
//   tank 1: 4 until step 2, 5 at 3, 6 at 4: set to 2.
//   tank 2: 4 until step 3, 4.5, 5, 5.5 at 4 to 6, 6 at 7: set to 2.
// Three copies: pumps 1 and 2 share panel 1's command (u = 1 both), pump 3
// takes panel 2's (u = 2); panel 1 commands at time 1, panel 2 at time 2;
// panel 3 commands nothing.
//   tanks 1 and 2: 4 until step 1, 5 at 2, 6 at 3: set to 2.
//   tank 3: 4 until step 2, 4 + 2 = 6 at 3: set to 2.
const std::vector<std::vector<double>> LEVELS_2 = {{4, 4, 4, 5, 2, 2, 2, 2, 2, 2},
                                                   {4, 4, 4, 4, 4.5, 5, 5.5, 2, 2, 2}};
const std::vector<std::vector<double>> LEVELS_3 = {
    {4, 4, 5, 2, 2, 2, 2, 2, 2, 2}, {4, 4, 5, 2, 2, 2, 2, 2, 2, 2}, {4, 4, 4, 2, 2, 2, 2, 2, 2, 2}};
const double FLOWS_2[] = {1, 0.5};
const double FLOWS_3[] = {1, 1, 2};

std::string name(const Variant& v, int kind, int i) { return v.names[kind] + std::to_string(i); }

std::string modelText(const Variant& v) {
  const int n = v.copies;
  std::ostringstream m;
  m << "uses panel, pump, tank, gauge;\n";
  for (const char* t : {"panel K", "pump P", "tank T", "gauge G"}) {
    std::string s(t);
    for (int i = 1; i <= n; ++i) m << "<" << s.substr(0, s.find(' ')) << "> " << s.substr(s.find(' ') + 1) << i << ";\n";
  }
  std::ostringstream panels, pumps, tanks, gauges;
  for (int i = 1; i <= n; ++i) {
    int source = n == 3 && i == 2 ? 1 : n == 3 && i == 3 ? 2 : i;
    panels << "K" << i << "(" << name(v, 2, i) << ", NULL, NULL);\n";
    pumps << "P" << i << "(" << name(v, 1, i) << ", K" << source << ".cmdout, NULL, T" << i << ");\n";
    tanks << "T" << i << "(" << name(v, 0, i) << ", NULL, NULL, P" << i << ");\n";
    gauges << "G" << i << "(" << name(v, 3, i) << ", NULL, NULL, T" << i << ");\n";
  }
  m << panels.str();
  if (v.gaugesFirst) m << gauges.str();
  m << (v.pumpsFirst ? pumps.str() + tanks.str() : tanks.str() + pumps.str());
  if (!v.gaugesFirst) m << gauges.str();
  return m.str();
}

std::string scenarioText(const Variant& v) {
  if (v.copies == 2) return "2 Command " + name(v, 2, 1) + ".go=on\n3 Command " + name(v, 2, 2) + ".go=on\n";
  return "1 Command " + name(v, 2, 1) + ".go=on\n2 Command " + name(v, 2, 2) + ".go=on\n";
}

std::string inputText(const Variant& v) {
  std::ostringstream line;
  for (int i = 0; i < v.copies; ++i) line << (v.copies == 2 ? FLOWS_2[i] : FLOWS_3[i]) << " ";
  std::string text;
  for (int k = 0; k < 12; ++k) text += line.str() + "\n";
  return text;
}

// The names of the displays in the order of the display file's columns,
// as print dis lists them after init (each part's record in turn).
std::vector<std::string> displayNames(const std::string& err) {
  std::vector<std::string> names;
  std::istringstream in(err);
  std::string line;
  bool listing = false;
  while (std::getline(in, line)) {
    if (line == "Displays:") {
      listing = true;
      continue;
    }
    if (!listing || line.rfind("  ", 0) != 0) {
      listing = listing && line.rfind("  ", 0) == 0;
      continue;
    }
    names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

// Every display's bounds at every step, by display name.
std::map<std::string, std::vector<std::pair<double, double>>> displays(const std::vector<std::string>& names,
                                                                       const std::string& file) {
  std::map<std::string, std::vector<std::pair<double, double>>> out;
  std::istringstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    for (size_t j = 0; j < names.size() && 2 * j + 1 < v.size(); ++j) out[names[j]].push_back({v[2 * j], v[2 * j + 1]});
  }
  return out;
}


class InstanceFamily : public CompileCommand {};

TEST_F(InstanceFamily, EveryBindingOrderAndNamingFollowsTheHandComputedValues) {
  const Variant variants[] = {
      {"two, tanks and gauges first, gauge and pump classes first", 2, false, true, {"tank", "pump", "panel", "meter"}, "G1"},
      {"two, pumps first, tank class first", 2, true, false, {"a", "b", "c", "d"}, "T1"},
      {"three, tanks first, tank class first", 3, false, false, {"a", "b", "c", "d"}, "T1"},
      {"three, pumps and gauges first, gauge and pump classes first", 3, true, true, {"tank", "pump", "panel", "meter"}, "G1"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.label);
    const fs::path work = "family" + std::to_string(&v - variants);
    for (const char* d : {"inp", "disp", "tmp", "bin", "C", "runtime", "fig"}) fs::create_directories(work / d);
    InDirectory in(work);
    writeFile("fam.mdl", modelText(v));
    writeFile("inp/go.scn", scenarioText(v));
    writeFile("inp/u.dat", inputText(v));
    for (const char* f : {"panel.def", "pump.def", "tank.def", "gauge.def"}) fs::copy_file(FAMILY + "/" + f, f);
    ProgramRun c = tirvaOn(tirvadir_, {"fam.mdl"}, "compile\nquit\n");
    ASSERT_NE(c.out.find("Application \"fam\" compiled.\n"), std::string::npos) << c.out << c.err;
    const std::string rt = readFile("runtime/fam_rt.cpp");
    EXPECT_NE(rt.find("dico[0] = " + std::string(v.generatedFirst) + "->"), std::string::npos);
    // Every pump's initialisation of its tank is entered; the tanks' mapping
    // guards and the pumps' shared command are linked once all exist.
    EXPECT_NE(rt.find("_rt->nit = " + std::to_string(v.copies) + ";"), std::string::npos);
    for (int i = 1; i <= v.copies; ++i) {
      EXPECT_NE(rt.find("P" + std::to_string(i) + "->h_1->var = T" + std::to_string(i) + "->h;"), std::string::npos);
      EXPECT_NE(rt.find("(*T" + std::to_string(i) + "->tank_t"), std::string::npos);
      EXPECT_NE(rt.find("P" + std::to_string(i) + "->cmd_in->push_back (K"), std::string::npos);
    }
    EXPECT_EQ(rt.find("->cond = "), std::string::npos);
    buildFromScript("fam.build");
    if (HasFatalFailure()) return;
    ProgramRun run = runProgram("bin/fam_xe", {"u.dat", "fam.dsp", "go.scn"}, "init\nprint dis\nsimul 9\ny\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    EXPECT_EQ(run.err.find("Invalid model"), std::string::npos);
    auto shown = displays(displayNames(run.err), readFile("disp/fam.dsp"));
    const auto& levels = v.copies == 2 ? LEVELS_2 : LEVELS_3;
    for (int i = 1; i <= v.copies; ++i) {
      const double u = v.copies == 2 ? FLOWS_2[i - 1] : FLOWS_3[i - 1];
      const std::vector<double>& h = levels[static_cast<size_t>(i - 1)];
      struct Expect {
        std::string display;
        double scale;  // of h; 0: the flow u
      } expects[] = {{name(v, 0, i) + ".h", 1.0}, {name(v, 0, i) + ".d", 0.5}, {name(v, 3, i) + ".g", 2.0},
                     {name(v, 1, i) + ".f", 0.0}};
      for (const Expect& e : expects) {
        SCOPED_TRACE(e.display);
        const auto& got = shown[e.display];
        ASSERT_EQ(got.size(), h.size());
        for (size_t k = 0; k < h.size(); ++k) {
          const double want = e.scale == 0.0 ? u : e.scale * h[k];
          EXPECT_EQ(got[k].first, want) << "step " << k;
          EXPECT_EQ(got[k].second, want) << "step " << k;
        }
      }
    }
  }
}

// Values named after the instance ("%go" is <display name>_go, "go%now"
// is go_<display name>_now), in another instance's command and in the
// instance's own mode variable, read by transitions and by an influence's
// condition: each motor follows the values named after it, the later one
// too. Motor k starts on the command motor<k>_go and integrates its input
// u = 1 from the next step; on go_motor<k>_now it goes to its own fast
// mode motor<k>_fast, where a second influence integrates 2 u.
//   motor1: start at 2, fast at 5: 0 0 0 1 2 3 5 7 9
//   motor2: start at 3, fast at 6: 0 0 0 0 1 2 3 5 7
TEST_F(InstanceFamily, ValuesNamedAfterTheInstanceFollowEachInstance) {
  buildModel("motors", {"motors.mdl", "board.def", "motor.def"});
  if (HasFatalFailure()) return;
  std::string inputs;
  for (int k = 0; k < 12; ++k) inputs += "1 1\n";
  writeFile("inp/u.dat", inputs);
  writeFile("inp/go.scn",
            "2 Command board.sel=motor1_go\n3 Command board.sel=motor2_go\n"
            "5 Command board.sel=go_motor1_now\n6 Command board.sel=go_motor2_now\n");
  ProgramRun run = runProgram("bin/motors_xe", {"u.dat", "motors.dsp", "go.scn"}, "init\nsimul 8\nquit\n");
  ASSERT_EQ(run.status, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
  EXPECT_EQ(readFile("disp/motors.dsp"),
            "0 0 0 0 \n0 0 0 0 \n0 0 0 0 \n1 1 0 0 \n2 2 1 1 \n3 3 2 2 \n5 5 3 3 \n7 7 5 5 \n9 9 7 7 \n");
}

}  // namespace
