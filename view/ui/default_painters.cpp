// The background painters of the view and plain element outlines, which
// the pattern painters replace when they are installed.
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <QPainterPath>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/layers.h"
#include "kernel/rounding.h"
#include "kernel/ruler.h"
#include "view/snap.h"
#include "view/zoom.h"
#include "view/ui/layer_markers.h"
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
  // Origin mark of the edited layer in its plain (black) kind (it follows
  // the layer-2 offset).
  PaintOriginMark(&painter, 1, R2_COPYPEN);
}

// The smallest grid step (whole view units, exclusive) that is drawn: 3 for
// the KFN series, else 5, or 6 for models whose sewing area is at most
// 46000 both ways.
int GridDrawLimit() {
  if (std::strncmp(g_SeriesName, "KFN", 3) == 0) return 3;
  return g_SewingAreaX <= 46000 && g_SewingAreaY <= 46000 ? 6 : 5;
}

// Small cyan crosses at the grid nodes, aligned to the layer origin. A
// pitch below one resolution step has no grid.
void PaintGrid(QPainter& painter) {
  if (!g_GridShown) return;
  const int step = GridStep();
  if (step <= 0) return;
  const double stepView = step * g_Zoom;
  if (static_cast<int>(stepView) <= GridDrawLimit()) return;
  IntPoint origin{};
  GetLayerOffset(&origin, 0);
  const double ox = origin.x * g_Zoom, oy = origin.y * g_Zoom;
  // The nodes inside the part of the canvas the window shows.
  bool invertible = false;
  const QTransform toView = painter.worldTransform().inverted(&invertible);
  if (!invertible || painter.device() == nullptr) return;
  const QRectF shown =
      toView.mapRect(QRectF(0, 0, painter.device()->width(), painter.device()->height()));
  const double firstX = ox + std::floor((shown.left() - ox) / stepView) * stepView;
  const double firstY = oy + std::floor((shown.top() - oy) / stepView) * stepView;
  painter.setPen(QPen(QColor(0, 255, 255), 0));
  for (double x = firstX; x <= shown.right() + stepView; x += stepView)
    for (double y = firstY; y <= shown.bottom() + stepView; y += stepView) {
      const int cx = RoundHalfAway(x), cy = RoundHalfAway(y);
      painter.drawLine(cx - 3, cy, cx + 4, cy);
      painter.drawLine(cx, cy + 3, cx, cy - 4);
    }
}

// The rulers along the top and left edges, in device pixels: a grey strip
// of 24 pixels each with the ticks and labels of millimetres from the
// layer origin and the scale code in red. Not drawn above a canvas of
// 300000 view units either way, nor when no tick layout is possible.
void PaintScaleBar(QPainter& painter) {
  if (!g_ScaleBarShown || painter.device() == nullptr) return;
  if (g_CanvasWidth > kCanvasLimit || g_CanvasHeight > kCanvasLimit) return;
  const int width = painter.device()->width(), height = painter.device()->height();
  IntPoint origin{};
  GetLayerOffset(&origin, 1);
  RulerLayout layout{};
  layout.clientWidth = width;
  layout.clientHeight = height;
  layout.viewOffsetX = g_ViewOffsetX - origin.x + g_ScrollPosX;
  layout.viewOffsetY = origin.y + g_ScrollPosY - g_ViewOffsetY;
  layout.canvasWidth = g_CanvasWidth;
  layout.canvasHeight = g_CanvasHeight;
  layout.zoom = g_Zoom;
  layout.resolution = g_Resolution;
  painter.save();
  painter.resetTransform();
  painter.fillRect(0, 0, width, 24, QColor(192, 192, 192));
  painter.fillRect(0, 0, 24, height, QColor(192, 192, 192));
  if (ComputeRulerTicks(&layout) != 0) {
    painter.restore();
    return;
  }
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(QPen(QColor(0, 0, 0), 0));
  const auto text = [&](int x, int y, int value) {
    char label[16];
    std::snprintf(label, sizeof label, "%3d", value);
    painter.drawText(QPoint(x, y + 11), QString::fromLatin1(label));
  };
  // Top ruler.
  {
    // The layout's positions are client pixels already (its view offset
    // holds the scroll position).
    double x = layout.firstPositionX;
    int value = layout.firstLabelX;
    if (x < 24) {
      x += layout.spacingX;
      value += layout.digitX;
    }
    for (int i = 1; i <= 9; ++i) {  // minor ticks left of the first major
      const int mx = static_cast<int>(x - i * layout.spacingX / 10);
      if (mx < 24) break;
      painter.drawLine(mx, i == 5 ? 16 : 21, mx, 24);
    }
    for (; x <= width; x += layout.spacingX, value += layout.digitX) {
      const int ix = static_cast<int>(x);
      painter.drawLine(ix, 19, ix, 24);
      for (int i = 1; i <= 9; ++i) {
        const int mx = static_cast<int>(x + i * layout.spacingX / 10);
        if (mx < width) painter.drawLine(mx, i == 5 ? 16 : 21, mx, 24);
      }
      text(ix - 10, 4, value);
    }
  }
  // Left ruler.
  {
    double y = layout.firstPositionY;
    int value = layout.firstLabelY;
    if (y < 24) {
      y += layout.spacingY;
      value += layout.digitY;
    }
    for (int i = 1; i <= 9; ++i) {
      const int my = static_cast<int>(y - i * layout.spacingY / 10);
      if (my < 24) break;
      painter.drawLine(i == 5 ? 16 : 21, my, 24, my);
    }
    for (; y <= height; y += layout.spacingY, value += layout.digitY) {
      const int iy = static_cast<int>(y);
      painter.drawLine(19, iy, 24, iy);
      for (int i = 1; i <= 9; ++i) {
        const int my = static_cast<int>(y + i * layout.spacingY / 10);
        if (my < height) painter.drawLine(i == 5 ? 16 : 21, my, 24, my);
      }
      text(1, iy - 6, value);
    }
  }
  static const char* const kScaleCodes[] = {"x0.01", "x0.1", "x1", "x10", "x100", "x1000"};
  if (layout.decade >= -2 && layout.decade <= 3) {
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    painter.drawText(QPoint(0, 4 + 11), QString::fromLatin1(kScaleCodes[layout.decade + 2]));
  }
  painter.restore();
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
    SetStagePainter(PaintStage::ScaleBar, PaintScaleBar);
    SetStagePainter(PaintStage::Background, PaintBackground);
    SetStagePainter(PaintStage::Elements, PaintElements);
  }
};

}  // namespace

void InstallDefaultPainters() { static Installer installer; }

}  // namespace sq5
