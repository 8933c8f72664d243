// The background painters of the view and plain element outlines, which
// the pattern painters replace when they are installed.
#include <QPainter>
#include <QPainterPath>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "kernel/rounding.h"
#include "view/ui/paint_elements.h"
#include "view/ui/view_painters.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

QPoint Zoomed(double x, double y) {
  return {RoundHalfAway(x * g_Zoom), RoundHalfAway(y * g_Zoom)};
}

void PaintBackground(QPainter& painter) {
  const double r = g_Resolution > 0 ? g_Resolution : 1;
  // Edit area.
  const QPoint a = Zoomed(g_EditArea[0] / r, g_EditArea[1] / r);
  const QPoint b = Zoomed(g_EditArea[2] / r, g_EditArea[3] / r);
  painter.setPen(QPen(QColor(0, 0, 255), 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(a, b).normalized());
  // Origin axes across the canvas.
  painter.setPen(QPen(QColor(192, 192, 192), 0, Qt::DotLine));
  const int w = g_CanvasWidth, h = g_CanvasHeight;
  painter.drawLine(-w * 2, 0, w * 2, 0);
  painter.drawLine(0, -h * 2, 0, h * 2);
  // Origin mark of the edited layer in its plain (black) kind: the pattern
  // painters' own when they are installed (it follows the layer-2 offset).
  if (g_DrawOriginMarkHook != nullptr) {
    g_DrawOriginMarkHook(&painter, 1);
    return;
  }
  QPoint at(0, 0);
  if (g_ActiveLayer == 2) at = Zoomed(g_Layer2Offset.x, g_Layer2Offset.y);
  painter.setPen(QPen(QColor(0, 0, 0), 0));
  painter.drawEllipse(at, 4, 4);
  painter.drawLine(at.x() - 8, at.y(), at.x() + 8, at.y());
  painter.drawLine(at.x(), at.y() - 8, at.x(), at.y() + 8);
}

void PaintGrid(QPainter& painter) {
  if (!g_GridShown || g_GridPitch <= 0 || g_Resolution <= 0) return;
  const double step = static_cast<double>(g_GridPitch) / g_Resolution * g_Zoom;
  if (step < 4.0) return;  // too dense to be useful
  painter.setPen(QPen(QColor(160, 160, 160), 0));
  const double r = g_Resolution;
  const QPoint a = Zoomed(g_EditArea[0] / r, g_EditArea[1] / r);
  const QPoint b = Zoomed(g_EditArea[2] / r, g_EditArea[3] / r);
  const QRect area = QRect(a, b).normalized();
  for (double x = 0; x <= area.right(); x += step)
    for (double y = 0; y <= area.bottom(); y += step) {
      painter.drawPoint(QPointF(x, y));
      painter.drawPoint(QPointF(-x, y));
      painter.drawPoint(QPointF(x, -y));
      painter.drawPoint(QPointF(-x, -y));
    }
}

void PaintElements(QPainter& painter) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  painter.setPen(QPen(QColor(0, 128, 0), 0));
  for (CShape* shape : doc->shapeList) {
    QPolygon polygon;
    for (const IntPoint& p : shape->displayPoints) polygon << QPoint(p.x, p.y);
    painter.drawPolyline(polygon);
  }
  painter.setPen(QPen(QColor(0, 0, 0), 0));
  for (CSewing* sewing : doc->sewingList) {
    QPolygon polygon;
    for (const IntPoint& p : sewing->displayPoints) polygon << QPoint(p.x, p.y);
    painter.drawPolyline(polygon);
  }
  for (CPntShape* points : doc->pointShapeList)
    for (const IntPoint& p : points->displayPoints) painter.drawPoint(p.x, p.y);
}

struct Installer {
  Installer() {
    SetStagePainter(PaintStage::Grid, PaintGrid);
    SetStagePainter(PaintStage::Background, PaintBackground);
    SetStagePainter(PaintStage::Elements, PaintElements);
  }
};

}  // namespace

void InstallDefaultPainters() { static Installer installer; }

}  // namespace sq5
