// An array of plain values with the std::vector interface that the element
// classes' fields are used through, made for the many short arrays of a
// pattern: up to N values are kept inside the object itself (no heap block),
// and the object is only as large as that room plus a 32-bit size.
//
// A pattern of small elements (a plot's strokes of 2-4 needle drops) holds
// hundreds of thousands of such arrays, most of them empty or of a few
// values; as std::vector each costs a 24-byte header and a heap block with
// the allocator's overhead besides its values.
//
// Layout: the room for N values (at least a pointer's 8 bytes), then the
// size. A longer array lives in a heap block whose first 8 bytes hold its
// capacity; the room then holds the pointer to its values (its lowest bit,
// zero in the pointer, set when the block was cut from an arena's chunk). The object is
// 4-byte aligned unless its inline values need more (pointers), so that it
// packs with the 32-bit fields beside it. N = 0: no inline values, the
// smallest form (12 bytes) of an array that is usually empty.
//
// Values are trivially copyable (moved with memcpy). Iterators are plain
// pointers, invalidated as std::vector's are; sizes stay below 2^31.
//
// While an sq5::ArrayArena is open on a thread (a pattern's load), the heap
// blocks that thread's arrays take come from a few large chunks instead of
// one allocation each (see ArrayArena below).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace sq5 {

// The heap blocks of SmallVector's longer arrays, taken during a pattern's
// load from a few large chunks: a load of a million needle drops otherwise
// makes and later frees thousands of blocks one by one.
//
// While an arena is open, every block that SmallVector takes on this thread
// (an array's reserve or growth) is cut from the arena's newest chunk. A
// chunk is made when the one before is full, of the largest power of two
// within an eighth of the bytes asked of the arena so far, from 16 KB to
// 1 MB, so that the newest chunk's unused end is a small part of the
// arrays. A block larger than an eighth of its chunk is a heap block of
// its own, as is every block when no arena is open. A chunk counts the
// blocks cut from it that are still in use: an array freed, or grown into
// a new block, gives its block back to the count only (the chunk is found
// from the block's address in a table of the chunks, the block's own
// memory not read), and the chunk is freed with the last of its blocks, on
// whatever thread. Closing the arena leaves its blocks with their arrays. Opened by default
// only in builds without AddressSanitizer, so that a use after free of an
// array is still found there; `enabled` opens it in any build (tests).
class ArrayArena {
 public:
  ArrayArena();
  explicit ArrayArena(bool enabled);
  ~ArrayArena();
  ArrayArena(const ArrayArena&) = delete;
  ArrayArena& operator=(const ArrayArena&) = delete;

  // Whether ArrayArena() opens (builds without AddressSanitizer).
  static bool OpenByDefault();
  // The chunks this arena made.
  size_t ChunkCount() const { return chunks_; }
  // Chunks of any arena in use now (blocks not yet freed), for tests.
  static size_t LiveChunks();

  static constexpr size_t kFirstChunkBytes = size_t(16) << 10;
  static constexpr size_t kLargestChunkBytes = size_t(1) << 20;

  // (SmallVector's blocks.) A block of `bytes`, 8-byte aligned; *origin is
  // 0 for a heap block of its own, 1 for one cut from a chunk. Null when
  // memory runs out.
  static unsigned char* NewBlock(size_t bytes, unsigned* origin) noexcept;
  static void DeleteBlock(unsigned char* block, unsigned origin) noexcept;

  // While one is open on a thread, the blocks freed on it are taken off
  // their chunk's count a run at a time: a run of blocks of one chunk (a
  // document's arrays, freed in the order they were read) costs one look
  // into the chunk table and one atomic step, not one of each per block.
  // A chunk whose last block was freed goes when its run ends (at the
  // latest when the outermost FreeRun closes).
  class FreeRun {
   public:
    FreeRun() noexcept;
    ~FreeRun();
    FreeRun(const FreeRun&) = delete;
    FreeRun& operator=(const FreeRun&) = delete;
  };

 private:
  unsigned char* Cut(size_t bytes) noexcept;
  void LeaveChunk() noexcept;

