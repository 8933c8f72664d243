// A number for each of a set of pointers, in one flat table (open
// addressing): sets of a million objects make no node for each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sq5 {

class PointerIndexes {
 public:
  // Room for `count` pointers without growing (the table is kept at most
  // three quarters full).
  void Reserve(size_t count) {
    size_t size = 64;
    while (3 * size < 4 * count) size *= 2;
    if (size > keys_.size()) Rehash(size);
  }
  // The index of a pointer, or null when it has none yet.
  const uint32_t* Find(const void* key) const {
    if (keys_.empty()) return nullptr;
    for (size_t at = Slot(key);; at = (at + 1) & (keys_.size() - 1)) {
      if (keys_[at] == key) return &values_[at];
      if (keys_[at] == nullptr) return nullptr;
    }
  }
  // Gives a pointer (not null, without an index) its index.
  void Add(const void* key, uint32_t value) {
    if (4 * (count_ + 1) > 3 * keys_.size()) Rehash(std::max<size_t>(64, 2 * keys_.size()));
    size_t at = Slot(key);
    while (keys_[at] != nullptr) at = (at + 1) & (keys_.size() - 1);
    keys_[at] = key;
    values_[at] = value;
    ++count_;
  }

 private:
  // The pointers of one kilobyte of memory take neighbouring slots from a
  // place the kilobyte's number is hashed to: objects made one after the
  // other and looked up in about that order share the table's cache
  // lines, instead of each costing a miss. (Larger runs, of a 4 KB page,
  // crowd into each other when a million small objects are stored.)
  size_t Slot(const void* key) const {
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    const uint64_t run = ((bits >> 10) * 0x9E3779B97F4A7C15ull) >> 32;
    return static_cast<size_t>(run + ((bits & 0x3FF) >> 4)) & (keys_.size() - 1);
  }
  void Rehash(size_t size) {
    std::vector<const void*> keys(size, nullptr);
    std::vector<uint32_t> values(size);
    keys.swap(keys_);
    values.swap(values_);
    count_ = 0;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != nullptr) Add(keys[i], values[i]);
  }
  std::vector<const void*> keys_;
  std::vector<uint32_t> values_;
  size_t count_ = 0;
};

}  // namespace sq5
