// Helpers of the whole-program tests on a program's output: whether a text
// holds a part, its end for a failure's message, its lines, the numbers of
// each line, the number after a word, the time of the last step, what a
// command's help lacks, the names a print command listed, and the display
// row of point values. They only read or write text.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The last 4,000 characters of a long output, enough to show why a run failed.
inline std::string tail(const std::string& text) {
  return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The numbers of each line of text (a display file's rows).
inline std::vector<std::vector<double>> numberRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : lines(text)) {
    std::istringstream words(l);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The integer after `word` in line, -1 when it has none.
inline int numberAfter(const std::string& line, const std::string& word) {
  const std::string::size_type at = line.find(word);
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + word.size()));
}

// The time of the last step line ("-- time = <t> ---") of a run's output;
// -1 when there is none.
inline long lastStepTime(const std::string& out) {
  const std::string::size_type at = out.rfind("-- time = ");
  return at == std::string::npos ? -1 : std::stol(out.substr(at + 10));
}

// What the help of a command (`help <command>`) lacks: its line
// "Usage: <command> <words>", or a row for a word (two blanks, the word,
// two blanks, then what it means on that line). Empty when it lacks
// nothing.
inline std::string helpLacks(const std::string& out, const std::string& command,
                             const std::vector<std::string>& words) {
  std::string usage = "Usage: " + command;
  for (const std::string& w : words) usage += " " + w;
  if (!contains(out, "\n" + usage + "\n")) return "the line " + usage;
  for (const std::string& w : words) {
    const std::string::size_type row = out.find("\n  " + w + "  ");
    if (row == std::string::npos) return "the row of " + w;
    const std::string::size_type meaning = out.find_first_not_of(' ', row + 3 + w.size());
    if (meaning == std::string::npos || out[meaning] == '\n') return "what " + w + " means";
  }
  return "";
}

// The names a print command listed from position `at` of its output: the
// first word of each line indented by two blanks, up to the first other line.
inline std::vector<std::string> listedFrom(const std::string& out, std::string::size_type at) {
  std::vector<std::string> names;
  std::istringstream in(out.substr(at));
  for (std::string line; std::getline(in, line) && line.rfind("  ", 0) == 0;) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.push_back(name);
  }
  return names;
}

// The names a print command listed after its heading, in order (the first
// record printed).
inline std::vector<std::string> listed(const std::string& out, const std::string& heading) {
  std::string::size_type at = out.find(heading);
  if (at == std::string::npos) return {};
  return listedFrom(out, at + heading.size());
}

// A display row of point values, as the display file writes it: each
// value twice (its interval's bounds), each followed by a blank.
inline std::string pointRow(const std::vector<double>& values) {
  std::ostringstream row;
  for (double v : values) row << v << " " << v << " ";
  return row.str();
}
inline std::string pointRow(std::initializer_list<double> values) { return pointRow(std::vector<double>(values)); }
