// A hash map that iterates in exactly the order of libstdc++'s hash_map
// (<ext/hash_map>) after the same calls: the same prime bucket counts, the
// same growth, each new entry at the head of its bucket, a growth that moves
// every bucket's entries one by one to the heads of the new buckets, a copy
// that keeps every bucket's order, a range insert that grows once. The
// runtime's States make and drop these maps by the thousand, most with a
// dozen entries in 193 buckets, so the storage differs: the entries come
// from a pool of blocks of their size, the bucket array is taken only with
// the first entry (from a pool for each of the first sizes), and a bitmap of the
// buckets in use lets a clear and a release skip the empty ones. The
// bitmap's bit past the last bucket is always set, over an always empty
// bucket, so that a search for the next bucket in use needs no bound. Each
// entry may also point to the entry after it in the order of iteration:
// the search walks every element of a State again and again, and a walk
// then steps from entry to entry without looking for the next bucket. Those
// links are made by a copy as it goes, else by the first walk after a
// change; until then a walk looks for the next bucket, so that one that
// goes on after an insert or an erase visits what hash_map's would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "block_pool.h"
#include "copy_layout.h"
#include "gnu_hash_map.h"

template <class Key, class Value, class Hash = __gnu_cxx::hash<Key>, class Equal = std::equal_to<Key> >
class OrderedHash {
  // An entry keeps its key's hash: a growth and a copy from another map
  // never hash a key again. Its bucket is hash % nbuckets_.
  struct Node {
    Node* next;  // in its bucket
    Node* succ;  // the next entry in the order of iteration, while the map is threaded
    std::size_t hash;
    std::pair<const Key, Value> val;
  };
  typedef std::uint64_t Word;
  static constexpr std::size_t kWordBits = 64;
  // The size a map made without one starts from, as hash_map: 193 buckets.
  static constexpr std::size_t kFreshHint = 100;

 public:
  typedef Key key_type;
  typedef Value mapped_type;
  typedef std::pair<const Key, Value> value_type;
  typedef std::size_t size_type;
  typedef std::ptrdiff_t difference_type;
  typedef Hash hasher;
  typedef Equal key_equal;
  typedef value_type& reference;
  typedef const value_type& const_reference;

  template <bool Const>
  class Iter {
    friend class OrderedHash;
    typedef typename std::conditional<Const, const OrderedHash*, OrderedHash*>::type Owner;

   public:
    typedef std::forward_iterator_tag iterator_category;
    typedef OrderedHash::value_type value_type;
    typedef std::ptrdiff_t difference_type;
    typedef typename std::conditional<Const, const value_type*, value_type*>::type pointer;
    typedef typename std::conditional<Const, const value_type&, value_type&>::type reference;

    Iter() : cur_(nullptr), map_(nullptr) {}
    // An iterator converts to a const_iterator.
    template <bool C = Const, class = typename std::enable_if<C>::type>
    Iter(const Iter<false>& o) : cur_(o.cur_), map_(o.map_) {}
    reference operator*() const { return cur_->val; }
    pointer operator->() const { return &cur_->val; }
    Iter& operator++() {
      cur_ = map_->after(cur_);
      return *this;
    }
    Iter operator++(int) {
      Iter before = *this;
      ++*this;
      return before;
    }
    template <bool C>
    bool operator==(const Iter<C>& o) const {
      return cur_ == o.cur_;
    }
    template <bool C>
    bool operator!=(const Iter<C>& o) const {
      return cur_ != o.cur_;
    }

   private:
    Iter(Node* n, Owner m) : cur_(n), map_(m) {}
    Node* cur_;
    Owner map_;
    template <bool>
    friend class Iter;
  };
  typedef Iter<false> iterator;
  typedef Iter<true> const_iterator;

