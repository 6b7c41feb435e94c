// The small models of the implicant tests and their tables by hand. Each
// also has a small continuous part, so that the whole program builds an
// application from it.
#include "implicant_models.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// The rules of the continuous part follow the braces of the discrete
// constraints.
std::string def(const std::string& uses, const std::string& type, const std::string& interface, const std::string& vardef,
                const std::string& constraints, const std::string& rules,
                const std::string& transitions) {
  return "uses " + uses + ";\nComponent \"" + type + "\"\n{\n" + interface + "\n}\nvardef\n{\n" +
         vardef + "\n}\nconstraints\n{\n" + constraints + "\n}\n" + rules + "\ntransitions\n{\n" +
         transitions + "\n}\n";
}

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every whole word of text that the map names, replaced.
std::string replaceWords(const std::string& text, const std::map<std::string, std::string>& names) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (!wordChar(text[i])) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && wordChar(text[end])) ++end;
    std::string word = text.substr(i, end - i);
    auto it = names.find(word);
    out += it != names.end() ? it->second : word;
    i = end;
  }
  return out;
}

}  // namespace

// Clauses: (not ok or not open or hi), (not ok or not close or lo),
// (not stuck or lo), with one value each for m, cmd and flow. Candidates
// are m's values (cmd is exogenous: a target). m=stuck forces lo. m=ok with
// close gives lo, with open hi: it implies neither value of flow. Nothing
// constrains cmd.
ImplicantModel valveModel() {
  ImplicantModel m;
  m.appli = "valve";
  m.files["valve.mdl"] = "uses valve;\n<valve> V1;\nV1(valve1, NULL, NULL);\n";
  m.files["valve.def"] =
      def("valve", "valve", "cin exo: CommandVar cmd(open, close);",
          "ModeVar m(ok, stuck);\nDependentVar flow(hi, lo);\nparameter k = 1;\nvariable q;\n"
          "display q;",
          "(m = \"ok\") & (cmd = \"open\") => (flow = \"hi\");\n"
          "(m = \"ok\") & (cmd = \"close\") => (flow = \"lo\");\n"
          "(m = \"stuck\") => (flow = \"lo\");",
          "i1 : k -S-> q;",
          "Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n"
          "jam : { Fail (m = \"ok\") Next (m = \"stuck\") 0.01; }");
  m.declarations = {{"valve", "V1"}};
  m.bindings = {{"V1", "valve1", "NULL", "NULL"}};
  m.table = {"V1.flow=hi:", "V1.flow=lo:V1.m=stuck", "V1.cmd=open:", "V1.cmd=close:"};
  return m;
}

// Pump: (ok & start => yes), (dead => no), (stop => no), (yes => on),
// (no => off). Its candidates are its mode's values: m=dead forces running
// no and flow off; m=ok leaves both to cmd, which is no candidate.
// Tank: (on & shut & ok => rising), (off & shut & ok => steady),
// (open => falling), (leak => falling). Its candidates are the pump's mode
// values, then its own mode's and drain's. Rising needs the pump's flow on,
// which no candidate forces. Steady needs flow off (forced by P1.m=dead
// alone), shut and ok: {P1.m=dead, T1.m=ok, T1.drain=shut}, and no two of
// them do (open, leak or the pump started each give another level).
// Falling: {T1.m=leak} and {T1.drain=open}.
ImplicantModel pumpTankModel() {
  ImplicantModel m;
  m.appli = "works";
  m.files["works.mdl"] =
      "uses pump, tank;\n<pump> P1;\n<tank> T1;\nP1(pump1, NULL, NULL);\nT1(tank1, NULL, NULL, P1);\n";
  m.files["pump.def"] =
      def("pump", "pump", "cin exo: CommandVar cmd(start, stop);",
          "ModeVar m(ok, dead);\nObsVar running(yes, no);\nDependentVar flow(on, off);\n"
          "parameter k = 1;\nvariable q;\ndisplay q;",
          "(m = \"ok\") & (cmd = \"start\") => (running = \"yes\");\n"
          "(m = \"dead\") => (running = \"no\");\n"
          "(cmd = \"stop\") => (running = \"no\");\n"
          "(running = \"yes\") => (flow = \"on\");\n"
          "(running = \"no\") => (flow = \"off\");",
          "i1 : k -S-> q;",
          "Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n"
          "die : { Fail (m = \"ok\") Next (m = \"dead\") 0.01; }");
  m.files["tank.def"] =
      def("pump, tank", "tank", "cin: CommandVar drain(shut, open);\n  others: pump p;",
          "ModeVar m(ok, leak);\nObsVar level(rising, steady, falling);\nparameter k = 2;\n"
          "variable h;\ndisplay h;",
          "(p.flow = \"on\") & (drain = \"shut\") & (m = \"ok\") => (level = \"rising\");\n"
          "(p.flow = \"off\") & (drain = \"shut\") & (m = \"ok\") => (level = \"steady\");\n"
          "(drain = \"open\") => (level = \"falling\");\n"
          "(m = \"leak\") => (level = \"falling\");",
          "i1 : k -S-> h;",
          "Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n"
          "crack : { Fail (m = \"ok\") Next (m = \"leak\") 0.01; }");
  m.declarations = {{"pump", "P1"}, {"tank", "T1"}};
  m.bindings = {{"P1", "pump1", "NULL", "NULL"}, {"T1", "tank1", "NULL", "NULL", "P1"}};
  m.table = {"P1.cmd=start:",
             "P1.cmd=stop:",
             "P1.running=yes:",
             "P1.running=no:P1.m=dead",
             "P1.flow=on:",
             "P1.flow=off:P1.m=dead",
             "T1.level=rising:",
             "T1.level=steady:P1.m=dead T1.m=ok T1.drain=shut",
             "T1.level=falling:T1.m=leak,T1.drain=open"};
  return m;
}

