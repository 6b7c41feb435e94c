// quit and help of tirva's own session: the shells' shared handlers, with
// the words that each does not take reported (quit takes none, help one
// prefix).
#include <string>
#include <vector>

#include "session_words.h"
#include "tirva_shell.h"

int vkSessionQuit(char* rest) {
  reportLeftOver(sessionWords(rest), 0);
  return vkQuit(rest);
}

int vkSessionHelp(char* rest) {
  const std::vector<std::string> words = sessionWords(rest);
  reportLeftOver(words, 1);
  std::string prefix = words.empty() ? std::string() : words[0];
  return vkHelp(words.empty() ? nullptr : &prefix[0]);
}