  OrderedHash() : OrderedHash(kFreshHint) {}
  explicit OrderedHash(size_type hint) : nbuckets_(nextSize(hint)) {}
  OrderedHash(const OrderedHash& o) : nbuckets_(o.nbuckets_) { copyFrom(o); }
  OrderedHash(OrderedHash&& o) noexcept : nbuckets_(o.nbuckets_) { swap(o); }
  OrderedHash& operator=(const OrderedHash& o) {
    if (this != &o) {
      release();
      nbuckets_ = o.nbuckets_;
      copyFrom(o);
    }
    return *this;
  }
  OrderedHash& operator=(OrderedHash&& o) noexcept {
    swap(o);
    return *this;
  }
  ~OrderedHash() { release(); }

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_type bucket_count() const { return nbuckets_; }
  hasher hash_funct() const { return hasher(); }
  key_equal key_eq() const { return key_equal(); }

  iterator begin() {
    thread();
    return iterator(firstFrom(0), this);
  }
  iterator end() { return iterator(nullptr, this); }
  const_iterator begin() const {
    thread();
    return const_iterator(firstFrom(0), this);
  }
  const_iterator end() const { return const_iterator(nullptr, this); }

  iterator find(const key_type& k) { return iterator(findNode(k), this); }
  const_iterator find(const key_type& k) const { return const_iterator(findNode(k), this); }
  size_type count(const key_type& k) const { return findNode(k) != nullptr ? 1 : 0; }

  mapped_type& operator[](const key_type& k) { return subscript(k, hasher()(k)); }

  // operator[] for a key whose hash is known: h is hasher()(k), as
  // entry_hash gives it for an equal key held by another map.
  mapped_type& subscript(const key_type& k, size_type h) {
    resize(size_ + 1);
    const size_type b = h % nbuckets_;
    for (Node* n = buckets_[b]; n != nullptr; n = n->next)
      if (key_equal()(n->val.first, k)) return n->val.second;
    return link(b, h, value_type(k, mapped_type()))->val.second;
  }

  // subscript for a key the map does not hold (a copy's key from a map of
  // unique keys): the new entry goes where subscript would put it, without
  // comparing the keys of its bucket.
  mapped_type& subscriptAbsent(const key_type& k, size_type h) {
    resize(size_ + 1);
    return link(h % nbuckets_, h, value_type(k, mapped_type()))->val.second;
  }

  // The hash of the key of the entry at it.
  static size_type entry_hash(const_iterator it) { return it.cur_->hash; }

  // What subscriptAbsent(make(e).first, entry_hash(e)) = make(e).second for
  // each entry e of o, in o's order, would leave, for keys this map does
  // not hold. make is called once per entry, in that order, and gives the
  // entry to put. An empty map that grows takes its layout at once.
  template <class Make>
  void fillAsCopyOf(const OrderedHash& o, Make make) {
    if (size_ != 0 || o.size_ <= nbuckets_) {
      // Entry by entry; into an empty map that nothing grows, each entry
      // goes to the head of its bucket.
      for (const_iterator it = o.begin(); it != o.end(); ++it) {
        resize(size_ + 1);
        link(it.cur_->hash % nbuckets_, it.cur_->hash, make(*it));
      }
      return;
    }
    std::vector<Node*> made;
    made.reserve(o.size_);
    for (const_iterator it = o.begin(); it != o.end(); ++it)
      made.push_back(new (BlockPool<sizeof(Node)>::take()) Node{nullptr, nullptr, it.cur_->hash, make(*it)});
    layOut(made);
  }

  std::pair<iterator, bool> insert(const value_type& v) {
    resize(size_ + 1);
    return insertNoResize(v);
  }

  // A range of forward iterators grows the map once, for all of it; other
  // iterators insert one by one.
  template <class It>
  void insert(It first, It last) {
    insertRange(first, last, typename std::iterator_traits<It>::iterator_category());
  }
  // A range of another map of this type, likewise, with the hashes its
  // entries keep. The whole of a map into an empty one that grows to the
  // same bucket count puts each bucket's entries in reverse order: they
  // are copied so, bucket by bucket.
  template <bool C>
  void insert(Iter<C> first, Iter<C> last) {
    const OrderedHash* from = first.map_;
    if (size_ == 0 && from != nullptr && from != this && from->size_ != 0 && last.cur_ == nullptr &&
        first.cur_ == from->firstFrom(0) && grownFor(from->size_) == from->nbuckets_) {
      copyReversedFrom(*from);
      return;
    }
    size_type n = static_cast<size_type>(std::distance(first, last));
    resize(size_ + n);
    for (; n > 0; --n, ++first) insertNoResize(*first, first.cur_->hash);
  }

