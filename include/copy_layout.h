// Where the entries of a map end when they are inserted one by one, in a
// given order, into a fresh map that grows as hash_map grows: each entry at
// the head of its bucket, each growth moving every bucket's entries one by
// one to the heads of the new buckets. That depends on the entries' hashes
// in that order and on the map's first bucket count only. A State's copy and
// a State settled as its copy take that layout; the search copies the same
// States many times, and copies of copies of a State soon alternate between
// two layouts, so the latest layouts are kept and most copies find theirs
// without growing through every bucket count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gnu_hash_map.h"

namespace copy_layout {

struct Layout {
  std::vector<std::size_t> hashes;   // the entries' hashes, in insertion order
  std::vector<std::uint32_t> order;  // the order of iteration reached: indices into hashes
  std::size_t fresh = 0;             // the bucket count the map starts with
  std::size_t buckets = 0;           // the bucket count it reaches
  unsigned long long signature = 0;  // of hashes and fresh
};

// The layout of hashes inserted one by one from `fresh` buckets, computed on
// indices as the map would move its entries.
inline void lay(Layout& l) {
  constexpr std::uint32_t kNone = UINT32_MAX;
  const std::size_t n = l.hashes.size();
  std::vector<std::uint32_t> next(n, kNone);
  std::vector<std::uint32_t> head(l.fresh, kNone), grown;
  std::size_t nb = l.fresh;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 > nb) {
      const std::size_t nn = __gnu_cxx::__stl_next_prime(i + 1);
      if (nn > nb) {
        grown.assign(nn, kNone);
        for (std::size_t b = 0; b < nb; ++b)
          for (std::uint32_t x = head[b]; x != kNone; x = head[b]) {
            head[b] = next[x];
            const std::size_t c = l.hashes[x] % nn;
            next[x] = grown[c];
            grown[c] = x;
          }
        head.swap(grown);
        nb = nn;
      }
    }
    const std::size_t b = l.hashes[i] % nb;
    next[i] = head[b];
    head[b] = static_cast<std::uint32_t>(i);
  }
  l.buckets = nb;
  l.order.clear();
  l.order.reserve(n);
  for (std::size_t b = 0; b < nb; ++b)
    for (std::uint32_t x = head[b]; x != kNone; x = next[x]) l.order.push_back(x);
}

// The layouts kept, the most recently used first.
inline std::vector<std::unique_ptr<Layout> >& kept() {
  static std::vector<std::unique_ptr<Layout> > layouts;
  return layouts;
}

// The layout of the n hashes hashAt(0), ..., hashAt(n - 1) from `fresh`
// buckets: a kept one when its hashes are these, else made and kept in
// place of the least recently used. The reference holds until the next call.
template <class HashAt>
const Layout& layoutFor(std::size_t n, std::size_t fresh, HashAt hashAt) {
  constexpr std::size_t kKept = 16;
  std::vector<std::unique_ptr<Layout> >& kept = copy_layout::kept();
  unsigned long long sig = 1469598103934665603ull ^ fresh;
  for (std::size_t i = 0; i < n; ++i) sig = (sig ^ hashAt(i)) * 1099511628211ull;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    Layout& l = *kept[k];
    if (l.signature != sig || l.fresh != fresh || l.hashes.size() != n) continue;
    std::size_t i = 0;
    while (i < n && l.hashes[i] == hashAt(i)) ++i;
    if (i < n) continue;
    std::rotate(kept.begin(), kept.begin() + static_cast<long>(k), kept.begin() + static_cast<long>(k) + 1);
    return *kept.front();
  }
  if (kept.size() < kKept) kept.emplace_back(new Layout());
  std::rotate(kept.begin(), kept.end() - 1, kept.end());
  Layout& l = *kept.front();
  l.hashes.resize(n);
  for (std::size_t i = 0; i < n; ++i) l.hashes[i] = hashAt(i);
  l.fresh = fresh;
  l.signature = sig;
  lay(l);
  return l;
}

}  // namespace copy_layout
