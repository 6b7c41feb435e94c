// How many past steps of each influence's activation condition the runtime
// keeps: an influence into v needs the longest lag of any simple path that
// walks back from a measured variable to v, each influence crossed adding its
// delay in time steps (rounded up) plus 1 when it is not static. A measured
// or input cause ends a path. Delays are always counted in steps, so no
// history is read past its end at any time step.
//
// The longest lags come from one pass over the strongly connected parts of
// the backward graph in topological order, so the work grows with the graph,
// not with its number of paths. Only inside a cycle (a loop of unmeasured
// variables) are the simple paths enumerated, and only within that cycle.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vk_cgraph.h"

namespace {

// The backward graph: one vertex per variable a walk from a measured
// variable reaches, an edge from an effect to each cause that the walk
// enters, weighted by the steps that influence adds.
struct BackGraph {
  std::vector<s_variable*> vars;
  std::vector<std::vector<std::pair<int, long> > > edges;  // (cause, steps)
  std::unordered_map<const s_variable*, int> index;

  int vertex(s_variable* v) {
    auto it = index.find(v);
    if (it != index.end()) return it->second;
    int i = static_cast<int>(vars.size());
    index.emplace(v, i);
    vars.push_back(v);
    edges.emplace_back();
    return i;
  }
};

std::unordered_set<const s_variable*> members(const s_listveskVar* list) {
  std::unordered_set<const s_variable*> set;
  for (; list != nullptr; list = list->next) set.insert(list->var);
  return set;
}

// Every variable reachable from the measured ones, with its edges.
BackGraph reach(std::vector<int>& roots, double timeStep) {
  BackGraph g;
  std::unordered_set<const s_variable*> ends = members(measureListvesk);
  for (const s_listveskVar* l = inputListvesk; l != nullptr; l = l->next) ends.insert(l->var);
  std::vector<int> todo;
  for (const s_listveskVar* l = measureListvesk; l != nullptr; l = l->next) {
    if (l->var->cGraph == nullptr) continue;
    bool known = g.index.count(l->var) != 0;
    int r = g.vertex(l->var);
    roots.push_back(r);
    if (!known) todo.push_back(r);
  }
  while (!todo.empty()) {
    int v = todo.back();
    todo.pop_back();
    const node* n = g.vars[v]->cGraph;
    for (long i = 0; i < n->ncause; ++i) {
      const s_influence* infl = n->vcause[i];
      s_variable* cause = infl->cause;
      if (cause == nullptr || ends.count(cause) != 0 || cause->cGraph == nullptr) continue;
      long k = inflDelaySteps(infl, timeStep) + (infl->it != INFL_S ? 1 : 0);
      bool known = g.index.count(cause) != 0;
      int c = g.vertex(cause);
      g.edges[v].push_back(std::make_pair(c, k));
      if (!known) todo.push_back(c);
    }
  }
  return g;
}

// The strongly connected parts, each a list of vertices, in topological
// order of the edges (a part comes before every part it has an edge to).
// Tarjan's algorithm without recursion.
std::vector<std::vector<int> > strongParts(const BackGraph& g) {
  const int n = static_cast<int>(g.vars.size());
  std::vector<int> order(n, -1), low(n, 0);
  std::vector<bool> onStack(n, false);
  std::vector<int> stack;
  std::vector<std::vector<int> > parts;
  std::vector<std::pair<int, size_t> > frames;  // (vertex, next edge)
  int counter = 0;
  for (int start = 0; start < n; ++start) {
    if (order[start] >= 0) continue;
    frames.push_back(std::make_pair(start, 0));
    order[start] = low[start] = counter++;
    stack.push_back(start);
    onStack[start] = true;
    while (!frames.empty()) {
      int v = frames.back().first;
      size_t& next = frames.back().second;
      if (next < g.edges[v].size()) {
        int w = g.edges[v][next++].first;
        if (order[w] < 0) {
          order[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          frames.push_back(std::make_pair(w, 0));
        } else if (onStack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      frames.pop_back();
      if (!frames.empty()) low[frames.back().first] = std::min(low[frames.back().first], low[v]);
      if (low[v] != order[v]) continue;
      std::vector<int> part;
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        part.push_back(w);
      } while (w != v);
      parts.push_back(part);
    }
  }
  // Tarjan closes a part after every part it reaches.
  std::reverse(parts.begin(), parts.end());
  return parts;
}

// Within one cycle, every simple path from `entry` (reached with lag
// `start`): the longest lag of each vertex of the part, and the longest lag
// handed to each cause outside it.
void walkCycle(const BackGraph& g, const std::vector<int>& partOf, int part, int entry, long start,
               std::vector<long>& lag) {
  struct Frame {
    int v;
    long at;
    size_t next;
  };
  std::vector<bool> onPath(g.vars.size(), false);
  std::vector<Frame> frames;
  frames.push_back({entry, start, 0});
  onPath[entry] = true;
  lag[entry] = std::max(lag[entry], start);
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (f.next == g.edges[f.v].size()) {
      onPath[f.v] = false;
      frames.pop_back();
      continue;
    }
    const std::pair<int, long>& e = g.edges[f.v][f.next++];
    long at = f.at + e.second;
    if (partOf[e.first] != part) {
      lag[e.first] = std::max(lag[e.first], at);
    } else if (!onPath[e.first]) {
      onPath[e.first] = true;
      lag[e.first] = std::max(lag[e.first], at);
      frames.push_back({e.first, at, 0});
    }
  }
}

}  // namespace

long delaySteps(double delay, double timeStep) {
  if (!(timeStep > 0.0)) timeStep = 1.0;
  if (!(delay > 0.0)) return 0;
  double steps = std::ceil(delay / timeStep - 1e-9);
  if (!(steps < static_cast<double>(kMaxDelaySteps))) return kMaxDelaySteps;
  return steps > 0.0 ? static_cast<long>(steps) : 0;
}

long inflDelaySteps(const s_influence* infl, double timeStep) {
  const s_objet* d = infl->delay;
  if (d == nullptr) return 0;
  if (d->type == OBJ_REAL) return delaySteps(objReal(d), timeStep);
  if (d->type == OBJ_RANGE) return delaySteps(objRange(d)->high, timeStep);
  return 0;
}

void actCondArrayLength(double timeStep) {
  std::vector<int> roots;
  BackGraph g = reach(roots, timeStep);
  const int n = static_cast<int>(g.vars.size());
  std::vector<std::vector<int> > parts = strongParts(g);
  std::vector<int> partOf(n, -1);
  for (size_t p = 0; p < parts.size(); ++p)
    for (int v : parts[p]) partOf[v] = static_cast<int>(p);

  // lag[v]: the longest lag with which a walk reaches v; -1 while none does.
  std::vector<long> lag(n, -1);
  for (int r : roots) lag[r] = std::max(lag[r], 0L);
  for (size_t p = 0; p < parts.size(); ++p) {
    const std::vector<int>& part = parts[p];
    if (part.size() == 1) {
      int v = part[0];
      if (lag[v] < 0) continue;
      for (const std::pair<int, long>& e : g.edges[v])
        if (e.first != v) lag[e.first] = std::max(lag[e.first], lag[v] + e.second);
      continue;
    }
    // A path enters the cycle once and leaves it for good: the lags that
    // reach its vertices from outside are final here.
    std::vector<std::pair<int, long> > entries;
    for (int v : part)
      if (lag[v] >= 0) entries.push_back(std::make_pair(v, lag[v]));
    for (const std::pair<int, long>& e : entries)
      walkCycle(g, partOf, static_cast<int>(p), e.first, e.second, lag);
  }

  for (int v = 0; v < n; ++v) {
    if (lag[v] < 0) continue;
    const node* nd = g.vars[v]->cGraph;
    for (long i = 0; i < nd->ncause; ++i)
      if (lag[v] > nd->vcause[i]->condHistoLn) nd->vcause[i]->condHistoLn = lag[v];
  }
}
