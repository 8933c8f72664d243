// The shapes of a DXF drawing as the import handles them: the edit
// range they must lie in, the document shape built from one (for its box,
// its thumbnail and the pattern), and the in-place removal the import's
// steps share. Used by the import's files only.
#pragma once

#include <cstddef>
#include <vector>

#include "app/document.h"
#include "exchange/dxf_format.h"

namespace sq5::dxf {

// The edit range: no point beyond +-2,000,000 units on either axis.
inline constexpr int kEditLimit = 2000000;
// The most points of one shape: a longer one is cut into pieces of this
// many points (each piece starting at the last point of the one before).
inline constexpr int kMaxShapePoints = 512;

inline bool IsCompound(int kind) { return kind == kShapeOpenCompound || kind == kShapeClosedCompound; }

// The step from point i - 1 to point i.
inline IntPoint Step(const std::vector<IntPoint>& p, size_t i) {
  return IntPoint{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y};
}

// Drops the elements for which `drop` (which may change the element it
// looks at) says true, in one pass: the others keep their order and each
// moves at most once.
template <class T, class F>
void DropWhere(std::vector<T>& list, F drop) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (drop(list[i])) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

// The kind of a compound curve (open or closed) made of a single part of
// `part` (none: 0): a polyline or polygon, a spline open or closed, an arc
// chain.
int SinglePartKind(int kind, int part);

// The shape as a document element (relative points, box from the
// kernel; its display points too unless `screen` is false). Null when the
// box cannot be computed (*code its failure: 3 no memory, 10 too many
// parts, else the kernel's). FreeShape releases it.
CShape* BuildShape(const DxfShape& shape, int* code, bool screen = true);
void FreeShape(CShape* shape);
// The box of the shape as built (false with *code when it cannot be
// built), and the box of a list of points (not empty).
bool ShapeBox(const DxfShape& shape, IntPoint* hi, IntPoint* lo, int* code);
void PointsBox(const std::vector<IntPoint>& points, IntPoint* hi, IntPoint* lo);
// Some corner of the box lies beyond the edit range.
bool BoxOutside(IntPoint hi, IntPoint lo);

}  // namespace sq5::dxf
