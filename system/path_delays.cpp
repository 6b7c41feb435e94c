// The longest delay along a causal path from an influence to a measure. The
// compiler sizes every influence's activation history by the longest lag
// with which a walk back from a measure reaches the influence's effect (each
// influence crossed adding its delay in steps, plus 1 when it is not
// static); the influence's own delay completes the path. A record built by
// hand with shorter histories gives a shorter delay, never a negative one.
#include <algorithm>

#include "tirva_path_delays.h"

long tirva_longestPathDelay(const s_runtime* rt) {
  long longest = 0;
  for (long i = 0; rt != nullptr && i < rt->nifl; ++i) {
    const s_Influence* f = rt->infl[i];
    if (f == nullptr) continue;
    long own = std::max(f->delsup, 0L) + (f->it != INFL_STATIC ? 1 : 0);
    longest = std::max(longest, std::max(f->length_act_cond_hist - 1, 0L) + own);
  }
  return longest;
}
