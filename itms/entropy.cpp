// Transition probabilities of a State and the entropy that orders conflict
// candidates: for a variable v, H(v) = sum over its atoms a of
// Z_a * (-sum_t q(a,t) ln q(a,t)), with q(a,t) = P(t) c(a,t) / Z_a over the
// transitions of the State's components whose post probability is not 0,
// and c a rough 1, 0 or uniform conditional read from the clauses around the
// transition's targets. An atom whose products are all 0 contributes 0, so
// no key or probability is ever a NaN.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "State.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Transition.h"
#include "itms.h"

namespace {

typedef State::Distribution Distribution;

// Every transition of every component present in s, components in map order.
template <class F>
void forEachTransition(State* s, F f) {
  for (const auto& entry : *s->comps) {
    std::vector<Transition*>* transitions = entry.second->getCompTransitions();
    if (transitions == nullptr) continue;
    for (Transition* t : *transitions) f(t);
  }
}

bool listed(const std::vector<StateVar*>* vars, const StateVar* v) {
  if (vars == nullptr) return false;
  for (const StateVar* x : *vars)
    if (x == v) return true;
  return false;
}

// Whether v is a variable of b's component or of a component that
// component imports.
bool reaches(const Atom* b, const StateVar* v) {
  Comp* comp = b->getVarComp();
  if (comp == nullptr) return false;
  if (listed(comp->getStateVariables(), v)) return true;
  if (comp->imported_comps != nullptr)
    for (Comp* other : *comp->imported_comps)
      if (listed(other->getStateVariables(), v)) return true;
  return false;
}

// Whether a is among c's opposites of b (Clause::getOpposites, without
// making the list): the literals of the other sign than b's, none when
// another literal has b's sign.
bool opposedIn(const Clause* c, Atom* b, const Atom* a) {
  const bool sign = c->getSign(b);
  bool found = false;
  for (const auto& lit : *c->literals) {
    if (lit.first != sign)
      found = found || lit.second == a;
    else if (lit.second != b)
      return false;
  }
  return found;
}

// Whether a is among the opposites of b in one of b's clauses.
bool opposes(Atom* b, const Atom* a) {
  for (Clause* c : *b->clauses)
    if (opposedIn(c, b, a)) return true;
  return false;
}

// Whether pred holds for a target literal of t: one of its one-step
// target, or of all its numbered targets together.
template <class Pred>
bool anyTarget(const Transition* t, Pred pred) {
  auto any = [&](const SignedAtoms* atoms) {
    if (atoms != nullptr)
      for (const auto& lit : *atoms)
        if (pred(lit.second)) return true;
    return false;
  };
  if (t->post != nullptr) return any(t->post->getAtoms());
  if (t->posts != nullptr)
    for (const auto& entry : *t->posts)
      if (entry.second != nullptr && any(entry.second->getAtoms())) return true;
  return false;
}

bool targetsReach(const Transition* t, const StateVar* v) {
  return anyTarget(t, [v](Atom* b) { return reaches(b, v); });
}

// Appends to vars the variables that t's targets reach (reaches), each
// once or more: targetsReach(t, v) is whether v is among them.
void appendReachedVars(const Transition* t, std::vector<const StateVar*>& vars) {
  auto add = [&vars](const std::vector<StateVar*>* listed) {
    if (listed != nullptr) vars.insert(vars.end(), listed->begin(), listed->end());
  };
  anyTarget(t, [&add](Atom* b) {
    Comp* comp = b->getVarComp();
    if (comp == nullptr) return false;
    add(comp->getStateVariables());
    if (comp->imported_comps != nullptr)
      for (Comp* other : *comp->imported_comps) add(other->getStateVariables());
    return false;
  });
}

bool targetsOppose(const Transition* t, Atom* a) {
  return anyTarget(t, [a](Atom* b) { return opposes(b, a); });
}

// What c(a, t) needs of a alone, read once for all the transitions it is
// weighed against.
struct RoughAtom {
  Atom* atom;
  bool implicants;  // an entry of the implicant table with implicants
  double uniform;   // 1 over the atoms of a's variable, 0 without any
};

RoughAtom roughAtom(itms& r, Atom* a) {
  // An entry without implicants counts as no entry.
  ImplicantList* pis = r.piTable != nullptr ? r.piTable->getPIs(a) : nullptr;
  size_t n = a->getStateVar() != nullptr ? a->getStateVar()->getAtomLinks()->size() : 0;
  return {a, pis != nullptr && !pis->empty(), n != 0 ? 1.0 / static_cast<double>(n) : 0.0};
}

// c(a, t): 1 or 0 when a's variable belongs to a component of t's targets
// (or one they import), as a is or is not opposed to a target literal in a
// clause; otherwise uniform over the variable's atoms. The literals' order
// does not matter: each test asks whether any literal holds. reached is
// targetsReach(t, a's variable), the same for every atom of a variable.
double roughProb(const RoughAtom& a, const Transition* t, bool reached) {
  if (a.implicants) {
    std::cout << "rough proba computation - strange end\n";
    return 0.0;
  }
  if (!reached) return a.uniform;
  return targetsOppose(t, a.atom) ? 1.0 : 0.0;
}

double roughProb(const RoughAtom& a, const Transition* t) {
  return roughProb(a, t, !a.implicants && targetsReach(t, a.atom->getStateVar()));
}

// Every (variable, position) such that the transition at that position
// reaches the variable, sorted: one list a call, without a block for each
// variable.
typedef std::vector<std::pair<const StateVar*, std::uint32_t> > ReachPositions;

ReachPositions reachPositions(const std::vector<Transition*>& transitions) {
  ReachPositions positions;
  std::vector<const StateVar*> vars;
  for (std::uint32_t k = 0; k < transitions.size(); ++k) {
    vars.clear();
    appendReachedVars(transitions[k], vars);
    for (const StateVar* v : vars) positions.emplace_back(v, k);
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Marks in reach the positions of the transitions that reach v.
void reachOf(const ReachPositions& positions, const StateVar* v, std::vector<char>& reach) {
  auto at = std::lower_bound(positions.begin(), positions.end(), std::make_pair(v, std::uint32_t(0)));
  for (; at != positions.end() && at->first == v; ++at) reach[at->second] = 1;
}

// The transitions of s's components whose post probability is not 0, with
// that probability, in the order forEachTransition gives them. A
// transition that postProbs lacks is entered there with 0, as reading it
// always has.
typedef std::vector<std::pair<Transition*, double> > Live;

Live liveTransitions(State* s) {
  Live live;
  forEachTransition(s, [&](Transition* t) {
    const double p = (*s->postProbs)[t->trans_id];
    if (p != 0) live.emplace_back(t, p);
  });
  return live;
}

// ln w, kept for the latest values: the weights of a distribution repeat a
// few probabilities, and one variable's atoms weigh the same transitions.
double logOf(double w) {
  struct Kept {
    std::uint64_t bits = 0;
    bool held = false;
    double log = 0.0;
  };
  static Kept kept[256];
  std::uint64_t bits;
  std::memcpy(&bits, &w, sizeof bits);
  Kept& k = kept[(bits ^ (bits >> 29) ^ (bits >> 47)) % 256];
  if (!k.held || k.bits != bits) {
    k.log = std::log(w);
    k.bits = bits;
    k.held = true;
  }
  return k.log;
}

// Steps shared by both entropies: Q filled with P(t) c(a, t) over the live
// transitions and normalised; returns the sum of q ln q over them (a
// transition listed twice counts twice, with the weight it was given last)
// and leaves the normaliser in z.
template <class CondProb>
double weighAtom(const Live& live, Distribution::Map* q, double& z, CondProb cond) {
  double norm = 0.0;
  // A hash map's entries stay where they are when it grows.
  std::vector<const double*> weights;
  weights.reserve(live.size());
  for (const auto& entry : live) {
    const double pc = entry.second * cond(entry.first);
    double& w = (*q)[entry.first->trans_id];
    w = pc;
    weights.push_back(&w);
    norm += pc;
  }
  if (norm != 0)
    for (auto& entry : *q) entry.second /= norm;
  double sum = 0.0;
  for (const double* w : weights)
    if (*w != 0) sum += logOf(*w) * *w;
  z = norm;
  return sum;
}

// weighAtom for a distribution that holds nothing yet, over live
// transitions of distinct ids: the same weights, each divided once, given
// to the distribution without entering them in its map.
template <class CondProb>
double weighAtomGiven(const Live& live, const std::shared_ptr<const std::vector<int> >& ids, Distribution* q,
                      double& z, CondProb cond) {
  double norm = 0.0;
  std::vector<double> weights;
  weights.reserve(live.size());
  for (const auto& entry : live) {
    const double pc = entry.second * cond(entry.first);
    weights.push_back(pc);
    norm += pc;
  }
  if (norm != 0)
    for (double& w : weights) w /= norm;
  double sum = 0.0;
  for (double w : weights)
    if (w != 0) sum += logOf(w) * w;
  z = norm;
  q->give(ids, std::move(weights));
  return sum;
}

// The ids of the live transitions, in order, when no two are equal; null
// otherwise. The last list is kept, since the conflicts of one State weigh
// the same transitions.
std::shared_ptr<const std::vector<int> > distinctIds(const Live& live) {
  static std::shared_ptr<const std::vector<int> > last;
  static bool lastDistinct = false;
  std::vector<int> ids;
  ids.reserve(live.size());
  for (const auto& entry : live) ids.push_back(entry.first->trans_id);
  if (last == nullptr || *last != ids) {
    std::vector<int> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    lastDistinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    last = std::make_shared<const std::vector<int> >(std::move(ids));
  }
  return lastDistinct ? last : nullptr;
}

}  // namespace

void itms::initPb(State* s) { initStateProbas(s); }

void itms::initStateProbas(State* s) {
  forEachTransition(s, [s](Transition* t) { (*s->postProbs)[t->trans_id] = t->proba; });
}

void itms::sortPostProbs(State* s) {
  SortedPostProbs::Entries entries;
  entries.reserve(s->postProbs->size());
  for (const auto& entry : *s->postProbs)
    if (!std::isnan(entry.second)) entries.emplace_back(entry.second, entry.first);
  s->sortedPostProbs->fill(std::move(entries));
}

// The distribution replaced in condProbs stays with the State copies that
// still hold it; the last of them releases it. Each atom weighs the same
// transitions in the same order (those whose post probability is not 0,
// which weighing leaves as they are), so whether each reaches the atoms'
// variable is found by the first atom weighed through c and read by the
// others of that variable.
double itms::entropy(StateVar* v, State* s, cstr_hash_map<TrajEl*>*) {
  double h = 0.0;
  if (v->getAtomLinks()->empty()) return h;
  const Live live = liveTransitions(s);
  const std::shared_ptr<const std::vector<int> > ids = distinctIds(live);
  std::vector<char> reach;
  const StateVar* reachOfVar = nullptr;
  for (Atom* a : *v->getAtomLinks()) {
    auto q = std::make_shared<Distribution>();
    (*s->condProbs)[a->getId()] = q;
    // An element of the State is weighed through its own atom.
    TrajEl* el = s->getElt(a->getId());
    const RoughAtom rough = roughAtom(*this, el != nullptr ? el->atom : a);
    const StateVar* var = rough.atom->getStateVar();
    const bool known = !rough.implicants && reachOfVar == var;
    if (!rough.implicants && !known) reach.clear();
    size_t k = 0;
    auto cond = [&](Transition* t) {
      if (rough.implicants) return roughProb(rough, t, false);
      if (!known) reach.push_back(targetsReach(t, var) ? 1 : 0);
      return reach[k++] != 0 ? roughProb(rough, t, true) : rough.uniform;
    };
    double z;
    double sum = ids != nullptr ? weighAtomGiven(live, ids, q.get(), z, cond) : weighAtom(live, &q->map(), z, cond);
    if (!rough.implicants) reachOfVar = var;
    h -= z * sum;
  }
  return h;
}

double itms::entropy(Atom* a, State* s, cstr_hash_map<TrajEl*>*) {
  auto it = s->condProbs->find(a->getId());
  std::shared_ptr<Distribution> q;
  if (it != s->condProbs->end() && it->second != nullptr) {
    q = it->second;
  } else {
    q = std::make_shared<Distribution>();
    (*s->condProbs)[a->getId()] = q;
  }
  double z;
  return -weighAtom(liveTransitions(s), &q->map(), z, [](Transition*) { return 1.0; });
}

double itms::computeCondProbRough(TrajEl* el, Transition* t, State*, cstr_hash_map<TrajEl*>*) {
  return roughProb(roughAtom(*this, el->atom), t);
}

bool itms::checkInOpposites(Atom* a, SignedAtoms* literals) {
  if (literals == nullptr) return false;
  for (const auto& lit : *literals)
    if (opposes(lit.second, a)) return true;
  return false;
}

bool itms::checkInImportedComps(Atom* a, SignedAtoms* literals) {
  if (literals == nullptr) return false;
  for (const auto& lit : *literals)
    if (reaches(lit.second, a->getStateVar())) return true;
  return false;
}

// The product over the State's held-true elements of the sum of c(o, t)
// over the transitions into the State's modes, in element order: the
// transitions are listed once, not once per element.
void itms::computeObsCondRough(State* s) {
  s->obsCond = 1.0;
  std::vector<Transition*> intoModes;
  for (const auto& entry : *s->elts) {
    TrajEl* m = entry.second;
    if (m->getVarType() != "Mode" || m->label != "true") continue;
    for (Transition* t : *m->atom->getRefTransPost()) intoModes.push_back(t);
  }
  // Whether each of those transitions reaches a variable, found from where
  // the variables each transition reaches are listed, and kept while the
  // elements read the same variable.
  ReachPositions positions;
  bool positioned = false;
  const StateVar* reachVar = nullptr;
  std::vector<char> reach;
  for (const auto& observed : *s->elts) {
    TrajEl* o = observed.second;
    if (o->lock != 0 && o->lock != 3) continue;
    const RoughAtom rough = roughAtom(*this, o->atom);
    double sum = 0.0;
    if (rough.implicants) {
      for (Transition* t : intoModes) sum += roughProb(rough, t, false);
    } else {
      const StateVar* var = o->atom->getStateVar();
      if (!positioned) {
        positions = reachPositions(intoModes);
        positioned = true;
      }
      if (reachVar == nullptr || var != reachVar) {
        reach.assign(intoModes.size(), 0);
        reachOf(positions, var, reach);
        reachVar = var;
      }
      // A transition that does not reach the variable weighs it uniformly.
      for (size_t k = 0; k < intoModes.size(); ++k)
        sum += reach[k] != 0 ? roughProb(rough, intoModes[k], true) : rough.uniform;
    }
    // A sum of 0 says only that no transition into the State's modes
    // predicts the element, which the rough factor cannot tell from an
    // impossible observation; the State was found consistent, so such an
    // element leaves the factor as it is instead of making it 0.
    if (sum != 0.0) s->obsCond *= sum;
  }
}

std::vector<Atom*>* itms::predictedAtoms(Atom* a, std::vector<Atom*>* out) {
  if (out == nullptr) out = new std::vector<Atom*>();
  for (Clause* c : *a->clauses) {
    std::vector<Atom*>* opposites = c->getOpposites(a);
    for (Atom* x : *opposites)
      if (!inVector(x, out)) out->push_back(x);
    delete opposites;
  }
  if (!inVector(a, out)) out->push_back(a);
  return out;
}

// With no observation there is nothing to match: 0.
double itms::probaCondObsAtom(Atom* a, std::vector<Atom*>* obs) {
  if (obs == nullptr || obs->empty()) return 0.0;
  std::vector<Atom*>* predicted = predictedAtoms(a, nullptr);
  int matched = 0;
  for (Atom* x : *predicted)
    if (inVector(x, obs)) ++matched;
  delete predicted;
  return static_cast<double>(matched) / static_cast<double>(obs->size());
}
