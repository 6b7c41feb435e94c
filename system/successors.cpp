// Successor search: resolves the conflicts of a trajectory at one step by
// taking, instead of the recorded transition, another transition of the
// conflicting variable. Candidates are ranked by their post probability and
// admitted only while the trajectory's rank stays within the bound (an
// uncommanded "Fail" transition once per search); each admitted candidate is
// asserted on copies of the two States it touches, and every successor is
// followed until no conflict is left. A pre conflict takes only transitions
// of the variables whose recorded transitions it violates: another
// component's transition would move that component where nothing asks it
// to, and such moves multiplied the search by every instance's nominal
// paths. A transition whose guard needs a condition that the run's inputs
// decide at another value than the one recorded is no candidate either.
// A component takes one transition in a time step: a move of a component
// into a step is no candidate where the walk back already settled a move
// of that component into a later step of the same time.
// Of the reasoner's completions of a candidate, one that moves all another
// moves and more is dropped: its extra moves, of components the candidate
// does not ask to move, are taken where a later step needs them.
// The trajectory searched is consumed;
// the States of the reasoner's results are each released exactly once.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "Diagnoser.h"
#include "State.h"
#include "StateFormula.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "tirva_misb.h"
#include "trace_line.h"

namespace {

bool holds(TrajEl::NextTransitions* m, Transition* tr) {
  if (m == nullptr) return false;
  auto it = m->find(tr->trans_id);
  return it != m->end() && it->second != nullptr;
}

bool ranked(LikelyTransitions* ranking, Transition* tr) {
  for (const auto& entry : *ranking)
    if (entry.second->trans->trans_id == tr->trans_id) return true;
  return false;
}

double lastProba(Trajectory* traj) {
  State* s = traj->getLastState();
  double p = s != nullptr ? s->proba : 0.0;
  return std::isnan(p) ? 0.0 : p;
}

// Deletes the records and the vector; their States join `states`, to be
// released once with freeStates (a solution's State may be the very State
// the reasoner was given).
void dropRecords(std::vector<ItmsRes*>* results, std::set<State*>& states) {
  if (results == nullptr) return;
  for (ItmsRes* r : *results) {
    if (r->state != nullptr) states.insert(r->state);
    delete r;
  }
  delete results;
}

void freeStates(std::set<State*>& states) {
  for (State* s : states) {
    s->clear();
    delete s;
  }
  states.clear();
}

// What a completion of the reasoner moves: the elements it changed, other
// than dependent and observable values (consequences of the others), whose
// labels differ from those of `original`, the trajectory's own State.
using Moves = std::vector<std::pair<std::string, std::string>>;

Moves movedBy(ItmsRes* r, State* original) {
  Moves moves;
  for (const auto& entry : *r->already_changed) {
    TrajEl* x = r->state->getElt(entry.first);
    if (x == nullptr) continue;
    const std::string kind = x->getVarType();
    if (kind == "Dependent" || kind == "Observable") continue;
    TrajEl* before = original->getElt(entry.first);
    if (before != nullptr && before->label == x->label) continue;
    moves.push_back(std::make_pair(std::string(entry.first), x->label));
  }
  std::sort(moves.begin(), moves.end());
  return moves;
}

// Drops the completions that move all another completion moves and more:
// such a completion is the other one with moves of components that the
// asserted transition does not ask for (another component's mode flipped
// to keep an unobserved dependent value, say). Where a later step needs
// those moves, the walk back takes them there as transitions of their own;
// followed here, each would be explained by every path those components can
// take over the window, and those paths multiplied the search past its
// bound. Completions that move the same elements are all kept. The States
// of the completions dropped join `states`.
void keepLeastMoved(std::vector<ItmsRes*>* results, State* original, std::set<State*>& states) {
  if (results->size() < 2 || original == nullptr) return;
  std::vector<Moves> moves;
  for (ItmsRes* r : *results) moves.push_back(movedBy(r, original));
  std::vector<ItmsRes*> kept;
  for (size_t i = 0; i < results->size(); ++i) {
    bool more = false;
    for (size_t j = 0; j < results->size() && !more; ++j)
      more = moves[j].size() < moves[i].size() &&
             std::includes(moves[i].begin(), moves[i].end(), moves[j].begin(), moves[j].end());
    if (!more) {
      kept.push_back((*results)[i]);
      continue;
    }
    if ((*results)[i]->state != nullptr) states.insert((*results)[i]->state);
    delete (*results)[i];
  }
  *results = kept;
}

// Elements that the reasoner set and left not "false" are held for the step.
void lockChanged(Diagnoser* d, std::vector<ItmsRes*>* results) {
  for (ItmsRes* r : *results)
    for (const auto& entry : *r->already_changed) {
      TrajEl* x = r->state->getElt(entry.first);
      if (x != nullptr && x->label != "false") d->lockTrajEls(x, r->state);
    }
}

// The mode variables of the transitions whose guards the pre conflicts on
// var violate: only their transitions can replace them.
std::vector<StateVar*> violatedOn(ConflictMap* conflicts, StateVar* var) {
  std::vector<StateVar*> vars;
  for (const auto& entry : *conflicts) {
    if (entry.second->elt->getStateVar() != var) continue;
    for (StateVar* v : entry.second->violatedBy)
      if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  }
  return vars;
}

// Whether a literal of tr's guard asks a condition that the run's inputs
// decide for a value that the trajectory does not hold at step pos: the
// search may not assume a value the data exclude.
bool conditionRefused(Diagnoser* d, Transition* tr, State* stPos, Trajectory* traj, int pos) {
  if (tr->pre == nullptr || stPos == nullptr) return false;
  SignedAtoms* guard = tr->pre->getAllSignedAtoms();
  bool refused = false;
  for (const auto& lit : *guard) {
    if (!tirva_conditionOfInputs(lit.second)) continue;
    int step = pos + 1;
    TrajEl* e = d->getElt(lit.second->getId(), stPos, traj, step, true);
    if (e != nullptr && e->label == (lit.first ? "false" : "true")) {
      refused = true;
      break;
    }
  }
  delete guard;
  return refused;
}

}  // namespace

