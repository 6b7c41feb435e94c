// Bounded line input for the application's text files. A call reads at most
// bound characters and a line end, whatever the file holds after them.
#include "text_lines.h"

TextLine tirva_readTextLine(FILE* f, std::string& line, std::size_t bound) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return TextLine::Read;
    if (line.size() >= bound) return TextLine::TooLong;
    line.push_back(static_cast<char>(c));
  }
  return any ? TextLine::Read : TextLine::End;
}
