// Snap points and the grid: the point under the cursor that a click of the
// current tool takes instead of the cursor position (the layer origin, the
// start or end of a sewing element, a point of a point shape, a shape
// point), the grid a click can be pulled to, and the two-point pick of the
// digitizer's reference registration.
#pragma once

#include "kernel/kernel_types.h"

// Snap kinds of g_SnapKind.
enum SnapKind {
  kSnapNone = 0,
  kSnapPointShape = 1,
  kSnapShapePoint = 2,
  kSnapSewingStart = 4,
  kSnapSewingEnd = 5,
  kSnapOrigin = 10,
};

// The grid step in data units: g_GridPitch / g_Resolution (integer
// division); 0 when the pitch is below one resolution step, and then there
// is no grid to draw or to snap to.
int GridStep();

// The point snapped to the grid pitch relative to the origin of the edited
// layer; nearest grid point, halves away from the origin. Unchanged while
// the grid step is 0.
void SnapToGrid(int* x, int* y);

// Clears the snap flags and g_SnapKind and sets the cross cursor; with
// enable 1 sets the flags the current tool asks for now (Tool::Snaps).
void ResetPointInputState(int enable);

// Mouse move of a tool: the first snap point within 5 view units of the
// zoomed cursor (view units) in g_SnapKind, g_SnapPointX/Y (data units)
// and g_SnapElement; the snap cursor (3) while one is held, else the cross.
void DetectSnapPoint(int viewX, int viewY);
// The segment-distance read-out: the same search over every point kind,
// without the tool's flags (needle points give kind 4 with the point).
void DetectMeasurePoint(int viewX, int viewY);

// Any existing point at the data point (x, y), zoomed: the layer origin, a
// point of a point shape, a shape point, a needle point, in this order.
// 0 with the point and its view point; 1 when there is none.
int FindExistingPointAt(int x, int y, IntPoint* point, IntPoint* viewPoint);

// One click of the two-point pick (count g_PickPointCount 1 or 2, data
// units): the existing point under it becomes the first or the second
// point; nothing there, or the second the same as the first, beeps.
// Returns the count afterwards (3: both taken).
int PickTwoPoints(int x, int y);

