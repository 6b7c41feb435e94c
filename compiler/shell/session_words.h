// The words of a command line of tirva's own session, read as the
// application reads its lines: blanks and tabs both separate words. A word
// that a command does not take is reported, and the command goes on
// without it: no failure.
#pragma once

#include <string>
#include <vector>

// The words of a command's argument (null: none).
std::vector<std::string> sessionWords(const char* rest);
// "Unexpected parameter <word>" on standard output for every word of words
// from index from on.
void reportLeftOver(const std::vector<std::string>& words, std::size_t from);
