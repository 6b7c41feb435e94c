// Print views of the model registry for the shell's print command and the
// diagnosis traces; everything goes to the standard output.
#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Atom.h"
#include "Clause.h"
#include "Comp.h"
#include "DataManager.h"
#include "State.h"
#include "TrajEl.h"
#include "Trajectory.h"
#include "trace_line.h"
#include "trace_text.h"

void DataManager::showComps() {
  for (const auto& e : *active_comps) std::cout << e.second->type << " -- " << e.second->name << "\n";
  std::cout << "\n";
}

void DataManager::showComp(const char* name) {
  Comp* c = getComp(name);
  if (c == nullptr) {
    // Kind 1 with code 1 prints the missing component's message as a warning. The return then
    // keeps the null pointer from being used below.
    dataError(1, 1);
    return;
  }
  c->showComp();
}

void DataManager::showClauses() {
  // The clause list may have null slots, which are passed over.
  for (Clause* c : *cls)
    if (c != nullptr) c->showClause(false);
}

void DataManager::showAtoms() {
  for (const auto& e : *active_atoms) {
    e.second->showAtom(false);
    std::cout << " ";
  }
  std::cout << "\n";
}

void DataManager::viewActiveAtoms(bool verbose) {
  std::cout << "*************************** DEBUGGING : active atoms "
               "******************************\n";
  // The flag governs only the listing; the count below is printed either way.
  if (verbose)
    for (const auto& e : *active_atoms) e.second->showAtom(true);
  std::cout << active_atoms->size() << " atoms.\n";
}

void DataManager::viewAtomVector(std::vector<Atom*>* v) {
  for (Atom* a : *v) std::cout << a->getId() << "\n";
  std::cout << "\n";
}

void DataManager::viewAtomVector2(std::vector<std::vector<Atom*>*>* v) {
  for (std::vector<Atom*>* inner : *v) {
    for (Atom* a : *inner) a->showAtom(true);
    std::cout << "\n";
  }
  std::cout << "\n";
}

void DataManager::viewMultimapAtomVector(
    std::multimap<double, std::vector<Atom*>*, std::greater<double> >* m) {
  std::cout << "*************************** debugging : multimap view "
               "******************************\n";
  // The std::greater ordering puts the largest key first, and vectors that share a key are each
  // printed under their own copy of it.
  for (const auto& e : *m) {
    std::cout << e.first << "\n";
    viewAtomVector(e.second);
  }
}

namespace {

void showAtomAndSupport(Atom* a) {
  a->showAtom(true);
  std::cout << "support : \n";
  // An atom without a supporting clause shows the heading with nothing under it.
  if (a->support != nullptr) a->support->showClause(true);
}

}  // namespace

void DataManager::viewMultimapAtom(NamedAtoms* m) {
  for (const auto& e : *m) showAtomAndSupport(e.second);
  std::cout << "\n";
}

void DataManager::viewTrueAtoms(NamedAtoms* m) {
  std::cout << "size : " << m->size() << "\n";
  for (const auto& e : *m) {
    // The entry keyed "unknown" is left out of the listing but still counted in the size printed
    // above, so the two can differ by such entries.
    if (e.first == "unknown") continue;
    std::cout << e.first << "\n";
    showAtomAndSupport(e.second);
  }
}

void DataManager::viewTrueSol(std::multimap<double, NamedAtoms*, std::greater<double> >* m) {
  for (const auto& e : *m) {
    std::cout << e.first << "\n";
    viewTrueAtoms(e.second);
  }
}

void DataManager::viewTrueSol(
    std::multimap<double, cstr_hash_map<TrajEl*>*, std::greater<double> >* m) {
  for (const auto& e : *m) {
    std::cout << e.first << "\n";
    viewHashMapTrajEl(e.second);
  }
}

void DataManager::viewHashMapTrajEl(cstr_hash_map<TrajEl*>* m) {
  for (const auto& e : *m) e.second->showTrajEl(true);
}

