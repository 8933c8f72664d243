#include "view/ui/paint_markers.h"

#include "view/marks.h"
#include "view/ui/paint_dc.h"
#include "view/view_globals.h"

using sq5::MakePen;
using sq5::SavedDrawingState;
using sq5::SetRasterOp;
using sq5::ToQColor;

namespace {

void CircleAndLines(QPainter* dc, int x, int y) {
  const QBrush brush = dc->brush();
  dc->setBrush(Qt::NoBrush);
  dc->drawEllipse(QRect(QPoint(x - 2, y - 2), QPoint(x + 2, y + 2)));
  dc->setBrush(brush);
  dc->drawLine(x - 2, y, x + 2, y);
  dc->drawLine(x - 2, y + 1, x + 2, y + 1);
  dc->drawLine(x, y + 2, x, y - 2);
}

void OnePixelDot(QPainter* dc, int x, int y) { dc->drawPoint(x, y); }

void EmphasisedSquare(QPainter* dc, int x, int y, COLORREF fill) {
  dc->fillRect(QRect(QPoint(x - 3, y - 3), QPoint(x + 3, y + 3)), ToQColor(fill));
  dc->setPen(MakePen(RGB(128, 128, 128), 1));
  dc->drawLine(x - 3, y + 3, x + 3, y + 3);
  dc->drawLine(x - 3, y + 3, x - 3, y - 3);
  dc->setPen(MakePen(RGB(0, 0, 0), 1));
  dc->drawLine(x + 3, y + 3, x + 3, y - 3);
  dc->drawLine(x - 3, y - 3, x + 3, y - 3);
}

bool CarriesPerforation(CSewing* element, int needle) {
  if (element == nullptr) return false;
  int guard = 1 << 20;
  for (CMachine* c = sq5::CommandChainAt(*element, needle); c != nullptr && guard-- > 0;
       c = c->next)
    if (c->kind == kCmdExternalOutput && c->parameter1 == 14) return true;
  return false;
}

}  // namespace

void DrawPointMarker(QPainter* dc, int x, int y, COLORREF colour, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(colour, g_ToolState == 50 ? 7 : 1));
  dc->setBrush(ToQColor(colour));
  SetRasterOp(dc, rop);
  if (g_ToolState == 50)
    OnePixelDot(dc, x, y);
  else if (g_NeedleDisplayEmphasis == 1)
    EmphasisedSquare(dc, x, y, colour);
  else
    CircleAndLines(dc, x, y);
}

void DrawPlainPointMarker(QPainter* dc, int x, int y, COLORREF colour, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(colour, g_ToolState == 50 ? 7 : 1));
  dc->setBrush(ToQColor(colour));
  SetRasterOp(dc, rop);
  if (g_ToolState == 50)
    OnePixelDot(dc, x, y);
  else
    CircleAndLines(dc, x, y);
}

void DrawPointMarkerCurrentPen(QPainter* dc, int x, int y) {
  if (g_ToolState == 50)
    OnePixelDot(dc, x, y);
  else
    CircleAndLines(dc, x, y);
}

void DrawNeedlePointMarker(QPainter* dc, int x, int y, CSewing* element, int needle) {
  if (g_ShowTensionColours != 0 || g_ShowPresserColours != 0) return;
  if (g_ToolState == 50 && g_MarkingShapePoints != 1) {
    OnePixelDot(dc, x, y);
    return;
  }
  if (g_CorrectionPointMode != 0 && CarriesPerforation(element, needle)) {
    dc->fillRect(QRect(QPoint(x - 8, y - 8), QPoint(x + 7, y + 7)),
                 ToQColor(RGB(252, 175, 23)));
    return;
  }
  if (g_NeedleDisplayEmphasis == 1) {
    SavedDrawingState saved(dc);
    EmphasisedSquare(dc, x, y, RGB(0, 255, 0));
    return;
  }
  CircleAndLines(dc, x, y);
}

void DrawRedCrossMark(QPainter* dc, int x, int y, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(RGB(255, 0, 0), 1));
  SetRasterOp(dc, rop);
  dc->drawLine(x - 5, y, x + 5, y);
  dc->drawLine(x, y - 5, x, y + 5);
}

void DrawRedCircleMark(QPainter* dc, int x, int y, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(RGB(255, 0, 0), 1));
  dc->setBrush(Qt::NoBrush);
  SetRasterOp(dc, rop);
  dc->drawEllipse(QPoint(x, y), 6, 6);
}
