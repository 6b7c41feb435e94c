// The application language's scanner, hand-written: characters are read one
// at a time from ModelHybridParserin; the state of the scanner is the
// function running. Every newline read, in any state, adds 1 to the line.
#include "mdl_scanner.h"

#include <cerrno>
#include <cstring>
#include <string>

std::FILE* ModelHybridParserin = nullptr;
MdlTokenValue ModelHybridParserlval;

namespace {

int line = 1;
std::string reason;  // why the last MDL_UNFINISHED was given

int next() {
  if (ModelHybridParserin == nullptr) return EOF;
  int c = std::getc(ModelHybridParserin);
  if (c == '\n') ++line;
  if (c == EOF && std::ferror(ModelHybridParserin) && reason.empty())
    reason = std::string("read error: ") + std::strerror(errno);
  return c;
}

// An input the scanner cannot finish; the reason stays for the parser.
int unfinished(const char* why) {
  if (reason.empty()) reason = why;
  return MDL_UNFINISHED;
}

// Puts c back; a newline put back is counted again when it is read.
void unread(int c) {
  if (c == EOF) return;
  if (c == '\n') --line;
  std::ungetc(c, ModelHybridParserin);
}

// A byte beyond ASCII is read as part of a name, so that the parser sees
// the whole word and refuses it; ASCII letters and digits are told apart
// without the locale.
bool isHigh(int c) { return c >= 0x80 && c <= 0xff; }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameChar(int c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || isHigh(c); }

// After "/*": up to the next "*/"; comments do not nest. False when the
// file ends first.
bool skipComment() {
  int c = next();
  while (c != EOF) {
    if (c == '*') {
      c = next();
      if (c == '/') return true;
      continue;
    }
    c = next();
  }
  return false;
}

// A list after "uses" or "(": name characters build the current item, the
// separator ends it, the closing character ends the list; anything else is
// skipped. False when the file ends first.
// The line of each item is kept in lines: that of its first character, or
// of its separator for an empty item.
bool readList(bool (*keep)(int), int close, std::vector<std::string>& out, std::vector<long>& lines) {
  out.clear();
  lines.clear();
  std::string item;
  long at = 0;
  for (int c = next(); c != EOF; c = next()) {
    if (keep(c)) {
      if (item.empty()) at = line;
      item += static_cast<char>(c);
    } else if (c == ',' || c == close) {
      out.push_back(item);
      lines.push_back(item.empty() ? line : at);
      item.clear();
      if (c == close) return true;
    }
  }
  return false;
}

bool usesChar(int c) { return isNameChar(c); }
bool argChar(int c) { return isNameChar(c) || c == '.'; }

}  // namespace

void ModelHybridParserrestart() {
  line = 1;
  reason.clear();
}

const char* ModelHybridParserreason() { return reason.c_str(); }

int ModelHybridParserln() { return line; }

int ModelHybridParserwrap() { return 1; }

int ModelHybridParserlex() {
  for (;;) {
    int c = next();
    if (c == EOF) {
      if (!reason.empty()) return MDL_UNFINISHED;  // a read error, not the end
      if (ModelHybridParserwrap()) return 0;
      continue;
    }
    // A null byte is no end of the file: it is refused like any other
    // character no rule accepts, never taken for the end.
    if (c == '\0') return unfinished("null byte");
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c == '/') {
      int d = next();
      if (d == '*') {
        if (!skipComment()) return unfinished("comment not closed at the end of the file");
        continue;
      }
      unread(d);
      return c;
    }
    if (c == '(') {
      return readList(argChar, ')', ModelHybridParserlval.list, ModelHybridParserlval.lines)
                 ? MDL_ARGLIST
                 : unfinished("argument list not closed at the end of the file");
    }
    if (c == '<') {
      std::string& t = ModelHybridParserlval.text;
      t.clear();
      for (int d = next(); d != '>'; d = next()) {
        if (d == EOF) return unfinished("type name not closed at the end of the file");
        if (isNameChar(d)) t += static_cast<char>(d);
      }
      return MDL_TYPENAME;
    }
    if (c == '{') return MDL_LBRACE;
    if (c == '}') return MDL_RBRACE;
    if (isLetter(c) || c == '_' || isHigh(c)) {
      // A name of one letter is a name like any other; "uses" itself
      // opens the uses list.
      std::string word(1, static_cast<char>(c));
      int d = next();
      while (isNameChar(d) || d == '.') {
        word += static_cast<char>(d);
        d = next();
      }
      unread(d);
      if (word == "uses") {
        return readList(usesChar, ';', ModelHybridParserlval.list, ModelHybridParserlval.lines)
                   ? MDL_USES
                   : unfinished("uses list not ended by ';' at the end of the file");
      }
      ModelHybridParserlval.text = word;
      return MDL_IDENT;
    }
    return c;
  }
}