bool Diagnoser::checkForDeadEnd(Transition* tr) {
  if (tr->commanded || tr->type != "Fail") return false;
  if (redux_diag->find(tr->trans_id) != redux_diag->end()) return true;
  redux_diag->insert(std::make_pair(tr->trans_id, tr));
  return false;
}

bool Diagnoser::tookFailure(Transition* tr, Trajectory* traj) {
  if (tr->commanded || tr->type != "Fail" || traj->faultTrans == nullptr) return false;
  for (const auto& entry : *traj->faultTrans)
    if (entry.second == tr) return true;
  return false;
}

bool Diagnoser::checkForDeadEndExt(Transition* tr, Trajectory* traj) {
  if (!tr->commanded && tr->type == "Fail" && redux_diag->find(tr->trans_id) != redux_diag->end())
    return true;
  if (traj->faultTrans != nullptr)
    for (const auto& entry : *traj->faultTrans)
      if (entry.second != nullptr && redux_diag->find(entry.second->trans_id) != redux_diag->end())
        return true;
  return false;
}

TrajectorySet* Diagnoser::immediateSuccessors(ConflictMap* conflicts, Trajectory* traj, int t,
                                              double bound, TrajectorySet* results, bool post) {
  if (results == nullptr) results = new TrajectorySet();
  auto* ranking = new LikelyTransitions();
  std::vector<StateVar*> handled;
  StateVar* lastVar = nullptr;
  StateVar* var = nullptr;
  bool found = false;

  // Candidates.
  for (const auto& entry : *conflicts) {
    disConflict* c = entry.second;
    TrajEl* elt = c->elt;
    elt->nextTrans->clear();
    if (post && elt->prevTrans != nullptr && elt->lock == 2 && elt->prevTrans->post != nullptr)
      elt->prevTrans = nullptr;
    var = elt->getStateVar();
    bool seen = false;
    for (StateVar* v : handled) seen = seen || v == var;
    if (!seen && var != nullptr) {
      handled.push_back(var);
      int pos = c->pos;
      const std::vector<StateVar*> replaceable = post ? std::vector<StateVar*>() : violatedOn(conflicts, var);
      State* stT = traj->getState(t);
      State* stPos = traj->getState(pos);
      for (Atom* a : *var->getAtomLinks()) {
        if (!c->sign) break;
        State* at = post ? stT : stPos;
        TrajEl* cur = at != nullptr ? at->getElt(a->getId()) : nullptr;
        if (cur == nullptr || cur == elt) continue;
        std::vector<Transition*>* refs = post ? a->getRefTransPost() : a->getRefTransPre();
        TraceLine(std::cerr) << "curr_at : " << cur->getId() << "\nref trans size : " << refs->size() << "\n";
        for (Transition* tr : *refs) {
          bool impossible = false;
          if (var->getType() == "Command" && elt->atom->getValue() != "none" &&
              a->getValue() != "none")
            impossible = true;
          else if (lastVar != nullptr && lastVar != tr->modeVar)
            impossible = true;
          if (!impossible) {
            tr->showTransition();
            if (post && cur->prevTrans == tr) {
              std::cerr << "trans is the actual one !\n";
              impossible = true;
            } else if (!post && (holds(cur->nextTrans, tr) || holds(cur->nextTransNeg, tr))) {
              std::cerr << "curr_trans already in nextTrans !\n";
              tr->showTransition();
              impossible = true;
            } else if (ranked(ranking, tr)) {
              impossible = true;
            } else if (!replaceable.empty() &&
                       std::find(replaceable.begin(), replaceable.end(), tr->modeVar) == replaceable.end()) {
              // Another component's transition that the value at pos
              // allows replaces none whose guard is violated: taking it
              // would only move that component, which nothing asks for.
              std::cerr << "replaces no transition whose guard is violated !\n";
              impossible = true;
            } else if (!tirva_commandGuardGiven(tr, stPos, traj->getTimeCorr(pos), traj->getTimeCorr(t))) {
              // The model takes it only where its command was given: from
              // the step of the command to the step the command makes.
              std::cerr << "command not given !\n";
              impossible = true;
            } else if (tirva_movesLaterInTimeStep(traj, tr, t)) {
              // A component takes one transition in a time step: the walk
              // back already moved this one in a later step of t's time.
              std::cerr << "its component moves later in the same time step !\n";
              impossible = true;
            } else if (conditionRefused(this, tr, stPos, traj, pos)) {
              // A nominal move that only a value of the inputs other than
              // the recorded one allows; every instance's such moves would
              // otherwise multiply the search.
              std::cerr << "condition not held !\n";
              impossible = true;
            }
          }
          if (!impossible && tr->pre != nullptr) {
            SignedAtoms* guard = tr->pre->getAllSignedAtoms();
            for (const auto& lit : *guard) {
              const char* id = lit.second->getId();
              TraceLine(std::cerr) << id << "\ntimestep : " << t << "\nstart_step : " << pos << "\n";
              int step = pos + 1;
              TrajEl* pe = getElt(id, stPos, traj, step, true);
              if (pe == nullptr) continue;
              if ((lit.first && (pe->lock == 1 || pe->lock == 4)) ||
                  (!lit.first && (pe->lock == 0 || pe->lock == 3))) {
                TraceLine(std::cerr) << id << " is locked !!\n";
                impossible = true;
                break;
              }
              if (holds(pe->nextTrans, tr)) {
                TraceLine(std::cerr) << "already supported by : " << id << "\n";
                impossible = true;
                break;
              }
            }
            delete guard;
          }
          if (!impossible && tr->post == nullptr) impossible = true;
          if (!impossible) {
            SignedAtoms* effect = tr->post->getAllSignedAtoms();
            for (const auto& lit : *effect) {
              int step = t + 1;
              TrajEl* pe = getElt(lit.second->getId(), stT, traj, step, true);
              if (pe != nullptr && (pe->lock == 1 || pe->lock == 4)) {
                TraceLine(std::cerr) << lit.second->getId() << " is post-locked !!\n";
                impossible = true;
                break;
              }
            }
            delete effect;
          }
          if (impossible) {
            TraceLine(std::cerr) << "[immediateSuccessors] --> transition impossibility (" << t << ") :\n";
            tr->showTransition();
            continue;
          }

          std::cerr << "[immediateSuccessors] --> transition chosen : \n";
          tr->showTransition();
          double inc = tr->type == "Fail" ? 1.0 : 0.0;
          if (post)
            traj->updateCover(stT, tr);
          else
            traj->updateCover(stPos, stT, pos, t, tr);
          // A failure is refused only to a branch that already took it.
          // Refusing it to every branch once any branch had admitted it lost
          // the explanation of a fault older than the observation step: the
          // same failure is locally possible at the observation step, is
          // admitted there first, and that branch dies a step further back.
          if (tirva_jointFailureRefused(tr, traj, t)) {
            // A joint round's failures come at one step (joint_search.cpp).
            TraceLine(std::cerr) << "not a failure of the joint step !\n";
          } else if (bound >= traj->rank + inc && !tookFailure(tr, traj)) {
            checkForDeadEnd(tr);  // redux_diag records the failures admitted
            auto* cand = new likelyTransition(tr);
            cand->fromAtom = elt->atom;
            cand->toAtom = cur->atom;
            cand->startStep = pos;
            double p = stT->getTransitionPostProb(tr);
            cand->proba = std::isnan(p) ? 0.0 : p;
            ranking->insert(std::make_pair(cand->proba, cand));
          } else {
            ++boundExclusions;
            TraceLine(std::cerr) << "out of rank !\ncurrent rank : " << traj->rank << " -- rank : " << bound << "\n";
          }
          found = true;
          if (var->getType() == "Command" && lastVar == nullptr) lastVar = tr->modeVar;
        }
      }
    }
    if (found) break;
  }

  // Construction: most probable candidate first.
  transitions_checked += static_cast<int>(ranking->size());
  // The last candidate's last successor goes on in traj itself, which is
  // released below otherwise.
  auto* succs = new TrajectorySet();
  bool trajTaken = false;
  for (auto it = ranking->begin(); it != ranking->end(); it = ranking->erase(it)) {
    trajTaken = std::next(it) == ranking->end();
    constructSuccessors(it->second, traj, t, succs, bound, &trajTaken);
  }

  // Completion: each successor is followed until it has no conflict left.
  for (const auto& entry : *succs) {
    Trajectory* s = entry.second;
    int nextStep = 0;
    if (s->currentTime != t) {
      nextStep = s->getNext(var, t);
      if (nextStep == 0) {
        State* last = s->getState(s->currentTime);
        if (var != nullptr && var->getComp() != nullptr && last != nullptr)
          s->addComp(var->getComp(), last, s->currentTime, true, false);
        nextStep = s->currentTime;
      }
    }
    s->showTrajectoryTransitions();
    std::cerr << "\n";
    ConflictMap* next = getConflicts(s, t, true);
    if (!next->empty()) {
      results = immediateSuccessors(next, s, t, bound, results, true);
      deleteConflicts(next);
      continue;
    }
    deleteConflicts(next);
    next = getConflicts(s, t, false);
    if (!next->empty()) {
      results = immediateSuccessors(next, s, t, bound, results, false);
      deleteConflicts(next);
      continue;
    }
    deleteConflicts(next);
    if (nextStep != 0) {
      next = getConflicts(s, nextStep, false);
      if (!next->empty()) {
        results = immediateSuccessors(next, s, nextStep, bound, results, false);
        deleteConflicts(next);
        continue;
      }
      deleteConflicts(next);
    }
    std::cerr << "Traj added to immSuccs final results...\n";
    s->updateStatesProb();
    results->insert(std::make_pair(lastProba(s), s));
  }

  delete ranking;
  delete succs;
  if (!trajTaken) delete traj;
  return results;
}

