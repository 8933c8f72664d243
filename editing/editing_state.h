// State of the editing tools that only the tools read: the input points in
// model units (the view keeps their view-unit twins, g_InputPointsScreen),
// the result of the last point check and the point count of the element
// the add-point tool extends. One struct, reset by ResetEditingState.
#pragma once

#include <vector>

#include "kernel/kernel_types.h"

class CPntShape;

namespace sq5 {

// Entries 1..512 are the input points; entry 0 is the shape point in front
// of an insertion (add-point tool).
inline constexpr int kMaxInputPoints = 512;

struct EditingState {
  std::vector<IntPoint> inputPoints = std::vector<IntPoint>(kMaxInputPoints + 2, IntPoint{0, 0});
  int editRefused = 0;            // 0 accepted, 1 refused, 2 keyboard rows reset
  int curElementPointCount = 0;   // points of the element being extended
  CPntShape* pickedPointShape = nullptr;  // point shape of a point edit (not owned)
};

extern EditingState g_EditingState;

inline std::vector<IntPoint>& g_InputPoints = g_EditingState.inputPoints;
inline int& g_EditRefused = g_EditingState.editRefused;
inline int& g_CurElementPointCount = g_EditingState.curElementPointCount;
inline CPntShape*& g_PickedPointShape = g_EditingState.pickedPointShape;

// A fresh EditingState.
void ResetEditingState();

}  // namespace sq5
