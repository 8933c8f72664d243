// The benchmarks' patterns of rows: the polyline a row of stitches is sewn
// from, shared by the conversion and the window benchmarks so both measure
// the same pattern.
#pragma once

#include "app/document.h"

namespace sq5bench {

// A polyline of 21 vertices along row `row` (rows 20 units apart, a vertex
// every 1,000 units, i.e. every 50 drops of 20), made the shape `s` is sewn
// from.
inline CShape* RowPolylineShape(int row, CSewing* s) {
  CShape* shape = NewShape();
  shape->flag = 1;
  shape->kind = kShapePolyline;
  const IntPoint start{0, row * 20};
  IntPoint previous{0, 0};
  for (int v = 0; v <= 20; ++v) {
    const IntPoint at{v * 50 * 20, row * 20};
    shape->points.push_back({at.x - previous.x, at.y - previous.y});
    previous = at;
  }
  shape->pointCount = 21;
  shape->startPoint = start;
  shape->endPoint = previous;
  shape->minPoint = start;
  shape->maxPoint = previous;
  shape->sewings.push_back(s);
  shape->sewingCount = 1;
  s->flag = 1;
  s->sourceShape = shape;
  return shape;
}

}  // namespace sq5bench