  size_type erase(const key_type& k) {
    if (buckets_ == nullptr) return 0;
    const size_type b = bucketOf(k);
    for (Node *n = buckets_[b], *before = nullptr; n != nullptr; before = n, n = n->next)
      if (key_equal()(n->val.first, k)) {
        unlink(before, n, b);
        return 1;
      }
    return 0;
  }
  void erase(const_iterator it) {
    if (it.cur_ == nullptr) return;
    const size_type b = it.cur_->hash % nbuckets_;
    for (Node *n = buckets_[b], *before = nullptr; n != nullptr; before = n, n = n->next)
      if (n == it.cur_) {
        unlink(before, n, b);
        return;
      }
  }

  // Keeps the bucket count, as hash_map's clear does.
  void clear() {
    dropNodes();
    size_ = 0;
  }

  void swap(OrderedHash& o) noexcept {
    std::swap(threaded_, o.threaded_);
    std::swap(buckets_, o.buckets_);
    std::swap(used_, o.used_);
    std::swap(nbuckets_, o.nbuckets_);
    std::swap(size_, o.size_);
  }

  // Gives the map the order of its copy into a new map: filled by a range
  // insert when byRange, else entry by entry (with a fresh map's buckets,
  // grown as the copy grows). The entries are relinked, not copied.
  void reorderAsCopy(bool byRange) {
    const size_type fresh = nextSize(kFreshHint);
    if (buckets_ == nullptr) {
      nbuckets_ = fresh;
      return;
    }
    if (byRange && size_ != 0 && grownFrom(fresh, size_) == nbuckets_) {
      // The copy has these buckets, each one's entries in reverse order.
      for (size_type w = 0; w < words(nbuckets_ + 1); ++w)
        for (Word bits = used_[w]; bits != 0; bits &= bits - 1) {
          Node** head = &buckets_[w * kWordBits + static_cast<size_type>(__builtin_ctzll(bits))];
          Node* reversed = nullptr;
          for (Node* n = *head; n != nullptr;) {
            Node* next = n->next;
            n->next = reversed;
            reversed = n;
            n = next;
          }
          *head = reversed;
        }
      threaded_ = false;
      return;
    }
    std::vector<Node*> order;
    order.reserve(size_);
    for (Node* n = firstFrom(0); n != nullptr; n = after(n)) order.push_back(n);
    for (size_type w = 0; w < words(nbuckets_ + 1); ++w) {
      for (Word bits = used_[w]; bits != 0; bits &= bits - 1)
        buckets_[w * kWordBits + static_cast<size_type>(__builtin_ctzll(bits))] = nullptr;
      used_[w] = 0;
    }
    giveBuckets(buckets_, nbuckets_);
    buckets_ = nullptr;
    used_ = nullptr;
    size_ = 0;
    nbuckets_ = fresh;
    if (order.empty()) return;
    if (!byRange && order.size() > fresh) {
      layOut(order);
      return;
    }
    if (byRange) resize(order.size());
    for (Node* n : order) {
      if (!byRange) resize(size_ + 1);
      const size_type b = n->hash % nbuckets_;
      n->next = buckets_[b];
      buckets_[b] = n;
      used_[b / kWordBits] |= Word(1) << (b % kWordBits);
      ++size_;
    }
    threaded_ = false;
  }

  // Grows to the next prime at least hint when hint passes the bucket count.
  void resize(size_type hint) {
    if (buckets_ == nullptr) takeBuckets();
    if (hint > nbuckets_) grow(hint);
  }

 private:
  void grow(size_type hint) {
    const size_type n = nextSize(hint);
    if (n <= nbuckets_) return;
    Node** old = buckets_;
    Word* oldUsed = used_;
    const size_type oldN = nbuckets_;
    nbuckets_ = n;
    takeBuckets();
    for (size_type b = 0; b < oldN; ++b)
      while (Node* first = old[b]) {
        const size_type nb = first->hash % n;
        old[b] = first->next;
        first->next = buckets_[nb];
        buckets_[nb] = first;
        used_[nb / kWordBits] |= Word(1) << (nb % kWordBits);
      }
    std::memset(oldUsed, 0, words(oldN + 1) * sizeof(Word));
    giveBuckets(old, oldN);
    threaded_ = false;
  }

