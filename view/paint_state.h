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

// The painters' state: the repaint lists of elements drawn in a neighbour
// colour (not owned), the display switches of the painters, the current
// element's list positions (null: none) and the identical-point search. The
// g_ names below are references into the one instance g_PaintState.
struct PaintState {
  std::vector<CShape*> shapeRepaintList;
  std::vector<CSewing*> sewingRepaintList;
  std::vector<CPntShape*> pointShapeRepaintList;
  COLORREF rangeCheckColour = RGB(160, 160, 160);
  int thumbnailDrawing = 0;
  double thumbnailScale = 1.0;
  IntPoint thumbnailOffset{0, 0};
  int markingShapePoints = 0;
  int correctionPointMode = 0;  // perforation correction-point mode
  POSITION curShapePos = nullptr;
  POSITION curSewingPos = nullptr;
  POSITION curPointShapePos = nullptr;
  int identicalPointMode = 0;     // 0 ask in special cases, 1 ask always, else mark
  int identicalRunCount = 0;
  int identicalElementIndex = 0;  // 1-based list position, 0 none
  int identicalRunStart = 0;      // needle index of the run under examination
  // Per-needle-point flags of the current element (points to delete).
  std::vector<uint8_t> needlePointSelection;
};

extern PaintState g_PaintState;

inline std::vector<CShape*>& g_ShapeRepaintList = g_PaintState.shapeRepaintList;
inline std::vector<CSewing*>& g_SewingRepaintList = g_PaintState.sewingRepaintList;
inline std::vector<CPntShape*>& g_PointShapeRepaintList = g_PaintState.pointShapeRepaintList;
inline COLORREF& g_RangeCheckColour = g_PaintState.rangeCheckColour;
inline int& g_ThumbnailDrawing = g_PaintState.thumbnailDrawing;
inline double& g_ThumbnailScale = g_PaintState.thumbnailScale;
inline IntPoint& g_ThumbnailOffset = g_PaintState.thumbnailOffset;
inline int& g_MarkingShapePoints = g_PaintState.markingShapePoints;
inline int& g_CorrectionPointMode = g_PaintState.correctionPointMode;
inline POSITION& g_CurShapePos = g_PaintState.curShapePos;
inline POSITION& g_CurSewingPos = g_PaintState.curSewingPos;
inline POSITION& g_CurPointShapePos = g_PaintState.curPointShapePos;
namespace sq5 {
// No element is current: the kind and the three positions cleared.
void ClearCurrentElement();
}  // namespace sq5

inline int& g_IdenticalPointMode = g_PaintState.identicalPointMode;
inline int& g_IdenticalRunCount = g_PaintState.identicalRunCount;
inline int& g_IdenticalElementIndex = g_PaintState.identicalElementIndex;
inline int& g_IdenticalRunStart = g_PaintState.identicalRunStart;
inline std::vector<uint8_t>& g_NeedlePointSelection = g_PaintState.needlePointSelection;

namespace sq5 {
// Puts the painters' state back to its start values (a fresh PaintState).
void ResetPaintState();
}  // namespace sq5
