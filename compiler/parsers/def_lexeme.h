// The raw tokens of the component definition language as the one scanner of
// both definition passes gives them: keywords, numbers, names before any
// qualification, and the lists it reads whole. Each pass maps them onto its
// own grammar's tokens (def_names.h qualifies the names).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

enum DefLex {
  LX_END = 0,
  LX_CHAR,         // any other character; code holds it
  LX_STRING,       // text: the content, escapes resolved
  LX_IMPLIES,
  LX_NEXT,
  LX_COMPONENT,
  LX_OR,
  LX_AND,
  LX_CMINUS,
  LX_CPLUS,
  LX_VARASSIGN,
  LX_USES,         // items: the type names
  LX_TRANSITIONS,
  LX_CONSTRAINTS,
  LX_VARDEF,
  LX_NOMINAL,
  LX_IDLE,
  LX_FAIL,
  LX_CIN,
  LX_COUT,
  LX_SHARED,       // items: the shared names
  LX_OTHERS,       // pairs: (type, name)
  LX_IDENT,        // text: the name as written
  LX_DECL,         // code: DeclKind; text: the declared name; items: the values
  LX_CONDVAR,
  LX_BOOLEAN,
  LX_CONDITION,
  LX_POWER,
  LX_EXO,
  LX_INIT,
  LX_INSTANCE,
  LX_MODEL,
  LX_MINF,
  LX_PARAMETER,
  LX_PINF,
  LX_DECLVAR,
  LX_BOOLEEN,      // text: the word
  LX_COEFTYPE,     // code: coefType
  LX_INFLUTYPE,    // code: influType
  LX_INTERFACE,    // code: interType
  LX_REEL,         // text: the number as written
  LX_OPREL         // code: opRel
};

// Kinds of the discrete variable declarations read whole.
enum DeclKind { DECL_MODE = 0, DECL_OBS = 1, DECL_COMMAND = 2, DECL_DEPENDENT = 3 };

struct DefLexeme {
  DefLex kind = LX_END;
  int code = 0;
  std::string text;
  bool hasValues = false;  // a declaration with its parenthesised value list
  std::vector<std::string> items;
  std::vector<std::pair<std::string, std::string> > pairs;
};

// Longest name, string or list item the scanner accepts; longer ones are
// refused with a message naming the line.
const std::size_t DEF_MAX_TEXT = 255;

// Starts scanning in at line 1. warnNewline: a raw newline inside a string
// prints "lexError" (the behaviour pass) or is dropped silently.
void defScanStart(std::FILE* in, bool warnNewline);
// The next token; LX_END at the end of the input, after which the line
// counter is back at 1.
DefLex defScanNext(DefLexeme& lx);
long defScanLine();
// The word of the last token when the language reserves it (gain, w, in,
// Next, ...), else empty: a parse error there is reported with the word.
const std::string& defScanReservedWord();
// "parse error in <section>, at <last token> after <the token before>":
// where a parse error stands,
// the section being the one whose keyword was read last (vardef,
// constraints, transitions, ...).
std::string defParseError();
// Every word the language reserves, and whether name is one: none of
// them can be a name.
const std::vector<std::string>& defReservedWords();
bool defReservedWord(const std::string& name);
// The line where the token before the last one ended: where a separator
// missing before the last token belongs.
long defScanPrevLine();
// A syntax error as the definition grammars report it ("syntax error,
// unexpected X, expecting Y or Z"): true when ';' is among the expected
// tokens, so that the last token came where a ';' was missing.
bool defExpectsSemicolon(const char* msg);
// Frees the scanner's buffers; the input stays with the caller.
void defScanStop();

// Called for input the scanner refuses (with the reason); it must not
// return. Each pass installs its own syntax-error report.
extern void (*defScanFail)(const std::string& reason);
