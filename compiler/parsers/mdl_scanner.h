// Scanner of the application language (.mdl files). Five states: normal,
// comment, uses list, argument list and type name; each list state starts
// at its opening character and ends at its closing one. Newlines are
// counted in every state, so the line number is right after any token.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Token codes; single characters come back with their own codes.
enum {
  MDL_USES = 257,      // "uses" and its list up to ";"
  MDL_ARGLIST = 258,   // "(" and its list up to ")"
  MDL_IDENT = 259,     // an identifier
  MDL_TYPENAME = 260,  // "<", a type name and ">"
  MDL_LBRACE = 261,    // "{"
  MDL_RBRACE = 262,    // "}"
  // Input the scanner cannot finish (the end of the file inside a list, a
  // type name or a comment; a null byte; a read error): no rule accepts
  // it, so it is a syntax error, never the end of the file.
  MDL_UNFINISHED = 263,
};

// The value of the last token: the names of USES and ARGLIST, the text of
// IDENT and TYPENAME.
struct MdlTokenValue {
  std::vector<std::string> list;
  std::vector<long> lines;  // the line of each item of list: where it begins
  std::string text;
};

extern std::FILE* ModelHybridParserin;
extern MdlTokenValue ModelHybridParserlval;

// Back to the normal state at line 1, reading ModelHybridParserin.
void ModelHybridParserrestart();
// Why the last MDL_UNFINISHED was given: a list, type name or comment that
// the file ends inside, a null byte, or a read error.
const char* ModelHybridParserreason();
// The next token code, 0 at the end of the input.
int ModelHybridParserlex();
// The current line, counting from 1.
int ModelHybridParserln();
// 1: nothing follows the end of the file.
int ModelHybridParserwrap();
