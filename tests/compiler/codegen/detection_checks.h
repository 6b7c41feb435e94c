// What a whole-program test expects of a detection run's printed text: a
// run tracked to its end, the step its misbehaviour is declared at (or
// none), and the explanations it kept after the placements were tried.
// Each check is a GoogleTest expectation that names the line it found
// wanting.
#pragma once

#include <string>

// The run tracked the plant to its end: no "all trajs misbehave", no
// "Can't find any diagnose".
void expectTrackedToTheEnd(const std::string& out);

// No misbehaviour was declared: no "Diagnosis at continuous level".
void expectNoDiagnosis(const std::string& out);

// The step of the first isolation is `step` ("-- time = <step> ").
void expectDetectedAt(const std::string& out, int step);

// How an explanation kept names its failure, and what else it must say.
struct KeptCheck {
  bool failureFirst = true;     // the failure is the first transition named (else anywhere in it)
  bool noMissedMeasure = true;  // it says "missed measures 0"
  int rank = 0;                 // when positive, it says ", rank <rank>, missed measures 0" after its time

  // The failure named anywhere among its transitions.
  static KeptCheck failureAnywhere() { return {false, true, 0}; }
  // Its missed measures not looked at.
  static KeptCheck anyMissed() { return {true, false, 0}; }
  // Of the rank given, with no missed measure.
  static KeptCheck ofRank(int rank) { return {true, true, rank}; }
};

// At least one explanation was kept, and every one names `failure`, placed
// at time `at` (" at time <at>,").
void expectOnlyKept(const std::string& out, const std::string& failure, int at, const KeptCheck& check = {});