TrajectorySet* Diagnoser::constructSuccessors(likelyTransition* cand, Trajectory* traj, int t,
                                              TrajectorySet* succs, double bound, bool* takesTraj) {
  const bool mayTakeTraj = takesTraj != nullptr && *takesTraj;
  if (takesTraj != nullptr) *takesTraj = false;
  Transition* tr = cand->trans;
  int pos = cand->startStep;
  TraceLine(std::cerr) << "construct begin :\ntimestep : " << t << "\nstartstep : " << pos << "\n";
  tr->showTransition();

  State* atPos = traj->getState(pos);
  State* atT = traj->getState(t);
  if (atPos == nullptr || atT == nullptr || tr->pre == nullptr || tr->post == nullptr) {
    std::cerr << ">>>>> Transition aborted : \n";
    tr->showTransition();
    delete cand;
    return succs;
  }
  // The reasoner works on copies: the trajectory's own States stay as they
  // are for the other candidates.
  auto* sPre = new State(atPos, true);
  auto* sPost = new State(atT, true);
  double rPre = traj->getStateRank(atPos);
  double rPost = traj->getStateRank(atT);
  Comp* comp = tr->modeVar != nullptr ? tr->modeVar->getComp() : nullptr;
  if (comp != nullptr && sPre->comps->find(comp->getName()) == sPre->comps->end())
    traj->addComp(comp, sPre, pos, true, false);
  if (comp != nullptr && sPost->comps->find(comp->getName()) == sPost->comps->end())
    traj->addComp(comp, sPost, t, false, false);

  std::set<State*> owned = {sPre, sPost};
  auto abort = [&](SignedElts* props, std::vector<ItmsRes*>* first) {
    std::cerr << ">>>>> Transition aborted : \n";
    tr->showTransition();
    dropRecords(first, owned);
    freeStates(owned);
    delete props;
    delete cand;
    return succs;
  };

  // Guard, asserted at pos. An atom that no kept step up to pos holds cannot
  // be asserted: the transition is aborted.
  auto* props = new SignedElts();
  SignedAtoms* guard = tr->pre->getAllSignedAtoms();
  bool complete = true;
  for (const auto& lit : *guard) {
    int step = pos;
    TrajEl* e = getElt(lit.second->getId(), sPre, traj, step);
    if (e == nullptr) {
      complete = false;
      break;
    }
    if (lit.first) {
      if (e->label != "true") props->insert(std::make_pair(true, e));
      lockTrajEls(e, sPre);
      e->addToNextTrans(tr);
    } else {
      if (e->label != "false") props->insert(std::make_pair(false, e));
      e->addToNextTransNeg(tr);
    }
  }
  delete guard;
  if (!complete) return abort(props, nullptr);

  bool nominalMode = false;
  double maxRank = bound;
  double secondRank = traj->rank;
  bool lockMode = false;
  int step = pos;
  std::vector<ItmsRes*>* pres = addPropositions(props, nullptr, sPre, nullptr, nominalMode, maxRank,
                                                secondRank, traj, step, lockMode);
  if (pres->empty()) return abort(props, pres);
  keepLeastMoved(pres, atPos, owned);
  lockChanged(this, pres);
  delete props;

  // Effect, asserted at t.
  props = new SignedElts();
  SignedAtoms* effect = tr->post->getAllSignedAtoms();
  for (const auto& lit : *effect) {
    int at = t;
    TrajEl* e = getElt(lit.second->getId(), sPost, traj, at);
    if (e == nullptr) {
      complete = false;
      break;
    }
    if (lit.first && e->label != "true") props->insert(std::make_pair(true, e));
    if (!lit.first && e->label != "false") props->insert(std::make_pair(false, e));
    sPost->setPrevTrans(e, tr);
    lockTrajEls(e, sPost);
    StateVar* v = e->getStateVar();
    if (v != nullptr)
      for (Atom* sibling : *v->getAtomLinks()) {
        if (sibling == e->atom) continue;
        TrajEl* x = sPost->getElt(sibling->getId());
        if (x != nullptr) x->prevTrans = nullptr;
      }
  }
  delete effect;
  if (!complete) return abort(props, pres);
  maxRank = bound;
  secondRank = traj->rank;
  step = t;
  std::vector<ItmsRes*>* posts = addPropositions(props, nullptr, sPost, nullptr, nominalMode,
                                                 maxRank, secondRank, traj, step, lockMode);
  keepLeastMoved(posts, atT, owned);
  lockChanged(this, posts);
  delete props;

  TraceLine(std::cerr) << "time_step :" << t << "\ntrans added :";
  tr->showTransition();

  // Each result State goes into every successor it makes, as a copy; the
  // last successor takes the State itself, released here otherwise. A
  // State of traj's own is only copied.
  std::map<State*, size_t> usesLeft;
  bool trajStates = false;
  for (ItmsRes* p : *pres) {
    usesLeft[p->state] += posts->size();
    trajStates = trajStates || p->state == atPos || p->state == atT;
  }
  for (ItmsRes* q : *posts) {
    usesLeft[q->state] += pres->size();
    trajStates = trajStates || q->state == atPos || q->state == atT;
  }
  auto place = [&](Trajectory* succ, int step, ItmsRes* r) {
    State* st = r->state;
    if (--usesLeft[st] > 0 || trajStates) {
      succ->addCopyState(step, st, true);
      return;
    }
    succ->addStateAsCopy(step, st);
    owned.erase(st);
    for (std::vector<ItmsRes*>* records : {pres, posts})
      for (ItmsRes* other : *records)
        if (other->state == st) other->state = nullptr;
  };
  for (size_t i = 0; i < pres->size(); ++i)
    for (size_t j = 0; j < posts->size(); ++j) {
      ItmsRes* p = (*pres)[i];
      ItmsRes* q = (*posts)[j];
      std::cerr << "tracked_states_pre :\n";
      viewHashMapTrajElLow(p->state->elts);
      std::cerr << "\n";
      std::cerr << "trackec_states_post :\n";
      viewHashMapTrajElLow(q->state->elts);
      std::cerr << "\n";
      // The last successor may go on in traj itself, without the States
      // that it puts at pos and t.
      Trajectory* succ = traj;
      if (mayTakeTraj && i + 1 == pres->size() && j + 1 == posts->size()) {
        traj->settleAsCopy({pos, t});
        *takesTraj = true;
      } else {
        succ = new Trajectory(traj, traj->currentTime + 1, {pos, t});
      }
      succ->rank = succ->rank - rPre - rPost;
      place(succ, pos, p);
      place(succ, t, q);
      if (succ->faultTrans == nullptr) succ->faultTrans = new std::multimap<int, Transition*>();
      succ->faultTrans->insert(std::make_pair(t, tr));
      succs->insert(std::make_pair(succ->rank, succ));
      tirva_checkSearchHolds();
    }

  dropRecords(pres, owned);
  dropRecords(posts, owned);
  freeStates(owned);
  delete cand;
  TraceLine(std::cerr) << "construct size : " << succs->size() << "\n\n";
  return succs;
}
