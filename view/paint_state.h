// State shared by the pattern painters, the command marks and the
// identical-needle-point command: the repaint lists of elements drawn in a
// neighbour colour, the display switches of the painters, the current
// element's list positions and the identical-point search state.
#pragma once

#include <cstdint>
#include <vector>

#include "app/elements.h"
#include "platform/archive_list.h"

// A colour as the settings store it: red | green << 8 | blue << 16.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Raster operations the painters use.
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_NOTXORPEN = 10;

// Elements currently drawn in a neighbour colour (not owned).
extern std::vector<CShape*> g_ShapeRepaintList;
extern std::vector<CSewing*> g_SewingRepaintList;
extern std::vector<CPntShape*> g_PointShapeRepaintList;

extern COLORREF g_RangeCheckColour;  // RGB(160,160,160)
extern int g_ThumbnailDrawing;
extern double g_ThumbnailScale;
extern IntPoint g_ThumbnailOffset;
extern int g_MarkingShapePoints;
extern int g_CorrectionPointMode;  // perforation correction-point mode

// List positions of the current shape, sewing element and point shape in
// the edit document (null: none).
extern POSITION g_CurShapePos;
extern POSITION g_CurSewingPos;
extern POSITION g_CurPointShapePos;
namespace sq5 {
// No element is current: the kind and the three positions cleared.
void ClearCurrentElement();
}  // namespace sq5

// Identical needle points.
extern int g_IdenticalPointMode;      // 0 ask in special cases, 1 ask always, else mark
extern int g_IdenticalRunCount;
extern int g_IdenticalElementIndex;   // 1-based list position, 0 none
extern int g_IdenticalRunStart;       // needle index of the run under examination
// Per-needle-point flags of the current element (points to delete).
extern std::vector<uint8_t> g_NeedlePointSelection;

namespace sq5 {
// Puts the painters' state back to its start values.
void ResetPaintState();
}  // namespace sq5
