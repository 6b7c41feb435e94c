// A random fault model whose Fail transitions into brk or worn a command orders.
#include "forced_models.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The first atom "(<variable> = \"<value>\")" after `word` in a
// transition's line, empty where the line has no such word.
std::string atomAfter(const std::string& line, const std::string& word) {
  const std::string::size_type at = line.find(word);
  if (at == std::string::npos) return "";
  const std::string::size_type from = at + word.size();
  const std::string::size_type end = line.find(')', from);
  return line[from] != '(' || end == std::string::npos ? "" : line.substr(from, end + 1 - from);
}

// Whether a transition's line leads into brk or worn.
bool intoForcedMode(const std::string& line) {
  const std::string::size_type next = line.find(" Next ");
  if (next == std::string::npos) return false;
  const std::string target = line.substr(next);
  return target.find("= \"brk\")") != std::string::npos || target.find("= \"worn\")") != std::string::npos;
}

// `line` with `guard` joined after its source atom where it is a Nominal
// or an Idle transition out of one of the modes `from`.
std::string guarded(const std::string& line, const std::vector<std::string>& from, const std::string& guard) {
  for (const std::string& atom : from)
    for (const char* word : {"Nominal ", "Idle "}) {
      const std::string source = std::string(word) + atom;
      const std::string::size_type at = line.find(source);
      if (at != std::string::npos) return line.substr(0, at + source.size()) + guard + line.substr(at + source.size());
    }
  return line;
}

std::string commandedDefinition(const std::string& def) {
  const std::vector<std::string> lines = linesOf(def);
  auto failing = [](const std::string& line) {
    return line.find("{ Fail ") != std::string::npos && intoForcedMode(line);
  };
  std::vector<std::string> from;  // the modes the failures leave
  for (const std::string& line : lines)
    if (failing(line)) from.push_back(atomAfter(line, "Fail "));
  if (from.empty()) return def;
  std::string out;
  for (const std::string& line : lines) {
    if (failing(line)) {
      // "<label> : { Fail <from> [& (kick = "push")] Next <to> <p>; }"
      const std::string atom = atomAfter(line, "Fail ");
      out += line.substr(0, line.find("Fail ")) + "Nominal " + atom + " & (kick = \"fail\")" +
             line.substr(line.find(" Next ")) + "\n";
      continue;
    }
    out += guarded(line, from, " & (kick != \"fail\")") + "\n";
  }
  const std::string pushed = "CommandVar kick(none, push)";
  const std::string::size_type kick = out.find(pushed);
  if (kick != std::string::npos) return out.replace(kick, pushed.size(), "CommandVar kick(none, push, fail)");
  const std::string::size_type open = out.find("{\n", out.find("Component \""));
  return out.insert(open + 2, "  cin: CommandVar kick(none, fail);\n");
}

}  // namespace

RandomModel failingByCommand(const RandomModel& m) {
  RandomModel r = m;
  for (auto& d : r.defs)
    if (d.second.find("CondVar brkc(") != std::string::npos) d.second = commandedDefinition(d.second);
  return r;
}
