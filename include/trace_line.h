// A trace line (or a few lines) built as text and handed to its stream in
// one call, instead of one call, one sentry and one buffer visit per
// piece. Every piece reads as the stream itself would write it: integers
// and doubles in its default format (a double as "%.*g" with the stream's
// precision, each distinct value formatted once); a stream with other
// settings gets every piece as before, one by one. Header only: the
// reasoner and the behaviour runtime write traces too.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>

namespace trace_line {

// Whether s writes numbers as the C library does with "%d" and "%.6g".
inline bool defaultFormat(const std::ostream& s) {
  return s.flags() == (std::ios::dec | std::ios::skipws) && s.precision() == 6 && s.width() == 0;
}

// The text of v as "%.6g" writes it. A direct-mapped table of the last
// values formatted, by their bits: a search writes the same probabilities
// many times, and formatting a double costs far more than looking it up.
inline const char* sixDigits(double v) {
  struct Formatted {
    uint64_t bits = 0;
    bool held = false;
    char text[32];
  };
  static Formatted slots[256];
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Formatted& f = slots[(bits ^ (bits >> 29) ^ (bits >> 47)) % 256];
  if (!f.held || f.bits != bits) {
    std::snprintf(f.text, sizeof f.text, "%.*g", 6, v);
    f.bits = bits;
    f.held = true;
  }
  return f.text;
}

// Texts of the lines being built, one per level of lines built while
// another is (a piece whose value writes a line of its own); deeper levels
// use a text of their own.
inline std::string* levelText(int level) {
  static std::string texts[4];
  return level < 4 ? &texts[level] : nullptr;
}
inline int& depth() {
  static int d = 0;
  return d;
}

}  // namespace trace_line

class TraceLine {
 public:
  explicit TraceLine(std::ostream& out)
      : out_(out), direct_(!trace_line::defaultFormat(out)), level_(trace_line::depth()++) {
    text_ = trace_line::levelText(level_);
    if (text_ == nullptr) text_ = &own_;
    text_->clear();
  }
  ~TraceLine() {
    if (!text_->empty()) out_.write(text_->data(), static_cast<std::streamsize>(text_->size()));
    --trace_line::depth();
  }
  TraceLine(const TraceLine&) = delete;
  TraceLine& operator=(const TraceLine&) = delete;

  TraceLine& operator<<(const char* s) {
    if (direct_)
      out_ << s;
    else
      text_->append(s);
    return *this;
  }
  TraceLine& operator<<(const std::string& s) {
    if (direct_)
      out_ << s;
    else
      text_->append(s);
    return *this;
  }
  TraceLine& operator<<(char c) {
    if (direct_)
      out_ << c;
    else
      text_->push_back(c);
    return *this;
  }
  TraceLine& operator<<(double v) {
    if (direct_)
      out_ << v;
    else
      text_->append(trace_line::sixDigits(v));
    return *this;
  }
  template <class Integer, class = std::enable_if_t<std::is_integral<Integer>::value &&
                                                     !std::is_same<Integer, bool>::value &&
                                                     !std::is_same<Integer, char>::value &&
                                                     !std::is_same<Integer, signed char>::value &&
                                                     !std::is_same<Integer, unsigned char>::value> >
  TraceLine& operator<<(Integer v) {
    if (direct_) {
      out_ << v;
      return *this;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    text_->append(digits, static_cast<size_t>(end - digits));
    return *this;
  }

 private:
  std::ostream& out_;
  bool direct_;
  int level_;
  std::string* text_;
  std::string own_;
};