  ArrayArena* outer_ = nullptr;  // the arena open before this one on the thread
  bool open_ = false;
  unsigned char* chunk_ = nullptr;  // the newest chunk
  size_t used_ = 0;                 // its bytes cut
  size_t chunkBytes_ = 0;           // its size
  size_t asked_ = 0;                // bytes of the blocks asked for
  size_t chunks_ = 0;
};

template <class T, unsigned N>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T>, "values are moved bitwise");
  static_assert(alignof(T) <= 8, "the heap block's header keeps 8-byte alignment");

  static constexpr size_t kRoomBytes = N * sizeof(T) > sizeof(void*) ? N * sizeof(T) : sizeof(void*);
  static constexpr size_t kAlign = (N == 0 || alignof(T) < 4) ? 4 : alignof(T);
  static constexpr uint32_t kHeapBit = 0x80000000u;
  static constexpr size_t kHeader = 8;  // the heap block's capacity, before its values

 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  // Values kept without a heap block.
  static constexpr size_t kInline = N == 0 ? 0 : kRoomBytes / sizeof(T);

  SmallVector() = default;
  explicit SmallVector(size_t count) { resize(count); }
  SmallVector(size_t count, const T& value) { assign(count, value); }
  SmallVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
  SmallVector(It first, It last) {
    assign(first, last);
  }
  SmallVector(const std::vector<T>& values) { assign(values.begin(), values.end()); }  // NOLINT
  SmallVector(const SmallVector& other) { assign(other.begin(), other.end()); }
  SmallVector(SmallVector&& other) noexcept { Take(other); }
  ~SmallVector() { Free(); }

  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      Free();
      Take(other);
    }
    return *this;
  }
  SmallVector& operator=(const std::vector<T>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  SmallVector& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }

  // A std::vector of the same values, for code that works on one. The
  // conversion makes a copy: a function that only reads the values takes
  // them as a template parameter (or a pointer and a size) instead.
  std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }
  operator std::vector<T>() const { return ToVector(); }  // NOLINT(google-explicit-constructor)

  void assign(size_t count, const T& value) {
    const T copy = value;
    clear();
    reserve(count);
    std::fill_n(data(), count, copy);
    SetSize(count);
  }
  template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
  void assign(It first, It last) {
    if (IsOwnRange(first, last)) {
      std::vector<T> copy(first, last);
      assign(copy.begin(), copy.end());
      return;
    }
    clear();
    insert(end(), first, last);
  }
  void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

  size_t size() const { return size_ & ~kHeapBit; }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return IsHeap() ? HeapCapacity() : kInline; }
  static constexpr size_t max_size() { return kHeapBit - 1; }

  T* data() { return IsHeap() ? HeapValues() : RoomValues(); }
  const T* data() const { return IsHeap() ? HeapValues() : RoomValues(); }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& at(size_t i) {
    if (i >= size()) throw std::out_of_range("SmallVector::at");
    return data()[i];
  }
  const T& at(size_t i) const {
    if (i >= size()) throw std::out_of_range("SmallVector::at");
    return data()[i];
  }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  const_reverse_iterator crbegin() const { return rbegin(); }
  const_reverse_iterator crend() const { return rend(); }

  void reserve(size_t count) {
    if (count > capacity()) Reallocate(count);
  }
  // Back into the object's own room when the values fit there, else into a
  // heap block of exactly their number.
  void shrink_to_fit() {
    if (!IsHeap()) return;
    const size_t n = size();
    if (n <= kInline) {
      T* heap = HeapValues();
      const unsigned origin = Origin();  // (the room is overwritten next)
      if (n > 0) std::memcpy(static_cast<void*>(room_), heap, n * sizeof(T));
      ArrayArena::DeleteBlock(reinterpret_cast<unsigned char*>(heap) - kHeader, origin);
      size_ = uint32_t(n);
    } else if (n < HeapCapacity()) {
      Reallocate(n);
    }
  }
  void clear() { SetSize(0); }

  void resize(size_t count) { resize(count, T{}); }
  void resize(size_t count, const T& value) {
    const size_t n = size();
    if (count > n) {
      const T copy = value;
      reserve(Grown(count));
      std::fill(data() + n, data() + count, copy);
    }
    SetSize(count);
  }

  // `count` values appended from their bytes as stored (any alignment, not
  // within this array): one memcpy where an insert from an iterator over
  // the bytes copies value by value.
  void AppendBytes(const void* bytes, size_t count) {
    const size_t n = size();
    if (count == 0) return;
    if (count > max_size() - n) throw std::length_error("SmallVector: too many values");
    if (n + count > capacity()) Reallocate(Grown(n + count));
    std::memcpy(static_cast<void*>(data() + n), bytes, count * sizeof(T));
    SetSize(n + count);
  }

  // The values replaced by `count` values from their bytes as stored (any
  // alignment, not within this array), as clear(), reserve(count) and
  // AppendBytes do, in one step; `readable` bytes (at least the values')
  // may be read at `bytes`. Values that fit the object's own room, when
  // that much is readable, are copied with the whole room: a copy of a
  // fixed size, a few moves where one of the values' size calls memcpy.
  // (The room's bytes beyond the values are never read.)
  [[gnu::always_inline]] void AssignBytes(const void* bytes, size_t count, size_t readable) {
    if (N != 0 && count <= kInline && !IsHeap() && readable >= kRoomBytes) {
      std::memcpy(room_, bytes, kRoomBytes);
      size_ = uint32_t(count);
      return;
    }
    AssignBytesAnywhere(bytes, count);
  }

  void push_back(const T& value) {
    const T copy = value;  // value may be one of ours, moved by the growth
    const size_t n = size();
    if (n == capacity()) Reallocate(Grown(n + 1));
    data()[n] = copy;
    SetSize(n + 1);
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    push_back(T(std::forward<Args>(args)...));
    return back();
  }
  void pop_back() { SetSize(size() - 1); }

  iterator insert(const_iterator at, const T& value) {
    const T copy = value;
    const size_t i = size_t(at - begin());
    OpenGap(i, 1);
    data()[i] = copy;
    return begin() + i;
  }
  iterator insert(const_iterator at, size_t count, const T& value) {
    const T copy = value;
    const size_t i = size_t(at - begin());
    OpenGap(i, count);
    std::fill_n(data() + i, count, copy);
    return begin() + i;
  }
  template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
  iterator insert(const_iterator at, It first, It last) {
    const size_t i = size_t(at - begin());
    using Category = typename std::iterator_traits<It>::iterator_category;
    if constexpr (!std::is_base_of_v<std::forward_iterator_tag, Category>) {
      std::vector<T> copy(first, last);
      return insert(begin() + i, copy.begin(), copy.end());
    } else {
      if (IsOwnRange(first, last)) {
        std::vector<T> copy(first, last);
        return insert(begin() + i, copy.begin(), copy.end());
      }
      const size_t count = size_t(std::distance(first, last));
      OpenGap(i, count);
      std::copy(first, last, data() + i);
      return begin() + i;
    }
  }
  iterator insert(const_iterator at, std::initializer_list<T> values) {
    return insert(at, values.begin(), values.end());
  }
  template <class... Args>
  iterator emplace(const_iterator at, Args&&... args) {
    return insert(at, T(std::forward<Args>(args)...));
  }

  iterator erase(const_iterator at) { return erase(at, at + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const size_t i = size_t(first - begin());
    const size_t count = size_t(last - first);
    const size_t n = size();
    if (count > 0) {
      T* values = data();
      std::memmove(static_cast<void*>(values + i), values + i + count, (n - i - count) * sizeof(T));
      SetSize(n - count);
    }
    return begin() + i;
  }

  void swap(SmallVector& other) noexcept {
    SmallVector was(std::move(other));
    other = std::move(*this);
    *this = std::move(was);
  }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const SmallVector& a, const SmallVector& b) { return !(a == b); }
  friend bool operator==(const SmallVector& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::vector<T>& a, const SmallVector& b) { return b == a; }
  friend bool operator!=(const SmallVector& a, const std::vector<T>& b) { return !(a == b); }
  friend bool operator!=(const std::vector<T>& a, const SmallVector& b) { return !(b == a); }

 private:
  bool IsHeap() const { return (size_ & kHeapBit) != 0; }
  void SetSize(size_t n) { size_ = uint32_t(n) | (size_ & kHeapBit); }

  T* RoomValues() { return reinterpret_cast<T*>(room_); }
  const T* RoomValues() const { return reinterpret_cast<const T*>(room_); }
  uintptr_t HeapWord() const {
    uintptr_t word;
    std::memcpy(&word, room_, sizeof word);
    return word;
  }
  T* HeapValues() const { return reinterpret_cast<T*>(HeapWord() & ~uintptr_t(1)); }
  unsigned Origin() const { return unsigned(HeapWord() & 1); }  // see ArrayArena::NewBlock
  size_t HeapCapacity() const {
    uint64_t capacity;
    std::memcpy(&capacity, reinterpret_cast<const unsigned char*>(HeapValues()) - kHeader, sizeof capacity);
    return size_t(capacity);
  }

  // The capacity for `needed` values as std::vector grows: at least double.
  size_t Grown(size_t needed) const {
    const size_t have = capacity();
    if (needed <= have) return have;
    if (needed > max_size()) throw std::length_error("SmallVector: too many values");
    const size_t doubled = have > max_size() / 2 ? max_size() : 2 * have;
    return std::max(needed, doubled);
  }

  // Moves the values into a heap block of room for `count` (>= size()).
  void Reallocate(size_t count) {
    if (count > max_size()) throw std::length_error("SmallVector: too many values");
    unsigned origin = 0;
    unsigned char* block = ArrayArena::NewBlock(kHeader + count * sizeof(T), &origin);
    if (block == nullptr) throw std::bad_alloc();
    const uint64_t capacity = count;
    std::memcpy(block, &capacity, sizeof capacity);
    T* values = reinterpret_cast<T*>(block + kHeader);
    const size_t n = size();
    if (n > 0) std::memcpy(static_cast<void*>(values), data(), n * sizeof(T));
    Free();
    const uintptr_t word = reinterpret_cast<uintptr_t>(values) | uintptr_t(origin);
    std::memcpy(room_, &word, sizeof word);
    size_ = uint32_t(n) | kHeapBit;
  }

  // AssignBytes for values beyond the room, or into a heap block (out of
  // line: the common case above stays a few instructions where it is used).
  [[gnu::noinline]] void AssignBytesAnywhere(const void* bytes, size_t count) {
    clear();
    if (count > capacity()) Reallocate(count);
    if (count > 0) std::memcpy(static_cast<void*>(data()), bytes, count * sizeof(T));
    SetSize(count);
  }

  // Room for `count` values at i, the later ones moved up.
  void OpenGap(size_t i, size_t count) {
    const size_t n = size();
    if (count == 0) return;
    if (count > max_size() - n) throw std::length_error("SmallVector: too many values");
    if (n + count > capacity()) Reallocate(Grown(n + count));
    T* values = data();
    std::memmove(static_cast<void*>(values + i + count), values + i, (n - i) * sizeof(T));
    SetSize(n + count);
  }

  void Free() {
    if (IsHeap()) ArrayArena::DeleteBlock(reinterpret_cast<unsigned char*>(HeapValues()) - kHeader, Origin());
    size_ = 0;
  }
  void Take(SmallVector& other) {
    std::memcpy(room_, other.room_, sizeof room_);
    size_ = other.size_;
    other.size_ = 0;
  }

  template <class It>
  bool IsOwnRange(It first, It last) const {
    if constexpr (std::is_convertible_v<It, const T*>) {
      const T* p = first;
      (void)last;
      return !empty() && std::less_equal<const T*>()(begin(), p) && std::less<const T*>()(p, end());
    } else {
      return false;
    }
  }

  alignas(kAlign) unsigned char room_[kRoomBytes];
  uint32_t size_ = 0;  // the top bit: the values are in a heap block
};

}  // namespace sq5
