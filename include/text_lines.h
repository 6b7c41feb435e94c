// Line input from the application's text files (inputs, measures and both
// scenario files). A line is never longer than MAX_TEXT_LINE characters in
// memory: a longer one is refused after that many characters, so a file
// without line ends (a device such as /dev/zero) cannot grow the process.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The longest line that is read whole; data and scenario lines are far
// shorter in practice.
constexpr std::size_t MAX_TEXT_LINE = 1 << 20;

enum class TextLine {
  Read,     // a line, without its line end (the last one may have none)
  End,      // end of the file: nothing was left to read
  TooLong,  // more than the bound before a line end; the rest is not read
};

// Reads the next line of f into line.
TextLine tirva_readTextLine(FILE* f, std::string& line, std::size_t bound = MAX_TEXT_LINE);
