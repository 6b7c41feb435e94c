// The definition scanner's tokens and the qualification of names: a table
// of inputs with the raw tokens they give, and the refusals with the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CommandVar.h"
#include "Comp.h"
#include "child_run.h"
#include "def_lexeme.h"
#include "def_names.h"

namespace {

// "KIND:text" for each token of text, joined by blanks.
std::string scan(const std::string& text, long* lastLine = nullptr) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes in.def
  // before it is opened for reading. The text is written by its length, so a null byte inside it
  // reaches the scanner too.
  std::ofstream("in.def") << text;
  std::FILE* f = std::fopen("in.def", "r");
  defScanStart(f, true);
  std::string out;
  DefLexeme lx;
  while (defScanNext(lx) != LX_END) {
    // Overwritten at each token, so the caller ends up with the line of the last token, not that
    // of the end of the input. With no token at all it stays untouched.
    if (lastLine != nullptr) *lastLine = defScanLine();
    if (!out.empty()) out += ' ';
    switch (lx.kind) {
      // A character token carries its character in code and is printed bare: "3-2" gives "REEL:3 -
      // REEL:2", which shows that the minus is not taken into the number.
      case LX_CHAR: out += std::string(1, static_cast<char>(lx.code)); break;
      case LX_REEL: out += "REEL:" + lx.text; break;
      case LX_IDENT: out += "ID:" + lx.text; break;
      case LX_STRING: out += "STR:" + lx.text; break;
      case LX_BOOLEEN: out += "BOOL:" + lx.text; break;
      // The code is printed as a number, so the table pins the value of each operator: = gives
      // OP1, > gives OP6, and both in and IN give OP7.
      case LX_OPREL: out += "OP" + std::to_string(lx.code); break;
      case LX_INFLUTYPE: out += "INFL" + std::to_string(lx.code); break;
      case LX_POWER: out += "POW"; break;
      case LX_PINF: out += "+oo"; break;
      case LX_MINF: out += "-oo"; break;
      case LX_CPLUS: out += "c+"; break;
      case LX_CMINUS: out += "c-"; break;
      case LX_NEXT: out += "NEXT"; break;
      case LX_CONDITION: out += "CONDITION"; break;
      // The type is repeated for each instance: "room R1, R2" yields the pairs (room,R1) and
      // (room,R2).
      case LX_OTHERS: {
        out += "OTHERS";
        for (auto& p : lx.pairs) out += "(" + p.first + "," + p.second + ")";
        break;
      }
      case LX_USES: {
        out += "USES";
        for (auto& i : lx.items) out += "," + i;
        break;
      }
      // The text is the declared variable and the items are its values, in the order written.
      case LX_DECL: {
        out += "DECL" + std::to_string(lx.code) + ":" + lx.text;
        for (auto& i : lx.items) out += "," + i;
        break;
      }
      // A kind without a case above shows its number, so a row expecting one builds its text from
      // the constant, as the LX_EXO row does.
      default: out += "K" + std::to_string(lx.kind); break;
    }
  }
  std::fclose(f);
  return out;
}

struct Case {
  std::string text;
  std::string tokens;
};

