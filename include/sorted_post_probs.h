// A State's post probabilities sorted greatest first (probability ->
// trans_id), read as a multimap ordered by greater_equal: an entry goes
// before the entries of an equal key, and a copy made by a range insert
// reverses each run of equal keys. Every State copy copies it and no step
// of a diagnosis reads it, so a sort keeps its entries as given, in a list
// that the copies share, and the tree is built only when something reads
// it. A copy then costs a reference and a flag for the order of its runs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "pool_allocator.h"

class SortedPostProbs {
 public:
  typedef std::multimap<double, int, std::greater_equal<double>, PoolAllocator<std::pair<const double, int> > > Tree;
  typedef Tree::value_type value_type;
  typedef Tree::size_type size_type;
  typedef Tree::const_iterator const_iterator;
  typedef Tree::const_iterator iterator;
  typedef std::vector<std::pair<double, int> > Entries;

  SortedPostProbs() = default;
  SortedPostProbs(const SortedPostProbs&) = delete;
  SortedPostProbs& operator=(const SortedPostProbs&) = delete;

  // Empties the map and enters the entries one by one, in their order, as
  // insert would.
  void fill(Entries entries);
  // Makes this map, empty or not, read as a copy of o made by a range
  // insert into a new multimap.
  void copyFrom(const SortedPostProbs& o);
  // Gives this map the order its own copy by a range insert would have.
  void settleAsCopy();

  void clear();
  iterator insert(const value_type& v);
  size_type size() const;
  bool empty() const { return size() == 0; }
  const_iterator begin() const;
  const_iterator end() const;

 private:
  // Builds the tree from the shared entries, if any.
  void build() const;

  // The entries of the last fill not yet built into the tree, in the order
  // given; shared with copies and never changed.
  mutable std::shared_ptr<const Entries> given_;
  // Whether the runs of equal keys read reversed from the order the given
  // entries build (an odd number of copies since the fill).
  mutable bool reversed_ = false;
  mutable Tree tree_;
};
