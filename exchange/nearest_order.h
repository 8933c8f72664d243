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
    std::vector<Entry> entries;
    entries.reserve(ends.size() * 2);
    for (size_t i = 0; i < ends.size(); ++i) {
      entries.push_back(Entry{ends[i].first, static_cast<uint32_t>(i)});
      entries.push_back(Entry{ends[i].second, static_cast<uint32_t>(i)});
    }
    nodes_.resize(entries.size());
    Build(entries, 0, entries.size());
    where_.assign(ends.size() * 2, 0);
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const size_t slot = size_t{nodes_[i].shape} * 2;
      where_[where_[slot] == 0 ? slot : slot + 1] = static_cast<uint32_t>(i + 1);
    }
  }

  // The shape with the smallest key of an end from `at` (the earliest
  // shape among equal keys); false when every shape was removed.
  bool Nearest(IntPoint at, size_t* shape) {
    best_ = Best{};
    Search(0, nodes_.size(), at);
    if (!best_.found) return false;
    *shape = best_.shape;
    return true;
  }

  // Removes both ends of a shape.
  void Remove(size_t shape) {
    for (size_t k = 0; k < 2; ++k) {
      const size_t at = where_[shape * 2 + k];
      if (at != 0) Kill(0, nodes_.size(), at - 1, static_cast<uint32_t>(shape));
    }
  }

 private:
  struct Entry {
    IntPoint p;
    uint32_t shape;
  };
  // One entry of the tree with what its subtree holds, together, so that
  // a step of the search reads one place.
  struct Node {
    IntPoint p;                 // the entry at this node
    uint32_t shape = 0;
    uint32_t alive = 0;         // entries below still there
    uint32_t first = UINT32_MAX;  // the smallest shape number among them
    IntPoint lo, hi;            // box of the entries below
    uint8_t axis = 0;
    bool dead = false;          // the entry at this node was removed
  };
  struct Best {
    bool found = false;
    decltype(std::declval<Key>()(IntPoint{}, IntPoint{})) key{};
    uint32_t shape = UINT32_MAX;
  };

  void Build(std::vector<Entry>& entries, size_t b, size_t e) {
    if (b >= e) return;
    IntPoint lo = entries[b].p, hi = entries[b].p;
    for (size_t i = b; i < e; ++i) {
      lo = IntPoint{std::min(lo.x, entries[i].p.x), std::min(lo.y, entries[i].p.y)};
      hi = IntPoint{std::max(hi.x, entries[i].p.x), std::max(hi.y, entries[i].p.y)};
    }
    // Split along the wider side of the box.
    const uint8_t axis = int64_t{hi.x} - lo.x >= int64_t{hi.y} - lo.y ? 0 : 1;
    const size_t mid = b + (e - b) / 2;
    // One comparison per axis: the axis is not chosen again for each pair.
    const auto first = entries.begin() + static_cast<ptrdiff_t>(b);
    const auto nth = entries.begin() + static_cast<ptrdiff_t>(mid);
    const auto last = entries.begin() + static_cast<ptrdiff_t>(e);
    if (axis == 0)
      std::nth_element(first, nth, last, [](const Entry& l, const Entry& r) {
        return l.p.x < r.p.x || (l.p.x == r.p.x && l.shape < r.shape);
      });
    else
      std::nth_element(first, nth, last, [](const Entry& l, const Entry& r) {
        return l.p.y < r.p.y || (l.p.y == r.p.y && l.shape < r.shape);
      });
    Build(entries, b, mid);
    Build(entries, mid + 1, e);
    Node& n = nodes_[mid];
    n.p = entries[mid].p;
    n.shape = entries[mid].shape;
    n.lo = lo;
    n.hi = hi;
    n.axis = axis;
    n.alive = static_cast<uint32_t>(e - b);
    n.first = First(b, e);
  }

  // The smallest shape still there in the subtree over [b, e), from its
  // own entry and its children.
  uint32_t First(size_t b, size_t e) const {
    const size_t mid = b + (e - b) / 2;
    const Node& n = nodes_[mid];
    uint32_t first = n.dead ? UINT32_MAX : n.shape;
    if (b < mid) first = std::min(first, nodes_[b + (mid - b) / 2].first);
    if (mid + 1 < e) first = std::min(first, nodes_[mid + 1 + (e - mid - 1) / 2].first);
    return first;
  }

  // Removes the entry at `index` (of `shape`): one less below every node
  // on its way; the smallest shape is made again only where it was this.
  // False when it was removed already.
  bool Kill(size_t b, size_t e, size_t index, uint32_t shape) {
    if (b >= e) return false;
    const size_t mid = b + (e - b) / 2;
    Node& n = nodes_[mid];
    if (index == mid) {
      if (n.dead) return false;
      n.dead = true;
    } else if (!(index < mid ? Kill(b, mid, index, shape) : Kill(mid + 1, e, index, shape))) {
      return false;
    }
    --n.alive;
    if (n.first == shape) n.first = First(b, e);
    return true;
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
      const auto key = key_(at, n.p);
      if (Better(key, n.shape)) best_ = Best{true, key, n.shape};
    }
    const int32_t split = n.axis == 0 ? n.p.x : n.p.y;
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
  std::vector<Node> nodes_;
  std::vector<uint32_t> where_;  // per shape and end: index + 1 in nodes_
  Best best_;
};

template <class Key, class Bound>
NearestEnds(const std::vector<std::pair<IntPoint, IntPoint>>&, Key, Bound) -> NearestEnds<Key, Bound>;

}  // namespace sq5
