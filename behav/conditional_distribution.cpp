// An atom's conditional distribution: the probabilities given at once,
// entered in the map on the first read.
#include "conditional_distribution.h"

#include <utility>

void ConditionalDistribution::give(std::shared_ptr<const std::vector<int> > ids, std::vector<double> probabilities) {
  ids_ = std::move(ids);
  given_ = std::move(probabilities);
}

ConditionalDistribution::Map& ConditionalDistribution::map() {
  if (ids_ != nullptr) {
    for (std::size_t i = 0; i < given_.size(); ++i) map_[(*ids_)[i]] = given_[i];
    ids_.reset();
    std::vector<double>().swap(given_);
  }
  return map_;
}
