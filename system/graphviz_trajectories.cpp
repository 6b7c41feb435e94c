// Graphviz graph of one trajectory, laid out left to right: a legend column
// with the components, a time line of the kept steps with their times, one
// rank per kept step holding the true mode of every component present, and
// the transitions taken from each mode to the next step at which its
// component is present again (coral for "Fail", dotted for idle ones).
// Steps are visited in increasing order; steps without a State are skipped.
// The scheduler draws a whole set of trajectories, one file each.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Atom.h"
#include "Comp.h"
#include "Scheduler.h"
#include "State.h"
#include "StateVar.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "Transition.h"
#include "dot_file.h"
#include "dot_output.h"

namespace {

// A time as "%g" prints it; "%g" never needs more than a few dozen bytes.
std::string formatTime(double t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", t);
  return buf;
}

bool isTrueMode(const TrajEl* e) {
  return e != nullptr && e->atom != nullptr && e->getVarType() == "Mode" && e->label == "true";
}

}  // namespace

std::string makeNodeName(Atom* a, std::string const& suffix) {
  if (a == nullptr) return std::string();
  Comp* c = a->getVarComp();
  return (c != nullptr ? c->name : std::string()) + "_" + a->getValue() + suffix;
}

std::string makeNodeNameWithLabel(Atom* a, std::string const& suffix) {
  return makeNodeName(a, suffix) + " [label=\"" + (a != nullptr ? a->getValue() : std::string()) +
         "\"];";
}

void toDot(Trajectory* traj, std::string const& name) {
  if (traj == nullptr) {
    std::cerr << "[model_tools] --> no trajectory to graph for " << name << std::endl;
    return;
  }
  traj->showTrajectoryTransitions();
  const int first = traj->firstTime;
  const int last = traj->currentTime;

  std::string text = "digraph " + name +
                     " {\n\trankdir=LR;\n\tranksep=1;\n\tsize=\"10,5\"\n\torientation=land;\n\t";

  text += "\n\t{\n\tnode [shape=plaintext];\n\t{rank=same; time;";
  State* start = traj->getState(first);
  if (start != nullptr && start->comps != nullptr)
    for (const auto& entry : *start->comps)
      if (entry.second != nullptr) text += " \"" + entry.second->name + "\";";
  text += "}\n\t}\n\t";

  text += "{\n\t\tnode [shape=plaintext];\n\t";
  for (int i = first; i <= last; ++i) {
    std::string step = std::to_string(i);
    text += step + " [label = \"" + step + " (" + formatTime(traj->getTimeCorr(i)) + ")\"];\n\t";
  }
  text += "\ttime";
  for (int i = first; i <= last; ++i) text += " -> " + std::to_string(i);
  text += "}\n\tnode [ shape=ellipse, style=filled ];\n\t";

  for (int s = first; s <= last; ++s) {
    State* st = traj->getState(s);
    if (st == nullptr || st->elts == nullptr) continue;
    std::string step = std::to_string(s);
    text += "{rank = same; " + step + ";";
    for (const auto& entry : *st->elts)
      if (isTrueMode(entry.second)) text += " " + makeNodeNameWithLabel(entry.second->atom, step);
    text += "}\n\t";
  }

  for (int s = first; s <= last; ++s) {
    State* st = traj->getState(s);
    if (st == nullptr || st->elts == nullptr) continue;
    std::string step = std::to_string(s);
    for (const auto& entry : *st->elts) {
      TrajEl* e = entry.second;
      if (!isTrueMode(e)) continue;
      Comp* c = e->atom->getVarComp();
      if (s == first && c != nullptr)
        text += c->name + " -> " + makeNodeName(e->atom, step) + " [ style = invis ];\n\t";
      int n = traj->getNext(e->getStateVar(), s);
      if (n == 0 || e->nextTrans == nullptr) continue;
      std::string next = std::to_string(n);
      for (const auto& taken : *e->nextTrans) {
        Transition* tr = taken.second;
        if (tr == nullptr || tr->from == nullptr || tr->to == nullptr) continue;
        text += makeNodeName(tr->from, step) + " -> " + makeNodeName(tr->to, next);
        if (tr->type == "Fail")
          text += " [ color = coral ]";
        else if (tr->idle)
          text += " [style = dotted ]";
        text += ";\n\t";
      }
    }
  }
  text += "}\n";
  writeDotFile(name, text);
}

void Scheduler::graphTraj(TrajectorySet* trajs) {
  if (trajs == nullptr) {
    std::cerr << "[model_tools] --> no trajectories to graph" << std::endl;
    return;
  }
  int i = 0;
  for (const auto& entry : *trajs) toDot(entry.second, "traj" + std::to_string(i++));
}
