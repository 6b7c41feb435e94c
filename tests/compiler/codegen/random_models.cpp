// The random model generator. Types are alpha, beta and gamma (two or three
// of them), each with two or three instances. A type has a mode m (s0, s1,
// unknown), variables x1..xn, an input u1 and parameters, a condition
// variable over its input, and imports of
// other types under the formal names f1, f2. Every variable but the input
// is the effect of influences of one kind: constant, static (causes before
// it, so that no static loop forms), integral or dynamic first order (whose
// causes may be any variable, of its own instance or an imported one).
// Conditions of influences, guards of transitions and mapping functions
// mix the instance's own atoms with its imports' and its command source's.
// A type may also have a dependent variable d and an observed variable o,
// set by discrete constraints from its mode, its condition variable and its
// imports' modes (never two values at once): the targets of the implicant
// step. They are drawn from a generator of their own, so that the rest of a
// seed's model is what it was without them.
// A model that can break (randomFaultModel) draws from the same family,
// with the additions random_models.h lists.
// Half the models, chosen by a generator of their own so that the others
// stay as they were, take their names from a pool of hard names that the
// compiler accepts: C library, Readline and executive symbols, keywords and
// macros where generated code writes them as text, types differing only in
// case. A third of the others take awkward names: words of the languages
// in a case that makes them names (NOMINAL, Boolean, component, Input),
// names that begin like a keyword or a list (usesA, cinX, othersB), a
// trailing underscore, near the predefined macros (unix_, linux2).
// Optional forms are drawn by a generator of their own too: a definition
// without its uses list, a ';' after its header, its displays over several
// declarations (one variable named twice), empty statements and comments
// in the application file.
#include "random_models.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

