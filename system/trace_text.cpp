// Numbers of the trace lines formatted as std::cout would and kept: a
// search writes the same probabilities many times, and formatting a double
// costs far more than looking it up. The kept text is std::cout's own for
// its default flags and precision; other settings format through it.
#include "trace_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

// A direct-mapped table of the last values formatted, by their bits.
struct Formatted {
  uint64_t bits = 0;
  bool held = false;
  char text[32];
};
constexpr size_t kSlots = 256;
Formatted slots[kSlots];

bool defaultFormat() {
  return std::cout.flags() == (std::ios::dec | std::ios::skipws) && std::cout.precision() == 6;
}

}  // namespace

void tirva_appendNumber(std::string& text, double v) {
  if (!defaultFormat()) {
    std::ostringstream s;
    s.copyfmt(std::cout);
    s << v;
    text += s.str();
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Formatted& f = slots[(bits ^ (bits >> 29) ^ (bits >> 47)) % kSlots];
  if (!f.held || f.bits != bits) {
    // What std::ostream does with these settings: "%.*g" in the C locale.
    std::snprintf(f.text, sizeof f.text, "%.*g", 6, v);
    f.bits = bits;
    f.held = true;
  }
  text += f.text;
}

void tirva_writeOut(const std::string& text) {
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
}
