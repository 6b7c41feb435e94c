// What a copy of a container does to its order of iteration, done in place.
// A hash map copied entry by entry into a new map puts each entry at the
// head of its bucket, so every bucket of several entries iterates backwards
// in the copy; a multimap with a non-strict order (greater_equal) copied by
// a range insert reverses each run of equal keys. These helpers give a
// container the order its copy would have, touching only what moves.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "ordered_hash.h"

namespace copy_order {

// Enters the entry at it into to, a map that does not hold its key, as
// to.insert(*it) would; an OrderedHash takes the hash the entry keeps.
template <class HashMap, class It>
void insertAsCopy(HashMap& to, It it) {
  to.insert(*it);
}
template <class K, class V, class H, class E, class It>
void insertAsCopy(OrderedHash<K, V, H, E>& to, It it) {
  to.subscriptAbsent(it->first, OrderedHash<K, V, H, E>::entry_hash(it)) = it->second;
}

// The hash of the key at it; an OrderedHash gives the one its entry keeps.
template <class HashMap, class It>
std::size_t hashAt(const HashMap& h, It it) {
  return h.hash_funct()(it->first);
}
template <class K, class V, class H, class E, class It>
std::size_t hashAt(const OrderedHash<K, V, H, E>&, It it) {
  return OrderedHash<K, V, H, E>::entry_hash(it);
}

// Rebuilds *h as its copy into a new map is built: by a range insert when
// byRange, else entry by entry. An OrderedHash relinks its own entries.
template <class HashMap>
void rebuildAsCopy(HashMap* h, bool byRange) {
  HashMap copy;
  if (byRange)
    copy.insert(h->begin(), h->end());
  else
    for (auto it = h->begin(); it != h->end(); ++it) insertAsCopy(copy, it);
  h->swap(copy);
}
template <class K, class V, class H, class E>
void rebuildAsCopy(OrderedHash<K, V, H, E>* h, bool byRange) {
  h->reorderAsCopy(byRange);
}

// Gives *h the order of its copy into a new map, filled by a range insert
// when byRange, else entry by entry (the two differ only in how the copy
// grows past a new map's buckets). With the bucket count of a new map, only
// the buckets of several entries change: each is reversed by taking its
// entries after the first out and putting them back at the bucket's head.
// Otherwise the map is rebuilt as the copy is.
// visit(entry) is called once for every entry, before any is moved.
template <class HashMap, class Visit>
void orderAsCopy(HashMap* h, bool byRange, Visit visit) {
  static const std::size_t freshBuckets = HashMap().bucket_count();
  const std::size_t buckets = h->bucket_count();
  if (buckets == freshBuckets && h->size() < 2) {
    for (const auto& entry : *h) visit(entry);
    return;  // no bucket of several entries
  }
  if (buckets != freshBuckets || h->size() > freshBuckets) {
    for (const auto& entry : *h) visit(entry);
    rebuildAsCopy(h, byRange);
    return;
  }
  // The entries of a bucket come one after the other: the later entries
  // of each bucket of several, in order.
  std::vector<typename HashMap::value_type> later;
  std::size_t previous = buckets;
  for (auto it = h->begin(); it != h->end(); ++it) {
    visit(*it);
    const std::size_t bucket = hashAt(*h, it) % buckets;
    if (bucket == previous) later.push_back(*it);
    previous = bucket;
  }
  for (const auto& entry : later) {
    h->erase(entry.first);
    h->insert(entry);
  }
}

template <class HashMap>
void orderAsCopy(HashMap* h, bool byRange) {
  orderAsCopy(h, byRange, [](const typename HashMap::value_type&) {});
}

// Gives *m, a multimap ordered by greater_equal, the order of a copy made
// by a range insert into a new multimap: that insert puts each entry
// before the entries of an equal key, so each run of equal keys comes out
// reversed; the values of each run are reversed in place.
template <class MultiMap>
void orderAsRangeCopy(MultiMap* m) {
  for (auto first = m->begin(); first != m->end();) {
    auto last = first;
    while (last != m->end() && last->first == first->first) ++last;
    for (auto i = first, j = last; i != j && i != --j; ++i) std::swap(i->second, j->second);
    first = last;
  }
}

}  // namespace copy_order
