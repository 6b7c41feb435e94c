// What a detection run of the example decided, read from its printed text,
// for comparing a run through the compiler with another.
#pragma once

#include <string>

// The time line of the step of the first isolation, the most probable
// explanation (the first trajectory listed after a non-empty result count),
// the first replay line and the first explanation kept after the replays
// (what follows "explanation kept: "); empty where the text has none.
struct Detection {
  std::string detectedAt, diagnosis, replay, kept;
};

Detection detectionOf(const std::string& out);
