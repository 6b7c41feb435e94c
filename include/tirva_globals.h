// Globals and callbacks that cross library boundaries, declared once here.
// Who defines each one:
//   generated application unit: tirva_rt, model_name, env_opti, guards_int
//     (and the static member Trajectory::twd, declared with its class);
//   executive shell (tirvaexec): sMM, rt_num, nrt, diagOut, scenarFile, the
//     vesk_* callbacks and the tirva_get*/display functions;
//   hybrid cycle (tirvasysrt): inps, meas, hybNT;
//   nothing else defines them again.
#pragma once

#include <map>
#include <string>

class Scheduler;
class hybTrajectory;
struct s_runtime;

// Continuous runtime record of the application: the template that every
// hybrid trajectory copies; null for a discrete-only model. Never stepped.
extern s_runtime* tirva_rt;
// Application name; names the prime-implicant file and the bench lines.
extern std::string model_name;
// Estimation of unmeasured causes by optimisation in the simulation step.
extern bool env_opti;
// Set when some variable in a condition is neither an input nor a measure.
extern long guards_int;

// The application's one scheduler, created by the shell at start-up; the
// bridge hands the condition events of a record to it.
extern Scheduler* sMM;

// Runtime numbers: each copy of a record takes the current value, then the
// counter moves on. Reset by the shell's init command.
extern long rt_num;
// The step the continuous runtime is computing, for its reports: 0 while a
// run is initialised, then 1, 2, ... as the shell steps the run.
extern long vk_step;
// Set when the continuous runtime refused a computation (a power it cannot
// take): the values of the step cannot be told, and the shell stops the run
// (or fails the initialisation) after it. Cleared by the shell.
extern bool vk_refused;
// Records made by a split of the validity space, waiting for the hybrid
// cycle; created at start-up, emptied before every run.
extern std::multimap<long, s_runtime*>* nrt;
// Diagnosis text buffer of the shell; the runtime never frees it.
constexpr long DIAG_OUT_SIZE = 40000;
extern char diagOut[DIAG_OUT_SIZE];
// Input and measure values of the current step (nin, resp. nmes, doubles),
// allocated by the hybrid cycle at the start of a run and refilled by the
// shell every step; the continuous runtime reads them and never frees them.
extern double* inps;
extern double* meas;
// Head of the tracked hybrid trajectories while a run is initialised, else
// null; the shell's print shows its record.
extern hybTrajectory* hybNT;
// Path of the hybrid scenario file ("inp/<name>"), empty when none.
extern std::string scenarFile;

// Callbacks of the continuous runtime into the shell.
extern "C" {
int vesk_setAlarms(const char* appli, long nmes, long* lowalarm, long* highalarm, long* lowmisb,
                   long* highmisb);
int vesk_sendDiagnosis(const char* appli, const char* text);
int vesk_getMisbs(const char* appli, long nmes, long* flags);
int vesk_getConds(const char* appli, long nifl, long* values);
}

// Line readers and display store that the hybrid cycle calls in the shell.
int tirva_getInputs(const char* name, long n, double* values);
int tirva_getMeasures(const char* name, long n, double* values);
int tirva_setDisplays(const char* appli, long ndisp, double* low, double* high, long num);
void tirva_setRTDisplays(long ndisp, s_runtime* rt, double step);
// Allocates the display history of a run of nsteps time steps.
void initDispAll(s_runtime* rt, long nsteps);
// Before a run that cannot go on ends the program: writes the display file
// with the rows of the steps made, from the tracked trajectories.
void tirva_writeRunDisplays();
// Ends the program when a run passed a bound of what it keeps (after the
// message that names it): the display file with the rows of the steps made
// before the one in progress, whose rows are not all made, and status 255.
[[noreturn]] void tirva_endRunAtBound();
