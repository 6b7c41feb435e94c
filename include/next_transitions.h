// The transitions that leave an element, by trans_id in increasing order,
// behind the interface of a map. An element holds none or a few, and every
// State copy copies them: a sorted array from the pools of blocks costs a
// block where a tree costs a node for each entry.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "pool_allocator.h"

class Transition;

class NextTransitionMap {
 public:
  typedef int key_type;
  typedef Transition* mapped_type;
  typedef std::pair<int, Transition*> value_type;
  typedef std::vector<value_type, PoolAllocator<value_type> > Entries;
  typedef Entries::iterator iterator;
  typedef Entries::const_iterator const_iterator;
  typedef Entries::size_type size_type;

  NextTransitionMap() = default;
  NextTransitionMap(std::initializer_list<value_type> entries) {
    for (const value_type& e : entries) insert(e);
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }
  size_type size() const { return entries_.size(); }
  void clear() { entries_.clear(); }
  void reserve(size_type n) { entries_.reserve(n); }

  iterator find(int key) {
    iterator it = lowerBound(key);
    return it != end() && it->first == key ? it : end();
  }
  const_iterator find(int key) const {
    const_iterator it = lowerBound(key);
    return it != end() && it->first == key ? it : end();
  }
  size_type count(int key) const { return find(key) != end() ? 1 : 0; }

  // As a map's: a key not held is entered without a transition.
  Transition*& operator[](int key) {
    iterator it = lowerBound(key);
    if (it == end() || it->first != key) it = entries_.insert(it, value_type(key, nullptr));
    return it->second;
  }
  std::pair<iterator, bool> insert(const value_type& v) {
    iterator it = lowerBound(v.first);
    if (it != end() && it->first == v.first) return std::make_pair(it, false);
    return std::make_pair(entries_.insert(it, v), true);
  }
  // A key past every held one, given the end as hint, is appended.
  iterator insert(const_iterator hint, const value_type& v) {
    if (hint == end() && (empty() || entries_.back().first < v.first)) {
      entries_.push_back(v);
      return std::prev(end());
    }
    return insert(v).first;
  }
  iterator erase(const_iterator it) { return entries_.erase(it); }

  friend bool operator==(const NextTransitionMap& a, const NextTransitionMap& b) { return a.entries_ == b.entries_; }
  friend bool operator!=(const NextTransitionMap& a, const NextTransitionMap& b) { return a.entries_ != b.entries_; }

 private:
  static bool before(const value_type& e, int key) { return e.first < key; }
  iterator lowerBound(int key) { return std::lower_bound(entries_.begin(), entries_.end(), key, before); }
  const_iterator lowerBound(int key) const { return std::lower_bound(entries_.begin(), entries_.end(), key, before); }

  Entries entries_;
};
