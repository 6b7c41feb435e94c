// Line input and command tables shared by the interactive shells: the
// application executive ("e> ") and the model compiler ("> "). A shell is a
// table of vkCom entries and a loop that reads a line, splits off the
// command word and calls the entry's handler with the rest of the line.
//
// The two shells differ only in where help rows and the shell escape's
// failure go; each program says so once at start-up through vkShell.
#pragma once

#include <cstdio>
#include <string>

// A command handler gets the rest of the line after the command word,
// trimmed, or null when the word stands alone.
typedef int (*vkHandler)(char* rest);

// One command of a table. A table ends with an entry whose name is null.
struct vkCom {
  const char* name;
  vkHandler func;
  const char* doc;  // help text, printed after the name and followed by "."
};

// The running shell: the table that help lists and the stream of help rows
// and of "Shell command failed." (null: the standard error stream). Set by
// the program's start-up before its loop.
struct vkShellConf {
  vkCom* commands;
  FILE* out;
};
extern vkShellConf vkShell;

// Set by quit (and at the end of input); the loop ends when it is set.
extern int done;
// The last line read by do_gets, owned by it until the next call.
extern char* ligne;

// Frees the previous line, reads a new one with Readline and adds it to the
// history when it is not empty. Null at the end of input.
char* do_gets(const char* prompt);
// Removes leading and trailing white space in place; a null text is left alone.
void stripWhite(char* text);
// The entry named exactly word (the last one when several are); null when
// none, or when word is null.
vkCom* whichCom(vkCom* table, const char* word);
// "%-12s%s.\n" for every entry of vkShell.commands whose name begins with
// prefix (every entry for a null or empty prefix). When none does, the
// "No commands match" line and every name, six to a line.
void printHelp(const char* prefix);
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
int vkHelp(char* rest);     // printHelp(rest); 0
int vkQuit(char* rest);     // sets done; 0
int vkComment(char* rest);  // nothing; 1
int vkSystem(char* rest);   // runs rest with system(3); 0 when system itself fails, else 1
