/*
 * Hands the sewing of a shape that is being replaced over to its successor, then deletes the
 * emptied shape; the removal must follow a successful move, because it clears whatever the shape
 * still lists.
 */
#include "editing/shape_replacement.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "editing/element_delete.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"

namespace sq5 {

std::vector<IntPoint> KernelPointList(const CShape& shape) {
  std::vector<IntPoint> list = shape.points;
  list.resize(shape.points.size() + 1, IntPoint{0, 0});
  return list;
}

int MoveSewingToShape(CShape& from, CShape& to) {
  if (from.sewings.empty() || from.sewings[0] == nullptr) return 0;
  CSewing* first = from.sewings[0];
  to.sewings = {first};
  to.sewingCount = 1;
  LoadAttributeSettings(*first);
  // Until this call succeeds, `from` keeps its own list untouched, so undoing a failure takes only
  // the first element's back pointer and the list of `to`.
  if (RegenerateSewing(&to, first) != 0) {
    first->sourceShape = &from;
    to.sewings.clear();
    to.sewingCount = 0;
    return 1;
  }
  // A regeneration that made point sewing unhooked the element.
  if (to.sewingCount == 0) {
    to.sewings.clear();
  }
  for (size_t k = 1; k < from.sewings.size(); ++k) {
    CSewing* other = from.sewings[k];
    if (other == nullptr) continue;
    other->sourceShape = &to;
    to.sewings.push_back(other);
  }
  to.sewingCount = static_cast<uint8_t>(to.sewings.size());
  from.sewings.clear();
  from.sewingCount = 0;
  return 0;
}

void RemoveEmptiedShape(CShape* shape) {
  if (shape == nullptr) return;
  shape->sewings.clear();
  shape->sewingCount = 0;
  DeleteShape(shape);
}

}  // namespace sq5
