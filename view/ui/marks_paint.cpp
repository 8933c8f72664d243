#include "view/ui/marks_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPaintEngine>

#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "kernel/rounding.h"
#include "view/identical_points.h"
#include "view/marks.h"
#include "view/ui/faces.h"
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

// The letter with its cell's top-left at view point (x, y), upright on the
// device whatever the mapping.
void DrawLetter(QPainter* dc, int x, int y, const char* letter) {
  const QPoint device = dc->transform().map(QPoint(x, y));
  const QTransform saved = dc->transform();
  dc->resetTransform();
  dc->setFont(sq5::CommandLetterFont());
  dc->setPen(QColor(255, 255, 255));
  dc->drawText(QRect(device.x(), device.y(), 10, 14), Qt::AlignLeft | Qt::AlignTop,
               QString::fromLatin1(letter));
  dc->setTransform(saved);
}

// The box and the letter of a mark, through the engine.
void PaintBoxAndLetter(QPainter* dc, int x, int y, const char* letter, COLORREF background) {
  dc->fillRect(QRect(QPoint(x - kMarkHalfSize, y - kMarkHalfSize),
                     QPoint(x + kMarkHalfSize, y + kMarkHalfSize)),
               ToQColor(background));
  DrawLetter(dc, x - 4, y + 6, letter);
}

// What decides the pixels of a box with its letter beyond its place: the
// letter, the box colour, the image format, the mapping's direction, the
// render hints, the layout direction and the image's resolution.
struct StampKey {
  std::string letter;
  COLORREF background = 0;
  int format = 0, ySign = 1, hints = 0, direction = 0, dpmX = 0, dpmY = 0;
  bool operator<(const StampKey& o) const {
    return std::tie(letter, background, format, ySign, hints, direction, dpmX, dpmY) <
           std::tie(o.letter, o.background, o.format, o.ySign, o.hints, o.direction, o.dpmX,
                    o.dpmY);
  }
};

// The pixels the engine writes for a box with its letter, relative to the
// device pixel of the mark's point; pixels outside `mask` are left alone.
// Not usable when a pixel's value depends on what was there before (a
// letter's edge over the image outside the box).
struct MarkStamp {
  bool usable = false;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
};

// The image, whole-pixel shift and direction under which a stamp gives the
// engine's pixels: a 32-bit unshared image through the raster engine,
// without clip or transparency, under a whole-pixel shift (y flipped or
// not) and no other mapping.
struct StampTarget {
  QImage* image = nullptr;
  int64_t dx = 0, dy = 0;
  int ySign = 1;
};

bool GetStampTarget(QPainter* dc, StampTarget* target) {
  // A viewport or window setting is not taken: the letter is drawn with
  // the plain transform.
  if (!sq5::g_StampCommandMarks || dc->deviceTransform() != dc->transform()) return false;
  target->image = sq5::PixelExactImage(dc, 1e6, &target->dx, &target->dy, &target->ySign);
  return target->image != nullptr;
}