// Clauses: (not ok or a), (not bad or a), with one value each for m and x.
ImplicantModel forcedModel() {
  ImplicantModel m;
  m.appli = "forced";
  m.files["forced.mdl"] = "uses gate;\n<gate> G1;\nG1(gate1, NULL, NULL);\n";
  m.files["gate.def"] = def("gate", "gate", "",
                            "ModeVar m(ok, bad);\nDependentVar x(a, b);\nparameter k = 1;\n"
                            "variable q;\ndisplay q;",
                            "(m = \"ok\") => (x = \"a\");\n(m = \"bad\") => (x = \"a\");",
                            "i1 : k -S-> q;",
                            "Idle (m = \"ok\") Next (m = \"ok\") 0.99;\n"
                            "break : { Fail (m = \"ok\") Next (m = \"bad\") 0.01; }");
  m.declarations = {{"gate", "G1"}};
  m.bindings = {{"G1", "gate1", "NULL", "NULL"}};
  m.table = {"G1.x=a:", "G1.x=b:"};
  return m;
}

// The example has no discrete constraint: its clauses are the domain
// clauses, and the command's values have no implicant.
ImplicantModel exoExampleModel(const std::string& exampleDir) {
  ImplicantModel m;
  m.appli = "therm";
  for (const char* file : {"therm.mdl", "room.def", "therm.def"}) {
    std::ifstream in(exampleDir + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    m.files[file] = text.str();
  }
  std::string& room = m.files["room.def"];
  size_t at = room.find("cin: CommandVar cmdin");
  if (at != std::string::npos) room.replace(at, 4, "cin exo:");
  m.declarations = {{"room", "R1"}, {"therm", "T1"}};
  m.bindings = {{"T1", "thermostat", "NULL", "NULL", "R1"}, {"R1", "room", "NULL", "NULL", "T1"}};
  m.table = {"R1.cmdin=none:", "R1.cmdin=open:", "R1.cmdin=close:"};
  return m;
}

ImplicantModel renamed(const ImplicantModel& m, const std::map<std::string, std::string>& names) {
  ImplicantModel out;
  out.appli = replaceWords(m.appli, names);
  for (const auto& file : m.files) {
    size_t dot = file.first.rfind('.');
    out.files[replaceWords(file.first.substr(0, dot), names) + file.first.substr(dot)] =
        replaceWords(file.second, names);
  }
  for (const auto& d : m.declarations)
    out.declarations.push_back({replaceWords(d.first, names), replaceWords(d.second, names)});
  for (const auto& b : m.bindings) {
    std::vector<std::string> args;
    for (const std::string& a : b) args.push_back(replaceWords(a, names));
    out.bindings.push_back(args);
  }
  for (const std::string& line : m.table) out.table.push_back(replaceWords(line, names));
  return out;
}

ImplicantModel modelOfFiles(const std::string& appli, const std::map<std::string, std::string>& files) {
  ImplicantModel m;
  m.appli = appli;
  m.files = files;
  std::string text = files.at(appli + ".mdl");
  for (size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*")) {
    size_t close = text.find("*/", open + 2);
    text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
  }
  std::stringstream statements(text);
  for (std::string s; std::getline(statements, s, ';');) {
    // "<type> name", "name(a, b, c)", or the uses list.
    std::vector<std::string> words(1);
    for (char c : s) {
      if (wordChar(c) || c == '.') words.back() += c;
      else if ((c == '>' || c == '(' || c == ',') && !words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    if (s.find('<') != std::string::npos && words.size() == 2) m.declarations.push_back({words[0], words[1]});
    else if (s.find('(') != std::string::npos) m.bindings.push_back(words);
  }
  return m;
}
