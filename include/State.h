// One step of one trajectory: an element per atom of the components present
// at that step, the step's probabilities and cover, the post probabilities of
// the transitions and the flags the diagnosis uses. A State owns its elements
// but releases them only in clear(); its other containers in the destructor.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "conditional_distribution.h"
#include "cstr_hash_map.h"
#include "gnu_hash_map.h"
#include "ordered_hash.h"
#include "pool_allocator.h"
#include "sorted_post_probs.h"

class Atom;
class Comp;
class StateFormula;
class TrajEl;
class Transition;

// A State's maps iterate as cstr_hash_map and hash_map would after the
// same calls (ordered_hash.h): the search's sums and choices follow their
// order.
template <class T>
using cstr_ordered_map = OrderedHash<const char*, T, __gnu_cxx::hash<const char*>, eqstr>;

class State {
 public:
  typedef cstr_ordered_map<TrajEl*> Elements;
  // Post probabilities, greatest first, with the transitions' ids; built
  // only when read (sorted_post_probs.h).
  typedef SortedPostProbs SortedProbs;
  // An atom's conditional distribution over transitions (trans_id ->
  // probability), read through its map (conditional_distribution.h).
  typedef ConditionalDistribution Distribution;
  Elements* elts;                                    // atom id -> element; keys are the atoms' ids
  double faults;                                     // fault atoms made true here
  double cover;
  double proba;                                      // probability of the trajectory up to this step
  double prevTransProb;                              // product of the previous transitions' probabilities
  double obsCond;                                    // observation factor of the step
  OrderedHash<int, double>* postProbs;               // trans_id -> post probability
  SortedProbs* sortedPostProbs;                      // greatest first
  // Inner maps shared with the State's copies: each lives while a State
  // holds it, and the last holder releases it.
  cstr_ordered_map<std::shared_ptr<Distribution> >* condProbs;
  cstr_ordered_map<Comp*>* comps;                    // components present, by name
  bool locked;
  bool observed;
  bool unknown;
  std::vector<Atom*>* obsAtoms;

  static int state_created;
  static int state_del;

  State();
  // Initial State of a trajectory: one element per atom with the atom's label
  // and support; a component is present when the idle transition of one of
  // its atoms is enabled.
  explicit State(cstr_hash_map<Atom*>* atoms);
  // keep: locks, previous transitions and probabilities carried over;
  // otherwise every element starts free and the numbers afresh.
  State(State* s, bool keep);
  // Leaves the elements and their map: call clear() first to release them.
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Makes this State read exactly as State(this, true) would, in place: the
  // same elements (moved, not copied), flags and container orders.
  void settleAsCopy();

  void clear();
  TrajEl* getElt(const char* id) const;
  TrajEl* addElt(TrajEl* e, bool const& keep);
  void setPrevTrans(const char* id, Transition* t);
  void setPrevTrans(TrajEl* e, Transition* t);
  void setUnknown() { unknown = true; }
  void lockStatePerm();
  double getTransitionPostProb(Transition* t) const;
  bool evalStateFormula(StateFormula* f, State* s) const;
  void computePrevTransProb();
  double computePrevTransGuard() const;
  double computeNextTransGuard() const;
  void showState() const;
  void showFullState() const;

 private:
  // A number of its own for each State copy or settle, left on the
  // elements it walks (TrajEl::copiedIn).
  static unsigned long long nextWalkMark();
  // What postProbs, sortedPostProbs, condProbs, comps and obsAtoms point at:
  // held in the State itself, so that a State costs fewer blocks.
  OrderedHash<int, double> postProbsHeld;
  SortedProbs sortedPostProbsHeld;
  cstr_ordered_map<std::shared_ptr<Distribution> > condProbsHeld;
  cstr_ordered_map<Comp*> compsHeld;
  std::vector<Atom*> obsAtomsHeld;
};