// Draws the box with its letter by the engine into two small images of the
// target's kind over two backgrounds and keeps the pixels it wrote; usable
// when every written pixel came out the same over both and nothing reached
// the images' edges.
MarkStamp MakeStamp(const StampKey& key, const QPainter& like) {
  constexpr int kSize = 48, kCentre = 24;
  const QRgb backgrounds[2] = {qRgb(0, 0, 0), qRgb(255, 0, 255)};
  QImage drawn[2];
  for (int b = 0; b < 2; ++b) {
    QImage image(kSize, kSize, QImage::Format(key.format));
    image.setDotsPerMeterX(key.dpmX);
    image.setDotsPerMeterY(key.dpmY);
    image.fill(QColor::fromRgba(backgrounds[b]));
    QPainter p(&image);
    p.setRenderHints(QPainter::RenderHints(key.hints), true);
    p.setRenderHints(~QPainter::RenderHints(key.hints), false);
    p.setLayoutDirection(like.layoutDirection());
    p.setTransform(QTransform(1, 0, 0, key.ySign, kCentre, kCentre));
    PaintBoxAndLetter(&p, 0, 0, key.letter.c_str(), key.background);
    p.end();
    drawn[b] = image;
  }
  uint32_t fills[2];
  for (int b = 0; b < 2; ++b) {
    QImage one(1, 1, QImage::Format(key.format));
    one.fill(QColor::fromRgba(backgrounds[b]));
    fills[b] = *reinterpret_cast<const uint32_t*>(one.constScanLine(0));
  }
  MarkStamp stamp;
  int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
  for (int y = 0; y < kSize; ++y) {
    const auto* r0 = reinterpret_cast<const uint32_t*>(drawn[0].constScanLine(y));
    const auto* r1 = reinterpret_cast<const uint32_t*>(drawn[1].constScanLine(y));
    for (int x = 0; x < kSize; ++x) {
      if (r0[x] == fills[0] && r1[x] == fills[1]) continue;
      if (r0[x] != r1[x]) return stamp;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0 || x0 == 0 || y0 == 0 || x1 == kSize - 1 || y1 == kSize - 1) return stamp;
  stamp.left = x0 - kCentre;
  stamp.top = y0 - kCentre;
  stamp.width = x1 - x0 + 1;
  stamp.height = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y) {
    const auto* r0 = reinterpret_cast<const uint32_t*>(drawn[0].constScanLine(y));
    const auto* r1 = reinterpret_cast<const uint32_t*>(drawn[1].constScanLine(y));
    for (int x = x0; x <= x1; ++x) {
      const bool written = !(r0[x] == fills[0] && r1[x] == fills[1]);
      stamp.pixels.push_back(r0[x]);
      stamp.mask.push_back(written ? 1 : 0);
    }
  }
  stamp.usable = true;
  return stamp;
}

}  // namespace

bool StampCommandBox(QPainter* dc, int x, int y, const char* letter, COLORREF background) {
  StampTarget target;
  if (!GetStampTarget(dc, &target)) return false;
  QImage& image = *target.image;
  StampKey key;
  key.letter = letter;
  key.background = background;
  key.format = int(image.format());
  key.ySign = target.ySign;
  key.hints = int(dc->renderHints());
  key.direction = int(dc->layoutDirection());
  key.dpmX = image.dotsPerMeterX();
  key.dpmY = image.dotsPerMeterY();
  thread_local std::map<StampKey, MarkStamp> stamps;
  auto found = stamps.find(key);
  if (found == stamps.end()) found = stamps.emplace(key, MakeStamp(key, *dc)).first;
  const MarkStamp& stamp = found->second;
  if (!stamp.usable) return false;
  // The stamps are kept in the map for the thread's life: the batch may
  // copy them later.
  sq5::PlotStamp(dc, &image, x + target.dx + stamp.left,
                 int64_t(target.ySign) * y + target.dy + stamp.top, stamp.pixels.data(),
                 stamp.mask.data(), stamp.width, stamp.height);
  return true;
}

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
  if (!StampCommandBox(dc, x, y, letter, background)) {
    sq5::FlushDirectPlots(dc);  // the engine draws after what is kept
    PaintBoxAndLetter(dc, x, y, letter, background);
  }
  dc->setPen(MakePen(RGB(255, 255, 0), 1));
  const QPoint light[4] = {{x + 7, y + 7}, {x - 7, y + 7}, {x - 7, y + 7}, {x - 7, y - 7}};
  sq5::PlotLines(dc, light, 2);
  dc->setPen(MakePen(RGB(0, 0, 0), 1));
  const QPoint dark[4] = {{x + 7, y + 7}, {x + 7, y - 7}, {x + 7, y - 7}, {x - 7, y - 7}};
  sq5::PlotLines(dc, dark, 2);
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
  {
  // The leader lines, boxes and frames are collected and drawn at once, in
  // bands for many marks; a box the engine draws flushes before it draws.
  sq5::DirectPlotBatch batch(dc);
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
  }
  if (withPositionMark == 0) return;
  const IntPoint offset = g_ActiveLayer == 2 ? g_Layer2Offset : IntPoint{0, 0};
  IntPoint at{};
  if (sq5::PositionMarkPoint(g_PatternOrigin, offset, g_LayerOffsetRemoved, g_Zoom, &at)) {
    sq5::FlushDirectPlots(dc);  // the engine draws after what an open batch keeps
    DrawPositionMark(dc, at.x, at.y, R2_COPYPEN);
  }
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
