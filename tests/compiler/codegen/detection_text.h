// What a detection run of the example decided, read from its printed text,
// for comparing a run through the compiler with another.
#pragma once

#include <string>

// The time line of the step of the first isolation, the most probable
// explanation (the first trajectory listed after a non-empty result count)
// and the first replay line; empty where the text has none.
struct Detection {
  std::string detectedAt, diagnosis, replay;
};

Detection detectionOf(const std::string& out);
