// Random valid models: a few component types with several instances each,
// random imports between them, a command that some types take from
// another's instances, and conditions, influences, initialisations,
// transitions and mapping functions drawn from the forms of the two
// languages; half the models take hard names from a pool (random_models.cpp)
// that the compiler accepts, a third of the others awkward ones, a third
// of the rest names whose generated forms met before (a type TK with a
// discrete variable H, one-letter instances), the rest plain identifiers. The optional forms are drawn too: definitions without
// their uses list, displays over several declarations, empty statements.
// Each seed gives one model, the same every time.
#pragma once

#include <map>
#include <string>
#include <vector>

// How a model that can break breaks (randomFaultModel).
enum class Breakdown {
  plain,           // by a failure that no command guards
  againstCommand,  // at a push of its own command (kick=push), which the
                   // failure replaces: the push moves the working mode over,
                   // sometimes with a mapping, and only a failure guarded by
                   // the push breaks it
  beforeCommand,   // as plain, with a push of its own command at the step
                   // its breakdown is detected (three steps on)
  inactive,        // shown only on leak, gathered by an influence that only
                   // the broken mode turns on
  pair,            // as plain, two instances of the type at one step: its
                   // instances import one another, so that they are one
                   // part and the explanation names both failures
  hidden,          // as plain, shown only while the type's input is at or
                   // above its condition variable's bound (2): the model's
                   // inputs are high at one step in three up to step 17 and
                   // at every step after it, so that rows that agree follow
                   // the first deviation before the alarm
  rival,           // shown only on a level lvl that the broken mode lowers
                   // through an influence it turns on (its condition
                   // sometimes names the feeder's mode too), while each
                   // instance's feeder fills lvl through an active
                   // influence: the feeder worn lowers it alike, and its
                   // unknown drops its share while lvl stays predicted
  replacedMove,    // against a push whose move always maps a measured pos,
                   // the broken mode's influences those of the working
                   // ones: the failure shows only by the mapping it
                   // replaces (no stay or other move takes the push)
  sharedPair,      // as rival, the instance and its feeder broken at one
                   // step: lvl, their only measure, is shared
  stepsPair,       // the instance (its wear tripled, no delay) and its
                   // feeder worn at one step: lvl, integrating the feeder's
                   // share, deviates a step after the wear, so that both
                   // deviate by the wear's alarm and reach theirs at
                   // different steps
};

// The name of a breakdown kind, for a failure's message.
const char* breakdownName(Breakdown kind);

// What a model that can break may draw beyond the plain breakdown.
struct FaultDraw {
  bool commands = false;  // the kinds a push makes (againstCommand, beforeCommand)
  bool inactive = false;  // the inactive influence
  bool pairs = false;     // two failures at one step in one part
  bool hidden = false;    // the breakdown shown only while the input is high
  bool delays = false;    // delays on influences of every kind, not only static ones
  bool pushed = false;    // the breakable type takes its command kick whatever its kind
  // The kinds where another failure explains alike or only two together
  // do (rival, sharedPair, stepsPair; replacedMove with the commands).
  bool rivals = false;
};

struct RandomModel {
  std::string mdl;                           // the application file, application "rnd"
  std::map<std::string, std::string> defs;   // definition file name -> text
  long inputs = 0, measures = 0, displays = 0;
  std::string inputLines, measureLines;      // enough lines for a short run
  std::string scenario;                      // hybrid scenario of commands; may be empty
  std::vector<std::string> breakable;        // display names of the instances that can break
  // Per breakable instance, the display name of its feeder (rival kinds):
  // its failure into worn is forced by its own fz as brk's is.
  std::vector<std::string> feeders;
  Breakdown breakdown = Breakdown::plain;
  bool kicked = false;  // the breakable type takes its command kick (none, push)
  int wearDelay = 0;    // the delay of the breakable type's wear influences
  // The parts of mdl: its types in their uses order, its instances'
  // declarations and their bindings.
  std::vector<std::string> types;
  std::string declarations, bindings;
  std::vector<std::string> shownInstances;  // display names of every instance
};

RandomModel randomModel(unsigned seed, int steps);

// A model of the same family that can break: one type's mode gains the
// value brk, reached from either working mode by a Fail transition, and by
// a Nominal transition once the type's second input fz reaches 0.5 (its
// condition variable brkc), so that the input file forces the failure of
// an instance at a chosen time; a measured and displayed variable wear of
// that type is p1 while it works and 3 p1 once broken.
// Every type of it, as real models, can also fail into unknown from
// either working mode (lost0, lost1), a mode in which its influences that
// have no condition are inactive. A breakdown kind that a push makes, or
// `pushed`, gives that type a command of its own (Breakdown). Every value
// is a point (no range parameter or gain), no command is shared, and every
// measured variable is also displayed. Its inputLines give fz the value of
// u1 alike: a run writes its own fz columns.
// The way it breaks is drawn from the seed, among the kinds `draw` asks
// for, by a generator of its own: a seed keeps its kind where the later
// kinds (pairs, hidden, rivals) are not asked for. The kinds with a feeder
// add a type feed, one instance per breakable one (its `feeders`), that
// imports it and fills its measured level lvl: qo, p1's value, a step while
// ok, qw once worn (0, or 3 qo for stepsPair); its failure into worn is
// forced by its own fz, and it fails into unknown too.
// With a tag, every type and instance name (display names too) ends with
// it, so that models of other tags join it in one application.
RandomModel randomFaultModel(unsigned seed, int steps, const FaultDraw& draw, const std::string& tag = "");

// Models of distinct tags as one application: the types and instances of
// all, each model an independent part of it (none imports another's
// instances), their breakable instances in order; the data lines as wide
// as the whole, each line's columns alike.
RandomModel jointModel(const std::vector<RandomModel>& parts);

// With RANDOM_KEEP set to a directory, a copy of the failing model's
// working directory `work` there, and the words naming it for a failure
// message (" (files in <dir>)"); otherwise nothing is copied and the words
// are empty. The copy is named `as` when it is given, else after `work`.
std::string keepFailingModel(const std::string& work, const std::string& as = "");
