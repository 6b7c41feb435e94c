// Helpers of the whole-program tests on a program's output: whether a text
// holds a part, its end for a failure's message, its lines, the numbers of
// each line, the number after a word, the names a print command listed,
// and the display row of point values. They only read or write text.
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
