// The words of the executive's commands as help shows them (help <command>):
// the command's line of words, then what each word means.
#include "vk_exec.h"

namespace {

// Shared by detect and simul. With a time step of 0.5, a total of 40 makes 80 steps. The limit
// quoted here has to follow VK_MAX_RUN_STEPS, which totalSteps checks.
const char* const TOTAL_TIME =
    "how long the run lasts from init, in the model's time\n"
    "unit: a number as the C library reads it (40, 4e1,\n"
    "40.5); the run makes total time / time step steps, at\n"
    "most 1000000; 0 or less runs nothing";

// Holds just the null pair that ends each of these lists, for commands that take no words.
const vkWordHelp NONE[] = {{nullptr, nullptr}};

const vkWordHelp HELP[] = {
    {"[<command>]",
     "a command's name: its row, then its words and what\n"
     "each means; the beginning of names: the row of every\n"
     "command whose name begins with it; none: every row"},
    {nullptr, nullptr}};

// vkLoop drops a line whose first character is # before any lookup, so only one with blanks before
// the # can reach dispatch.
const vkWordHelp COMMENT[] = {{"[<comment>]", "anything: the line is not read"}, {nullptr, nullptr}};

// The order of the fault kinds matters: nofault1 also holds fault1, but vkReadDetectWords tries
// nofault first. A total time of 0 or less ends the reading before the other words are checked.
const vkWordHelp DETECT[] = {
    {"<total time>", TOTAL_TIME},
    {"<fault kind>",
     "what follows a detection, the first of these names\n"
     "that the word holds: nofault, nothing more; fault1,\n"
     "the continuous isolation with multiple-fault\n"
     "compensation and without single-fault exoneration,\n"
     "then the search of discrete explanations; fault2, the\n"
     "same with both; fault3, with single-fault exoneration\n"
     "and without multiple-fault compensation"},
    {"<alarm threshold>",
     "how many steps in a row a measure lies on one side\n"
     "outside its predicted bounds before its variable\n"
     "misbehaves: the whole part of a number (3.9 is 3)"},
    {"[nomerge]",
     "a word that holds nomerge keeps apart the trajectories\n"
     "that reach the same discrete state; without it (or\n"
     "with another word) they are merged"},
    {nullptr, nullptr}};

const vkWordHelp GNUPLOT[] = {
    {"[<command file>]",
     "a gnuplot command file, a regular file of the\n"
     "application's folder (no '/' or '..', not beginning\n"
     "with '-'); without it gnuplot starts alone, which only\n"
     "a session typed at a terminal may ask"},
    {nullptr, nullptr}};

// The words are read by position, so a precision needs an accumulation time before it: "init 10
// 0.05" sets both, while "init 0.05" gives an accumulation time of 0. At the default precision, a
// measure of 102 agrees with a prediction of 100 (2/202 is about 0.0099) and 103 does not (3/203
// is about 0.0148).
const vkWordHelp INIT[] = {
    {"[noglob]",
     "a first word that is not a number must hold noglob:\n"
     "the model's equations are then not propagated at init\n"
     "and after each step"},
    {"[<accumulation time>]",
     "the number of steps over which each measure's\n"
     "misbehaviour is gathered for the isolation (the\n"
     "model's own when none is given)"},
    {"[<precision>]",
     "how near a measure m agrees with a real prediction p:\n"
     "|m - p| / (|m| + |p|) below it (0.01 when none is\n"
     "given)"},
    {nullptr, nullptr}};

// cond has to come before co, because a word such as conditions holds both keys.
const vkWordHelp PRINT[] = {
    {"<what>",
     "a word that holds one of these keys, the first in this\n"
     "order deciding: dic variables, cond conditions,\n"
     "co components, toms propositions, spa current validity\n"
     "space, inp inputs, dis displays (in the display file's\n"
     "order), mea measures, inf influences, gra causal graph,\n"
     "upd updating sequence, glo global constraints,\n"
     "cla clauses, ini initialisations"},
    {"[<component>]",
     "after co: the component whose variables, constraints\n"
     "and transitions are shown; without it, every component"},
    {nullptr, nullptr}};

// The reset period is recognised by its leading digit and must precede multi, as in "simul 40 5
// multi". Unlike nomerge and noglob, multi must be the exact word.
const vkWordHelp SIMUL[] = {
    {"<total time>", TOTAL_TIME},
    {"[<reset period>]",
     "with a measure file: every reset period the predictions\n"
     "of the measured variables are replaced by their\n"
     "measures once the row of that step is written"},
    {"[multi]",
     "every split of the continuous state is tracked as a\n"
     "trajectory of its own; without it, a model whose\n"
     "conditions test unmeasured variables asks first"},
    {nullptr, nullptr}};

const vkWordHelp SYSTEM[] = {{"<shell command>", "the rest of the line, run by the shell"}, {nullptr, nullptr}};

}  // namespace

// Entries are keyed by handler, not by command name, so shortcuts such as q, p and gp share the
// words of the full command. A handler added to cde needs its entry here, before the null pair.
const vkCommandWords cdeWords[] = {
    {vkQuit, NONE},      {vkHelp, HELP},   {vkComment, COMMENT}, {vkDetect, DETECT},
    {vkGnup, GNUPLOT},   {vkInit, INIT},   {vkPrint, PRINT},     {vkSimul, SIMUL},
    {vkDisc, NONE},      {vkSystem, SYSTEM}, {vkDebug, NONE},    {nullptr, nullptr},
};
