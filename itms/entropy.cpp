// Transition probabilities of a State and the entropy that orders conflict
// candidates: for a variable v, H(v) = sum over its atoms a of
// Z_a * (-sum_t q(a,t) ln q(a,t)), with q(a,t) = P(t) c(a,t) / Z_a over the
// transitions of the State's components whose post probability is not 0,
// and c a rough 1, 0 or uniform conditional read from the clauses around the
// transition's targets. An atom whose products are all 0 contributes 0, so
// no key or probability is ever a NaN.
#include <cmath>
#include <iostream>
#include <memory>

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

typedef __gnu_cxx::hash_map<int, double> Distribution;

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

// c(a, t) of one atom. The target literals of a transition with numbered
// targets are those of all its targets together.
double roughProb(itms& r, Atom* a, Transition* t) {
  SignedAtoms* built = nullptr;
  SignedAtoms* targets = nullptr;
  if (t->post != nullptr) {
    targets = t->post->getAtoms();
  } else {
    built = new SignedAtoms();
    if (t->posts != nullptr)
      for (const auto& entry : *t->posts)
        if (entry.second != nullptr && entry.second->getAtoms() != nullptr)
          for (const auto& lit : *entry.second->getAtoms()) built->insert(lit);
    targets = built;
  }
  double c;
  // An entry without implicants counts as no entry.
  ImplicantList* pis = r.piTable != nullptr ? r.piTable->getPIs(a) : nullptr;
  if (pis != nullptr && !pis->empty()) {
    std::cout << "rough proba computation - strange end\n";
    c = 0.0;
  } else {
    bool inComp = r.checkInImportedComps(a, targets);
    bool opposite = r.checkInOpposites(a, targets);
    if (inComp) {
      c = opposite ? 1.0 : 0.0;
    } else {
      size_t n = a->getStateVar() != nullptr ? a->getStateVar()->getAtomLinks()->size() : 0;
      c = n != 0 ? 1.0 / static_cast<double>(n) : 0.0;
    }
  }
  delete built;
  return c;
}

// Steps shared by both entropies: Q filled with P(t) c(a, t) and normalised;
// returns the sum of q ln q and leaves the normaliser in z.
template <class CondProb>
double weighAtom(State* s, Distribution* q, double& z, CondProb cond) {
  double norm = 0.0;
  forEachTransition(s, [&](Transition* t) {
    double p = (*s->postProbs)[t->trans_id];
    if (p == 0) return;
    double pc = p * cond(t);
    (*q)[t->trans_id] = pc;
    norm += pc;
  });
  if (norm != 0)
    for (auto& entry : *q) entry.second /= norm;
  double sum = 0.0;
  forEachTransition(s, [&](Transition* t) {
    if ((*s->postProbs)[t->trans_id] == 0) return;
    auto it = q->find(t->trans_id);
    if (it == q->end() || it->second == 0) return;
    sum += std::log(it->second) * it->second;
  });
  z = norm;
  return sum;
}

}  // namespace

void itms::initPb(State* s) { initStateProbas(s); }

void itms::initStateProbas(State* s) {
  forEachTransition(s, [s](Transition* t) { (*s->postProbs)[t->trans_id] = t->proba; });
}

void itms::sortPostProbs(State* s) {
  s->sortedPostProbs->clear();
  for (const auto& entry : *s->postProbs)
    if (!std::isnan(entry.second))
      s->sortedPostProbs->insert(std::make_pair(entry.second, entry.first));
}

// The distribution replaced in condProbs stays with the State copies that
// still hold it; the last of them releases it.
double itms::entropy(StateVar* v, State* s, cstr_hash_map<TrajEl*>*) {
  double h = 0.0;
  for (Atom* a : *v->getAtomLinks()) {
    auto q = std::make_shared<Distribution>();
    (*s->condProbs)[a->getId()] = q;
    TrajEl* el = s->getElt(a->getId());
    double z;
    double sum = weighAtom(s, q.get(), z, [&](Transition* t) {
      return el != nullptr ? computeCondProbRough(el, t, s, nullptr) : roughProb(*this, a, t);
    });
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
  return -weighAtom(s, q.get(), z, [](Transition*) { return 1.0; });
}

double itms::computeCondProbRough(TrajEl* el, Transition* t, State*, cstr_hash_map<TrajEl*>*) {
  return roughProb(*this, el->atom, t);
}

bool itms::checkInOpposites(Atom* a, SignedAtoms* literals) {
  if (literals == nullptr) return false;
  for (const auto& lit : *literals) {
    Atom* b = lit.second;
    for (Clause* c : *b->clauses) {
      std::vector<Atom*>* opposites = c->getOpposites(b);
      bool found = inVector(a, opposites);
      delete opposites;
      if (found) return true;
    }
  }
  return false;
}

bool itms::checkInImportedComps(Atom* a, SignedAtoms* literals) {
  if (literals == nullptr) return false;
  StateVar* v = a->getStateVar();
  for (const auto& lit : *literals) {
    Comp* comp = lit.second->getVarComp();
    if (comp == nullptr) continue;
    if (listed(comp->getStateVariables(), v)) return true;
    if (comp->imported_comps != nullptr)
      for (Comp* other : *comp->imported_comps)
        if (listed(other->getStateVariables(), v)) return true;
  }
  return false;
}

void itms::computeObsCondRough(State* s) {
  s->obsCond = 1.0;
  for (const auto& observed : *s->elts) {
    TrajEl* o = observed.second;
    if (o->lock != 0 && o->lock != 3) continue;
    double sum = 0.0;
    for (const auto& entry : *s->elts) {
      TrajEl* m = entry.second;
      if (m->getVarType() != "Mode" || m->label != "true") continue;
      for (Transition* t : *m->atom->getRefTransPost())
        sum += computeCondProbRough(o, t, s, nullptr);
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
