// libstdc++'s hash_map (<ext/hash_map>), whose iteration order the runtime
// keeps. Its table header includes <iterator> and <algorithm> for
// std::distance and std::lower_bound, which <vector> already declares: read
// through here, neither is parsed (they were a quarter of the text every
// generated class compiles), and a later #include of either still works.
#pragma once

#include <vector>

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_ITERATOR) && !defined(_GLIBCXX_ALGORITHM)
#define _GLIBCXX_ITERATOR 1
#define _GLIBCXX_ALGORITHM 1
#include <ext/hash_map>
#undef _GLIBCXX_ITERATOR
#undef _GLIBCXX_ALGORITHM
#else
#include <ext/hash_map>
#endif
