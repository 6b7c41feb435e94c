// The words of the compiler's commands as help shows them (help <command>):
// the command's line of words, then what each word means.
#include "tirva_shell.h"

namespace {

// Each list ends with a pair of nulls, its only end mark, since no length is stored. This one is
// nothing but that mark, so a command without words still points to a list.
const vkWordHelp NONE[] = {{nullptr, nullptr}};

const vkWordHelp HELP[] = {
    {"[<command>]",
     "a command's name: its row, then its words and what\n"
     "each means; the beginning of names: the row of every\n"
     "command whose name begins with it; none: every row"},
    {nullptr, nullptr}};

const vkWordHelp COMMENT[] = {{"[<comment>]", "anything: the line is not read"}, {nullptr, nullptr}};

const vkWordHelp LOAD[] = {
    {"<file.mdl>",
     "the application file, a path that ends in .mdl; its\n"
     ".def files and the generated folders are beside it"},
    {nullptr, nullptr}};

// The bounds are those that compileTimeStep applies, so the two change together: no word gives 1,
// while 0, -2 and 1e999 (infinite once converted) are refused.
const vkWordHelp COMPILE[] = {
    {"[<time step>]",
     "the time step of the application: a finite number\n"
     "above 0 (1 when none is given)"},
    {nullptr, nullptr}};

const vkWordHelp EXECUTE[] = {
    {"[<input file>]", "the input file, in inp/: given when the model has\ninput variables"},
    {"[<measure file>]", "the measure file, in obs/: given when the model has\nmeasures"},
    {"[<display file>]",
     "the display file that the application writes, in\n"
     "disp/: given when the model has displays"},
    {"[<scenario file>]", "the scenario file, in inp/; without it no command\nis ever given"},
    {nullptr, nullptr}};

// The order of the keys is part of the meaning: cond also holds co, so it has to come first, or
// "cond" would be taken for the components. A longer word works too, as "init" holds ini.
const vkWordHelp PRINT[] = {
    {"<what>",
     "a word that holds one of these keys, the first in this\n"
     "order deciding: dic variables, inf influences,\n"
     "cond conditions, co components, toms propositions,\n"
     "gra causal graph, upd updating sequence (these three\n"
     "of a compiled model), glo global constraints,\n"
     "cdc conditions as constraints, ini initialisations,\n"
     "allvar every variable"},
    {"[<component>]",
     "after co: the component whose variables, constraints\n"
     "and transitions are shown; without it, every component"},
    {nullptr, nullptr}};

const vkWordHelp GRAPH[] = {
    {"<what>",
     "cg: the causal graph of a compiled model, written to\n"
     "fig/<appli>.dot, drawn by dot and shown by gv; a\n"
     "component's name: the name is checked against the\n"
     "model, and nothing is drawn (a component has no graph\n"
     "here)"},
    {nullptr, nullptr}};

const vkWordHelp SYSTEM[] = {{"<shell command>", "the rest of the line, run by the shell"}, {nullptr, nullptr}};

}  // namespace

// Rows are keyed by handler, not by name, so quit and q share one row, as do the other shortcuts
// of cde. A new command with its own handler needs a row here, before the closing nulls; a new
// shortcut does not.
const vkCommandWords cdeWords[] = {
    {vkQuit, NONE},       {vkHelp, HELP},     {vkComment, COMMENT}, {vkLoad, LOAD},
    {vkCompile, COMPILE}, {vkExec, EXECUTE},  {vkPrint, PRINT},     {vkGraph, GRAPH},
    {vkReload, NONE},     {vkUnload, NONE},   {vkSystem, SYSTEM},   {vkOptions, NONE},
    {nullptr, nullptr},
};
