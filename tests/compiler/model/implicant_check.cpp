// The brute-force judge of prime implicants: the satisfying labellings of
// each group of linked variables are found by trying one value per
// variable, variable after variable, each clause checked as soon as its
// last variable has a value.
#include "implicant_check.h"

#include <algorithm>
#include <map>
#include <utility>

#include "Atom.h"
#include "Clause.h"
#include "CommandVar.h"
#include "Comp.h"
#include "StateVar.h"
#include "implicant_search.h"

namespace {

// A literal of a clause: the atom's index and whether it is negated.
typedef std::vector<std::pair<int, bool>> Literals;

}  // namespace

// The target's own component is taken out of the imported ones and put back last, so its atoms end
// the list and appear once even if the import list already held it.
std::vector<Atom*> searchCandidates(Atom* target) {
  std::vector<Comp*> comps;
  getImportedComps(target->getVarComp(), &comps);
  comps.erase(std::remove(comps.begin(), comps.end(), target->getVarComp()), comps.end());
  comps.push_back(target->getVarComp());
  std::vector<Atom*> out;
  for (Comp* c : comps)
    for (StateVar* v : *c->getStateVariables()) {
      // The type is tested before the cast, because only a variable of type Command may be read as
      // a CommandVar.
      bool exo = v->type == "Command" && static_cast<CommandVar*>(v)->exo;
      if ((v->type != "Mode" && v->type != "Cond" && v->type != "Command") || exo) continue;
      for (Atom* a : *v->getAtomLinks())
        if (!(v->type == "Mode" && a->value == "unknown")) out.push_back(a);
    }
  return out;
}

std::string setText(const std::vector<Atom*>& set) {
  std::string out = "{";
  for (size_t i = 0; i < set.size(); ++i) out += (i > 0 ? " " : "") + set[i]->id;
  return out + "}";
}

// Gives -1 for an atom that no clause names. The constructor uses that to number an atom once, and
// the queries to treat such an atom as never true.
int ImplicantOracle::indexOf(const Atom* a) const {
  auto it = std::find(atoms_.begin(), atoms_.end(), a);
  return it == atoms_.end() ? -1 : static_cast<int>(it - atoms_.begin());
}