  static size_type nextSize(size_type n) { return __gnu_cxx::__stl_next_prime(n); }
  // The bucket count that resize(n) leaves a map of `from` buckets with.
  static size_type grownFrom(size_type from, size_type n) {
    return n <= from ? from : std::max(from, nextSize(n));
  }
  // The same for this map.
  size_type grownFor(size_type n) const { return grownFrom(nbuckets_, n); }

  // For this map empty: o's entries as a range insert of the whole of o
  // leaves them when the map grows to o's bucket count, each bucket's
  // entries in reverse order.
  void copyReversedFrom(const OrderedHash& o) {
    if (buckets_ != nullptr && nbuckets_ != o.nbuckets_) {
      giveBuckets(buckets_, nbuckets_);
      buckets_ = nullptr;
    }
    nbuckets_ = o.nbuckets_;
    if (buckets_ == nullptr) takeBuckets();
    Node* last = nullptr;
    for (size_type w = 0; w < words(nbuckets_ + 1); ++w)
      for (Word bits = o.used_[w]; bits != 0; bits &= bits - 1) {
        const size_type b = w * kWordBits + static_cast<size_type>(__builtin_ctzll(bits));
        Node* head = nullptr;
        for (const Node* n = o.buckets_[b]; n != nullptr; n = n->next)
          head = new (BlockPool<sizeof(Node)>::take()) Node{head, nullptr, n->hash, n->val};
        buckets_[b] = head;
        used_[w] |= Word(1) << (b % kWordBits);
        for (Node* n = head; n != nullptr; n = n->next) last = follow(last, n);
      }
    size_ = o.size_;
    threaded_ = true;
  }
  static size_type words(size_type n) { return (n + kWordBits - 1) / kWordBits; }
  size_type bucketOf(const key_type& k) const { return hasher()(k) % nbuckets_; }
  static size_type blockBytes(size_type n) { return (n + 1) * sizeof(Node*) + words(n + 1) * sizeof(Word); }
  // Bucket arrays with their bitmaps are pooled for the sizes a map passes
  // through from a fresh map's 193 buckets up to a few thousand entries (a
  // State's copy grows through them all); each pool's block size is known
  // at compile time.
  template <size_type N>
  using ArrayPool = BlockPool<(N + 1) * sizeof(Node*) + (N + kWordBits) / kWordBits * sizeof(Word)>;
  static void* takePooled(size_type n) {
    switch (n) {
      case 193: return ArrayPool<193>::takeKept();
      case 389: return ArrayPool<389>::takeKept();
      case 769: return ArrayPool<769>::takeKept();
      case 1543: return ArrayPool<1543>::takeKept();
      case 3079: return ArrayPool<3079>::takeKept();
      case 6151: return ArrayPool<6151>::takeKept();
      default: return nullptr;
    }
  }
  // Whether an array of n buckets went back to its pool.
  static bool givePooled(void* p, size_type n) {
    switch (n) {
      case 193: ArrayPool<193>::give(p); return true;
      case 389: ArrayPool<389>::give(p); return true;
      case 769: ArrayPool<769>::give(p); return true;
      case 1543: ArrayPool<1543>::give(p); return true;
      case 3079: ArrayPool<3079>::give(p); return true;
      case 6151: ArrayPool<6151>::give(p); return true;
      default: return false;
    }
  }

  // The bitmap of an array of n buckets (and the empty one past them).
  static Word* bitmapOf(Node** b, size_type n) { return reinterpret_cast<Word*>(b + n + 1); }
  static void setEnd(Word* used, size_type n) { used[n / kWordBits] |= Word(1) << (n % kWordBits); }

