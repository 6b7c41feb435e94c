// Line input and command tables shared by the interactive shells: the
// application executive ("e> ") and the model compiler ("> "). A shell is a
// table of vkCom entries and a loop that reads a line, splits off the
// command word and calls the entry's handler with the rest of the line.
//
// The two shells differ only in where help rows and the shell escape's
// failure go; each program says so once at start-up through vkShell.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// A command handler gets the rest of the line after the command word,
// trimmed, or null when the word stands alone.
typedef int (*vkHandler)(char* rest);

// One command of a table. A table ends with an entry whose name is null.
struct vkCom {
  const char* name;
  vkHandler func;
  const char* doc;  // help text, printed after the name and followed by "."
};

// A word a command takes, as its help shows it: the word as the command's
// line writes it ("<total time>", "[nomerge]") and what it means (a
// meaning of several lines is shown indented under the word).
struct vkWordHelp {
  const char* word;
  const char* meaning;
};

// The words of the commands whose handler is func (a command and its
// shortcut share them), ended by an entry whose word is null. A table of
// them ends with an entry whose func is null.
struct vkCommandWords {
  vkHandler func;
  const vkWordHelp* words;
};

// The running shell: the table that help lists, the stream of help rows,
// of "Shell command failed." and of the words a command leaves over (null:
// the standard error stream), and the words of its commands for help (null:
// none). Set by the program's start-up before its loop.
struct vkShellConf {
  vkCom* commands;
  FILE* out;
  const vkCommandWords* words;
};
extern vkShellConf vkShell;

// Set by quit (and at the end of input); the loop ends when it is set.
extern int done;
// The last line read by do_gets, owned by it until the next call.
extern char* ligne;

// Frees the previous line, reads a new one with Readline and adds it to the
// history when it is not empty. Null at the end of input. An interrupt
// (Ctrl-C) while the line is read drops it: the result is an empty line
// and vkLineInterrupted is true until the next call.
char* do_gets(const char* prompt);
// Whether an interrupt dropped the last line that do_gets read.
bool vkLineInterrupted();
// Removes leading and trailing white space in place; a null text is left alone.
void stripWhite(char* text);
// The entry named exactly word (the last one when several are); null when
// none, or when word is null.
vkCom* whichCom(vkCom* table, const char* word);
// "%-12s%s.\n" for every entry of vkShell.commands whose name begins with
// prefix (every entry for a null or empty prefix). When none does, the
// "No commands match" line and every name, six to a line. A prefix that is
// a command's whole name gives that command's row, then its line of words
// ("Usage: detect <total time> ...") and a row for each word with what it
// means (vkShell.words).
void printHelp(const char* prefix);
// The words of a command's argument (null: none): blanks, tabs and line
// ends separate them.
std::vector<std::string> vkWords(const char* rest);
// "Unexpected parameter <word>\n" on the shell's stream for every word of
// words from index from on: the command does not take them and goes on
// without them, which is no failure. Returns how many there were.
int vkReportLeftOver(const std::vector<std::string>& words, size_t from);
// Splits a trimmed line in place: returns the command word (the text up to
// the first blank, a space or a tab) and sets rest to what follows that blank, trimmed, or to
// null when nothing follows.
char* vkSplitCommand(char* line, char** rest);
// Whether word may name a data file of the given kind ("Input", "Measure",
// "Display", "Scenario") inside its folder ("inp/", "obs/", "disp/"): a
// word that holds '/' or ".." could reach a file outside that folder (a
// model file, a generated class) and is refused, with a message on out.
bool vkDataFileWord(FILE* out, const char* kind, const char* folder, const char* word);
// text as a message shows it: each byte that is not a printable ASCII
// character (a NUL, a control character, a byte above 126) as \xNN, so that
// what stops a word from being read is seen.
std::string vkShownText(const std::string& text);

// Exhausted memory, in either program: "\nImpossible to allocate any more
// dynamic memory!!!\n\n" on the standard error stream and the end of the
// program with status 1 (memory_exhaustion.cpp).
[[noreturn]] void vkOutOfMemory();
// From now on an operator new that finds no memory ends the program through
// vkOutOfMemory instead of throwing std::bad_alloc.
void vkEndOnExhaustedMemory();

// Handlers every shell has.
int vkHelp(char* rest);     // printHelp(first word of rest), a further word reported; 0
int vkQuit(char* rest);     // sets done, every word reported; 0
int vkComment(char* rest);  // nothing; 1
int vkSystem(char* rest);   // runs rest with system(3); 0 when system itself fails, else 1
