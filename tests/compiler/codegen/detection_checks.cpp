// The expectations on a detection run's text, read through detection_text:
// each names the explanation or time line that fails it.
#include "detection_checks.h"

#include <gtest/gtest.h>

#include <vector>

#include "detection_text.h"
#include "output_text.h"

// Both texts are looked for even if the first is found, since EXPECT, unlike ASSERT, lets the
// function go on.
void expectTrackedToTheEnd(const std::string& out) {
  EXPECT_FALSE(contains(out, "all trajs misbehave")) << tail(out);
  EXPECT_FALSE(contains(out, "Can't find any diagnose")) << tail(out);
}

void expectNoDiagnosis(const std::string& out) {
  EXPECT_FALSE(contains(out, "Diagnosis at continuous level")) << tail(out);
}

void expectDetectedAt(const std::string& out, int step) {
  const std::string at = detectionOf(out).detectedAt;
  // rfind from position 0 matches only at the start of the line; the space after the number keeps
  // step 1 from matching "-- time = 12 ".
  EXPECT_EQ(at.rfind("-- time = " + std::to_string(step) + " ", 0), 0u) << "wanted at step " << step << ": " << at;
}

void expectOnlyKept(const std::string& out, const std::string& failure, int at, const KeptCheck& check) {
  const std::vector<std::string> kept = keptExplanations(out);
  // With nothing kept the loop below would check nothing and pass.
  ASSERT_FALSE(kept.empty()) << tail(out);
  const std::string time = " at time " + std::to_string(at);
  SCOPED_TRACE("every explanation kept names " + failure + time);
  for (const std::string& k : kept) {
    if (check.failureFirst) {
      EXPECT_EQ(k.rfind(failure, 0), 0u) << k;
    } else {
      EXPECT_TRUE(contains(k, failure)) << k;
    }
    // The comma ends the number, so time 1 does not match " at time 14,".
    EXPECT_TRUE(contains(k, time + ",")) << k;
    // A positive rank takes precedence over noMissedMeasure, as its text already demands zero
    // missed measures.
    if (check.rank > 0) {
      EXPECT_TRUE(contains(k, time + ", rank " + std::to_string(check.rank) + ", missed measures 0")) << k;
    } else if (check.noMissedMeasure) {
      EXPECT_TRUE(contains(k, "missed measures 0")) << k;
    }
  }
}
