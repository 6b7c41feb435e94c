// The runs of the independent parts of an application. Each part keeps its
// own tracked set, head trajectory, diagnosis flag, blind tracking and step
// values; while it steps they are installed in the hybrid cycle's globals,
// and the cycle runs on it exactly as on an application of one part. The
// application's data lines are read once and handed to each part in its
// own order; between calls the globals hold no part.
#include "tirva_parts.h"

#include <cstdio>
#include <cstdlib>

#include "Atom.h"
#include "Comp.h"
#include "DataManager.h"
#include "Scheduler.h"
#include "Trajectory.h"
#include "hybTrajectory.h"
#include "listvesk.h"
#include "part_layout.h"
#include "tirva_cycle.h"
#include "vk_cycle.h"
#include "vk_init.h"

namespace {

// The application's step values while parts run.
double* wholeInps = nullptr;
double* wholeMeas = nullptr;

void copyValues(double* to, const double* from, const std::vector<long>& at) {
  if (to == nullptr || from == nullptr) return;
  for (size_t i = 0; i < at.size(); ++i) to[i] = from[at[i]];
}

// The part's run in the globals, with the step's values in its own order.
// The part whose trajectories the hybrid cycle's globals hold, if any.
HybridPart* installed = nullptr;

void install(HybridPart* p) {
  installed = p;
  wholeInps = inps;
  wholeMeas = meas;
  copyValues(p->inps, wholeInps, p->in);
  copyValues(p->meas, wholeMeas, p->mes);
  tracked_trajs = p->tracked;
  hybNT = p->head;
  diag_flag = p->diagFlag;
  inps = p->inps;
  meas = p->meas;
  ntrajs = nullptr;
  misbtrajs = nullptr;
  tirva_partComps = &p->compSet;
}

// The globals back into the part, and the application's values back.
void keep(HybridPart* p) {
  installed = nullptr;
  p->tracked = tracked_trajs;
  p->head = hybNT;
  p->diagFlag = diag_flag;
  tracked_trajs = nullptr;
  hybNT = nullptr;
  inps = wholeInps;
  meas = wholeMeas;
  tirva_partComps = nullptr;
}

double* newValues(size_t n) { return static_cast<double*>(new_calloc(n > 0 ? n : 1, sizeof(double))); }

}  // namespace

void tirva_findParts(s_runtime* whole) {
  if (whole == nullptr || hybrid_parts != nullptr) return;
  PartLayout layout = findPartLayout(whole);
  if (layout.count < 2) return;
  const PartTables tables = partTables(whole, layout);
  hybrid_parts = new std::vector<HybridPart*>();
  for (int p = 0; p < layout.count; ++p) {
    auto* part = new HybridPart();
    part->comps = tables.comps[static_cast<size_t>(p)];
    part->compSet.insert(part->comps.begin(), part->comps.end());
    part->atoms = new cstr_hash_map<Atom*>();
    hybrid_parts->push_back(part);
  }
  // Each active atom goes to its instance's part, in the registry's order.
  if (DataManager::active_atoms != nullptr)
    for (const auto& e : *DataManager::active_atoms) {
      if (e.second == nullptr) continue;
      auto it = layout.comp.find(e.second->getVarComp());
      if (it != layout.comp.end()) (*hybrid_parts)[static_cast<size_t>(it->second)]->atoms->insert(e);
    }
  for (int p = 0; p < layout.count; ++p) {
    HybridPart* part = (*hybrid_parts)[static_cast<size_t>(p)];
    part->rt = partRecord(whole, tables, p, part->in, part->mes, part->disp);
    part->tracked = nullptr;
    part->head = nullptr;
    part->diagFlag = false;
    part->blind = false;
    part->inps = nullptr;
    part->meas = nullptr;
  }
  std::printf("%d independent parts, each tracked on its own:\n", layout.count);
  for (size_t i = 0; i < hybrid_parts->size(); ++i) {
    std::printf("  part %zu:", i + 1);
    for (Comp* c : (*hybrid_parts)[i]->comps) std::printf(" %s", c->getName());
    std::printf("\n");
  }
}

long tirva_initializeParts(long global, double precision, char* diagBuf, long window) {
  std::fprintf(stderr, "-- time = 0 --------------------------\n");
  std::free(meas);
  std::free(inps);
  meas = inps = nullptr;
  const s_runtime* whole = tirva_rt;
  bool read = true;
  if (whole->nmes > 0) {
    meas = newValues(static_cast<size_t>(whole->nmes));
    read = tirva_getMeasures(model_name.c_str(), whole->nmes, meas) == 1;
  }
  if (read && whole->nin > 0) {
    inps = newValues(static_cast<size_t>(whole->nin));
    read = tirva_getInputs(model_name.c_str(), whole->nin, inps) == 1;
  }
  if (!read) {
    std::free(meas);
    std::free(inps);
    meas = inps = nullptr;
    return 0;
  }
  sMM->raz();
  for (HybridPart* p : *hybrid_parts) {
    p->inps = newValues(p->in.size());
    p->meas = newValues(p->mes.size());
    p->diagFlag = false;
    p->blind = false;
    install(p);
    diag_flag = false;
    initNominalTraj(p->atoms, p->rt, p->comps);
    vk_updateDico(hybNT->rt);
    tirva_settleFirstState(global, precision, diagBuf, window);
    // Records a split left behind are released while the part's own are
    // known to be in use.
    clearNrt();
    keep(p);
  }
  return 1;
}

long tirva_doCycleParts(long mode, double& countdown, double resetPeriod, double time, long faultMode,
                        long threshold, long multi, bool& first) {
  first = false;
  double next = countdown;
  for (HybridPart* p : *hybrid_parts) {
    install(p);
    double c = countdown;
    long f = p->blind ? 2 : faultMode;
    bool behaves = false;
    tirva_doCycle(mode, c, resetPeriod, time, f, threshold, multi, behaves);
    clearNrt();
    if (f != faultMode && f == 2) p->blind = true;
    next = c;
    first = first || behaves;
    keep(p);
  }
  countdown = next;
  return 1;
}

void tirva_keepInstalledPart() {
  if (installed != nullptr) keep(installed);
}

bool tirva_partsInited() {
  if (hybrid_parts == nullptr) return false;
  for (HybridPart* p : *hybrid_parts)
    if (p->head != nullptr) return true;
  return false;
}

size_t tirva_partsTracked() {
  size_t n = 0;
  if (hybrid_parts != nullptr)
    for (HybridPart* p : *hybrid_parts) n += p->tracked != nullptr ? p->tracked->size() : 0;
  return n;
}

bool tirva_partsEmptied() {
  if (hybrid_parts == nullptr) return false;
  for (HybridPart* p : *hybrid_parts)
    if (p->tracked == nullptr || p->tracked->empty()) return true;
  return false;
}

void tirva_releaseParts() {
  if (hybrid_parts == nullptr) return;
  for (HybridPart* p : *hybrid_parts) {
    clearMultiTrajs(p->tracked);
    p->head = nullptr;
    std::free(p->inps);
    std::free(p->meas);
    p->inps = p->meas = nullptr;
  }
}
