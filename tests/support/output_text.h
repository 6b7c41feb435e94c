// Helpers of the whole-program tests on a program's output: whether a text
// holds a part, its end for a failure's message, and its lines. They only
// read the text they are given.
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