namespace {

const char* const TYPE_NAMES[] = {"alpha", "beta", "gamma"};
const char* const VAR_STEMS[] = {"A", "B", "G"};
// The bound of a hidden breakdown's condition variable: the input shows
// the breakdown at or above it.
const char* const HIDDEN_BOUND = "2";

// The names of one model: the plain ones, or hard ones from the pool.
struct Names {
  std::vector<std::string> types = {TYPE_NAMES[0], TYPE_NAMES[1], TYPE_NAMES[2]};
  std::string mode = "m", v0 = "s0", v1 = "s1";
  std::string cv = "cv";  // its values are cv0 and cv1
  std::string input = "u1";
  std::vector<std::string> vars = {"x1", "x2", "x3"};
  std::vector<std::string> params = {"p1", "p2"};
  std::vector<std::string> formals = {"f1", "f2"};
  std::vector<std::string> rules;  // the first rules' names; r<n> after them
  std::vector<std::string> instances, shown;  // drawn in turn; empty: plain
  std::string rule(int n) const {
    return static_cast<size_t>(n) <= rules.size() ? rules[static_cast<size_t>(n) - 1] : "r" + std::to_string(n);
  }
  std::string x(int i) const { return vars[static_cast<size_t>(i) - 1]; }
  std::string p(int i) const { return params[static_cast<size_t>(i) - 1]; }
  std::string f(size_t i) const { return formals[i]; }
};

Names hardNames(std::mt19937& rng) {
  Names n;
  n.types = {"pump", "Pump", "PUMP"};
  n.mode = "switch";
  n.v0 = "class";
  n.v1 = "NULL";
  n.cv = "done";
  n.input = "main";
  n.vars = {"readline", "exit", "count"};
  n.params = {"stat", "isatty"};
  n.formals = {"precision", "totalTime"};
  n.rules = {"class", "NULL", "int"};
  n.instances = {"readline", "isatty", "stat", "cde", "done", "precision", "totalTime", "main", "exit", "printf", "std"};
  n.shown = {"class", "NULL", "int", "switch", "Comp", "State", "done", "main", "exit", "std", "EOF"};
  std::shuffle(n.instances.begin(), n.instances.end(), rng);
  std::shuffle(n.shown.begin(), n.shown.end(), rng);
  return n;
}

Names awkwardNames(std::mt19937& rng) {
  Names n;
  n.types = {"NOMINAL", "component", "usesT"};
  n.mode = "Condition";
  n.v0 = "NEXT";
  n.v1 = "IDLE";
  n.cv = "Boolean";
  n.input = "Input";
  n.vars = {"Display", "x_", "cinX"};
  n.params = {"Gain", "unix_"};
  n.formals = {"othersB", "Transitions"};
  n.rules = {"Nominal_", "linux2", "VarAssign1"};
  n.instances = {"usesA", "Component1", "a_", "linux2", "unix_", "NULL_", "cout", "Next1", "usesB", "init_"};
  n.shown = {"Nominal", "Fail", "Idle", "uses", "cmdout", "NULL_", "unix", "linux", "x_", "others", "cin"};
  std::shuffle(n.instances.begin(), n.instances.end(), rng);
  std::shuffle(n.shown.begin(), n.shown.end(), rng);
  return n;
}

// Names whose generated forms met before: the member TK_H of type TK's
// discrete variable H was the include guard of TK's header and of tk's;
// instances of one letter.
Names meetingNames(std::mt19937& rng) {
  Names n;
  n.types = {"TK", "tk", "H"};
  n.mode = "H";
  n.instances = {"a", "b", "c", "d", "e", "g", "j", "o", "q", "y", "z"};
  n.shown = {"A", "B", "C", "D", "E", "F", "G", "J", "O", "Q", "Y"};
  std::shuffle(n.instances.begin(), n.instances.end(), rng);
  std::shuffle(n.shown.begin(), n.shown.end(), rng);
  return n;
}

// The optional forms of one model.
struct Forms {
  std::vector<bool> noUses;   // per type: its definition without a uses list
  std::vector<bool> headerSemi;  // per type: ';' after the header
  std::vector<bool> splitDisplays;  // per type: a display declaration per variable, one twice
  bool mdlExtras = false;     // empty statements and comments in the .mdl file
};

struct Type {
  std::string name;
  int instances = 2;
  std::vector<int> imports;   // the type of formal f<k+1>
  bool source = false;        // offers the command go
  bool shared = false;        // takes go from an instance of type 0
  int nvars = 2;
  bool input = false;
  std::vector<std::string> params;  // declarations after "parameter"
  std::vector<char> kinds;          // influence kind of each x
  std::vector<int> displays, measures;
  bool condOnInput = false;
  bool dependent = false, observed = false;
  bool faulty = false;  // can break: mode brk, forced by its input fz
  Breakdown breakdown = Breakdown::plain;  // how a faulty type breaks
  bool kicked = false;  // takes the command kick
  int wearDelay = 0;  // the delay of its wear's influences
  std::string text;
};

// Whether a kind gives the breakable type a feeder per instance.
bool fed(Breakdown kind) {
  return kind == Breakdown::rival || kind == Breakdown::sharedPair || kind == Breakdown::stepsPair;
}

// The value of a parameter declaration " = <value>".
std::string valueOf(const std::string& declaration) {
  const std::string::size_type at = declaration.find("= ");
  return at == std::string::npos ? declaration : declaration.substr(at + 2);
}

std::string listOf(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

class Gen {
 public:
  Gen(unsigned seed, bool faulty, const FaultDraw& draw = FaultDraw(), const std::string& tag = "")
      : rng_(seed), discreteRng_(seed ^ 0x9e3779b9u), faulty_(faulty), tag_(tag), draw_(draw) {
    // How a model that can break breaks, drawn by a generator of its own
    // among the kinds asked for; the later kinds by a second draw, so that
    // the others keep their seeds where those are not asked for.
    std::mt19937 kinds(seed ^ 0x85ebca6bu);
    unsigned kind = kinds() % (draw.inactive ? 4 : 3);
    if (!draw.commands && (kind == 1 || kind == 2)) kind = 0;
    breakdown_ = kind == 0 ? Breakdown::plain
                 : kind == 1 ? Breakdown::againstCommand
                 : kind == 2 ? Breakdown::beforeCommand
                             : Breakdown::inactive;
    const unsigned later = kinds() % 5;
    if (draw.pairs && later == 0) breakdown_ = Breakdown::pair;
    if (draw.hidden && later == 1) breakdown_ = Breakdown::hidden;
    // The kinds where other failures explain alike, or only two together,
    // by a third draw: half the models take one.
    const unsigned rivals = kinds() % 8;
    if (draw.rivals && rivals == 0) breakdown_ = Breakdown::rival;
    if (draw.rivals && draw.commands && rivals == 1) breakdown_ = Breakdown::replacedMove;
    if (draw.rivals && draw.pairs && rivals == 2) breakdown_ = Breakdown::sharedPair;
    if (draw.rivals && draw.pairs && rivals == 3) breakdown_ = Breakdown::stepsPair;
    // The feeder's details, drawn apart too: the rival's condition over
    // the feeder's mode, the probability of the feeder's wear beside
    // brk's 0.02.
    std::mt19937 feeder(seed ^ 0xd3a2646cu);
    feederCondition_ = breakdown_ != Breakdown::stepsPair && feeder() % 2 == 0;
    feederWear_ = feeder() % 2 == 0 ? "0.01" : "0.05";
    // The wear's delay, drawn apart so that the rest of the model is what
    // it was without delays.
    hiddenRng_.seed(seed ^ 0x165667b1u);
    std::mt19937 delays(seed ^ 0xc2b2ae35u);
    if (draw.delays && delays() % 2 == 0) wearDelay_ = 1 + static_cast<int>(delays() % 2);
    if (breakdown_ == Breakdown::stepsPair) wearDelay_ = 0;
    std::mt19937 names(seed ^ 0x5bd1e995u);
    if (names() % 2 == 1) n_ = hardNames(names);
    else if (names() % 3 == 0) n_ = awkwardNames(names);
    else if (names() % 3 == 0) n_ = meetingNames(names);
    std::mt19937 forms(seed ^ 0x27d4eb2fu);
    auto half = [&forms]() { return forms() % 2 == 1; };
    for (int k = 0; k < 3; ++k) {
      forms_.noUses.push_back(half());
      forms_.headerSemi.push_back(half());
      forms_.splitDisplays.push_back(half());
    }
    forms_.mdlExtras = half();
    // A model joined with others takes names of its own.
    for (std::vector<std::string>* names : {&n_.types, &n_.instances, &n_.shown})
      for (std::string& name : *names) name += tag;
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <class T>
  const T& one(const std::vector<T>& v) {
    return v[static_cast<size_t>(pick(0, static_cast<int>(v.size()) - 1))];
  }
  std::string number() {
    static const std::vector<std::string> values = {"0.5", "1", "1.5", "2", "3"};
    return one(values);
  }

  // A condition of the instance's own mode, condition variable, or an
  // import's mode; sometimes two of them joined.
  std::string atom(const Type& t) {
    std::vector<std::string> forms = {modeIs(n_.v0), modeIs(n_.v1), "(" + n_.mode + " != \"unknown\")", cvIs(0),
                                      cvIs(1)};
    for (size_t f = 0; f < t.imports.size(); ++f) {
      forms.push_back("(" + n_.f(f) + "." + n_.mode + " = \"" + (pick(0, 1) == 0 ? n_.v0 : n_.v1) + "\")");
      forms.push_back("(" + n_.f(f) + "." + n_.cv + " = \"" + n_.cv + std::to_string(pick(0, 1)) + "\")");
    }
    return one(forms);
  }
  std::string modeIs(const std::string& v) { return "(" + n_.mode + " = \"" + v + "\")"; }
  std::string cvIs(int k) { return "(" + n_.cv + " = \"" + n_.cv + std::to_string(k) + "\")"; }
  std::string condition(const Type& t) {
    std::string c = atom(t);
    if (chance(30)) c += std::string(chance(50) ? " & " : " | ") + atom(t);
    return c;
  }

  // The coefficients of a cause; the causes of one dynamic variable share
  // its response time resp.
  std::string coefficients(char kind, int resp) {
    std::vector<std::string> cs;
    if (chance(50)) cs.push_back(chance(50) || faulty_ ? "gain = " + number() : "gain in [0.5, 1.5]");
    if ((kind == 'S' || draw_.delays) && chance(25)) cs.push_back("delay = " + std::to_string(pick(1, 2)));
    if (kind == 'D') cs.push_back("resptime = " + std::to_string(resp));
    if (cs.empty()) return "";
    std::string s = " : ";
    for (size_t i = 0; i < cs.size(); ++i) s += (i > 0 ? ", " : "") + cs[i];
    return s;
  }

  // The text of a cause of x<j> of the given kind.
  std::string cause(const Type& t, const std::vector<Type>& types, int j, char kind) {
    std::vector<std::string> own;
    for (size_t p = 0; p < t.params.size(); ++p) own.push_back(n_.p(static_cast<int>(p) + 1));
    if (kind == 'C') return one(own);
    if (t.input) own.push_back(n_.input);
    bool temporal = kind == 'I' || kind == 'D';
    for (int i = 1; i <= t.nvars; ++i)
      if (i < j || (temporal && i != j)) own.push_back(n_.x(i));
    if (temporal)
      for (size_t f = 0; f < t.imports.size(); ++f) {
        const Type& o = types[static_cast<size_t>(t.imports[f])];
        own.push_back(n_.f(f) + "." + n_.x(pick(1, o.nvars)));
      }
    if (own.empty()) return "";
    return one(own);
  }

  void write(Type& t, const std::vector<Type>& types, int ntypes, int index) {
    const size_t at = static_cast<size_t>(index);
    std::ostringstream d;
    d << "/* random type " << t.name << " */\n";
    if (!forms_.noUses[at]) {
      d << "uses ";
      for (int k = 0; k < ntypes; ++k) d << (k > 0 ? ", " : "") << n_.types[static_cast<size_t>(k)];
      if (fed(breakdown_) && faulty_) d << ", " << feederType();
      d << ";\n";
    }
    d << "Component \"" << t.name << "\"" << (forms_.headerSemi[at] ? ";" : "") << "\n{\n";
    if (t.source) d << "  cout: CommandVar go(none, on);\n";
    if (t.shared) d << "  cin: shared(go) c-;\n";
    const bool kicked = t.kicked;
    if (kicked) d << "  cin: CommandVar kick(none, push);\n";
    const bool feederImported = t.faulty && fed(t.breakdown) && feederCondition_;
    if (!t.imports.empty() || feederImported) {
      d << "  others: ";
      for (size_t f = 0; f < t.imports.size(); ++f)
        d << (f > 0 ? ", " : "") << n_.types[static_cast<size_t>(t.imports[f])] << " " << n_.f(f);
      if (feederImported) d << (t.imports.empty() ? "" : ", ") << feederType() << " fd";
      d << ";\n";
    }
    d << "}\nvardef\n{\n  ModeVar " << n_.mode << "(" << n_.v0 << ", " << n_.v1 << (t.faulty ? ", brk" : "")
       << ", unknown);\n";
    if (t.dependent) d << "  DependentVar d(lo, hi);\n";
    if (t.observed) d << "  ObsVar o(on, off);\n";
    d << "  variable ";
    if (t.input) d << n_.input << ", ";
    for (int i = 1; i <= t.nvars; ++i) d << (i > 1 ? ", " : "") << n_.x(i);
    d << (t.faulty ? ", wear, fz" : "") << (t.breakdown == Breakdown::inactive ? ", leak" : "")
      << (t.faulty && fed(t.breakdown) ? ", lvl" : "") << (t.breakdown == Breakdown::replacedMove ? ", pos" : "")
      << ";\n";
    if (!t.params.empty()) {
      d << "  parameter ";
      for (size_t p = 0; p < t.params.size(); ++p)
        d << (p > 0 ? ", " : "") << n_.p(static_cast<int>(p) + 1) << t.params[p];
      d << ";\n";
    }
    if (t.input) d << "  input " << n_.input << (t.faulty ? ", fz" : "") << ";\n";
    auto list = [&](const char* what, const std::vector<int>& xs) {
      if (xs.empty() && !t.faulty) return;
      d << "  " << what << " ";
      for (size_t i = 0; i < xs.size(); ++i) d << (i > 0 ? ", " : "") << n_.x(xs[i]);
      if (t.faulty) d << (xs.empty() ? "wear" : ", wear");
      if (t.breakdown == Breakdown::inactive) d << ", leak";
      if (t.faulty && fed(t.breakdown)) d << ", lvl";
      if (t.breakdown == Breakdown::replacedMove) d << ", pos";
      d << ";\n";
    };
    if (forms_.splitDisplays[at]) {
      // One declaration per variable, the first one again at the end.
      for (int x : t.displays) list("display", {x});
      list("display", {t.displays.front()});
    } else {
      list("display", t.displays);
    }
    list("measure", t.measures);
    std::string on = t.condOnInput ? n_.input : n_.x(1);
    std::string bound = number();
    // A breakdown hidden while the input is low needs low values.
    if (t.breakdown == Breakdown::hidden) bound = HIDDEN_BOUND;
    d << "  CondVar " << n_.cv << "(" << on << " < " << bound << ", " << on << " >= " << bound << ");\n";
    if (t.faulty) d << "  CondVar brkc(fz < 0.5, fz >= 0.5);\n";
    d << "}\n";

    d << "constraints\n{\n";
    if (t.dependent) {
      // s0 and s1 exclude each other: d never takes both values.
      std::vector<std::string> more = {cvIs(0), cvIs(1)};
      for (size_t f = 0; f < t.imports.size(); ++f)
        more.push_back("(" + n_.f(f) + "." + n_.mode + " = \"" + (discretePick(0, 1) == 0 ? n_.v0 : n_.v1) + "\")");
      d << "  " << modeIs(n_.v0) << " => (d = \"lo\");\n  " << modeIs(n_.v1);
      if (discretePick(0, 1) == 1) d << " & " << more[static_cast<size_t>(discretePick(0, static_cast<int>(more.size()) - 1))];
      d << " => (d = \"hi\");\n";
      if (t.observed) d << "  (d = \"hi\") => (o = \"on\");\n  (d = \"lo\") => (o = \"off\");\n";
    } else if (t.observed) {
      d << "  " << modeIs(n_.v1) << " => (o = \"on\");\n";
    }
    if (t.dependent || t.observed) d << "}\n";
    int rule = 0;
    std::vector<int> temporal;
    for (int j = 1; j <= t.nvars; ++j) {
      char kind = t.kinds[static_cast<size_t>(j - 1)];
      if (kind == 'I' || kind == 'D') temporal.push_back(j);
      int causes = kind == 'C' ? 1 : pick(1, 2);
      const int resp = pick(2, 4);
      for (int c = 0; c < causes; ++c) {
        std::string from = cause(t, types, j, kind);
        d << "  " << n_.rule(++rule) << " : ";
        if (kind != 'C' && chance(40)) d << condition(t) << " ";
        std::string arrow = kind == 'C' ? "-C->" : kind == 'S' ? "-S->" : kind == 'I' ? "-I->" : "-D->";
        d << from << " " << arrow << " " << n_.x(j) << (kind == 'C' ? "" : coefficients(kind, resp)) << ";\n";
      }
    }
    // The breakdown shows on wear, which it triples; with an inactive
    // influence, only on leak, which no nominal mode moves; hidden, only
    // while the condition variable is cv1 (the input at or above its bound).
    const std::string broken = modeIs("brk");
    // The coefficients of a wear influence: a gain when not empty, its delay.
    auto wearCoefficients = [&t](const std::string& gain) {
      std::string cs = gain.empty() ? "" : "gain = " + gain;
      if (t.wearDelay > 0) cs += (cs.empty() ? "" : ", ") + std::string("delay = ") + std::to_string(t.wearDelay);
      return cs.empty() ? cs : " : " + cs;
    };
    const std::string working = modeIs(n_.v0) + " | " + modeIs(n_.v1) + " " + n_.p(1);
    const bool fedLevel = t.faulty && fed(t.breakdown);
    if (t.breakdown == Breakdown::inactive)
      d << "  rw1 : " << n_.p(1) << " -S-> wear" << wearCoefficients("") << ";\n  rw2 : " << broken << " " << n_.p(1)
        << " -I-> leak" << wearCoefficients("") << ";\n";
    else if (t.breakdown == Breakdown::rival || t.breakdown == Breakdown::sharedPair)
      // The wear does not show the breakdown; lvl, which the instance and
      // its feeder fill alike, loses the instance's share once broken.
      d << "  rw1 : " << n_.p(1) << " -S-> wear" << wearCoefficients("") << ";\n  rl2 : " << broken
        << (feederCondition_ ? " & (fd.fm = \"ok\")" : "") << " " << n_.p(1) << " -I-> lvl : gain = -1;\n";
    else if (t.breakdown == Breakdown::replacedMove)
      // The broken mode acts as the working ones: only the pushes' mapping
      // of pos, which gathers p1, tells them apart.
      d << "  rw1 : " << n_.p(1) << " -S-> wear" << wearCoefficients("") << ";\n  rp : " << n_.p(1)
        << " -I-> pos;\n";
    else if (t.breakdown == Breakdown::hidden)
      d << "  rw1 : " << working << " -S-> wear" << wearCoefficients("") << ";\n  rw2 : " << broken << " & "
        << cvIs(1) << " " << n_.p(1) << " -S-> wear" << wearCoefficients("3") << ";\n  rw3 : " << broken << " & "
        << cvIs(0) << " " << n_.p(1) << " -S-> wear" << wearCoefficients("") << ";\n";
    else if (t.faulty)
      d << "  rw1 : " << working << " -S-> wear" << wearCoefficients("") << ";\n  rw2 : " << broken << " " << n_.p(1)
        << " -S-> wear" << wearCoefficients("3") << ";\n";
    if (fedLevel) d << "  rl1 : " << n_.p(1) << " -I-> lvl;\n";
    const bool ownInit = t.breakdown == Breakdown::inactive || fedLevel || t.breakdown == Breakdown::replacedMove;
    if (!temporal.empty() || ownInit) {
      d << "  init ";
      for (size_t i = 0; i < temporal.size(); ++i)
        d << (i > 0 ? ", " : "") << n_.x(temporal[i]) << " = "
          << (!t.params.empty() && chance(30) ? n_.p(1) : number());
      const char* own = t.breakdown == Breakdown::inactive ? "leak = 0"
                        : fedLevel                          ? "lvl = 0"
                        : t.breakdown == Breakdown::replacedMove ? "pos = 0"
                                                            : "";
      if (ownInit) d << (temporal.empty() ? "" : ", ") << own;
      d << ";\n";
    }
    d << (t.dependent || t.observed ? "transitions\n{\n" : "}\ntransitions\n{\n");
    std::vector<std::string> guards = {cvIs(1), cvIs(0)};
    for (size_t f = 0; f < t.imports.size(); ++f)
      guards.push_back("(" + n_.f(f) + "." + n_.mode + " = \"" + n_.v1 + "\")");
    if (t.shared) guards.push_back("(cmpin.go = \"on\")");
    // Where the failure shows only by the mapping it replaces, the push
    // leaves no working mode but by its move.
    const std::string unpushed =
        t.faulty && t.breakdown == Breakdown::replacedMove ? " & (kick != \"push\")" : "";
    d << "  up : { Nominal " << modeIs(n_.v0) << unpushed << " & " << one(guards) << " Next " << modeIs(n_.v1)
      << " 0.9;";
    if (!temporal.empty() && chance(60)) {
      d << " ";
      if (chance(50)) d << condition(t) << " : ";
      d << n_.x(one(temporal)) << " = " << (!t.params.empty() && chance(50) ? n_.p(1) + " + " : "") << number()
        << ";";
    }
    d << " }\n";
    if (chance(50))
      d << "  down : { Nominal " << modeIs(n_.v1) << unpushed << " & " << one(guards) << " Next " << modeIs(n_.v0)
        << " 0.9; }\n";
    d << "  Idle " << modeIs(n_.v0) << unpushed << " Next " << modeIs(n_.v0) << " 0.99;\n  Idle " << modeIs(n_.v1)
      << unpushed << " Next " << modeIs(n_.v1) << " 1.0;\n  Idle " << modeIs("unknown") << " Next "
      << modeIs("unknown") << " 1.0;\n"
      << "  lost : { Fail " << modeIs(n_.v0) << " Next " << modeIs("unknown") << " 0.01; }\n";
    // A model that can break fails into unknown from either working mode.
    if (faulty_) d << "  lost1 : { Fail " << modeIs(n_.v1) << " Next " << modeIs("unknown") << " 0.01; }\n";
    if (t.faulty)
      for (int k = 0; k < 2; ++k) {
        const std::string from = modeIs(k == 0 ? n_.v0 : n_.v1);
        // Against a push only a failure that the push guards breaks it;
        // otherwise one that nothing guards.
        if (t.breakdown == Breakdown::againstCommand || t.breakdown == Breakdown::replacedMove)
          d << "  stick" << k << " : { Fail " << from << " & (kick = \"push\") Next " << modeIs("brk") << " 0.02; }\n";
        else
          d << "  jam" << k << " : { Fail " << from << " Next " << modeIs("brk") << " 0.02; }\n";
        d << "  force" << k << " : { Nominal " << from << " & (brkc = \"brkc1\") Next " << modeIs("brk")
          << " 0.99; }\n";
        if (!kicked) continue;
        // The push moves the working mode over, sometimes with a mapping.
        const std::string to = modeIs(k == 0 ? n_.v1 : n_.v0);
        d << "  move" << k << " : { Nominal " << from << " & (kick = \"push\") & (brkc = \"brkc0\") Next " << to
          << " 0.99;";
        if (t.breakdown == Breakdown::replacedMove) d << " pos = 0;";
        else if (!temporal.empty() && chance(60)) d << " " << n_.x(one(temporal)) << " = " << number() << ";";
        d << " }\n";
      }
    if (t.faulty) d << "  Idle " << modeIs("brk") << " Next " << modeIs("brk") << " 1.0;\n";
    d << "}\n";
    t.text = d.str();
  }

  std::string feederType() const { return "feed" + tag_; }

  // The feeder type: its static q (qo while ok, qw once worn) fills the
  // level lvl of the breakable instance it imports. Its worn mode is forced
  // by its input fz as brk is; it fails into unknown too.
  std::string feederText(const Type& t, const std::vector<std::string>& uses) const {
    const std::string p1 = t.params.empty() ? "1" : valueOf(t.params.front());
    std::ostringstream worn;
    worn << (breakdown_ == Breakdown::stepsPair ? 3 * std::strtod(p1.c_str(), nullptr) : 0.0);
    std::ostringstream d;
    d << "/* the feeder of " << t.name << " */\nuses " << listOf(uses) << ";\nComponent \"" << feederType()
      << "\"\n{\n  others: " << t.name << " z;\n}\nvardef\n{\n  ModeVar fm(ok, worn, unknown);\n"
      << "  variable q, fz;\n  parameter qo = " << p1 << ", qw = " << worn.str() << ";\n  input fz;\n"
      << "  display q;\n  CondVar brkc(fz < 0.5, fz >= 0.5);\n}\nconstraints\n{\n"
      << "  rf1 : (fm = \"ok\") qo -S-> q;\n  rf2 : (fm = \"worn\") qw -S-> q;\n  rf3 : q -I-> z.lvl;\n}\n"
      << "transitions\n{\n  Idle (fm = \"ok\") Next (fm = \"ok\") 0.99;\n"
      << "  Idle (fm = \"worn\") Next (fm = \"worn\") 1.0;\n  Idle (fm = \"unknown\") Next (fm = \"unknown\") 1.0;\n"
      << "  wornOut : { Fail (fm = \"ok\") Next (fm = \"worn\") " << feederWear_ << "; }\n"
      << "  lose : { Fail (fm = \"ok\") Next (fm = \"unknown\") 0.01; }\n"
      << "  force : { Nominal (fm = \"ok\") & (brkc = \"brkc1\") Next (fm = \"worn\") 0.99; }\n}\n";
    return d.str();
  }

  RandomModel model(int steps) {
    RandomModel r;
    const int ntypes = pick(2, 3);
    std::vector<Type> types(static_cast<size_t>(ntypes));
    for (int k = 0; k < ntypes; ++k) {
      Type& t = types[static_cast<size_t>(k)];
      t.name = n_.types[static_cast<size_t>(k)];
      t.instances = pick(2, 3);
      t.nvars = pick(1, 3);
      // The condition variable tests the input, whose value is a point of
      // the data file: a computed value may fall outside every band (the
      // runtime then ends the run), which is a property of the model, not
      // of its code.
      t.input = true;
      t.condOnInput = true;
      for (int p = pick(1, 2); p > 0; --p)
        t.params.push_back(chance(80) || faulty_ ? " = " + number() : " in [1, 2]");
      for (int j = 1; j <= t.nvars; ++j) {
        static const std::vector<char> kinds = {'S', 'S', 'I', 'I', 'C', 'D'};
        char kind = one(kinds);
        // A static variable needs a cause before it, a temporal one any
        // other: without one it is a constant.
        bool before = t.input || !t.params.empty() || j > 1;
        if ((kind == 'S' && !before) || ((kind == 'I' || kind == 'D') && !before && t.nvars == 1)) kind = 'C';
        t.kinds.push_back(kind);
      }
      t.displays.push_back(pick(1, t.nvars));
      if (t.nvars > 1 && chance(50)) t.displays.push_back(t.displays[0] == 1 ? 2 : 1);
      if (chance(30)) t.measures.push_back(pick(1, t.nvars));
      // A model that can break is measured from its own simulation's
      // display rows.
      if (faulty_ && !t.measures.empty() &&
          std::find(t.displays.begin(), t.displays.end(), t.measures[0]) == t.displays.end())
        t.displays.push_back(t.measures[0]);
      for (int f = pick(0, 2); f > 0; --f) t.imports.push_back(pick(0, ntypes - 1));
    }
    for (Type& t : types) {
      t.dependent = discretePick(1, 100) <= 50;
      t.observed = discretePick(1, 100) <= 30;
    }
    types[0].source = chance(70) && !faulty_;
    const int broken = faulty_ ? pick(0, ntypes - 1) : -1;
    if (broken >= 0) {
      Type& t = types[static_cast<size_t>(broken)];
      t.faulty = true;
      t.breakdown = breakdown_;
      t.kicked = draw_.pushed || breakdown_ == Breakdown::againstCommand ||
                 breakdown_ == Breakdown::beforeCommand || breakdown_ == Breakdown::inactive ||
                 breakdown_ == Breakdown::replacedMove;
      t.wearDelay = wearDelay_;
      // Its own measures but the breakdown's would tell the failures of a
      // shared measure apart.
      if (breakdown_ == Breakdown::sharedPair) t.measures.clear();
      // Two of its instances broken at one step must be one part: each
      // imports another instance of its type (no draw, so that the rest of
      // the model is what it was).
      if (breakdown_ == Breakdown::pair && std::find(t.imports.begin(), t.imports.end(), broken) == t.imports.end()) {
        if (t.imports.size() < 2) t.imports.push_back(broken);
        else t.imports.front() = broken;
      }
      r.breakdown = breakdown_;
      r.kicked = t.kicked;
      r.wearDelay = wearDelay_;
    }
    if (types[0].source) types[static_cast<size_t>(pick(1, ntypes - 1))].shared = true;
    for (int k = 0; k < ntypes; ++k) write(types[static_cast<size_t>(k)], types, ntypes, k);

    // Instances, declared and then bound, each in a random order.
    struct Instance {
      int type, number;
      std::string name, display;
      const std::string& var() const { return name; }
      const std::string& shown() const { return display; }
    };
    std::vector<Instance> all;
    for (int k = 0; k < ntypes; ++k)
      for (int i = 1; i <= types[static_cast<size_t>(k)].instances; ++i) {
        const size_t at = all.size();
        all.push_back({k, i, at < n_.instances.size() ? n_.instances[at] : VAR_STEMS[k] + std::to_string(i) + tag_,
                       at < n_.shown.size() ? n_.shown[at] : TYPE_NAMES[k] + std::to_string(i) + tag_});
      }
    auto instancesOf = [&](int type) {
      std::vector<Instance> v;
      for (const Instance& x : all)
        if (x.type == type) v.push_back(x);
      return v;
    };
    std::ostringstream m, declared;
    for (int k = 0; k < ntypes; ++k) r.types.push_back(n_.types[static_cast<size_t>(k)]);
    // A feeder per breakable instance, named after its number.
    const bool feeders = broken >= 0 && fed(breakdown_);
    auto feederVar = [this](int number) { return "FD" + std::to_string(number) + tag_; };
    auto feederShown = [this](int number) { return "feeder" + std::to_string(number) + tag_; };
    if (feeders) r.types.push_back(feederType());
    std::vector<Instance> order = all;
    std::shuffle(order.begin(), order.end(), rng_);
    for (const Instance& x : order)
      declared << "<" << n_.types[static_cast<size_t>(x.type)] << "> " << x.var() << ";\n";
    if (feeders)
      for (const Instance& x : instancesOf(broken)) declared << "<" << feederType() << "> " << feederVar(x.number) << ";\n";
    if (forms_.mdlExtras) declared << ";;\n/* the bindings,\n   in a random order */ ;\n";
    r.declarations = declared.str();
    std::shuffle(order.begin(), order.end(), rng_);
    for (const Instance& x : order) {
      const Type& t = types[static_cast<size_t>(x.type)];
      std::string in = chance(50) ? "NULL" : "0";
      if (t.shared) in = one(instancesOf(0)).var() + ".cmdout";
      m << x.var() << "(" << x.shown() << ", " << in << ", " << (chance(50) ? "NULL" : "0");
      for (int imported : t.imports) {
        std::vector<Instance> candidates;
        for (const Instance& o : instancesOf(imported))
          if (o.var() != x.var()) candidates.push_back(o);
        m << ", " << one(candidates).var();
      }
      if (feeders && x.type == broken && feederCondition_) m << ", " << feederVar(x.number);
      m << ");\n";
    }
    if (feeders)
      for (const Instance& x : instancesOf(broken))
        m << feederVar(x.number) << "(" << feederShown(x.number) << ", NULL, NULL, " << x.var() << ");\n";
    r.bindings = m.str();
    r.mdl = "/* random model */\nuses " + listOf(r.types) + ";\n" + r.declarations + r.bindings;
    for (const Type& t : types) {
      r.defs[t.name + ".def"] = t.text;
      r.inputs += t.input ? t.instances : 0;
      r.measures += static_cast<long>(t.measures.size()) * t.instances;
      r.displays += static_cast<long>(t.displays.size()) * t.instances;
      if (t.faulty) {
        r.inputs += t.instances;
        r.measures += t.instances;
        r.displays += t.instances;
      }
    }
    for (const Instance& x : all) r.shownInstances.push_back(x.shown());
    if (broken >= 0)
      for (const Instance& x : instancesOf(broken)) r.breakable.push_back(x.shown());
    // Its leak, lvl or pos, and its feeders' fz and q.
    const bool ownVariable = breakdown_ == Breakdown::inactive || feeders || breakdown_ == Breakdown::replacedMove;
    if (broken >= 0 && ownVariable) {
      const long instances = types[static_cast<size_t>(broken)].instances;
      r.measures += instances;
      r.displays += instances;
      if (feeders) {
        r.inputs += instances;
        r.displays += instances;
        for (const Instance& x : instancesOf(broken)) r.feeders.push_back(feederShown(x.number));
        r.defs[feederType() + ".def"] = feederText(types[static_cast<size_t>(broken)], r.types);
      }
    }
    // Every column alike: the columns' order does not matter.
    for (int k = 0; k <= steps + 1; ++k) {
      std::string u = number(), y = number();
      // A hidden breakdown shows at one step in three up to step 17, and
      // at every step after it: the first deviation is followed by
      // agreeing rows, and the alarm comes.
      if (breakdown_ == Breakdown::hidden) {
        static const std::vector<std::string> low = {"0.5", "1", "1.5"}, high = {"2", "3"};
        const std::vector<std::string>& values = k % 3 == 2 || k > 17 ? high : low;
        u = values[hiddenRng_() % values.size()];
      }
      for (long i = 0; i < r.inputs; ++i) r.inputLines += u + " ";
      for (long i = 0; i < r.measures; ++i) r.measureLines += y + " ";
      r.inputLines += "\n";
      r.measureLines += "\n";
    }
    if (types[0].source)
      for (const Instance& x : instancesOf(0))
        if (chance(70)) r.scenario += std::to_string(pick(1, steps)) + " Command " + x.shown() + ".go=on\n";
    return r;
  }

 private:
  std::mt19937 rng_;
  std::mt19937 discreteRng_;  // the discrete variables' draws
  bool faulty_;
  std::string tag_;  // ends the names of types and instances
  FaultDraw draw_;
  Breakdown breakdown_ = Breakdown::plain;
  int wearDelay_ = 0;  // the delay of the breakable type's wear
  bool feederCondition_ = false;  // the broken mode's share of lvl needs its feeder ok
  std::string feederWear_;  // the probability of a feeder's wear
  std::mt19937 hiddenRng_;  // the inputs of a model whose breakdown hides
  int discretePick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(discreteRng_); }
  Names n_;
  Forms forms_;
};

}  // namespace

RandomModel randomModel(unsigned seed, int steps) { return Gen(seed, false).model(steps); }

RandomModel randomFaultModel(unsigned seed, int steps, const FaultDraw& draw, const std::string& tag) {
  return Gen(seed, true, draw, tag).model(steps);
}

const char* breakdownName(Breakdown kind) {
  switch (kind) {
    case Breakdown::plain: return "plain";
    case Breakdown::againstCommand: return "againstCommand";
    case Breakdown::beforeCommand: return "beforeCommand";
    case Breakdown::inactive: return "inactive";
    case Breakdown::pair: return "pair";
    case Breakdown::hidden: return "hidden";
    case Breakdown::rival: return "rival";
    case Breakdown::replacedMove: return "replacedMove";
    case Breakdown::sharedPair: return "sharedPair";
    case Breakdown::stepsPair: return "stepsPair";
  }
  return "?";
}

RandomModel jointModel(const std::vector<RandomModel>& parts) {
  RandomModel r;
  std::string declarations, bindings;
  for (const RandomModel& p : parts) {
    r.types.insert(r.types.end(), p.types.begin(), p.types.end());
    declarations += p.declarations;
    bindings += p.bindings;
    r.defs.insert(p.defs.begin(), p.defs.end());
    r.inputs += p.inputs;
    r.measures += p.measures;
    r.displays += p.displays;
    r.scenario += p.scenario;
    r.breakable.insert(r.breakable.end(), p.breakable.begin(), p.breakable.end());
    r.feeders.insert(r.feeders.end(), p.feeders.begin(), p.feeders.end());
    r.shownInstances.insert(r.shownInstances.end(), p.shownInstances.begin(), p.shownInstances.end());
  }
  r.mdl = "/* random models joined */\nuses " + listOf(r.types) + ";\n" + declarations + bindings;
  if (!parts.empty()) {
    r.breakdown = parts.front().breakdown;
    r.kicked = parts.front().kicked;
  }
  // Every input and measure column of a line takes the first part's value.
  auto widen = [](const std::string& lines, long width) {
    std::istringstream in(lines);
    std::string out;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string v;
      words >> v;
      for (long i = 0; i < width; ++i) out += v + " ";
      out += "\n";
    }
    return out;
  };
  if (!parts.empty()) {
    r.inputLines = widen(parts.front().inputLines, r.inputs);
    r.measureLines = widen(parts.front().measureLines, r.measures);
  }
  return r;
}

std::string keepFailingModel(const std::string& work, const std::string& as) {
  const char* keep = std::getenv("RANDOM_KEEP");
  if (keep == nullptr) return "";
  namespace fs = std::filesystem;
  const fs::path to = fs::path(keep) / (as.empty() ? work : as);
  fs::create_directories(to);
  fs::copy(work, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return " (files in " + to.string() + ")";
}
