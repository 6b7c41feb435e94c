// The words of the run commands' lines: numbers that must be whole words,
// and the bounds that a run's step counts keep.
#pragma once

#include <string>

// The most steps a run may make. Every tracked trajectory keeps the
// displays of every step, so a longer run is refused before it starts; the
// accumulation window and the alarm threshold count steps and are bounded
// by it too.
constexpr long VK_MAX_RUN_STEPS = 1000000;

// True, with the value, when the whole word is one finite number in
// strtod's forms; false for "", "5abc", "0,5", "nan" or "1e999".
bool vkNumberWord(const std::string& word, double* value);
