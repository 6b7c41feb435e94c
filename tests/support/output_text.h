// Helpers of the whole-program tests on a program's output: whether a text
// holds a part, its end for a failure's message, its lines, and the names
// a print command listed. They only read the text they are given.
#pragma once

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

// The names a print command listed after its heading, in order (the first
// record printed).
inline std::vector<std::string> listed(const std::string& out, const std::string& heading) {
  std::vector<std::string> names;
  std::string::size_type at = out.find(heading);
  if (at == std::string::npos) return names;
  std::istringstream in(out.substr(at + heading.size()));
  for (std::string line; std::getline(in, line) && line.rfind("  ", 0) == 0;) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    names.push_back(name);
  }
  return names;
}
