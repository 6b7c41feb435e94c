// An element's label ("true", "false", "unknown"), read and compared as a
// string. Every State copy copies every element, so a label is a pointer
// to one kept text per value: copying it, dropping it and comparing two
// labels cost a pointer.
#pragma once

#include <cstring>
#include <ostream>
#include <string>

class TrajLabel {
 public:
  // Implicit both ways, as the string a label was.
  TrajLabel() : text_(keep("")) {}
  TrajLabel(const char* s) : text_(keep(s)) {}
  TrajLabel(const std::string& s) : text_(keep(s.c_str(), s.size())) {}
  TrajLabel& operator=(const char* s) {
    text_ = keep(s);
    return *this;
  }
  TrajLabel& operator=(const std::string& s) {
    text_ = keep(s.c_str(), s.size());
    return *this;
  }

  operator const std::string&() const { return *text_; }
  const std::string& str() const { return *text_; }
  const char* data() const { return text_->data(); }
  std::size_t size() const { return text_->size(); }

  // Kept texts are unique: equal labels hold the same one.
  friend bool operator==(const TrajLabel& a, const TrajLabel& b) { return a.text_ == b.text_; }
  friend bool operator!=(const TrajLabel& a, const TrajLabel& b) { return a.text_ != b.text_; }
  // Inline, so that the length and bytes of a literal are compared in place.
  friend bool operator==(const TrajLabel& a, const char* s) {
    const std::size_t n = std::strlen(s);
    return a.text_->size() == n && std::memcmp(a.text_->data(), s, n) == 0;
  }
  friend bool operator!=(const TrajLabel& a, const char* s) { return !(a == s); }
  friend bool operator==(const char* s, const TrajLabel& a) { return a == s; }
  friend bool operator!=(const char* s, const TrajLabel& a) { return !(a == s); }
  friend bool operator==(const TrajLabel& a, const std::string& s) { return *a.text_ == s; }
  friend bool operator!=(const TrajLabel& a, const std::string& s) { return *a.text_ != s; }
  friend bool operator==(const std::string& s, const TrajLabel& a) { return *a.text_ == s; }
  friend bool operator!=(const std::string& s, const TrajLabel& a) { return *a.text_ != s; }
  friend std::ostream& operator<<(std::ostream& out, const TrajLabel& a) { return out << *a.text_; }

 private:
  // The kept text equal to s; "true", "false", "unknown" and the blank
  // text without a look-up.
  static const std::string* keep(const char* s) { return keep(s, std::strlen(s)); }
  static const std::string* keep(const char* s, std::size_t n);

  const std::string* text_;
};
