// ".pi" lines in a canonical form, by sorting at every level of the format.
#include "pi_lines.h"

#include <algorithm>

namespace {

// Cuts the text at each separator and keeps empty pieces, so n separators give n + 1 pieces:
// "a,,b" cut at ',' gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(separator, from);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(from));
      return pieces;
    }
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

}  // namespace

// Works from the inside out: ids within an implicant, implicants within a line, then the lines,
// since each sort compares strings already made canonical. So "D:c,b a" becomes "D:a b,c".
std::vector<std::string> canonicalLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      out.push_back(line);
      continue;
    }
    std::string rest = line.substr(colon + 1);
    std::vector<std::string> implicants;
    if (!rest.empty())
      for (const std::string& piece : split(rest, ',')) {
        std::vector<std::string> ids = split(piece, ' ');
        std::sort(ids.begin(), ids.end());
        std::string joined;
        // Empty ids sort first and add nothing while joined is empty, so doubled or trailing
        // blanks vanish: "b  a" gives "a b".
        for (const std::string& id : ids) joined += (joined.empty() ? "" : " ") + id;
        implicants.push_back(joined);
      }
    std::sort(implicants.begin(), implicants.end());
    std::string canonical = line.substr(0, colon + 1);
    for (size_t i = 0; i < implicants.size(); ++i) canonical += (i > 0 ? "," : "") + implicants[i];
    out.push_back(canonical);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> canonicalLines(const std::string& text) {
  std::vector<std::string> lines;
  // A final newline adds no empty line, while a last line without one is still taken.
  for (size_t at = 0, nl; at < text.size(); at = nl + 1) {
    nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
  }
  return canonicalLines(lines);
}
