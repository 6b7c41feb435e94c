// The model compiler's shell: its installation paths, its command table and
// handlers, and the start-up that runs before the "> " loop. The line-input
// and table helpers are the executive's (vk_shell.h); the compiler only
// points them at its own table and at the standard output stream.
#pragma once

#include <string>
#include <vector>

#include "vk_shell.h"

// Installation, fixed at start-up.
extern std::string veskDir;   // the environment variable TIRVADIR
extern std::string hostType;  // first line of TIRVADIR/config.txt
extern std::string vkBinDir;  // TIRVADIR/bin/<host>/
extern std::string vkPath;    // vkBinDir + "tirva": the program that reload and unload restart

extern const char* usage;     // "Usage: tirva (-{hyb,disc}) <file.mdl>"
extern const char* printDoc;  // help text of print
extern const char* graphDoc;  // help text of graph

// The 16 commands of the "> " prompt, ended by an entry whose name is null,
// and their words for help <command>.
extern vkCom cde[];
extern const vkCommandWords cdeWords[];


// Sets Readline's program name to "Tirva".
void ligneInit();
// Start-up, command line and loop; returns the exit status of the program.
int vkCompilerMain(int argc, char** argv);
// The "> " loop until done is set or the input ends.
void vkCompilerLoop();

// Handlers of the compiler's own commands (quit and help are the shells'
// shared ones). Each reports the words it does not take ("Unexpected
// parameter <word>") and goes on without them.
int vkOptions(char* rest);
int vkLoad(char* rest);
int vkCompile(char* rest);
// execute [files]: builds bin/<appli>_xe and runs it; its exit status (a
// failed run also sets done), or 0 when the command stopped earlier.
int vkExec(char* rest);
int vkPrint(char* rest);
int vkGraph(char* rest);
// reload and unload replace the program by a new run of vkPath; they
// return (1) only when that failed, or when there is nothing to unload.
int vkReload(char* rest);
int vkUnload(char* rest);
// load of file by a new run of vkPath, in the mode of this one; returns (1)
// only when that failed.
int vkLoadInNewRun(const std::string& file);

// 1 once the command line or a command of the session failed (a refusal
// included): the exit status of the session. vkFailed sets it and returns
// result, so that a handler can end with `return vkFailed(...)`.
extern int sessionFailed;
int vkFailed(int result);
// The environment variable by which reload and unload hand a failed
// session to the run that replaces it.
constexpr const char* kSessionFailedVar = "TIRVA_SESSION_FAILED";

// True when every folder (a name ending in '/') exists in the application's
// directory; otherwise names the missing ones in one message.
bool vkHaveFolders(const std::vector<std::string>& folders);

// Removes the leading decimal digits of s in place; a null s is left alone.
void stripNumbers(char* s);

// A stopwatch on the clock of times(2): timeInit sets time zero, spentTime
// gives the seconds elapsed since then at the system's own tick rate.
void timeInit();
double spentTime();
