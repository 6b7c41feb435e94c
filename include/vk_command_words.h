// The words of the run commands' lines: numbers that must be whole words,
// the bounds that a run's step counts keep, and what the words of init,
// simul and detect ask for.
#pragma once

#include <string>
#include <vector>

// The most steps a run may make. Every tracked trajectory keeps the
// displays of every step, so a longer run is refused before it starts; the
// accumulation window and the alarm threshold count steps and are bounded
// by it too.
constexpr long VK_MAX_RUN_STEPS = 1000000;

// True, with the value, when the whole word is one finite decimal number
// in strtod's forms; false for "", "5abc", "0,5", "0x10", "nan" or "1e999".
bool vkNumberWord(const std::string& word, double* value);

// What reading a command's words decided.
enum class vkWordsRead {
  Run,      // the command goes on with the values read
  Nothing,  // a total time of 0 or less: the command does nothing, silently
  Refused,  // a word was refused, after its message on standard error
};

// init [noglob] [accumulation time] [precision]: a first word that does not
// begin with a digit must contain "noglob".
struct vkInitWords {
  long glob = 1;
  long accuTime = 0;
  double precision = 0.01;
  int unexpected = 0;  // further words, each reported as unexpected
};
vkWordsRead vkReadInitWords(const std::vector<std::string>& w, vkInitWords* out);

// simul <total time> [<reset time>] [multi], with the time step ts; a reset
// time needs a measure file (measures).
struct vkSimulWords {
  double total = 0.0;
  long steps = 0;
  long resetMode = 0;
  double resetTime = 0.0;
  bool multi = false;
  int unexpected = 0;
};
vkWordsRead vkReadSimulWords(const std::vector<std::string>& w, double ts, bool measures, vkSimulWords* out);

// detect <total time> <isolation> <alarm threshold> [nomerge], with the time
// step ts. The isolation mode is the first of "nofault" (2), "fault1" (3),
// "fault2" (4), "fault3" (5) that the word contains; the threshold is the
// integer part of a number; a fourth word that contains "nomerge" gives the
// tracking mode 4 (3 without it), and one that does not is refused.
struct vkDetectWords {
  double total = 0.0;
  long steps = 0;
  long isolation = 0;
  long threshold = 0;
  long tracking = 3;
  int unexpected = 0;
};
vkWordsRead vkReadDetectWords(const std::vector<std::string>& w, double ts, vkDetectWords* out);
