// The nearest-next order of imported shapes without a scan of every
// remaining shape per step: the shapes' two ends in a k-d tree that finds
// the end with the smallest distance key from a point, taking the shape
// earliest in the list among equal keys, and from which a shape's ends are
// removed in logarithmic time.
//
// The key is the caller's: any distance measure that never decreases as a
// point moves away on either axis (the DXF import's rounded distance, the
// PLT import's squared distance). `lowerBound` gives a key no larger than
// that of any point at least (dx, dy) away on the two axes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "kernel/kernel_types.h"

namespace sq5 {

template <class Key, class Bound>
class NearestEnds {
 public:
  // ends[i] holds the two ends (start, end) of shape i.
  NearestEnds(const std::vector<std::pair<IntPoint, IntPoint>>& ends, Key key, Bound lowerBound)
      : key_(key), bound_(lowerBound) {
    entries_.reserve(ends.size() * 2);
    for (size_t i = 0; i < ends.size(); ++i) {
      entries_.push_back(Entry{ends[i].first, static_cast<uint32_t>(i)});
      entries_.push_back(Entry{ends[i].second, static_cast<uint32_t>(i)});
    }
    nodes_.resize(entries_.size());
    Build(0, entries_.size());
    where_.assign(ends.size() * 2, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
      const size_t slot = size_t{entries_[i].shape} * 2;
      where_[where_[slot] == 0 ? slot : slot + 1] = i + 1;
    }
  }

  // The shape with the smallest key of an end from `at` (the earliest
  // shape among equal keys); false when every shape was removed.
  bool Nearest(IntPoint at, size_t* shape) {
    best_ = Best{};
    Search(0, entries_.size(), at);
    if (!best_.found) return false;
    *shape = best_.shape;
    return true;
  }

  // Removes both ends of a shape.
  void Remove(size_t shape) {
    for (size_t k = 0; k < 2; ++k) {
      const size_t at = where_[shape * 2 + k];
      if (at != 0) Kill(0, entries_.size(), at - 1);
    }
  }

 private:
  struct Entry {
    IntPoint p;
    uint32_t shape;
  };
  struct Node {
    IntPoint lo, hi;            // box of the entries below
    uint32_t alive = 0;         // entries below still there
    uint32_t first = UINT32_MAX;  // the smallest shape number among them
    uint8_t axis = 0;
    bool dead = false;          // the entry at this node was removed
  };
  struct Best {
    bool found = false;
    decltype(std::declval<Key>()(IntPoint{}, IntPoint{})) key{};
    uint32_t shape = UINT32_MAX;
  };

  void Build(size_t b, size_t e) {
    if (b >= e) return;
    IntPoint lo = entries_[b].p, hi = entries_[b].p;
    for (size_t i = b; i < e; ++i) {
      lo = IntPoint{std::min(lo.x, entries_[i].p.x), std::min(lo.y, entries_[i].p.y)};
      hi = IntPoint{std::max(hi.x, entries_[i].p.x), std::max(hi.y, entries_[i].p.y)};
    }
    // Split along the wider side of the box.
    const uint8_t axis = int64_t{hi.x} - lo.x >= int64_t{hi.y} - lo.y ? 0 : 1;
    const size_t mid = b + (e - b) / 2;
    // One comparison per axis: the axis is not chosen again for each pair.
    const auto first = entries_.begin() + static_cast<ptrdiff_t>(b);
    const auto nth = entries_.begin() + static_cast<ptrdiff_t>(mid);
    const auto last = entries_.begin() + static_cast<ptrdiff_t>(e);
    if (axis == 0)
      std::nth_element(first, nth, last, [](const Entry& l, const Entry& r) {
        return l.p.x < r.p.x || (l.p.x == r.p.x && l.shape < r.shape);
      });
    else
      std::nth_element(first, nth, last, [](const Entry& l, const Entry& r) {
        return l.p.y < r.p.y || (l.p.y == r.p.y && l.shape < r.shape);
      });
    Build(b, mid);
    Build(mid + 1, e);
    Node& n = nodes_[mid];
    n.lo = lo;
    n.hi = hi;
    n.axis = axis;
    Update(b, e);
  }

  // Count and smallest shape of the subtree over [b, e), from its children.
  void Update(size_t b, size_t e) {
    const size_t mid = b + (e - b) / 2;
    Node& n = nodes_[mid];
    n.alive = n.dead ? 0 : 1;
    n.first = n.dead ? UINT32_MAX : entries_[mid].shape;
    for (const auto& [cb, ce] : {std::pair{b, mid}, std::pair{mid + 1, e}}) {
      if (cb >= ce) continue;
      const Node& c = nodes_[cb + (ce - cb) / 2];
      n.alive += c.alive;
      n.first = std::min(n.first, c.first);
    }
  }

  void Kill(size_t b, size_t e, size_t index) {
    if (b >= e) return;
    const size_t mid = b + (e - b) / 2;
    if (index == mid) {
      nodes_[mid].dead = true;
    } else if (index < mid) {
      Kill(b, mid, index);
    } else {
      Kill(mid + 1, e, index);
    }
    Update(b, e);
  }

  // Whether a candidate (key, shape) beats the best so far.
  template <class K>
  bool Better(const K& key, uint32_t shape) const {
    return !best_.found || key < best_.key || (key == best_.key && shape < best_.shape);
  }

  void Search(size_t b, size_t e, IntPoint at) {
    if (b >= e) return;
    const size_t mid = b + (e - b) / 2;
    const Node& n = nodes_[mid];
    if (n.alive == 0) return;
    if (best_.found) {
      const int64_t gx = std::max<int64_t>({0, int64_t{n.lo.x} - at.x, int64_t{at.x} - n.hi.x});
      const int64_t gy = std::max<int64_t>({0, int64_t{n.lo.y} - at.y, int64_t{at.y} - n.hi.y});
      const auto bound = bound_(gx, gy);
      if (best_.key < bound || (!(bound < best_.key) && best_.shape <= n.first)) return;
    }
    if (!n.dead) {
      const auto key = key_(at, entries_[mid].p);
      if (Better(key, entries_[mid].shape)) best_ = Best{true, key, entries_[mid].shape};
    }
    const int32_t split = n.axis == 0 ? entries_[mid].p.x : entries_[mid].p.y;
    const int32_t here = n.axis == 0 ? at.x : at.y;
    if (here < split) {
      Search(b, mid, at);
      Search(mid + 1, e, at);
    } else {
      Search(mid + 1, e, at);
      Search(b, mid, at);
    }
  }

  Key key_;
  Bound bound_;
  std::vector<Entry> entries_;
  std::vector<Node> nodes_;
  std::vector<size_t> where_;  // per shape and end: index + 1 in entries_
  Best best_;
};

template <class Key, class Bound>
NearestEnds(const std::vector<std::pair<IntPoint, IntPoint>>&, Key, Bound) -> NearestEnds<Key, Bound>;

}  // namespace sq5
