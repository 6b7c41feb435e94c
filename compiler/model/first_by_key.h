// The first entry of an append-only vector under a key, found through an
// index that takes in the entries appended since the last look-up, so that
// n look-ups over n entries cost about n, not n^2. A vector replaced by
// another one, or emptied and filled again, is taken in afresh.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

template <class Entry, class Key>
class FirstByKey {
 public:
  // keyOf(entry) gives a pointer to the entry's key, or null for an entry
  // that no key finds. Null when no entry has the key.
  template <class KeyOf>
  const Entry* find(const std::vector<Entry>* entries, const Key& key, KeyOf keyOf) {
    if (entries == nullptr) return nullptr;
    if (entries != entries_ || count_ > entries->size() ||
        (count_ > 0 && !((*entries)[count_ - 1] == last_))) {
      first_.clear();
      count_ = 0;
      entries_ = entries;
    }
    for (; count_ < entries->size(); ++count_)
      if (const Key* k = keyOf((*entries)[count_])) first_.emplace(*k, count_);
    if (count_ > 0) last_ = entries->back();
    auto it = first_.find(key);
    return it != first_.end() ? &(*entries)[it->second] : nullptr;
  }

 private:
  const std::vector<Entry>* entries_ = nullptr;
  std::size_t count_ = 0;
  Entry last_{};
  std::unordered_map<Key, std::size_t> first_;
};
