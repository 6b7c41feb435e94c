// The executive shell of an application executable: start-up, the command
// tables and their handlers, the data files of a run (inputs, measures,
// displays, modes, scenario), the display store and the start-up link
// between the continuous record and the discrete model. The callbacks that
// the runtime calls in the shell, and the shell globals that the runtime
// reads, are declared in tirva_globals.h.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Diagnoser.h"  // HybTrajectorySet
#include "tirva_globals.h"
#include "vk_shell.h"

class Scheduler;
class hybTrajectory;

// ---- Generated application (the runtime start-up file) ----
// Creates and registers the components, their clauses and tirva_rt.
void startinit(Scheduler* sMM);

// ---- Command tables ----
extern vkCom cde[];  // the 14 commands of the "e> " prompt
extern vkCom dde[];  // the commands of the debug mode
// The words of the commands of cde, for help <command>.
extern const vkCommandWords cdeWords[];

// Handlers of cde. The run commands are defined with the run state
// (run_commands.cpp).
int vkInit(char* rest);
int vkSimul(char* rest);
int vkDetect(char* rest);
int vkDisc(char* rest);
int vkDiagnosis(char* rest);  // one isolation cycle from typed data; in no table
int vkPrint(char* rest);
int vkGnup(char* rest);
int vkDebug(char* rest);
// Handlers of dde; each returns 1. help lists the rows of dde as help
// lists those of cde; exit, x and print do nothing (the debug mode leaves on
// exit and x).
int deExit(char* rest);
int deHelp(char* rest);
int dePrint(char* rest);

// ---- Start-up ----
// What the start-up needs to know of the model to take its arguments.
struct vkModelShape {
  bool discrete;  // no continuous part: the arguments are a scenario and a mode file
  long nin;
  long nmes;
  long ndisp;
};
// Takes the data-file arguments argv[1..] as the model's shape asks, sets
// the file names and reports them. Returns 0, or 1 after its message when a
// required argument is missing or a data-file word is refused (one that
// holds '/' or ".."). taken receives the arguments it used.
int vkTakeArgs(int argc, char** argv, const vkModelShape& model, std::vector<std::string>& taken);
// The last '/'-separated piece of a path.
std::string vkProgramName(const std::string& path);
// The whole start-up, from the scheduler to "Execution parameters". Returns
// -1 when the command loop may start, else the exit status.
int vkStartUp(int argc, char** argv);
// Reads and runs command lines of table with the prompt "e> " until done is
// set; the end of input ends it as quit does.
void vkLoop(vkCom* table);
// Start-up, loop and leaving; the exit status: 1 when a command of the
// session failed or the display file could not be written, else 2 when a
// detection ended while no trajectory behaved, else 0 (a diagnosis that
// finds nothing ends the program earlier, with 255).
int vkExecMain(int argc, char** argv);
// From now on std::cerr writes each line in one call (trace_stream.cpp).
void vkBufferTraceLines();
// Set once a command of the session failed: refused arguments, a refused
// or failed init, an unknown command word, a run stopped before its end.
// vkCommandFailed sets it and returns result, so that a handler can end
// with `return vkCommandFailed(0)`.
extern bool commandFailed;
int vkCommandFailed(int result);
// Set when a detection run ended while every tracked trajectory (of one
// part) misbehaved: the session ends with status 2 unless a command failed.
extern bool runUndiagnosed;

// ---- Shell state ----
// sMM, the single scheduler, is declared with the runtime's globals.
extern bool discrete;   // the model has no continuous part
extern std::string auxFile;  // the program's path (argv[0])
// Data files named on the command line ("" when not given): "inp/<input>",
// "obs/<measure>", "disp/<display>", "disp/<mode>". For a
// discrete-only model inputFile holds the scenario file ("inp/<name>"),
// which disc reads; scenarFile (tirva_globals.h) is the hybrid scenario.
extern std::string inputFile;
extern std::string measureFile;
extern std::string displayFile;
extern std::string modesFile;
// The model's own files as the application's folder names them:
// "<appli>.mdl" and "<type>.def" of each component type, set at start-up.
// No output is written onto one of them.
extern std::vector<std::string> vkModelFiles;