TEST(DefScanner, TokenTable) {
  const Case cases[] = {
      {"3-2", "REEL:3 - REEL:2"},
      {"1.e2 .5 7 1.5e-3", "REEL:1.e2 REEL:.5 REEL:7 REEL:1.5e-3"},
      {"1.2.3", "REEL:1.2 REEL:.3"},
      {"Boolean NEXT condition_x component Condition NOMINAL",
       "ID:Boolean ID:NEXT ID:condition_x ID:component ID:Condition ID:NOMINAL"},
      {"Next condition CONDITION", "NEXT CONDITION CONDITION"},
      {"true TRUE false FALSE", "BOOL:true BOOL:TRUE BOOL:false BOOL:FALSE"},
      // The signs of a shared input only before their ';': elsewhere c+1
      // reads as c + 1.
      {"c+; c-\n ; cx", "c+ ; c- ; ID:cx"},
      {"c+1 c-x c+ 2", "ID:c + REEL:1 ID:c - ID:x ID:c + REEL:2"},
      {"a -D-> b -D2-> c -I-> d -S-> e -C-> f",
       "ID:a INFL1 ID:b INFL5 ID:c INFL2 ID:d INFL3 ID:e INFL4 ID:f"},
      {"+oo -oo ** ^", "+oo -oo POW POW"},
      {"= != <= < >= > in IN = >", "OP1 OP2 OP3 OP4 OP5 OP6 OP7 OP7 OP1 OP6"},
      {"others: room R1, R2, therm T1;", "OTHERS(room,R1)(room,R2)(therm,T1)"},
      {"others: room R1, R2 therm T1;", "OTHERS(room,R1)(therm,T1)"},
      {"others:room", "ID:others : ID:room"},
      {"others: room  R1;", "OTHERS(,R1)"},
      {"uses a, b_2;", "USES,a,b_2"},
      {"usesX", "ID:usesX"},
      {"ModeVar mode(off, on, stuck_on);", "DECL0:mode,off,on,stuck_on"},
      {"\"a\\tb\\\"c%\"", "STR:a\tb\"c%"},
      {"x /* one\n two */ y", "ID:x ID:y"},
      {"9x", "REEL:9 ID:x"},
      // exo is reserved in either case; a mixed case is a name.
      {"exo EXO Exo", "K" + std::to_string(LX_EXO) + " K" + std::to_string(LX_EXO) + " ID:Exo"},
      // Bytes beyond ASCII stay in strings and comments.
      {"\"caf\xc3\xa9\" /* \xc3\xa9t\xc3\xa9 */ x", "STR:caf\xc3\xa9 ID:x"},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.text;
}

TEST(DefScanner, CommentsAndStringsCountLines) {
  long line = 0;
  EXPECT_EQ(scan("/* a\nb\nc */\n\nx", &line), "ID:x");
  EXPECT_EQ(line, 5);
  // A raw newline inside a string is reported and dropped; scanning goes on.
  ChildRun run = runInChild([] {
    // The comparison runs in the child, so its outcome travels back as the exit status: 3 for
    // wrong tokens, 0 when the function returns normally.
    std::string s = scan("\"ab\ncd\" y");
    if (s != "STR:abcd ID:y") std::_Exit(3);
  });
  EXPECT_EQ(run.status, 0);
  // The whole error output is compared, so a second report for the same newline would fail here.
  EXPECT_EQ(run.err, "lexError\n");
}

TEST(DefScanner, RefusesWhatItDoesNotExpectWithTheLine) {
  struct Bad {
    // A std::string and not a C string, because the null byte row needs its explicit length of 3
    // to keep the byte.
    std::string text;
    const char* reason;
  };
  const Bad bad[] = {
      {"x\n1d5", "exponent letter"},
      {"x\n" + std::string(300, 'a'), "longer than"},
      {"x\n\"" + std::string(300, 'a') + "\"", "longer than"},
      {"x\nuses a b$;", "unexpected character in a uses list"},
      {"x\nModeVar m(a, b)", "variable declaration not ended"},
      {"x\n/* open", "comment not closed"},
      {std::string("x\n\0", 3), "null byte"},
      {"x\n_y", "name _y refused: a name begins with a letter"},
      // A name with a byte beyond ASCII is refused whole, in every place a
      // name is read: a name, a declared variable, a value, the lists.
      {"x\ncaf\xc3\xa9.x", "name caf\xc3\xa9.x refused: a name is written in ASCII letters, digits and '_'"},
      {"x\n\xc3\xa9t\xc3\xa9", "name \xc3\xa9t\xc3\xa9 refused"},
      {"x\nh\xe6\xb0\xb4x", "name h\xe6\xb0\xb4x refused"},
      {"x\nModeVar z\xc3\xa4hler(a, b);", "name z\xc3\xa4hler refused"},
      {"x\nModeVar m(a, br\xc3\xbc-chig, b);", "name br\xc3\xbc-chig refused"},
      {"x\nuses a, t\xc3\xbc_b;", "name t\xc3\xbc_b refused"},
      {"x\nothers: room r\xc3\xbcm;", "name r\xc3\xbcm refused"},
      {"x\nshared(g\xc3\xb6%)", "name g\xc3\xb6% refused"},
  };
  for (const Bad& b : bad) {
    ChildRun run = runInChild([&] {
      // The handler is replaced inside the child only, and it must not return: its exit status 1
      // tells a refusal from a scan that ran to the end.
      defScanFail = [](const std::string& r) {
        std::fprintf(stderr, "refused at %ld: %s\n", defScanLine(), r.c_str());
        std::exit(1);
      };
      scan(b.text);
    });
    EXPECT_EQ(run.status, 1) << b.text;
    EXPECT_NE(run.err.find("refused at 2: "), std::string::npos) << run.err;
    // Matched as a substring, so a row may give just the telling part of the message, such as
    // "longer than".
    EXPECT_NE(run.err.find(b.reason), std::string::npos) << run.err;
  }
  // A carriage return is a character token, which no rule accepts.
  EXPECT_EQ(scan("x\r\n"), "ID:x \r");
}

TEST(DefNames, QualificationThroughTheBinding) {
  Comp t1("thermostat");
  t1.var_name = "T1";
  // Each pair maps a name used in the definition to the instance bound to it: R stands for R1 and
  // cmpin for R2.
  t1.argPairs = new std::vector<ArgPair>{{"R", "R1"}, {"cmpin", "R2"}};
  // A name without a point belongs to the instance itself and gets its name as prefix.
  EXPECT_EQ(qualifyBehaviourName("x", &t1, "T1", 1).text, "T1.x");
  EXPECT_EQ(qualifyBehaviourName("R.xdq", &t1, "T1", 1).text, "R1.xdq");
  // Only the first two parts count: cmpin becomes R2, a is kept and b is dropped.
  EXPECT_EQ(qualifyBehaviourName("cmpin.a.b", &t1, "T1", 1).text, "R2.a");
  EXPECT_EQ(qualifyVarsName("x", "T1").text, "T1.x");
  // In the variables section a name with a point gives an empty text instead of ending the
  // program, so this call needs no child.
  EXPECT_EQ(qualifyVarsName("R.x", "T1").text, "");
  // The prefix is looked up among the bound names, R and cmpin, so even the instance's own name T1
  // is not found. The 7 passed here is the line the message must show.
  ChildRun unbound = runInChild([&] { qualifyBehaviourName("T1.x", &t1, "T1", 7); });
  EXPECT_EQ(unbound.status, 1);
  EXPECT_NE(unbound.err.find("Line 7: semantics error.\n  ...variable not found.: T1"),
            std::string::npos)
      << unbound.err;
  // This has to run before cmd_in is filled below: without a command input, cmdin has nothing to
  // stand for and the program ends.
  ChildRun noInput = runInChild([&] { qualifyBehaviourName("cmdin", &t1, "T1", 2); });
  EXPECT_EQ(noInput.status, 1);
  CommandVar cmd;
  cmd.setName("R2.cmd");
  t1.cmd_in = new std::vector<CommandVar*>{&cmd};
  // Here cmdin gives the command's full name as it stands, without the T1 prefix that a plain name
  // such as x receives.
  EXPECT_EQ(qualifyBehaviourName("cmdin", &t1, "T1", 1).text, "R2.cmd");
  // The list points to the local cmd, which is destroyed before t1 because it was declared later.
  // Emptying the list keeps t1 from holding a dangling pointer when its own turn comes.
  t1.cmd_in->clear();
}

}  // namespace
