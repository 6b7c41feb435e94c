// Splitting of a command's argument into words, and the report of those
// that the command leaves over.
#include "session_words.h"

#include <cstdio>

std::vector<std::string> sessionWords(const char* rest) {
  std::vector<std::string> words;
  if (rest == nullptr) return words;
  std::string word;
  for (const char* p = rest;; ++p) {
    // Blanks and tabs separate words; a line end or a carriage return read
    // from a file ends the last one as well.
    bool blank = *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f';
    if (*p != '\0' && !blank) {
      word += *p;
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
    if (*p == '\0') break;
  }
  return words;
}

void reportLeftOver(const std::vector<std::string>& words, std::size_t from) {
  for (std::size_t i = from; i < words.size(); ++i) std::printf("Unexpected parameter %s\n", words[i].c_str());
}
