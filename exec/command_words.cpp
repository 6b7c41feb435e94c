// Numbers on a command line. A word is a number only when the whole of it is
// one finite number: "5abc", "0,5" and a value beyond the reals' range are
// not, so no command goes on with the part of a word that happened to parse.
#include <cmath>
#include <cstdlib>
#include <string>

#include "vk_command_words.h"

bool vkNumberWord(const std::string& word, double* value) {
  if (word.empty()) return false;
  const char* text = word.c_str();
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // An overflow comes back infinite; an underflow is a number near 0.
  if (end != text + word.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}
