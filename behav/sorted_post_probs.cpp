// A State's sorted post probabilities: the entries of the last sort shared
// by the copies, the tree built on the first read.
#include "sorted_post_probs.h"

#include "copy_order.h"

void SortedPostProbs::fill(Entries entries) {
  tree_.clear();
  reversed_ = false;
  if (entries.empty())
    given_.reset();
  else
    given_ = std::make_shared<const Entries>(std::move(entries));
}

void SortedPostProbs::copyFrom(const SortedPostProbs& o) {
  if (&o == this) {
    settleAsCopy();
    return;
  }
  tree_.clear();
  given_ = o.given_;
  reversed_ = !o.reversed_;
  if (given_ == nullptr) {
    reversed_ = false;
    tree_ = o.tree_;
    copy_order::orderAsRangeCopy(&tree_);
  }
}

void SortedPostProbs::settleAsCopy() {
  if (given_ != nullptr)
    reversed_ = !reversed_;
  else
    copy_order::orderAsRangeCopy(&tree_);
}

void SortedPostProbs::clear() {
  tree_.clear();
  given_.reset();
  reversed_ = false;
}

SortedPostProbs::iterator SortedPostProbs::insert(const value_type& v) {
  build();
  return tree_.insert(v);
}

SortedPostProbs::size_type SortedPostProbs::size() const {
  return given_ != nullptr ? given_->size() : tree_.size();
}

SortedPostProbs::const_iterator SortedPostProbs::begin() const {
  build();
  return tree_.begin();
}

SortedPostProbs::const_iterator SortedPostProbs::end() const {
  build();
  return tree_.end();
}

// The tree is empty while entries are given.
void SortedPostProbs::build() const {
  if (given_ == nullptr) return;
  for (const auto& entry : *given_) tree_.insert(entry);
  if (reversed_) copy_order::orderAsRangeCopy(&tree_);
  given_.reset();
  reversed_ = false;
}
