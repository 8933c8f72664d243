#include "view/paint_state.h"

#include "view/view_globals.h"

std::vector<CShape*> g_ShapeRepaintList;
std::vector<CSewing*> g_SewingRepaintList;
std::vector<CPntShape*> g_PointShapeRepaintList;

COLORREF g_RangeCheckColour = RGB(160, 160, 160);
int g_ThumbnailDrawing = 0;
double g_ThumbnailScale = 1.0;
IntPoint g_ThumbnailOffset{0, 0};
int g_MarkingShapePoints = 0;
int g_CorrectionPointMode = 0;

POSITION g_CurShapePos = nullptr;
POSITION g_CurSewingPos = nullptr;
POSITION g_CurPointShapePos = nullptr;

int g_IdenticalPointMode = 0;
int g_IdenticalRunCount = 0;
int g_IdenticalElementIndex = 0;
int g_IdenticalRunStart = 0;
std::vector<uint8_t> g_NeedlePointSelection;

namespace sq5 {

void ClearCurrentElement() {
  g_CurElementKind = 0;
  g_CurShapePos = nullptr;
  g_CurSewingPos = nullptr;
  g_CurPointShapePos = nullptr;
}

void ResetPaintState() {
  g_ShapeRepaintList.clear();
  g_SewingRepaintList.clear();
  g_PointShapeRepaintList.clear();
  g_RangeCheckColour = RGB(160, 160, 160);
  g_ThumbnailDrawing = 0;
  g_ThumbnailScale = 1.0;
  g_ThumbnailOffset = {0, 0};
  g_MarkingShapePoints = 0;
  g_CorrectionPointMode = 0;
  g_CurShapePos = g_CurSewingPos = g_CurPointShapePos = nullptr;
  g_IdenticalPointMode = 0;
  g_IdenticalRunCount = 0;
  g_IdenticalElementIndex = 0;
  g_IdenticalRunStart = 0;
  g_NeedlePointSelection.clear();
}

}  // namespace sq5