// Splits the clauses' variables into independent groups and stores each group's satisfying
// labellings, which the queries then only look up. A group with more than limit combinations stops
// the work before any search and leaves groups_ empty.
ImplicantOracle::ImplicantOracle(const std::vector<Clause*>& clauses, double limit) {
  // Variables in order of first appearance, each with its atoms.
  std::vector<const StateVar*> vars;
  // Holds only atoms that occur in a clause. The search makes exactly one of them true per
  // variable, so a value that no clause names is never tried.
  std::vector<std::vector<int>> values;
  std::map<const StateVar*, size_t> varIndex;
  std::vector<size_t> varOf;  // by atom index
  for (Clause* c : clauses)
    for (const auto& lit : *c->literals) {
      Atom* a = lit.second;
      if (indexOf(a) >= 0) continue;
      atoms_.push_back(a);
      auto found = varIndex.find(a->getStateVar());
      if (found == varIndex.end()) {
        found = varIndex.insert(std::make_pair(a->getStateVar(), vars.size())).first;
        vars.push_back(a->getStateVar());
        values.emplace_back();
      }
      values[found->second].push_back(static_cast<int>(atoms_.size()) - 1);
      varOf.push_back(found->second);
    }

  // Groups of variables that clauses link, by union of each clause's.
  std::vector<size_t> parent(vars.size());
  for (size_t v = 0; v < vars.size(); ++v) parent[v] = v;
  // Finds the representative of a variable's group, shortening the chain of parents on the way.
  auto root = [&](size_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  std::vector<Literals> all;
  for (Clause* c : clauses) {
    Literals lits;
    for (const auto& lit : *c->literals) lits.push_back(std::make_pair(indexOf(lit.second), lit.first));
    // One group without labellings makes models() zero and every witness fail. The atoms all point
    // to that group so that look-ups through groupOf_ stay in range.
    if (lits.empty()) {  // the empty clause: no labelling satisfies it
      groups_.emplace_back();
      groupOf_.assign(atoms_.size(), 0);
      return;
    }
    for (const auto& lit : lits)
      parent[root(varOf[static_cast<size_t>(lit.first)])] = root(varOf[static_cast<size_t>(lits[0].first)]);
    all.push_back(lits);
  }
  std::map<size_t, size_t> groupOfRoot;
  std::vector<std::vector<size_t>> groupVars;
  for (size_t v = 0; v < vars.size(); ++v) {
    // The insert keeps an existing entry, so the number equals groupVars.size() only for a root
    // met for the first time, which then opens a new group.
    auto g = groupOfRoot.insert(std::make_pair(root(v), groupVars.size())).first;
    if (g->second == groupVars.size()) groupVars.emplace_back();
    groupVars[g->second].push_back(v);
  }
  groupOf_.resize(atoms_.size());
  for (size_t i = 0; i < atoms_.size(); ++i) groupOf_[i] = groupOfRoot[root(varOf[i])];
  for (const auto& members : groupVars) {
    // The limit holds for each group by itself: variables of 4, 3 and 2 values make 24
    // combinations. A double keeps a large product from wrapping around.
    double combinations = 1.0;
    for (size_t v : members) combinations *= static_cast<double>(values[v].size());
    if (combinations > limit) {
      tooBig_ = true;
      return;
    }
  }

  groups_.resize(groupVars.size());
  for (size_t g = 0; g < groupVars.size(); ++g) {
    const std::vector<size_t>& members = groupVars[g];
    // Each clause is checked once its last variable (in enumeration order)
    // has a value.
    std::map<size_t, size_t> depthOf;
    for (size_t d = 0; d < members.size(); ++d) depthOf[members[d]] = d;
    std::vector<std::vector<Literals>> checkedAt(members.size());
    for (const Literals& lits : all) {
      // The first literal is enough to tell the group, since the union above put all variables of
      // a clause into one.
      if (groupOf_[static_cast<size_t>(lits[0].first)] != g) continue;
      size_t last = 0;
      for (const auto& lit : lits) last = std::max(last, depthOf[varOf[static_cast<size_t>(lit.first)]]);
      // With variables v, w, x at depths 0, 1, 2, a clause on v and w is checked at depth 1, so a
      // failure there skips all values of x.
      checkedAt[last].push_back(lits);
    }
    std::vector<bool> labels(atoms_.size(), false);
    std::vector<size_t> choice(members.size(), 0);
    auto satisfied = [&](const Literals& lits) {
      for (const auto& lit : lits)
        if (labels[static_cast<size_t>(lit.first)] != lit.second) return true;
      return false;
    };
    // Depth-first over the group's variables; depth is the variable being
    // given a value.
    size_t depth = 0;
    // choice[depth] is the next value to try. A value that breaks a clause is followed by the next
    // one at the same depth; when none is left, the search steps back, and it ends once the first
    // variable has run out.
    for (;;) {
      const std::vector<int>& vals = values[members[depth]];
      if (choice[depth] < vals.size()) {
        // Clears the value tried before, so that the variable never has two true atoms.
        for (int i : vals) labels[static_cast<size_t>(i)] = false;
        labels[static_cast<size_t>(vals[choice[depth]])] = true;
        ++choice[depth];
        bool ok = true;
        for (const Literals& lits : checkedAt[depth])
          if (!satisfied(lits)) {
            ok = false;
            break;
          }
        if (!ok) continue;
        if (depth + 1 == members.size()) {
          groups_[g].push_back(labels);
          continue;
        }
        ++depth;
        choice[depth] = 0;
      } else {
        for (int i : vals) labels[static_cast<size_t>(i)] = false;
        if (depth == 0) break;
        --depth;
      }
    }
  }
}

// Groups share no variable, so their counts multiply: 3 and 4 labellings make 12. Without clauses
// the product is 1; zero also stands for a model that was too big to search.
double ImplicantOracle::models() const {
  if (tooBig_) return 0.0;
  double n = 1.0;
  for (const auto& g : groups_) n *= static_cast<double>(g.size());
  return n;
}

// Looks for a labelling that makes the set true and falseAtom, if given, false. No clause links
// two groups, so each is decided alone and the first fitting labelling of each is joined into the
// result. On failure labels may be untouched or partly filled, so read it only after true.
bool ImplicantOracle::witness(const std::vector<Atom*>& set, const Atom* falseAtom,
                              std::vector<bool>* labels) const {
  if (tooBig_) return false;
  // What each group must make true and false.
  std::vector<std::vector<size_t>> mustHold(groups_.size());
  std::vector<int> mustFail(groups_.size(), -1);
  for (Atom* a : set) {
    int i = indexOf(a);
    if (i < 0) return false;  // an atom of no clause is never true
    mustHold[groupOf_[static_cast<size_t>(i)]].push_back(static_cast<size_t>(i));
  }
  if (falseAtom != nullptr) {
    int i = indexOf(falseAtom);
    if (i >= 0) mustFail[groupOf_[static_cast<size_t>(i)]] = i;
  }
  if (labels != nullptr) labels->assign(atoms_.size(), false);
  for (size_t g = 0; g < groups_.size(); ++g) {
    const std::vector<bool>* found = nullptr;
    for (const auto& model : groups_[g]) {
      bool ok = mustFail[g] < 0 || !model[static_cast<size_t>(mustFail[g])];
      for (size_t i : mustHold[g]) ok = ok && model[i];
      if (ok) {
        found = &model;
        break;
      }
    }
    if (found == nullptr) return false;
    // A group's labelling has false for the atoms of other groups, so only its own atoms are
    // copied.
    if (labels != nullptr)
      for (size_t i = 0; i < atoms_.size(); ++i)
        if (groupOf_[i] == g && (*found)[i]) (*labels)[i] = true;
  }
  return true;
}

// Expects one label per atom in the order of atoms_, as a successful witness() fills it.
std::string ImplicantOracle::describe(const std::vector<bool>& model) const {
  std::vector<Atom*> trueAtoms;
  for (size_t i = 0; i < atoms_.size(); ++i)
    if (model[i]) trueAtoms.push_back(atoms_[i]);
  return setText(trueAtoms);
}

bool ImplicantOracle::satisfiable(const std::vector<Atom*>& set) const { return witness(set, nullptr, nullptr); }

// No labelling makes the set true and the target false; a target of no
// clause is never true.
bool ImplicantOracle::implicant(const std::vector<Atom*>& set, Atom* target) const {
  // Needed because witness() also returns false for a model too big to search, which would read
  // here as proof of implication.
  if (tooBig_) return false;
  if (indexOf(target) < 0) return !satisfiable(set);
  return !witness(set, target, nullptr);
}

// Implication is kept by supersets: a set is prime when removing any one
// atom leaves no implicant.
bool ImplicantOracle::prime(const std::vector<Atom*>& set, Atom* target) const {
  if (!implicant(set, target)) return false;
  // The set {a b} is prime only if neither {a} nor {b} is an implicant. An empty set that is an
  // implicant has nothing to remove and is prime.
  for (size_t i = 0; i < set.size(); ++i) {
    std::vector<Atom*> smaller(set);
    smaller.erase(smaller.begin() + static_cast<long>(i));
    if (implicant(smaller, target)) return false;
  }
  return true;
}

// Grows sets one atom at a time from the empty set, which is itself not reported: for a target
// true in every labelling the result is empty. The candidates must be distinct, since a set's last
// atom is looked up to find where to go on.
std::vector<std::vector<Atom*>> ImplicantOracle::primes(Atom* target,
                                                        const std::vector<Atom*>& candidates) const {
  std::vector<std::vector<Atom*>> out;
  if (tooBig_) return out;
  // Every subset of the candidates with at most one atom per variable, by
  // size, so that a set holding a smaller implicant is seen after it.
  std::vector<std::vector<Atom*>> level(1);
  for (size_t size = 1; size <= candidates.size(); ++size) {
    std::vector<std::vector<Atom*>> next;
    for (const auto& set : level) {
      size_t from = 0;
      if (!set.empty())
        from = static_cast<size_t>(std::find(candidates.begin(), candidates.end(), set.back()) -
                                   candidates.begin()) + 1;
      // Adding only later candidates builds each subset once: from a, b, c, the set {a} grows to
      // {a b} and {a c}, and {b} only to {b c}.
      for (size_t k = from; k < candidates.size(); ++k) {
        Atom* c = candidates[k];
        bool sameVar = false;
        for (Atom* a : set) sameVar = sameVar || a->getStateVar() == c->getStateVar();
        if (sameVar) continue;
        std::vector<Atom*> grown(set);
        grown.push_back(c);
        // A set that cannot hold would imply any target, and so would its supersets, so it is
        // neither reported nor grown.
        if (!satisfiable(grown)) continue;
        if (prime(grown, target)) out.push_back(grown);
        else if (!implicant(grown, target)) next.push_back(grown);
      }
    }
    if (next.empty()) break;
    level.swap(next);
  }
  return out;
}

// Checks each set of the table against the stored labellings and gives at most one line per set. A
// model too big to search yields a line too, so an empty result means that the check was made.
std::vector<std::string> ImplicantOracle::faults(const PiTable& table) const {
  std::vector<std::string> out;
  if (tooBig_) {
    out.push_back("model too large for a brute-force check");
    return out;
  }
  for (const auto& entry : *table.implicants) {
    // The key is taken as the address of the target atom, which must still exist because its id is
    // read below.
    Atom* target = reinterpret_cast<Atom*>(entry.first);
    if (entry.second == nullptr) continue;
    for (const Implicant* set : *entry.second) {
      if (!implicant(*set, target)) {
        std::vector<bool> model;
        // Repeats the search that implicant() made, this time keeping the labelling as the
        // counterexample. A target of no clause is false anyway, so it is passed as null.
        witness(*set, indexOf(target) < 0 ? nullptr : target, &model);
        out.push_back(target->id + " <- " + setText(*set) + ": no implicant, " + describe(model) +
                      " satisfies every clause");
        continue;
      }
      for (size_t i = 0; i < set->size(); ++i) {
        std::vector<Atom*> smaller(*set);
        smaller.erase(smaller.begin() + static_cast<long>(i));
        if (implicant(smaller, target)) {
          out.push_back(target->id + " <- " + setText(*set) + ": not prime, " + setText(smaller) +
                        " is an implicant");
          break;
        }
      }
    }
  }
  return out;
}
