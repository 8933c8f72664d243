// A shape edit that makes a new shape in place of an old one (a rounded
// corner, a kind change, the pieces of a split) moves the old shape's
// sewing over: its first element is regenerated on the new shape, and no
// element may keep naming the shape that goes.
#pragma once

#include <vector>

#include "app/elements.h"

namespace sq5 {

// The shape's relative point list with one spare entry after the last
// point (the kernel's shape calls read the list with that spare room).
std::vector<IntPoint> KernelPointList(const CShape& shape);

// Regenerates the first sewing element of `from` on `to` (with the
// element's own attribute values) and hangs every sewing element of `from`
// on `to`. 0 done; 1 failed: `from` and its elements as they were, `to`
// without sewing. `to` need not be in the shape list yet.
int MoveSewingToShape(CShape& from, CShape& to);

// Takes a shape whose sewing has been moved off it out of the document and
// deletes it (its part table with it). Sets bit 0x10.
void RemoveEmptiedShape(CShape* shape);

}  // namespace sq5
