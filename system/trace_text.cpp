// Numbers of the trace lines formatted as std::cout would and kept: a
// search writes the same probabilities many times, and formatting a double
// costs far more than looking it up. The kept text is std::cout's own for
// its default flags and precision; other settings format through it.
#include "trace_text.h"

#include <iostream>
#include <sstream>

#include "trace_line.h"

void tirva_appendNumber(std::string& text, double v) {
  if (!trace_line::defaultFormat(std::cout)) {
    std::ostringstream s;
    s.copyfmt(std::cout);
    s << v;
    text += s.str();
    return;
  }
  // What std::ostream does with these settings: "%.*g" in the C locale.
  text += trace_line::sixDigits(v);
}

void tirva_writeOut(const std::string& text) {
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
}
