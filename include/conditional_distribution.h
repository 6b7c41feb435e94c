// An atom's conditional distribution over transitions (trans_id ->
// probability), iterating as hash_map does. The entropy weighs every atom of
// a variable, but the search reads the distribution of the atom it branches
// on only: a distribution given at once keeps its probabilities in their
// order, and they are entered in its map when it is first read.
#pragma once

#include <memory>
#include <vector>

#include "ordered_hash.h"

class ConditionalDistribution {
 public:
  typedef OrderedHash<int, double> Map;

  ConditionalDistribution() = default;
  ConditionalDistribution(const ConditionalDistribution&) = delete;
  ConditionalDistribution& operator=(const ConditionalDistribution&) = delete;

  // For a distribution that holds nothing yet: probabilities[i] is the
  // probability of transition ids[i]; the ids are distinct.
  void give(std::shared_ptr<const std::vector<int> > ids, std::vector<double> probabilities);
  // The map, the probabilities given entered in their order first, as
  // subscripting each in turn would enter them.
  Map& map();

 private:
  Map map_;
  std::shared_ptr<const std::vector<int> > ids_;
  std::vector<double> given_;
};
