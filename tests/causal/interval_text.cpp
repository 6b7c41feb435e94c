/*
 * Converts test text to s_Objet values and back. Infinite bounds are held as plus or minus
 * DBL_MAX, so they survive the round trip.
 */
#include "interval_text.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace {

double number(std::string t) {
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t == "-oo") return -DBL_MAX;
  if (t == "+oo") return DBL_MAX;
  return std::strtod(t.c_str(), nullptr);
}

std::string text(double v) {
  if (v == -DBL_MAX) return "-oo";
  if (v == DBL_MAX) return "+oo";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

// Either bracket in first position selects a range, since a leading ']' is an open lower bound. In
// "[1, 2[" the comma is at 2, so inf reads "1", sup reads " 2" and the final '[' leaves supClosed
// false.
s_Objet parseObjet(const std::string& s) {
  s_Objet o{};
  if (s.empty() || (s[0] != '[' && s[0] != ']')) {
    o.type = OBJ_REAL;
    o.val = number(s);
    return o;
  }
  size_t comma = s.find(',');
  o.type = OBJ_RANGE;
  o.rng.inf = number(s.substr(1, comma - 1));
  o.rng.sup = number(s.substr(comma + 1, s.size() - comma - 2));
  o.rng.infClosed = s[0] == '[';
  o.rng.supClosed = s.back() == ']';
  return o;
}

std::string formatObjet(const s_Objet& o) {
  if (o.type == OBJ_REAL) return text(o.val);
  if (o.type != OBJ_RANGE) return "kind " + std::to_string(o.type);
  return std::string(o.rng.infClosed ? "[" : "]") + text(o.rng.inf) + ", " + text(o.rng.sup) +
         (o.rng.supClosed ? "]" : "[");
}