// A line per element, made whole in place and written with the others in
// one call. The search lists whole States by the thousand: the text keeps
// its room from one listing to the next, and each line is copied into it
// piece by piece, with no string growing or shrinking on the way.
void DataManager::viewHashMapTrajElLow(State::Elements* m) {
  static const char kSep[] = " -- ";
  // sizeof counts the terminating null as well, so 5 - 1 gives the 4 characters to copy.
  const size_t sep = sizeof kSep - 1;
  // Asked once before the loop, which holds because nothing is written to std::cout until the
  // whole text is ready.
  const bool plain = trace_line::defaultFormat(std::cout);
  // The buffer is shared by all calls, so two calls must not overlap. Its size is only the room
  // available; used tells how much of it is text.
  static std::vector<char> text;
  std::string formatted;
  size_t used = 0;
  for (const auto& e : *m) {
    TrajEl* el = e.second;
    const char* id = el->getId();
    const size_t idLen = std::strlen(id);
    const char* number;
    if (plain) {
      number = trace_line::sixDigits(el->proba);
    } else {
      // The string is reused for each element, so it is emptied first to hold this element's
      // number alone. The pointer taken from it is good only until the next turn.
      formatted.clear();
      tirva_appendNumber(formatted, el->proba);
      number = formatted.c_str();
    }
    const size_t numberLen = std::strlen(number);
    // The lock's digits take at most 11 places.
    const size_t most = used + idLen + sep + el->label.size() + sep + 11 + sep + numberLen + 1;
    // An id of 2 characters, a label of 4 and a number of 3 need 2 + 4 + 4 + 4 + 11 + 4 + 3 + 1 =
    // 33 places from an empty text. Growing to at least double the size keeps reallocations few as
    // lines are added.
    if (text.size() < most) text.resize(std::max(most, 2 * text.size()));
    // Taken after the resize, which may move the storage; a pointer kept from the previous element
    // could be left dangling.
    char* p = text.data() + used;
    p = std::copy_n(id, idLen, p);
    p = std::copy_n(kSep, sep, p);
    p = std::copy_n(el->label.data(), el->label.size(), p);
    p = std::copy_n(kSep, sep, p);
    // std::to_chars writes no terminator and returns the place after the last digit, so the next
    // separator follows directly.
    p = std::to_chars(p, p + 11, el->lock).ptr;
    p = std::copy_n(kSep, sep, p);
    p = std::copy_n(number, numberLen, p);
    *p++ = '\n';
    // Only the places really filled are kept: in the 33-place example a lock of 0 takes one digit,
    // so the next line starts at 23.
    used = static_cast<size_t>(p - text.data());
  }
  // As tirva_writeOut writes a text.
  if (used != 0) std::cout.write(text.data(), static_cast<std::streamsize>(used));
}

void DataManager::viewTrajectoriesTransitionsMultimap(TrajectorySet* m) {
  for (const auto& e : *m) e.second->showTrajectoryTransitions();
}

void DataManager::viewTrajectoriesMultimap(TrajectorySet* m) {
  for (const auto& e : *m)
    for (int t = e.second->firstTime; t <= e.second->currentTime; ++t) e.second->showTrajectory(t);
}

void DataManager::viewTrajectoriesMultimapFull(TrajectorySet* m) {
  for (const auto& e : *m) {
    e.second->showTrajectoryTransitions();
    // Both ends are included, so a trajectory whose firstTime equals its currentTime still shows
    // one step.
    for (int t = e.second->firstTime; t <= e.second->currentTime; ++t) e.second->showTrajectory(t);
  }
}

// Unlike the other views this one writes to the caller's file, and a null file makes the call do
// nothing.
void DataManager::printModes(FILE* f, State* s) {
  if (f == nullptr) return;
  for (const auto& e : *s->elts) {
    TrajEl* el = e.second;
    if (el->getVarType() == "Mode" && el->label == "true") std::fprintf(f, "%i ", el->atom->index);
  }
  // The newline is written even when no mode is true, so each call yields exactly one line: modes
  // 4 and 9 give "4 9 ", and none gives an empty line.
  std::fprintf(f, "\n");
}
