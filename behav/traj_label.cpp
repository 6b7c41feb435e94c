// The kept texts of element labels: one per value, never released, so that
// a label can point at its text for as long as the program runs, also
// while statics are made or destroyed.
#include "traj_label.h"

#include <mutex>
#include <set>

const std::string* TrajLabel::keep(const char* s, std::size_t n) {
  static const std::string* const usual = new std::string[4]{"true", "false", "unknown", ""};
  for (int k = 0; k < 4; ++k)
    if (usual[k].size() == n && std::memcmp(usual[k].data(), s, n) == 0) return &usual[k];
  // Any other text (one set by hand) is kept once; labels may be made from
  // any thread.
  static std::mutex* const guard = new std::mutex();
  static std::set<std::string>* const others = new std::set<std::string>();
  std::lock_guard<std::mutex> lock(*guard);
  return &*others->emplace(s, n).first;
}
