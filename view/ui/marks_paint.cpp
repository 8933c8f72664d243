#include "view/ui/marks_paint.h"

#include <algorithm>

#include <QFont>

#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "kernel/rounding.h"
#include "view/identical_points.h"
#include "view/marks.h"
#include "view/ui/paint_dc.h"

using sq5::kMarkHalfSize;
using sq5::MakePen;
using sq5::SavedDrawingState;
using sq5::ToQColor;

namespace {

// View position of the current layer's origin.
IntPoint LayerOriginView() {
  if (g_ActiveLayer != 2) return {0, 0};
  return {RoundHalfAway(g_Layer2Offset.x * g_Zoom), RoundHalfAway(g_Layer2Offset.y * g_Zoom)};
}

IntPoint LeaderAnchor(const CMachine& command) {
  if (command.owner == nullptr) return LayerOriginView();
  const CSewing& s = *command.owner;
  const int n = sq5::UsableNeedleCount(s);
  if (command.needleIndex >= 0 && command.needleIndex < n) return s.displayPoints[command.needleIndex];
  return command.markPoint;  // no needle point: no leader line to draw
}

const QFont& MarkFont() {
  static const QFont font = [] {
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(12);
    return f;
  }();
  return font;
}

// The letter with its cell's top-left at view point (x, y), upright on the
// device whatever the mapping.
void DrawLetter(QPainter* dc, int x, int y, const char* letter) {
  const QPoint device = dc->transform().map(QPoint(x, y));
  const QTransform saved = dc->transform();
  dc->resetTransform();
  dc->setFont(MarkFont());
  dc->setPen(QColor(255, 255, 255));
  dc->drawText(QRect(device.x(), device.y(), 10, 14), Qt::AlignLeft | Qt::AlignTop,
               QString::fromLatin1(letter));
  dc->setTransform(saved);
}

}  // namespace

void PaintCommandBox(QPainter* dc, CMachine* command, const char* letter, COLORREF colour,
                     int normal) {
  const int x = command->markPoint.x, y = command->markPoint.y;
  SavedDrawingState saved(dc);
  const QFont font = dc->font();
  sq5::SetRasterOp(dc, R2_COPYPEN);
  if (command->prev == nullptr) {
    const IntPoint a = LeaderAnchor(*command);
    dc->setPen(MakePen(RGB(0, 0, 255), 1));
    sq5::PlotLine(dc, QPoint(a.x, a.y), QPoint(x, y));
  }
  const COLORREF background = normal == 1 ? colour : RGB(255, 0, 0);
  dc->fillRect(QRect(QPoint(x - kMarkHalfSize, y - kMarkHalfSize),
                     QPoint(x + kMarkHalfSize, y + kMarkHalfSize)),
               ToQColor(background));
  DrawLetter(dc, x - 4, y + 6, letter);
  dc->setPen(MakePen(RGB(255, 255, 0), 1));
  sq5::PlotLine(dc, QPoint(x + 7, y + 7), QPoint(x - 7, y + 7));
  sq5::PlotLine(dc, QPoint(x - 7, y + 7), QPoint(x - 7, y - 7));
  dc->setPen(MakePen(RGB(0, 0, 0), 1));
  sq5::PlotLine(dc, QPoint(x + 7, y + 7), QPoint(x + 7, y - 7));
  sq5::PlotLine(dc, QPoint(x + 7, y - 7), QPoint(x - 7, y - 7));
  dc->setFont(font);
}

void DrawCommandMark(QPainter* dc, CMachine* command, int normal) {
  if (command == nullptr || g_CorrectionPointMode != 0) return;
  const char* letter = sq5::CommandMarkLetter(command->kind);
  if (letter == nullptr) return;
  PaintCommandBox(dc, command, letter, RGB(128, 128, 128), normal);
}

void DrawCommandMarkChain(QPainter* dc, CMachine* first, int normal) {
  CVRD42KDoc* doc = GetEditDoc();
  ptrdiff_t guard = doc != nullptr ? doc->commandList.GetCount() + 1 : (1 << 20);
  for (CMachine* c = first; c != nullptr && guard-- > 0; c = c->next) DrawCommandMark(dc, c, normal);
}

void DrawAllCommandMarks(QPainter* dc, int withPositionMark) {
  if (g_CorrectionPointMode != 0) return;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  const QRect visible = sq5::VisibleViewRect(dc, 16);
  for (CMachine* c : doc->commandList) {
    if (visible.contains(c->markPoint.x, c->markPoint.y)) {
      DrawCommandMark(dc, c, 1);
    } else if (c->prev == nullptr && sq5::CommandMarkLetter(c->kind) != nullptr) {
      // A mark outside the view shows only through its leader line.
      const IntPoint a = LeaderAnchor(*c);
      const QRect line = QRect(QPoint(std::min(a.x, c->markPoint.x), std::min(a.y, c->markPoint.y)),
                               QPoint(std::max(a.x, c->markPoint.x), std::max(a.y, c->markPoint.y)));
      if (!line.intersects(visible)) continue;
      SavedDrawingState saved(dc);
      sq5::SetRasterOp(dc, R2_COPYPEN);
      dc->setPen(MakePen(RGB(0, 0, 255), 1));
      sq5::PlotLine(dc, QPoint(a.x, a.y), QPoint(c->markPoint.x, c->markPoint.y));
    }
  }
  if (withPositionMark == 0) return;
  const IntPoint offset = g_ActiveLayer == 2 ? g_Layer2Offset : IntPoint{0, 0};
  IntPoint at{};
  if (sq5::PositionMarkPoint(g_PatternOrigin, offset, g_LayerOffsetRemoved, g_Zoom, &at))
    DrawPositionMark(dc, at.x, at.y, R2_COPYPEN);
}

void DrawPositionMark(QPainter* dc, int x, int y, int rop) {
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(RGB(250, 101, 120), 1));
  sq5::SetRasterOp(dc, rop);
  dc->drawLine(x, y + 10, x, y - 10);
  dc->drawLine(x + 10, y, x - 10, y);
  const int heads[4][6] = {{x - 3, y + 6, x, y + 12, x + 3, y + 6},
                           {x + 6, y + 3, x + 12, y, x + 6, y - 3},
                           {x + 3, y - 6, x, y - 12, x - 3, y - 6},
                           {x - 6, y - 3, x - 12, y, x - 6, y + 3}};
  for (const auto& h : heads) {
    const QPoint pts[3] = {{h[0], h[1]}, {h[2], h[3]}, {h[4], h[5]}};
    dc->drawPolyline(pts, 3);
  }
}
