// Mutations of model texts. The text is cut into tokens that join back to
// it byte for byte (blanks, comments, names, numbers, quoted values,
// operators), so that a token damage changes one token and nothing else.
#include "model_mutations.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace {

// OTHER is the kind of a single byte that fits nothing else, such as a parenthesis; positions()
// also takes it to mean any token but blanks and comments.
enum Kind { BLANK, COMMENT, NAME, NUMBER, QUOTED, OPERATOR, OTHER };

// The text holds the exact bytes of the source, quotes and comment marks included, which is what
// lets joined() restore the input.
struct Token {
  Kind kind;
  std::string text;
};

// The casts matter because damaged text can hold bytes such as 0xff, and the ctype functions are
// undefined for negative values other than EOF.
bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Operators of both languages, longest first.
const char* const kOperators[] = {"-D2->", "-S->", "-D->", "-I->", "-C->", "=>", "!=", "<=", ">=", "**",
                                  "+oo",   "-oo",  "c+",   "c-",   "=",    "<",  ">",  "&",  "|",  "!"};

// Cuts from left to right. Every pass takes at least one byte, so the loop ends on any input, and
// no byte is dropped or changed.
std::vector<Token> tokens(const std::string& text) {
  std::vector<Token> out;
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t start = i;
    Kind kind = OTHER;
    char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      kind = BLANK;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      kind = COMMENT;
    } else if (nameStart(c)) {
      while (i < n && nameChar(text[i])) ++i;
      kind = NAME;
    } else if (digit(c) || (c == '.' && i + 1 < n && digit(text[i + 1]))) {
      while (i < n && (digit(text[i]) || text[i] == '.')) ++i;
      // An exponent belongs to the number only if a digit follows it: "1e+5" is one token, while
      // "1e+" gives the number "1", the name "e" and a lone "+".
      if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < n && digit(text[e])) {
          i = e;
          while (i < n && digit(text[i])) ++i;
        }
      }
      kind = NUMBER;
    } else if (c == '"') {
      // There are no escapes: the next quote closes the value, even on a later line, and an
      // unclosed one takes the rest of the text.
      size_t end = text.find('"', i + 1);
      i = end == std::string::npos ? n : end + 1;
      kind = QUOTED;
    } else {
      // The first match wins, so a longer operator must stand before its own prefix; with "<"
      // ahead of "<=", the latter would be cut in two.
      for (const char* op : kOperators)
        if (text.compare(i, std::char_traits<char>::length(op), op) == 0) {
          i += std::char_traits<char>::length(op);
          kind = OPERATOR;
          break;
        }
      if (kind != OPERATOR) ++i;
    }
    out.push_back({kind, text.substr(start, i - start)});
  }
  return out;
}

std::string joined(const std::vector<Token>& ts) {
  std::string s;
  for (const Token& t : ts) s += t.text;
  return s;
}