  // A bucket array and bitmap of nbuckets_ buckets, empty, with the bit
  // past the last bucket set. Arrays are zeroed again before they are given
  // back, so a pooled one needs only that bit.
  void takeBuckets() {
    void* p = takePooled(nbuckets_);
    if (p == nullptr) {
      const size_type bytes = blockBytes(nbuckets_);
      p = ::operator new(bytes);
      std::memset(p, 0, bytes);
    }
    buckets_ = static_cast<Node**>(p);
    used_ = bitmapOf(buckets_, nbuckets_);
    setEnd(used_, nbuckets_);
  }
  // A bucket array, empty, goes back with its bitmap zeroed.
  static void giveBuckets(Node** b, size_type n) {
    if (b == nullptr) return;
    bitmapOf(b, n)[n / kWordBits] = 0;
    if (!givePooled(b, n)) ::operator delete(b);
  }

  // The first entry of the first bucket in use from bucket b on.
  Node* firstFrom(size_type b) const { return buckets_ == nullptr ? nullptr : nextFrom(b); }
  // The same for a map with buckets, b at most nbuckets_: the bit past the
  // last bucket ends the search on the empty bucket there.
  Node* nextFrom(size_type b) const {
    size_type w = b / kWordBits;
    Word bits = used_[w] & (~Word(0) << (b % kWordBits));
    while (bits == 0) bits = used_[++w];
    return buckets_[w * kWordBits + static_cast<size_type>(__builtin_ctzll(bits))];
  }

  // For this map empty and of its first bucket count: the entries of
  // `entries`, unlinked, laid out as inserting them one by one in that order
  // would lay them out.
  void layOut(const std::vector<Node*>& entries) {
    const copy_layout::Layout& l = copy_layout::layoutFor(
        entries.size(), nbuckets_, [&entries](size_type i) { return entries[i]->hash; });
    if (buckets_ != nullptr && nbuckets_ != l.buckets) {
      giveBuckets(buckets_, nbuckets_);
      buckets_ = nullptr;
    }
    nbuckets_ = l.buckets;
    if (buckets_ == nullptr) takeBuckets();
    size_type current = nbuckets_;
    Node** tail = nullptr;
    Node* last = nullptr;
    for (std::uint32_t i : l.order) {
      Node* n = entries[i];
      const size_type b = n->hash % nbuckets_;
      if (b != current) {
        current = b;
        tail = &buckets_[b];
        used_[b / kWordBits] |= Word(1) << (b % kWordBits);
      }
      n->next = nullptr;
      *tail = n;
      tail = &n->next;
      last = follow(last, n);
    }
    size_ = entries.size();
    threaded_ = true;
  }

  Node* findNode(const key_type& k) const {
    if (buckets_ == nullptr || size_ == 0) return nullptr;
    for (Node* n = buckets_[bucketOf(k)]; n != nullptr; n = n->next)
      if (key_equal()(n->val.first, k)) return n;
    return nullptr;
  }

  // A new entry at the head of bucket b.
  Node* link(size_type b, size_type h, const value_type& v) {
    Node* n = new (BlockPool<sizeof(Node)>::take()) Node{buckets_[b], nullptr, h, v};
    buckets_[b] = n;
    used_[b / kWordBits] |= Word(1) << (b % kWordBits);
    ++size_;
    threaded_ = false;
    return n;
  }

  // Takes n out of bucket b, where `before` precedes it (null for the
  // bucket's head). Out of a bucket's middle it leaves the order threaded.
  void unlink(Node* before, Node* n, size_type b) {
    if (before != nullptr) {
      before->next = n->next;
      before->succ = n->succ;
    } else {
      buckets_[b] = n->next;
      threaded_ = false;
    }
    if (buckets_[b] == nullptr) used_[b / kWordBits] &= ~(Word(1) << (b % kWordBits));
    destroy(n);
    --size_;
  }

  // The entry after n in the order of iteration; null after the last.
  Node* after(const Node* n) const {
    if (threaded_) return n->succ;
    return n->next != nullptr ? n->next : nextFrom(n->hash % nbuckets_ + 1);
  }
  // n follows last in the order; n is the last so far.
  static Node* follow(Node* last, Node* n) {
    if (last != nullptr) last->succ = n;
    n->succ = nullptr;
    return n;
  }
  // Links every entry to its successor, unless they are linked already.
  void thread() const {
    if (threaded_) return;
    Node* last = nullptr;
    if (buckets_ != nullptr)
      for (size_type w = 0; w < words(nbuckets_ + 1); ++w)
        for (Word bits = used_[w]; bits != 0; bits &= bits - 1) {
          const size_type b = w * kWordBits + static_cast<size_type>(__builtin_ctzll(bits));
          for (Node* n = buckets_[b]; n != nullptr; n = n->next) last = follow(last, n);
        }
    threaded_ = true;
  }

