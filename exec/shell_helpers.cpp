// The line-input and command-table helpers of the interactive shells. They
// hold no state of either program beyond the current line and the done
// flag, so the executive and the compiler link this object as it is.
#include <readline/history.h>
#include <readline/readline.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "vk_shell.h"

vkShellConf vkShell = {nullptr, nullptr};
int done = 0;
char* ligne = nullptr;

namespace {

FILE* shellOut() { return vkShell.out != nullptr ? vkShell.out : stderr; }

}  // namespace

char* do_gets(const char* prompt) {
  if (ligne != nullptr) {
    std::free(ligne);
    ligne = nullptr;
  }
  ligne = readline(prompt);
  if (ligne != nullptr && *ligne != '\0') add_history(ligne);
  return ligne;
}

void stripWhite(char* text) {
  if (text == nullptr) return;
  char* s = text;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1]))) --n;
  std::memmove(text, s, n);
  text[n] = '\0';
}

vkCom* whichCom(vkCom* table, const char* word) {
  if (table == nullptr || word == nullptr) return nullptr;
  vkCom* found = nullptr;
  for (vkCom* c = table; c->name != nullptr; ++c)
    if (std::strcmp(c->name, word) == 0) found = c;
  return found;
}

void printHelp(const char* prefix) {
  FILE* out = shellOut();
  vkCom* table = vkShell.commands;
  if (table == nullptr) return;
  size_t n = prefix != nullptr ? std::strlen(prefix) : 0;
  int printed = 0;
  for (vkCom* c = table; c->name != nullptr; ++c) {
    if (n == 0 || std::strncmp(c->name, prefix, n) == 0) {
      std::fprintf(out, "%-12s%s.\n", c->name, c->doc != nullptr ? c->doc : "");
      ++printed;
    }
  }
  if (printed > 0) return;
  std::fprintf(out, "No commands match `%s'.  Possibilities are:\n", prefix);
  int col = 0;
  for (vkCom* c = table; c->name != nullptr; ++c) {
    std::fprintf(out, "%-12s", c->name);
    if (++col == 6) {
      std::fprintf(out, "\n");
      col = 0;
    }
  }
  if (col != 0) std::fprintf(out, "\n");
}

char* vkSplitCommand(char* line, char** rest) {
  char* blank = std::strchr(line, ' ');
  *rest = nullptr;
  if (blank != nullptr) {
    *blank = '\0';
    char* r = blank + 1;
    stripWhite(r);
    if (*r != '\0') *rest = r;
  }
  return line;
}

bool vkDataFileWord(FILE* out, const char* kind, const char* folder, const char* word) {
  if (std::strchr(word, '/') == nullptr && std::strstr(word, "..") == nullptr) return true;
  std::fprintf(out, "%s file name %s refused: a data file is named inside %s (no '/', no '..') !\n", kind, word,
               folder);
  return false;
}

int vkHelp(char* rest) {
  printHelp(rest);
  return 0;
}

int vkQuit(char*) {
  done = 1;
  return 0;
}

int vkComment(char*) { return 1; }

int vkSystem(char* rest) {
  if (std::system(rest != nullptr ? rest : "") == -1) {
    std::fprintf(shellOut(), "Shell command failed.\n");
    return 0;
  }
  return 1;
}