// A draw from 0 to n - 1. For n = 0 it gives 0 without using the generator, so callers must not
// take the result as a valid index then. The order and number of draws decide what a seed replays.
size_t pick(FuzzRng& rng, size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

// The vector must not be empty, as pick() would still give index 0. The result refers into the
// vector and is good only while that stays unchanged.
template <typename T>
const T& oneOf(FuzzRng& rng, const std::vector<T>& v) { return v[pick(rng, v.size())]; }

// The positions of the tokens of a kind (any but blanks and comments when
// kind is OTHER).
std::vector<size_t> positions(const std::vector<Token>& ts, Kind kind) {
  std::vector<size_t> at;
  for (size_t i = 0; i < ts.size(); ++i)
    if (kind == OTHER ? ts[i].kind != BLANK && ts[i].kind != COMMENT : ts[i].kind == kind) at.push_back(i);
  return at;
}

// Words of the languages and names a user might write.
const std::vector<std::string> kWords = {
    "uses", "Component", "vardef", "constraints", "transitions", "mapfunc", "ModeVar", "CondVar",
    "CommandVar", "DependentVar", "ObsVar", "variable", "parameter", "input", "measure", "display",
    "init", "gain", "delay", "resptime", "xi", "w", "n1", "n2", "a0", "a1", "a2", "in", "Nominal",
    "Fail", "Idle", "Next", "cin", "cout", "exo", "shared", "others", "NULL", "cmdout", "cmdin",
    "unknown", "true", "false", "model", "instance", "condition", "boolean", "VarAssign", "x", "v",
    "T1", "R1", "P1", "m", "mode", "ok", "a", "_", "_x", "X_1", "Ab", "room", "thermostat", "tank",
    "pump", "go", "on", "off", "none"};

// The same list feeds the name damage and holdsReservedName(), so a word added here is both drawn
// and recognised in findings.
const std::vector<std::string> kReserved = {
    "int", "class", "new", "delete", "double", "return", "this", "switch", "operator", "main",
    "exp", "log", "sin", "printf", "malloc", "exit", "std", "tirva_rt", "sMM", "startinit",
    "Comp", "Atom", "Trajectory", "guards_int", "model_name", "h_pi", "env_opti"};

// An entry may be cut differently when the text is next tokenized: "-1" becomes a lone "-" and the
// number "1", and "+oo" an operator.
const std::vector<std::string> kNumbers = {
    "0", "1", "-1", "2", "3", "5", "10", "0.5", "0.0", "1e308", "-1e308", "1e-308", "1e999",
    "99999999999999999999", "100000", "1e6", "+oo", "-oo", "1.5e3", ".5", "1.", "007", "-0", "0.001"};

const std::vector<std::string> kValues = {"\"\"", "\"unknown\"", "\"ok\"", "\"on\"", "\"x y\"", "\"a\"",
                                          "\"stuck_on\"", "\"1\"", "\"c1\""};

// Pieces that a damage inserts as they are.
const std::vector<std::string> kFragments = {
    "(", ")", "{", "}", ";", ",", "&", "|", "!", "=", "!=", "<", ">=", "\"", "/*", "*/", "\n",
    "\r", "Next", "Idle", "Nominal", "Fail", "CondVar c(", "ModeVar", "others: ", "uses ", "shared(",
    "c-", "cin:", "1e5", "-oo", "+oo", "[", "]", "-S->", "-D2->", "-C->", "-I->", "gain", "delay",
    "in", "init", "<", ">", "<x> ", "X(", ".cmdout", "NULL", "\t", "\xff", std::string(1, '\0'),
    "0.5 0.1", "display x;", "measure x;", "input x;"};

// Operators that stand for one another.
const std::vector<std::vector<std::string>> kOperatorClasses = {
    {"-S->", "-D->", "-I->", "-C->", "-D2->"}, {"=", "!=", "<", "<=", ">", ">=", "in"}, {"&", "|"},
    {"+oo", "-oo"}};

// Each line keeps its newline, so joinedLines() restores the text: "a\nb" gives "a\n" and "b".
// Only the last line can lack one, and an empty text has no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    // With no newline left, the last byte stands in as the end of the line, so the piece reaches
    // the end of the text and the loop stops.
    if (nl == std::string::npos) nl = text.size() - 1;
    out.push_back(text.substr(at, nl - at + 1));
    at = nl + 1;
  }
  return out;
}

std::string joinedLines(const std::vector<std::string>& ls) {
  std::string s;
  for (const std::string& l : ls) s += l;
  return s;
}

// Makes a piece fit for the notes: newlines and unprintable bytes are escaped, and past 60 bytes
// the rest becomes "...".
std::string shown(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, 60)) {
    if (c == '\n') out += "\\n";
    else if (std::isprint(static_cast<unsigned char>(c))) out += c;
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out + (s.size() > 60 ? "..." : "");
}

