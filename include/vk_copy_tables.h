// Lookup tables of a record copy and of its release: record -> its copy (or
// just a mark), by address, and variable name -> the copy's variable. Open
// addressing over arrays held in the table itself while the keys fit (half
// of INLINE slots), so that a copy or a release of a model of ordinary size
// allocates nothing for its lookups; past that the arrays move to the heap
// and double as needed. A table holds keys with or without a value yet:
// contains() tells whether a key was entered, find() gives its value (null
// when absent or unset). Keys are never null.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vk_block {

template <class Key, class Traits, size_t INLINE = 64>
class OpenTable {
  static_assert((INLINE & (INLINE - 1)) == 0, "the size of a table is a power of two");

 public:
  OpenTable() { std::fill(inlineKeys_, inlineKeys_ + INLINE, Key()); }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  // Room for n keys without growing, taken while the table is empty (a
  // table that holds keys grows as it would).
  void reserve(size_t n) {
    size_t size = size_;
    while (2 * n > size) size *= 2;
    if (size == size_) return;
    if (used_ != 0) {
      while (size_ < size) grow();
      return;
    }
    heapKeys_.assign(size, Key());
    heapValues_.assign(size, nullptr);
    keys_ = heapKeys_.data();
    values_ = heapValues_.data();
    size_ = size;
  }

  // Keys entered.
  size_t size() const { return used_; }
  bool contains(Key k) const { return k != Key() && keys_[place(k)] != Key(); }
  void* find(Key k) const { return contains(k) ? values_[place(k)] : nullptr; }
  // The value of k, entered (with no value) when absent.
  void*& at(Key k) {
    if (2 * (used_ + 1) > size_) grow();
    size_t i = place(k);
    if (keys_[i] == Key()) {
      keys_[i] = k;
      values_[i] = nullptr;
      ++used_;
    }
    return values_[i];
  }

 private:
  size_t place(Key k) const {
    size_t mask = size_ - 1;
    size_t i = Traits::hash(k) & mask;
    while (keys_[i] != Key() && !Traits::same(keys_[i], k)) i = (i + 1) & mask;
    return i;
  }
  void grow() {
    std::vector<Key> keys(2 * size_, Key());
    std::vector<void*> values(2 * size_, nullptr);
    Key* oldKeys = keys_;
    void** oldValues = values_;
    size_t oldSize = size_;
    keys_ = keys.data();
    values_ = values.data();
    size_ = keys.size();
    for (size_t i = 0; i < oldSize; ++i) {
      if (oldKeys[i] == Key()) continue;
      size_t j = place(oldKeys[i]);
      keys_[j] = oldKeys[i];
      values_[j] = oldValues[i];
    }
    heapKeys_.swap(keys);  // the old heap arrays, if any, go now
    heapValues_.swap(values);
  }

  Key inlineKeys_[INLINE];
  void* inlineValues_[INLINE];
  Key* keys_ = inlineKeys_;
  void** values_ = inlineValues_;
  size_t size_ = INLINE;
  size_t used_ = 0;
  std::vector<Key> heapKeys_;
  std::vector<void*> heapValues_;
};

struct AddressKey {
  static size_t hash(const void* p) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 3) * 0x9E3779B97F4A7C15ULL >> 16);
  }
  static bool same(const void* a, const void* b) { return a == b; }
};

struct NameKey {
  static size_t hash(const char* s) {
    size_t h = 1469598103934665603ULL;
    for (; *s != '\0'; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 1099511628211ULL;
    return h;
  }
  static bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

typedef OpenTable<const void*, AddressKey> AddressTable;
typedef OpenTable<const char*, NameKey> NameTable;

}  // namespace vk_block
