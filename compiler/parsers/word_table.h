// Fixed lists of words, written in any order in the source and sorted when
// the compiler is compiled, so that a look-up is a binary search instead of
// a comparison with every word of the list. The order is by length, then
// by text: most steps of a search compare two lengths, not two texts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

constexpr bool wordBefore(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The words of a list in that order (an insertion sort, run by the
// C++ compiler on a list of a few hundred words at most).
template <std::size_t N>
constexpr std::array<std::string_view, N> sortedWords(const std::string_view (&words)[N]) {
  std::array<std::string_view, N> sorted{};
  for (std::size_t i = 0; i < N; ++i) {
    std::size_t j = i;
    while (j > 0 && wordBefore(words[i], sorted[j - 1])) {
      sorted[j] = sorted[j - 1];
      --j;
    }
    sorted[j] = words[i];
  }
  return sorted;
}

template <std::size_t N>
bool inWords(const std::array<std::string_view, N>& sorted, std::string_view word) {
  return std::binary_search(sorted.begin(), sorted.end(), word, wordBefore);
}