  static void destroy(Node* n) {
    n->~Node();
    BlockPool<sizeof(Node)>::give(n);
  }

  std::pair<iterator, bool> insertNoResize(const value_type& v) { return insertNoResize(v, hasher()(v.first)); }
  std::pair<iterator, bool> insertNoResize(const value_type& v, size_type h) {
    const size_type b = h % nbuckets_;
    for (Node* n = buckets_[b]; n != nullptr; n = n->next)
      if (key_equal()(n->val.first, v.first)) return std::make_pair(iterator(n, this), false);
    return std::make_pair(iterator(link(b, h, v), this), true);
  }

  template <class It>
  void insertRange(It first, It last, std::forward_iterator_tag) {
    size_type n = static_cast<size_type>(std::distance(first, last));
    resize(size_ + n);
    for (; n > 0; --n, ++first) insertNoResize(*first);
  }
  template <class It>
  void insertRange(It first, It last, std::input_iterator_tag) {
    for (; first != last; ++first) insert(*first);
  }

  // Every bucket of o in the same order, in a bucket array of o's size.
  void copyFrom(const OrderedHash& o) {
    if (o.buckets_ == nullptr || o.size_ == 0) return;
    takeBuckets();
    Node* last = nullptr;
    for (size_type w = 0; w < words(nbuckets_ + 1); ++w) {
      used_[w] = o.used_[w];
      for (Word bits = o.used_[w]; bits != 0; bits &= bits - 1) {
        const size_type b = w * kWordBits + static_cast<size_type>(__builtin_ctzll(bits));
        Node** tail = &buckets_[b];
        for (const Node* s = o.buckets_[b]; s != nullptr; s = s->next) {
          *tail = new (BlockPool<sizeof(Node)>::take()) Node{nullptr, nullptr, s->hash, s->val};
          last = follow(last, *tail);
          tail = &(*tail)->next;
        }
      }
    }
    size_ = o.size_;
    threaded_ = true;
  }

  // Releases every entry; the buckets stay, empty. A threaded map with an
  // entry for every few buckets is walked along its links and its buckets
  // and bitmap cleared whole.
  void dropNodes() {
    if (buckets_ == nullptr) return;
    if (threaded_ && size_ * 4 >= nbuckets_) {
      for (Node* n = firstFrom(0); n != nullptr;) {
        Node* next = n->succ;
        destroy(n);
        n = next;
      }
      std::memset(buckets_, 0, nbuckets_ * sizeof(Node*));
      std::memset(used_, 0, words(nbuckets_ + 1) * sizeof(Word));
      setEnd(used_, nbuckets_);
      return;
    }
    for (size_type w = 0; w < words(nbuckets_ + 1); ++w) {
      for (Word bits = used_[w]; bits != 0; bits &= bits - 1) {
        const size_type b = w * kWordBits + static_cast<size_type>(__builtin_ctzll(bits));
        for (Node* n = buckets_[b]; n != nullptr;) {
          Node* next = n->next;
          destroy(n);
          n = next;
        }
        buckets_[b] = nullptr;
      }
      used_[w] = 0;
    }
    setEnd(used_, nbuckets_);
    threaded_ = true;
  }

  void release() {
    dropNodes();
    giveBuckets(buckets_, nbuckets_);
    buckets_ = nullptr;
    used_ = nullptr;
    size_ = 0;
  }

  mutable bool threaded_ = true;  // every entry's succ is the next in the order of iteration
  Node** buckets_ = nullptr;     // null until the first entry
  Word* used_ = nullptr;      // a bit per bucket that holds an entry
  size_type nbuckets_;
  size_type size_ = 0;
};

template <class K, class V, class H, class E>
void swap(OrderedHash<K, V, H, E>& a, OrderedHash<K, V, H, E>& b) noexcept {
  a.swap(b);
}
