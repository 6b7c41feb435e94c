// What a detection run of the example decided, read from its printed text,
// for comparing a run through the compiler with another.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The time line of the step of the first isolation, the most probable
// explanation (the first trajectory listed after a non-empty result count),
// the first replay line and the first explanation kept after the replays
// (what follows "explanation kept: "); empty where the text has none.
struct Detection {
  std::string detectedAt, diagnosis, replay, kept;
};

Detection detectionOf(const std::string& out);

// The explanation the detection kept and the time of its placed step
// (-1 when there is none): the first explanation kept after the
// placements were tried, or else the first one replayed.
std::pair<std::string, double> keptExplanation(const std::string& out);
// Every explanation kept after the placements were tried, in the order
// they are tracked (what follows each "explanation kept: ").
std::vector<std::string> keptExplanations(const std::string& out);