// One damage; a line of `done` says what it was.
std::string mutateOnce(FuzzRng& rng, const std::string& text, const ModelWords& words, std::string& done) {
  std::ostringstream what;
  std::string out = text;
  std::vector<Token> ts = tokens(text);
  std::vector<std::string> ls = lines(text);
  // Token damages are the likeliest: they keep most models readable.
  size_t kind = pick(rng, 20);
  // Insertion is the one damage that works on nothing; the others need a byte, a line or a token
  // to act on.
  if (text.empty()) kind = 1;
  // Of the twenty equal draws, 0 to 7 damage bytes or lines and 8 to 19 tokens; a damage with
  // several labels is that many times likelier, and default takes 18 and 19.
  switch (kind) {
    case 0: {
      // The position is inside the text, but the length may pass its end; substr and erase both
      // stop there.
      size_t at = pick(rng, out.size()), len = 1 + pick(rng, 8);
      what << "bytes erased at " << at << ": " << shown(out.substr(at, len));
      out.erase(at, len);
      break;
    }
    case 1: {
      const std::string& f = oneOf(rng, kFragments);
      size_t at = pick(rng, out.size() + 1);
      what << "inserted at " << at << ": " << shown(f);
      out.insert(at, f);
      break;
    }
    case 2: {
      size_t at = pick(rng, out.size());
      char c = static_cast<char>(pick(rng, 256));
      what << "byte " << at << " set to " << shown(std::string(1, c));
      out[at] = c;
      break;
    }
    case 3: {
      size_t from = pick(rng, out.size()), len = pick(rng, 40), at = pick(rng, out.size() + 1);
      std::string piece = out.substr(from, len);
      what << "copied to " << at << ": " << shown(piece);
      out.insert(at, piece);
      break;
    }
    case 4: {
      // The cut may fall at 0, leaving an empty text that a following damage can only insert into.
      size_t at = pick(rng, out.size() + 1);
      what << "truncated at " << at;
      out.resize(at);
      break;
    }
    case 5: {
      size_t at = pick(rng, ls.size());
      what << "line " << at + 1 << " deleted: " << shown(ls[at]);
      ls.erase(ls.begin() + static_cast<long>(at));
      out = joinedLines(ls);
      break;
    }
    case 6: {
      size_t at = pick(rng, ls.size()), to = pick(rng, ls.size() + 1);
      what << "line " << at + 1 << " copied before line " << to + 1 << ": " << shown(ls[at]);
      std::string l = ls[at];
      // Copying a last line without its newline to an earlier place would fuse it with the line
      // after it.
      if (l.empty() || l.back() != '\n') l += '\n';
      ls.insert(ls.begin() + static_cast<long>(to), l);
      out = joinedLines(ls);
      break;
    }
    case 7: {
      size_t a = pick(rng, ls.size()), b = pick(rng, ls.size());
      what << "lines " << a + 1 << " and " << b + 1 << " swapped";
      if (!ls[a].empty() && ls[a].back() != '\n') ls[a] += '\n';
      if (!ls[b].empty() && ls[b].back() != '\n') ls[b] += '\n';
      std::swap(ls[a], ls[b]);
      out = joinedLines(ls);
      break;
    }
    case 8:
    case 9:
    case 10: {  // a name for another of the model
      std::vector<size_t> at = positions(ts, NAME);
      // With nothing to replace, the damage is drawn anew on the text plus a space. Returning at
      // once drops this attempt's note, so only the damage really done is recorded.
      if (at.empty() || words.names.empty()) return mutateOnce(rng, text + " ", words, done);
      size_t i = oneOf(rng, at);
      const std::string& to = oneOf(rng, words.names);
      what << "name " << ts[i].text << " -> " << to;
      ts[i].text = to;
      out = joined(ts);
      break;
    }
    case 11: {  // a name for a word of the languages, a likely name or a reserved one
      std::vector<size_t> at = positions(ts, NAME);
      if (at.empty()) return mutateOnce(rng, text + " ", words, done);
      size_t i = oneOf(rng, at);
      // One draw in five takes a reserved word, the others a word of the languages or a likely
      // name.
      const std::string& to = pick(rng, 5) == 0 ? oneOf(rng, kReserved) : oneOf(rng, kWords);
      what << "name " << ts[i].text << " -> " << to;
      ts[i].text = to;
      out = joined(ts);
      break;
    }
    case 12:
    case 13: {
      std::vector<size_t> at = positions(ts, NUMBER);
      if (at.empty()) return mutateOnce(rng, text + " ", words, done);
      size_t i = oneOf(rng, at);
      const std::string& to = oneOf(rng, kNumbers);
      what << "number " << ts[i].text << " -> " << to;
      ts[i].text = to;
      out = joined(ts);
      break;
    }
    case 14: {
      std::vector<size_t> at = positions(ts, QUOTED);
      if (at.empty()) return mutateOnce(rng, text + " ", words, done);
      size_t i = oneOf(rng, at);
      // Half the draws take a value the model already uses, if it has any; the rest come from the
      // fixed list.
      const std::string& to = !words.values.empty() && pick(rng, 2) == 0 ? oneOf(rng, words.values) : oneOf(rng, kValues);
      what << "value " << ts[i].text << " -> " << to;
      ts[i].text = to;
      out = joined(ts);
      break;
    }
    case 15: {
      std::vector<size_t> at = positions(ts, OPERATOR);
      if (at.empty()) return mutateOnce(rng, text + " ", words, done);
      size_t i = oneOf(rng, at);
      // This draw from any class stands only for an operator that is in no class, such as "=>" or
      // "**". Otherwise the loop below replaces it with one of the same class, possibly the
      // operator itself: "&" gives "&" or "|".
      std::string to = oneOf(rng, oneOf(rng, kOperatorClasses));
      for (const auto& cls : kOperatorClasses)
        if (std::find(cls.begin(), cls.end(), ts[i].text) != cls.end()) to = oneOf(rng, cls);
      what << "operator " << ts[i].text << " -> " << to;
      ts[i].text = to;
      out = joined(ts);
      break;
    }
    case 16: {
      // OTHER selects here any token but blanks and comments, so names, numbers and operators can
      // go too.
      std::vector<size_t> at = positions(ts, OTHER);
      if (at.empty()) return mutateOnce(rng, text + " ", words, done);
      size_t i = oneOf(rng, at);
      what << "token deleted: " << shown(ts[i].text);
      ts.erase(ts.begin() + static_cast<long>(i));
      out = joined(ts);
      break;
    }
    case 17: {
      std::vector<size_t> at = positions(ts, OTHER);
      if (at.empty()) return mutateOnce(rng, text + " ", words, done);
      size_t i = oneOf(rng, at);
      what << "token doubled: " << shown(ts[i].text);
      // The blank goes in first and pushes the token to i + 1, from where it is copied back to i:
      // x becomes blank, x and then x, blank, x. Without the blank, a doubled name ab would read
      // as the single name abab.
      ts.insert(ts.begin() + static_cast<long>(i), Token{BLANK, " "});
      ts.insert(ts.begin() + static_cast<long>(i), ts[i + 1]);
      out = joined(ts);
      break;
    }
    default: {  // two tokens of one kind trade places
      std::vector<size_t> at = positions(ts, pick(rng, 2) == 0 ? NAME : OTHER);
      if (at.size() < 2) return mutateOnce(rng, text + " ", words, done);
      size_t a = oneOf(rng, at), b = oneOf(rng, at);
      what << "tokens swapped: " << shown(ts[a].text) << " and " << shown(ts[b].text);
      // Only the texts trade places. The kinds may then be wrong, which does no harm because the
      // tokens are joined next and not used again. Both draws may hit one token, which leaves the
      // text as it was.
      std::swap(ts[a].text, ts[b].text);
      out = joined(ts);
      break;
    }
  }
  done += what.str() + "\n";
  return out;
}

}  // namespace

