// The command-table helpers of the interactive shells. They hold no state
// of either program beyond the done flag, so the executive and the
// compiler link this object as it is (with the line input, line_input.cpp).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vk_shell.h"

// Supports a command shell whose program fills `vkShell` with a command table, an output stream
// and per-command word help before the command loop starts. Lookups and help read that structure
// and accept null fields: output then goes to standard error, and help has no table or words to
// print. A typed line is cut into a command word and its remaining text, which handlers split into
// words, reporting those they do not take.
vkShellConf vkShell = {nullptr, nullptr, nullptr};
int done = 0;

namespace {

FILE* shellOut() { return vkShell.out != nullptr ? vkShell.out : stderr; }

}  // namespace

// Trims both ends in place, so the caller's pointer stays valid. The ranges may overlap, hence
// `memmove`: for "  go  ", `s` skips 2 characters, `n` ends at 2 and "go" moves to the front.
// All-blank text becomes empty.
void stripWhite(char* text) {
  if (text == nullptr) return;
  char* s = text;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1]))) --n;
  std::memmove(text, s, n);
  text[n] = '\0';
}

// The match is exact and the scan runs to the null-named end entry, so the last of several equal
// names wins.
vkCom* whichCom(vkCom* table, const char* word) {
  if (table == nullptr || word == nullptr) return nullptr;
  vkCom* found = nullptr;
  for (vkCom* c = table; c->name != nullptr; ++c)
    if (std::strcmp(c->name, word) == 0) found = c;
  return found;
}

namespace {

// Words are keyed by handler, not by name, so commands sharing a handler share the first entry
// found for it.
const vkWordHelp* wordsOf(vkHandler func) {
  if (vkShell.words == nullptr) return nullptr;
  for (const vkCommandWords* c = vkShell.words; c->func != nullptr; ++c)
    if (c->func == func) return c->words;
  return nullptr;
}

// The line of a command's words, then each word with what it means, in a
// column as wide as its longest word; the lines of a meaning after its
// first stand under that first line.
void printWords(FILE* out, const vkCom* c) {
  const vkWordHelp* words = wordsOf(c->func);
  std::fprintf(out, "Usage: %s", c->name);
  size_t width = 0;
  for (const vkWordHelp* w = words; w != nullptr && w->word != nullptr; ++w) {
    std::fprintf(out, " %s", w->word);
    width = std::max(width, std::strlen(w->word));
  }
  std::fprintf(out, "\n");
  for (const vkWordHelp* w = words; w != nullptr && w->word != nullptr; ++w) {
    std::fprintf(out, "  %-*s  ", static_cast<int>(width), w->word);
    for (const char* m = w->meaning; *m != '\0'; ++m) {
      std::fputc(*m, out);
      // A newline that ends the meaning gets no padding, as no text follows it.
      if (*m == '\n' && m[1] != '\0') std::fprintf(out, "  %-*s  ", static_cast<int>(width), "");
    }
    std::fprintf(out, "\n");
  }
}

}  // namespace

// An exact name wins over prefix matching: it prints that command alone, with its words, even if
// longer names begin the same way. A null or empty prefix lists the whole table.
void printHelp(const char* prefix) {
  FILE* out = shellOut();
  vkCom* table = vkShell.commands;
  if (table == nullptr) return;
  if (vkCom* named = prefix != nullptr && *prefix != '\0' ? whichCom(table, prefix) : nullptr) {
    std::fprintf(out, "%-12s%s.\n", named->name, named->doc != nullptr ? named->doc : "");
    printWords(out, named);
    return;
  }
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

// Both results point into `line`, which is modified and must outlive them. "load  a b " gives
// "load" and "a b"; `*rest` is null when only blanks follow. A leading blank would give an empty
// command word.
char* vkSplitCommand(char* line, char** rest) {
  char* blank = std::strpbrk(line, " \t");
  *rest = nullptr;
  if (blank != nullptr) {
    *blank = '\0';
    char* r = blank + 1;
    stripWhite(r);
    if (*r != '\0') *rest = r;
  }
  return line;
}

// True means accepted. Two dots are refused anywhere, even within a name such as "a..b".
bool vkDataFileWord(FILE* out, const char* kind, const char* folder, const char* word) {
  if (std::strchr(word, '/') == nullptr && std::strstr(word, "..") == nullptr) return true;
  std::fprintf(out, "%s file name %s refused: a data file is named inside %s (no '/', no '..') !\n", kind, word,
               folder);
  return false;
}

std::string vkShownText(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string shown;
  for (char c : text) {
    // Without the unsigned cast, a byte above 0x7f could be negative and index before `digits`.
    // Byte 0x1b gives digits 1 and 11, shown as \x1b.
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f) {
      shown += c;
    } else {
      shown += "\\x";
      shown += digits[b >> 4];
      shown += digits[b & 15];
    }
  }
  return shown;
}

std::vector<std::string> vkWords(const char* rest) {
  std::vector<std::string> words;
  if (rest == nullptr) return words;
  std::string word;
  for (const char* p = rest;; ++p) {
    if (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) {
      word += *p;
      continue;
    }
    // The terminator reaches this point like a blank does, so the last word is stored before the
    // loop ends; the empty test skips runs of blanks.
    if (!word.empty()) words.push_back(word);
    word.clear();
    if (*p == '\0') break;
  }
  return words;
}

// `from` is the number of words the command takes; the result counts those beyond it, 0 when there
// are none.
int vkReportLeftOver(const std::vector<std::string>& words, size_t from) {
  int n = 0;
  for (size_t i = from; i < words.size(); ++i, ++n)
    std::fprintf(shellOut(), "Unexpected parameter %s\n", words[i].c_str());
  return n;
}

int vkHelp(char* rest) {
  const std::vector<std::string> words = vkWords(rest);
  vkReportLeftOver(words, 1);
  printHelp(words.empty() ? nullptr : words[0].c_str());
  return 0;
}

int vkQuit(char* rest) {
  vkReportLeftOver(vkWords(rest), 0);
  done = 1;
  return 0;
}

int vkComment(char*) { return 1; }

int vkSystem(char* rest) {
  // Null is replaced because `std::system(nullptr)` only asks whether a command processor exists.
  // Only -1 counts as failure: a command that runs and exits with an error still returns 1 here.
  if (std::system(rest != nullptr ? rest : "") == -1) {
    std::fprintf(shellOut(), "Shell command failed.\n");
    return 0;
  }
  return 1;
}
