// A number for each of a set of pointers, in one flat table (open
// addressing): sets of a million objects make no node for each.
//
// The table is the storing archive's map of objects at a save's peak, so
// its slots are kept small: a pointer that lies within 16 GB of the first
// one stored, at an address that is a multiple of 8 (any object the heap
// hands out, near the others), is kept as its distance from that one in
// 8-byte units, 32 bits, beside its 32-bit number; any other pointer (a
// class description in the program's data, an object far away) in a second
// table of whole pointers. The table holds a number of slots that need not
// be a power of two, at most three quarters full.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sq5 {

// Pointers near a base kept in 32 bits: one that lies within 16 GB of the
// base, at an address that is a multiple of 8, as its distance from it in
// 8-byte units (-2^31 to 2^31 - 2, shifted to 0 .. 2^32 - 2); kNotNear for
// any other.
class NearPointers {
 public:
  static constexpr uint32_t kNotNear = UINT32_MAX;
  void SetBase(const void* p) { base_ = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{7}; }
  uint32_t Encode(const void* p) const {
    const uintptr_t bits = reinterpret_cast<uintptr_t>(p);
    if ((bits & 7) != 0) return kNotNear;
    const uint64_t units = static_cast<uint64_t>(static_cast<int64_t>(bits - base_) >> 3) + (uint64_t{1} << 31);
    return units < kNotNear ? static_cast<uint32_t>(units) : kNotNear;
  }
  void* Decode(uint32_t units) const {
    return reinterpret_cast<void*>(base_ + (uintptr_t{units} << 3) - (uintptr_t{1} << 34));
  }

 private:
  uintptr_t base_ = 0;
};

class PointerIndexes {
 public:
  // Room for `count` pointers without growing.
  void Reserve(size_t count) {
    const size_t size = SlotsFor(count);
    if (size > slots_.size()) Rehash(size);
  }
  // The index of a pointer, or null when it has none yet.
  const uint32_t* Find(const void* key) const {
    uint32_t near = 0;
    if (!Near(key, near)) return far_ != nullptr ? far_->Find(key) : nullptr;
    if (slots_.empty()) return nullptr;
    for (size_t at = Slot(key);; at = Next(at)) {
      if (slots_[at].key == near) return &slots_[at].value;
      if (slots_[at].key == kEmpty) return nullptr;
    }
  }
  // Gives a pointer (not null, without an index) its index.
  void Add(const void* key, uint32_t value) {
    if (!haveBase_) {
      near_.SetBase(key);
      haveBase_ = true;
    }
    uint32_t near = 0;
    if (!Near(key, near)) {
      if (far_ == nullptr) far_ = std::make_unique<Far>();
      far_->Add(key, value);
      return;
    }
    if (4 * (count_ + 1) > 3 * slots_.size()) Rehash(std::max<size_t>(64, 2 * slots_.size()));
    Put(near, value, Slot(key));
  }

 private:
  static constexpr uint32_t kEmpty = NearPointers::kNotNear;  // no near key has it
  struct Entry {
    uint32_t key;  // kEmpty: a free slot
    uint32_t value;
  };

  // The whole pointers that are not near the first.
  class Far {
   public:
    const uint32_t* Find(const void* key) const {
      if (keys_.empty()) return nullptr;
      for (size_t at = Hash(key) & (keys_.size() - 1);; at = (at + 1) & (keys_.size() - 1)) {
        if (keys_[at] == key) return &values_[at];
        if (keys_[at] == nullptr) return nullptr;
      }
    }
    void Add(const void* key, uint32_t value) {
      if (4 * (count_ + 1) > 3 * keys_.size()) {
        std::vector<const void*> keys(std::max<size_t>(16, 2 * keys_.size()), nullptr);
        std::vector<uint32_t> values(keys.size());
        keys.swap(keys_);
        values.swap(values_);
        count_ = 0;
        for (size_t i = 0; i < keys.size(); ++i)
          if (keys[i] != nullptr) Add(keys[i], values[i]);
      }
      size_t at = Hash(key) & (keys_.size() - 1);
      while (keys_[at] != nullptr) at = (at + 1) & (keys_.size() - 1);
      keys_[at] = key;
      values_[at] = value;
      ++count_;
    }

   private:
    static size_t Hash(const void* key) {
      return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    std::vector<const void*> keys_;
    std::vector<uint32_t> values_;
    size_t count_ = 0;
  };

  static size_t SlotsFor(size_t count) { return std::max<size_t>(64, count + count / 3 + 1); }

  // The pointer as its distance from the first one, when it is near.
  bool Near(const void* key, uint32_t& near) const {
    if (!haveBase_) return false;
    near = near_.Encode(key);
    return near != NearPointers::kNotNear;
  }

  // The pointers of one kilobyte of memory take neighbouring slots from a
  // place the kilobyte's number is hashed to: objects made one after the
  // other and looked up in about that order share the table's cache
  // lines, instead of each costing a miss. (Larger runs, of a 4 KB page,
  // crowd into each other when a million small objects are stored.)
  size_t Slot(const void* key) const {
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    const uint64_t run = (((bits >> 10) * 0x9E3779B97F4A7C15ull) >> 32) * slots_.size() >> 32;
    const size_t at = static_cast<size_t>(run + ((bits & 0x3FF) >> 4));
    return at >= slots_.size() ? at - slots_.size() : at;
  }
  size_t Next(size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }

  void Put(uint32_t near, uint32_t value, size_t at) {
    while (slots_[at].key != kEmpty) at = Next(at);
    slots_[at] = Entry{near, value};
    ++count_;
  }

  void Rehash(size_t size) {
    std::vector<Entry> table(size, Entry{kEmpty, 0});
    table.swap(slots_);
    count_ = 0;
    for (const Entry& e : table) {
      if (e.key == kEmpty) continue;
      Put(e.key, e.value, Slot(near_.Decode(e.key)));
    }
  }

  std::vector<Entry> slots_;
  size_t count_ = 0;
  NearPointers near_;  // from the first pointer added
  bool haveBase_ = false;
  std::unique_ptr<Far> far_;
};

}  // namespace sq5
