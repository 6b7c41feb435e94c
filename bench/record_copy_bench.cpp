// The continuous record's copy and release on the example application, each
// beside the limit it is judged by on the same machine: the copy against a
// memcpy of as many bytes as the copy holds and against a memcpy of all the
// record's bytes, its windows included, which the copy shares (all hot);
// copy plus release against the goal of 20 µs, and the blocks a copy
// allocates. The record is that of a run just initialised on the nominal
// measures, as simul makes it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Scheduler.h"
#include "example_run.h"
#include "hybTrajectory.h"
#include "heap_count.h"
#include "tirva_cycle.h"
#include "tirva_globals.h"
#include "vesk-runt.h"
#include "vk_copy.h"
#include "vk_exec.h"
#include "vk_release.h"

namespace {

// The display history of simul 30: a record of a 30-step run.
constexpr long RUN_STEPS = 30;
// Goal for a copy plus its release, in microseconds.
constexpr double COPY_AND_RELEASE_GOAL_US = 20.0;

// The record of the first tracked trajectory of a run just initialised on
// the nominal measures, or null when init failed.
s_runtime* initialisedRecord() { return beginNominalRun(RUN_STEPS) ? hybNT->rt : nullptr; }

// Heap bytes and blocks that one copy of rt holds and makes.
struct CopyCost {
  long bytes;
  long blocks;
};

CopyCost costOfCopy(s_runtime* rt) {
  long bytes = heapBytes();
  long blocks = heapAllocations();
  s_runtime* c = vk_copyRuntime(rt);
  CopyCost cost{heapBytes() - bytes, heapAllocations() - blocks};
  freeRuntime(c);
  return cost;
}

// Bytes of rt's history windows as a record owning them holds them: each
// window's cell pointers and cells, and the alarm windows.
long windowBytes(const s_runtime* rt) {
  long bytes = 0;
  for (long i = 0; i < rt->nvar; ++i) {
    const s_Variable* v = rt->dico[i];
    const long n = v->histoLn;
    for (s_Objet* const* w : {v->histo, v->histoMes})
      if (w != nullptr) bytes += n * static_cast<long>(sizeof(s_Objet*) + sizeof(s_Objet));
    for (const long* a : {v->histoLowAlrm, v->histoHighAlrm})
      if (a != nullptr) bytes += n * static_cast<long>(sizeof(long));
  }
  return bytes;
}

// Mean time of one memcpy of n bytes between two warm buffers, in
// microseconds.
double memcpyMicros(size_t n) {
  std::vector<char> from(n, 1), to(n, 0);
  const int rounds = 2000;
  for (int i = 0; i < 100; ++i) std::memcpy(to.data(), from.data(), n);  // warm
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    from[static_cast<size_t>(i) % n] = static_cast<char>(i);
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

// vk_copyRuntime of the record, hot; each copy is timed alone (manual time)
// and released outside the timing. Counters: the copy's heap bytes and
// blocks, the time of a memcpy of as many bytes and the copy's time over it
// (goal: at most 5); the record's bytes with its windows, the time of a
// memcpy of those and the copy's time over it.
void BM_RecordCopyAgainstMemcpy(benchmark::State& state) {
  s_runtime* rt = initialisedRecord();
  if (rt == nullptr) {
    releaseRun();
    state.SkipWithError("init failed on the nominal measures");
    return;
  }
  CopyCost cost = costOfCopy(rt);
  double spentUs = 0.0;
  long copies = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    s_runtime* c = vk_copyRuntime(rt);
    benchmark::DoNotOptimize(c);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
    spentUs += spent.count() * 1e6;
    ++copies;
    freeRuntime(c);
  }
  double copyUs = copies > 0 ? spentUs / static_cast<double>(copies) : 0.0;
  double memcpyUs = memcpyMicros(static_cast<size_t>(cost.bytes));
  const long recordBytes = cost.bytes + windowBytes(rt);
  double memcpyRecordUs = memcpyMicros(static_cast<size_t>(recordBytes));
  state.counters["bytes"] = static_cast<double>(cost.bytes);
  state.counters["blocks_per_copy"] = static_cast<double>(cost.blocks);
  state.counters["memcpy_us"] = memcpyUs;
  state.counters["copy_over_memcpy"] = copyUs / memcpyUs;
  state.counters["goal_ratio"] = 5.0;
  state.counters["record_bytes"] = static_cast<double>(recordBytes);
  state.counters["memcpy_record_us"] = memcpyRecordUs;
  state.counters["copy_over_record_memcpy"] = copyUs / memcpyRecordUs;
  releaseRun();
}
BENCHMARK(BM_RecordCopyAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A copy and its release, timed together, beside the goal of 20 µs.
void BM_RecordCopyAndRelease(benchmark::State& state) {
  s_runtime* rt = initialisedRecord();
  if (rt == nullptr) {
    releaseRun();
    state.SkipWithError("init failed on the nominal measures");
    return;
  }
  for (auto _ : state) {
    s_runtime* c = vk_copyRuntime(rt);
    benchmark::DoNotOptimize(c);
    freeRuntime(c);
  }
  state.counters["goal_us"] = COPY_AND_RELEASE_GOAL_US;
  releaseRun();
}
BENCHMARK(BM_RecordCopyAndRelease)->Unit(benchmark::kMicrosecond);

}  // namespace
