// The fixed references of make bench: each checked figure as its bench
// program measured it on the build machine (8 processors, shared with other
// builds), release build of commit c1e3334, in the unit it is checked in.
// A figure may be at most kFixedBound times its reference. A check between
// two figures of one run passes a slowdown that both share; these do not.
//
// Only counts have a fixed reference: instructions counted by valgrind,
// which repeat from run to run, replays and peak resident sizes. A figure
// in processor time (the C++ build, a load that asks the compiler, a run
// timed without valgrind) has none: it follows the machine and its load.
// When the diagnosis search changes, the figures that follow it (the
// detection steps, the rooms, the ring, the long detection, the peaks, the
// replays and the detection runs' limits) are measured again and set here.
#pragma once

const char* const kFixedCommit = "c1e3334";
const double kFixedBound = 1.6;

// tirvascalebench, instructions (callgrind): at N = 256 instances of the
// example's pair, generation, init part by part, load and the start-up.
const double kFixedGeneration256 = 432.378e6;
const double kFixedInit256 = 91.6932e6;
const double kFixedLoad256 = 533.296e6;
const double kFixedStartUp256 = 743.803e6;
// The generation of the chain of k = 24 and k = 48 stages.
const double kFixedChain24 = 10.2752e6;
const double kFixedChain48 = 20.182e6;
// The example's detection step at thresholds 3 and 10.
const double kFixedDetectionThr3 = 2.20721e6;
const double kFixedDetectionThr10 = 1.53633e6;
// One call of vesk_doCycle2 in `simul 30 multi`, in instructions.
const double kFixedCycle = 9503.42;
// The detection step of 16 and 64 rooms of which one fails.
const double kFixedRooms16 = 2.24963e6;
const double kFixedRooms64 = 2.46496e6;
// The detection step of the ring of 64 rooms.
const double kFixedRing64 = 3660.04e6;

// tirvabench: `detect 16000` on the simulated room, instructions of the
// whole process (cachegrind); the peak resident sizes of the diagnoses
// after 100 and 25,600 steps, in KiB; 10,000 scenario lines less the run
// without lines, instructions (cachegrind); the replays of the early
// stick's diagnosis.
const double kFixedDetect16000 = 5126.32e6;
const double kFixedPeak100 = 7892;
const double kFixedPeak25600 = 9104;
const double kFixedScenario10000 = 2067.29e6;
const double kFixedEarlyStickReplays = 2;

// tirvagenbench: the example's load with the installed macros,
// instructions (callgrind).
const double kFixedLoad = 1.91197e6;

// tirvascalebench's detection runs under the diagnosis's limits: the bath
// on each of its three late failures and the ring of 12 rooms; the
// instructions of each whole run (callgrind) and its peak resident size,
// in MB.
const double kFixedBathStuckOnRun = 83.2009e6;
const double kFixedBathStuckOnPeak = 7.7;
const double kFixedBathWeakenedRun = 80.7485e6;
const double kFixedBathWeakenedPeak = 7.6;
const double kFixedBathStirrerStoppedRun = 77.0516e6;
const double kFixedBathStirrerStoppedPeak = 7.7;
const double kFixedRing12Run = 146.367e6;
const double kFixedRing12Peak = 17.7;