// ---- Run state (run_commands.cpp) ----
// The head trajectory hybNT (tirva_globals.h) is set while a hybrid run is
// initialised. disc_init: a discrete-only model is initialised and not yet
// run. simTime: time of the running step; totalTime: the total time of the
// run; accuTime and precision: as init received them (0 and 0.01 by
// default); simu_multi: the current simul forks trajectories on splits.
extern bool disc_init;
extern double simTime;
extern double totalTime;
extern long accuTime;
extern double precision;
extern int simu_multi;
// The end of a run without its outputs: the tracked set freed, the run's
// streams closed, the step's input and measure arrays freed.
void releaseRun();
// Interrupts and SIGTERM during a run (run_interrupts.cpp): from
// vkCatchInterrupts on they are only noted (a signal ignored at that time
// stays ignored); vkRunStopper then names what stops the run at the end of
// its step ("interrupted", "terminated"; null while nothing came).
// vkReleaseInterrupts, once the run's rows are written and its files
// closed, gives the signals their actions back and forgets the notes; after
// a second interrupt or a SIGTERM it ends the program by that signal.
void vkCatchInterrupts();
void vkReleaseInterrupts();
const char* vkRunStopper();

// ---- Data files ----
// Streams of a run, null when not open. dataOut is the display file, or the
// standard output when no display file was given.
extern FILE* dataIn;
extern FILE* measIn;
extern FILE* dataOut;
extern FILE* modesOut;
// The largest magnitude of a value of an input or measure file: the sum or
// product of two such values is still a finite double.
constexpr double VK_MAX_DATA_VALUE = 1e150;
// Openers used by init: 1 on success, 0 after "Can't open file %s\n", or
// after "<Kind> file <name> is not a regular file (<what it is>): refused
// !" (a FIFO is never waited on). A stream still open from an earlier init
// is closed first. prepareDO and prepareMO refuse what vkCheckOutputs
// refuses; prepareMO also a mode file that holds anything or is the
// display file.
int prepareEI();
int prepareMS();
int prepareDO();
int prepareMO();
// 1 when there is no hybrid scenario file, or it can be opened and every
// line of it can be applied; 0 after "Can't open file %s\n" or the message
// naming the line at fault.
int scenarioReadable();
// The same for the scenario file of a discrete-only model (inputFile).
int discreteScenarioReadable();
// Reports the scenario file and loads it into the scheduler when there is
// one; 1, or 0 when it cannot be loaded.
int prepareSc();
// Closes the streams of a run (the display file flushed first). A failure
// to write the display file is reported and sets displayWriteFailed, which
// makes the program's exit status 1.
void closeRunStreams();
extern bool displayWriteFailed;
// Writes out what the display file (or the standard output) holds so far;
// a failure is reported when the file is closed.
void flushDisplay();
// The name of the input, measure or scenario file that is the same file
// (device and inode) as output, or "" when none is.
std::string vkInputFileAt(const std::string& output);
// 1 when neither the display nor the mode file is one of the inputs, leads
// out of its folder through a symbolic link, is one of vkModelFiles or is
// there and not a regular file, and the mode file may be written (see
// prepareMO); else 0 after a message naming the files. Nothing is opened.
int vkCheckOutputs();

// ---- Displays ----
// Number of steps of a run of total time total with time step ts:
// floor(total / ts + 1e-9); 0 when ts is not positive.
long vkStepCount(double total, double ts);
// "writing <n> trajectories", then one line per step of the run: the
// bounds of every display of every trajectory of set, in set order, each
// as "%g " writes it.
void writeDispAll(FILE* stream, HybTrajectorySet* set);
// The same over the sets of the parts of an application, in part order:
// "writing <n> trajectories" with their total, then one line per step made
// of each set's line in turn.
void writeDispAll(FILE* stream, const std::vector<HybTrajectorySet*>& sets);
// Appends v and a blank as "%g " writes them (the program keeps the C locale).
void vkAppendG(std::string& line, double v);
// The Graphviz file htraj<i>.dot of the i-th trajectory of set, in the
// current folder; the files htraj<n>.dot of an earlier run with n past the
// last one written are removed.
void graphTrajs(HybTrajectorySet* set);
// The same over several sets, numbered on from one set to the next.
void graphTrajs(const std::vector<HybTrajectorySet*>& sets);

// ---- Start-up link of the continuous record ----
// Copies the truth of every condition-defining "Mode" or "Cond" atom into
// rt's conditions; creates the empty split set nrt.
void localInit(s_runtime* rt, Scheduler* s);

// ---- Diagnosis callbacks ----
// The rest of the typed diagnosis line from its current word on; the
// callbacks vesk_getMisbs and vesk_getConds read and advance it. Null when
// no word is left.
extern const char* tDiag;
