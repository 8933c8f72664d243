// Shape descriptions handed to the kernel as a singly linked list: the
// outlines of an area fill (first the boundary, then the holes) and the
// shapes joined into one compound curve.
#pragma once

#include "kernel/kernel_types.h"

// One shape: its kind, its point list (relative form, a copy the kernel may
// change in place) and, for compound curves, its segment list.
struct ShapeDesc {
  int32_t kind;
  int32_t count;
  IntPoint* points;
  int32_t segmentCount;
  ShapeSegment* segments;
};

// A node of the shape list, in pick order.
struct ShapeListNode {
  ShapeListNode* next;
  ShapeDesc* shape;
};
