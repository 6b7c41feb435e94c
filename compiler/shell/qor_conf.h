// The option store of the model compiler: eleven integer options with
// built-in defaults, overridden by the first option file that opens (the
// user's ~/.qorconf, else TIRVADIR/.qorconf) and, for one run, by the mode
// switches of the command line. It is never written back to a file.
#pragma once

#include <cstdio>
#include <string>

#include "cstr_hash_map.h"

// The store: option name (a copy owned by the store) to value. Keys are
// never removed; a key of the file outside the eleven is kept like the rest.
extern cstr_hash_map<int>* config_pairs;

// Copies of stored values, refreshed whenever their key is stored.
extern int qor_evlps_opti;  // evlps_opti
extern int qor_code_opti;   // code_opti
extern int qor_code_debug;  // code_debug
extern int twc;             // continuous_window
extern int twd;             // discrete_window
extern int pi;              // prime_implicants

// The most cells any history of generated code may hold: the bound of
// every history a compile sizes.
const long kMaxHistoryCells = 1000000;
// The windows' bounds. A discrete window keeps a transition's two States
// (1 would drop the State a transition leaves, and nominal data would
// raise alarms). Above, the run's memory grows with each window: every
// tracked trajectory and every copy holds its States and its histories
// (the example took gigabytes with windows near 1,000,000), so the bounds
// keep a run within what a workstation holds.
const long kMinDiscreteWindow = 2;
const long kMaxDiscreteWindow = 100;
const long kMaxContinuousWindow = 100000;

// Creates the store, sets the defaults, then reads the home option file
// (from the password database) or else TIRVADIR/.qorconf. 1 when a file
// was read, 0 when the defaults stand, -1 when the file read held a line
// that was refused (reported on standard error with the file and the line;
// the key keeps its default).
int load_conf_file();
// The same with the two candidate files named by the caller; an empty home
// file stands for a user without a password entry.
int load_conf_files(const std::string& homeFile, const std::string& installFile);
// Reads option lines from an open file into the store and refreshes every
// cached copy; 1. A line holds a key and its value, separated by blanks
// (spaces or tabs) or '='; a line that begins with '#' is a comment. A
// value is a whole decimal number within its option's range (switches 0 or
// 1, prime_implicants 0 to 4, discrete_window 2 to 100, continuous_window 1
// to 100,000); any other, a key without a value, words after the value and
// a line whose first word is not printable are refused with the line, and
// nothing of the line is stored. A key outside the eleven, which nothing
// reads, is stored and reported with the file and the line.
int load_conf_file(FILE* file);

// Stores the eleven defaults and refreshes every cached copy.
void config_init();
// Copies the stored value of key into its cached global, when it has one.
void conf_cache_entry(const char* key);
// Changes the value of an option that exists; otherwise reports
// "option %s doesn't exist" and changes nothing.
void conf_set(const char* key, int value);
// The stored value; -1 and the same report for a key that is not stored.
int conf_get(const char* key);
// One line "%s -- %i" per stored option, on the standard output.
void print_conf();
