// Small builders of compile-time value objects for the tests, and the texts
// of values as the print and code-writing functions produce them.
#pragma once

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "vk_objet.h"

// A value as a test writes it: a real, or a range with its closed flags.
struct Val {
  bool range;
  double low, high;
  int lowClosed, highClosed;
};

inline Val real(double v) { return {false, v, v, 1, 1}; }
inline Val rng(double lo, double hi, int lc, int hc) { return {true, lo, hi, lc, hc}; }

inline s_objet* makeObj(const Val& v) {
  return v.range ? mkRangeObj(v.low, v.high, v.lowClosed, v.highClosed) : mkRealObj(v.low);
}

// What a function wrote on a stream.
inline std::string streamText(const std::function<void(FILE*)>& write) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  write(f);
  std::fclose(f);
  std::string text(buf, len);
  std::free(buf);
  return text;
}

inline std::string objText(s_objet* o) {
  return streamText([o](FILE* f) { printObjet(f, o); });
}