// The sets drop duplicates and sort, so the same texts give the same lists and a seed draws the
// same words again.
ModelWords wordsOf(const std::vector<std::string>& texts) {
  std::set<std::string> names, values;
  for (const std::string& text : texts)
    for (const Token& t : tokens(text)) {
      if (t.kind == NAME) names.insert(t.text);
      // An unclosed value is left out, as it holds the rest of its file; the size test also
      // rejects a lone quote, which is its own last character.
      if (t.kind == QUOTED && t.text.size() >= 2 && t.text.back() == '"') values.insert(t.text);
    }
  return {std::vector<std::string>(names.begin(), names.end()), std::vector<std::string>(values.begin(), values.end())};
}

// Applies one to three damages, each to the result of the one before, which is tokenized afresh.
// The words stay those the caller gave, and the notes are appended to done.
std::string mutateModelText(FuzzRng& rng, const std::string& text, const ModelWords& words, std::string& done) {
  std::string out = text;
  for (size_t n = 1 + pick(rng, 3); n > 0; --n) out = mutateOnce(rng, out, words, done);
  return out;
}

const std::vector<std::string>& reservedNames() { return kReserved; }

// Compares whole name tokens, so "integer" does not count as "int", nor does a reserved word
// inside a comment or a quoted value.
bool holdsReservedName(const std::string& text) {
  for (const Token& t : tokens(text))
    if (t.kind == NAME && std::find(kReserved.begin(), kReserved.end(), t.text) != kReserved.end()) return true;
  return false;
}
