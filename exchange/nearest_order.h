// The nearest-next order of imported shapes without a scan of every
// remaining shape per step: the shapes' two ends in a tree of boxes that
// finds the end with the smallest distance key from a point, taking the
// shape earliest in the list among equal keys, and from which a shape's
// ends are removed in logarithmic time. The ends are sorted along a Z
// curve (a radix sort, no comparison sort per level) and the tree cuts
// that list where the curve's square halves; its leaves hold a few ends
// each, side by side: a search reads them in one place instead of
// stepping through a node per end.
//
// The key is the caller's: any distance measure that never decreases as a
// point moves away on either axis (the DXF import's rounded distance, the
// PLT import's squared distance). `lowerBound` gives a key no larger than
// that of any point at least (dx, dy) away on the two axes.
#pragma once

#include <algorithm>
#include <bit>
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
      entries_.push_back(Entry{ends[i].first, static_cast<uint32_t>(i), 0, 0, 0});
      entries_.push_back(Entry{ends[i].second, static_cast<uint32_t>(i), 0, 1, 0});
    }
    nodes_.reserve(entries_.size() / (kLeafSize / 2) * 2 + 2);
    if (!entries_.empty()) {
      SortAlongCurve();
      Build(0, entries_.size(), kNone, 64);
      std::vector<uint64_t>().swap(codes_);
    }
    where_.resize(ends.size() * 2);
    for (size_t i = 0; i < entries_.size(); ++i)
      where_[size_t{entries_[i].shape} * 2 + entries_[i].last] = static_cast<uint32_t>(i + 1);
    partners_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
      partners_[i] = where_[size_t{entries_[i].shape} * 2 + (entries_[i].last ^ 1u)] - 1;
  }

  // The shape with the smallest key of an end from `at` (the earliest
  // shape among equal keys); false when every shape was removed.
  bool Nearest(IntPoint at, size_t* shape) {
    best_ = Best{};
    if (nodes_.empty() || nodes_[0].alive == 0) return false;
    Search(0, at);
    if (!best_.found) return false;
    *shape = best_.shape;
    return true;
  }

  // Removes both ends of a shape.
  void Remove(size_t shape) {
    for (size_t k = 0; k < 2; ++k) {
      const size_t at = where_[shape * 2 + k];
      if (at != 0) Kill(at - 1);
    }
  }

  // Nearest and Remove in one: the shape Nearest would give, removed, with
  // its two ends (start, end) read from the tree, so that a caller walking
  // from end to end needs nothing else of the shape.
  bool Take(IntPoint at, size_t* shape, IntPoint* start, IntPoint* end) {
    best_ = Best{};
    if (nodes_.empty() || nodes_[0].alive == 0) return false;
    if (near_ == kNone) {
      Search(0, at);
    } else {
      // From the leaf of the end the last shape was left at, which a walk
      // from end to end is at now: its neighbours first, then up the tree
      // each other side that may still hold a nearer end, stopping below
      // the first node whose square on the curve reaches farther around
      // `at` than the best end (every end outside it is farther still).
      if (nodes_[near_].alive != 0) Search(near_, at);
      for (uint32_t child = near_, up = nodes_[near_].parent; up != kNone; child = up, up = nodes_[up].parent) {
        if (best_.found && nodes_[child].cell >= 0 && best_.key < OutsideBound(nodes_[child].cell, at)) break;
        const uint32_t other = child == up + 1 ? nodes_[up].right : up + 1;
        const Node& n = nodes_[other];
        if (n.alive != 0 && !Beaten(n, LowerBound(n, at))) Search(other, at);
      }
    }
    if (!best_.found) return false;
    const Entry& found = entries_[best_.entry];
    const uint32_t partner = partners_[best_.entry];
    near_ = entries_[partner].leaf;
    nearPoint_ = entries_[partner].p;
    const Entry& other = entries_[partner];
    *shape = found.shape;
    *start = found.last ? other.p : found.p;
    *end = found.last ? found.p : other.p;
    if (found.leaf == other.leaf) {
      // Both ends in one leaf (a short shape): one walk up.
      entries_[partner].dead = 1;
      Kill(best_.entry, 2);
    } else {
      Kill(best_.entry);
      Kill(partner);
    }
    return true;
  }

 private:
  static constexpr size_t kLeafSize = 8;
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Entry {
    IntPoint p;
    uint32_t shape;
    uint32_t leaf : 30;  // the node that holds it
    uint32_t last : 1;   // the shape's end (0 its start)
    uint32_t dead : 1;   // removed
  };
  // A node with what its subtree holds, together, so that a step of the
  // search reads one place. The left child of an inner node follows it.
  struct Node {
    IntPoint lo, hi;            // box of the entries below
    uint32_t alive = 0;         // entries below still there
    uint32_t first = kNone;     // the smallest shape number among them
    uint32_t parent = kNone;
    uint32_t right = 0;         // inner node: its right child; a leaf: 0
    uint32_t begin = 0, end = 0;  // a leaf: its entries
    // The node holds every end whose code has its bits from `cell` up (0
    // to 64); -1 when it holds only some of the ends of one code.
    int8_t cell = -1;
  };
  using KeyType = decltype(std::declval<Key>()(IntPoint{}, IntPoint{}));
  using BoundType = decltype(std::declval<Bound>()(int64_t{}, int64_t{}));
  struct Best {
    bool found = false;
    KeyType key{};
    uint32_t shape = kNone;
    uint32_t entry = kNone;
  };

  // Bits 0..31 of v at the even bits of the result.
  static uint64_t Spread(uint32_t v) {
    uint64_t x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    x = (x | (x << 1)) & 0x5555555555555555ull;
    return x;
  }

  // The entries along the Z curve over their box (the bits of x and y
  // from the box's corner interleaved, codes_ beside them), by a radix
  // sort of 11 bits a pass over only the bits in use: ends near each
  // other in space come near each other in the list.
  void SortAlongCurve() {
    const size_t n = entries_.size();
    IntPoint lo = entries_[0].p, hi = entries_[0].p;
    for (const Entry& entry : entries_) {
      lo = IntPoint{std::min(lo.x, entry.p.x), std::min(lo.y, entry.p.y)};
      hi = IntPoint{std::max(hi.x, entry.p.x), std::max(hi.y, entry.p.y)};
    }
    corner_ = lo;
    codes_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const auto dx = static_cast<uint32_t>(int64_t{entries_[i].p.x} - lo.x);
      const auto dy = static_cast<uint32_t>(int64_t{entries_[i].p.y} - lo.y);
      codes_[i] = Spread(dx) | (Spread(dy) << 1);
    }
    const auto wide = static_cast<uint32_t>(std::max(int64_t{hi.x} - lo.x, int64_t{hi.y} - lo.y));
    const int bits = 2 * std::bit_width(wide);
    constexpr int kDigit = 11;
    std::vector<uint64_t> codes(n);
    std::vector<Entry> entries(n);
    std::vector<uint32_t> counts(size_t{1} << kDigit);
    for (int shift = 0; shift < bits; shift += kDigit) {
      std::fill(counts.begin(), counts.end(), 0);
      for (size_t i = 0; i < n; ++i) ++counts[(codes_[i] >> shift) & ((1u << kDigit) - 1)];
      uint32_t sum = 0;
      for (uint32_t& c : counts) sum += std::exchange(c, sum);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t to = counts[(codes_[i] >> shift) & ((1u << kDigit) - 1)]++;
        codes[to] = codes_[i];
        entries[to] = entries_[i];
      }
      codes_.swap(codes);
      entries_.swap(entries);
    }
  }

  // The node over entries [b, e) (in curve order), its subtree after it;
  // its index. A range is cut where the highest bit in which its codes
  // differ turns to 1, which halves the square of the curve they fill
  // (or in the middle when they all have one code). Each node's box is
  // the union of its children's, made after them.
  uint32_t Build(size_t b, size_t e, uint32_t parent, int cell) {
    const auto index = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    Node n;
    n.alive = static_cast<uint32_t>(e - b);
    n.parent = parent;
    n.cell = static_cast<int8_t>(cell);
    if (e - b <= kLeafSize) {
      n.lo = n.hi = entries_[b].p;
      for (size_t i = b; i < e; ++i) {
        const Entry& entry = entries_[i];
        n.lo = IntPoint{std::min(n.lo.x, entry.p.x), std::min(n.lo.y, entry.p.y)};
        n.hi = IntPoint{std::max(n.hi.x, entry.p.x), std::max(n.hi.y, entry.p.y)};
        n.first = std::min(n.first, entry.shape);
        entries_[i].leaf = index;
      }
      n.begin = static_cast<uint32_t>(b);
      n.end = static_cast<uint32_t>(e);
      nodes_[index] = n;
      return index;
    }
    size_t mid = b + (e - b) / 2;
    int childCell = -1;
    if (const uint64_t differ = codes_[b] ^ codes_[e - 1]; differ != 0) {
      childCell = std::bit_width(differ) - 1;
      const uint64_t bit = uint64_t{1} << childCell;
      const auto first = codes_.begin() + static_cast<ptrdiff_t>(b);
      const auto last = codes_.begin() + static_cast<ptrdiff_t>(e);
      mid = static_cast<size_t>(std::partition_point(first, last, [bit](uint64_t c) { return (c & bit) == 0; }) -
                                codes_.begin());
    }
    Build(b, mid, index, childCell);
    n.right = Build(mid, e, index, childCell);
    const Node& l = nodes_[index + 1];
    const Node& r = nodes_[n.right];
    n.lo = IntPoint{std::min(l.lo.x, r.lo.x), std::min(l.lo.y, r.lo.y)};
    n.hi = IntPoint{std::max(l.hi.x, r.hi.x), std::max(l.hi.y, r.hi.y)};
    n.first = std::min(l.first, r.first);
    nodes_[index] = n;
    return index;
  }

  // Removes the entry at `index` (and `count` - 1 others of its shape in
  // its leaf, already marked): `count` less below every node on its way
  // up; the smallest shape is made again only where it was the removed
  // one. (Shrinking the boxes to the ends left as well costs more on the
  // way up than it saves the searches.)
  void Kill(size_t index, uint32_t count = 1) {
    Entry& entry = entries_[index];
    if (entry.dead) return;
    entry.dead = 1;
    const uint32_t shape = entry.shape;
    for (uint32_t at = entry.leaf; at != kNone;) {
      Node& n = nodes_[at];
      n.alive -= count;
      if (n.first == shape) {
        uint32_t first = kNone;
        if (n.right == 0) {
          for (uint32_t i = n.begin; i < n.end; ++i)
            if (!entries_[i].dead) first = std::min(first, entries_[i].shape);
        } else {
          first = std::min(nodes_[at + 1].first, nodes_[n.right].first);
        }
        n.first = first;
      }
      at = n.parent;
    }
  }

  // No larger than the key from `at` of any end outside the square of
  // the curve that holds nearPoint_ and every code with its bits from
  // `cell` up; the smallest key when `at` is not inside it.
  BoundType OutsideBound(int cell, IntPoint at) const {
    if (cell >= 64) return bound_(0, 0);
    const int kx = (cell + 1) / 2, ky = cell / 2;  // the free bits of x and y
    const int64_t dx = int64_t{nearPoint_.x} - corner_.x, dy = int64_t{nearPoint_.y} - corner_.y;
    const int64_t x0 = corner_.x + ((dx >> kx) << kx), y0 = corner_.y + ((dy >> ky) << ky);
    const int64_t x1 = x0 + (int64_t{1} << kx) - 1, y1 = y0 + (int64_t{1} << ky) - 1;
    const int64_t gap = std::min({int64_t{at.x} - x0, x1 - at.x, int64_t{at.y} - y0, y1 - at.y}) + 1;
    if (gap <= 0) return bound_(0, 0);
    return std::min(bound_(gap, 0), bound_(0, gap));
  }

  BoundType LowerBound(const Node& n, IntPoint at) const {
    const int64_t gx = std::max<int64_t>({0, int64_t{n.lo.x} - at.x, int64_t{at.x} - n.hi.x});
    const int64_t gy = std::max<int64_t>({0, int64_t{n.lo.y} - at.y, int64_t{at.y} - n.hi.y});
    return bound_(gx, gy);
  }

  // Whether nothing below a node with this lower bound can beat the best
  // so far.
  bool Beaten(const Node& n, BoundType bound) const {
    return best_.found && (best_.key < bound || (!(bound < best_.key) && best_.shape <= n.first));
  }

  void Search(uint32_t index, IntPoint at) {
    const Node& n = nodes_[index];
    if (n.right == 0) {
      for (uint32_t i = n.begin; i < n.end; ++i) {
        const Entry& entry = entries_[i];
        if (entry.dead) continue;
        const KeyType key = key_(at, entry.p);
        if (!best_.found || key < best_.key || (key == best_.key && entry.shape < best_.shape))
          best_ = Best{true, key, entry.shape, i};
      }
      return;
    }
    // The nearer child first; each is looked at only while it may still
    // hold a better end.
    const uint32_t left = index + 1, right = n.right;
    const Node& l = nodes_[left];
    const Node& r = nodes_[right];
    const bool leftAlive = l.alive != 0, rightAlive = r.alive != 0;
    if (leftAlive && rightAlive) {
      const BoundType bl = LowerBound(l, at), br = LowerBound(r, at);
      const bool rightFirst = br < bl;
      const uint32_t a = rightFirst ? right : left, b = rightFirst ? left : right;
      const BoundType ba = rightFirst ? br : bl, bb = rightFirst ? bl : br;
      if (!Beaten(nodes_[a], ba)) Search(a, at);
      if (!Beaten(nodes_[b], bb)) Search(b, at);
    } else if (leftAlive) {
      if (!Beaten(l, LowerBound(l, at))) Search(left, at);
    } else if (rightAlive) {
      if (!Beaten(r, LowerBound(r, at))) Search(right, at);
    }
  }

  Key key_;
  Bound bound_;
  std::vector<Entry> entries_;   // in leaf order
  std::vector<Node> nodes_;      // the root first
  std::vector<uint32_t> where_;  // per shape and end: index + 1 in entries_
  std::vector<uint32_t> partners_;  // per entry: the index of its shape's other end
  std::vector<uint64_t> codes_;     // per entry while the tree is built: its place on the curve
  Best best_;
  uint32_t near_ = kNone;  // Take: the leaf of the other end of the shape taken last
  IntPoint nearPoint_{};   // and that end
  IntPoint corner_{};      // the corner of the curve's square: the ends' smallest x and y
};

template <class Key, class Bound>
NearestEnds(const std::vector<std::pair<IntPoint, IntPoint>>&, Key, Bound) -> NearestEnds<Key, Bound>;

}  // namespace sq5
