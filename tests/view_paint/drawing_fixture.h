// Fixture patterns for the drawing tests: built through the element
// factories, with display points at zoom 1, saved as pattern files and
// opened again so that the painters draw what a file holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "app/document.h"
#include "app/editor_globals.h"
#include "view/ui/paint_dc.h"

namespace drawtest {

// A sewing element from `start` by moves (moves[0] is step 0), display
// points at zoom 1.
inline CSewing* Sewing(uint8_t kind, IntPoint start, const std::vector<IntPoint>& steps) {
  CSewing* s = NewSewing();
  s->flag = 1;
  s->kind = kind;
  if (kind == kSewFeed) {
    s->attribute = NewAtrGap();
  } else {
    auto* a = NewAtrNormal();
    a->pitch = 3000;
    s->attribute = a;
  }
  s->needleCount = int32_t(steps.size());
  s->steps = steps;
  IntPoint p = start;
  s->maxPoint = s->minPoint = start;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) p = {p.x + steps[i].x, p.y + steps[i].y};
    s->displayPoints.push_back(p);
    s->pointCodes.push_back(0);
    s->maxPoint = {std::max(s->maxPoint.x, p.x), std::max(s->maxPoint.y, p.y)};
    s->minPoint = {std::min(s->minPoint.x, p.x), std::min(s->minPoint.y, p.y)};
  }
  s->startPoint = start;
  s->endPoint = p;
  return s;
}

// A shape of a kind through absolute points.
inline CShape* Shape(uint8_t kind, const std::vector<IntPoint>& absolute) {
  CShape* s = NewShape();
  s->flag = 1;
  s->kind = kind;
  s->pointCount = int32_t(absolute.size());
  IntPoint prev{0, 0};
  s->maxPoint = s->minPoint = absolute.front();
  for (const IntPoint& p : absolute) {
    s->points.push_back({p.x - prev.x, p.y - prev.y});
    s->displayPoints.push_back(p);
    s->maxPoint = {std::max(s->maxPoint.x, p.x), std::max(s->maxPoint.y, p.y)};
    s->minPoint = {std::min(s->minPoint.x, p.x), std::min(s->minPoint.y, p.y)};
    prev = p;
  }
  s->startPoint = absolute.front();
  s->endPoint = absolute.back();
  return s;
}

// A command of a kind hung at needle `needle` of the element (appended to
// the chain there) with its mark 30 units above the needle point: the mark
// offset is kept in the command, and the view places the first mark of a
// chain at needle point plus offset, each further one 15 units right.
inline CMachine* Command(CVRD42KDoc& doc, CSewing* owner, int needle, uint8_t kind, int p1) {
  CMachine* c = NewMachine();
  c->flag = 1;
  c->kind = kind;
  c->parameter1 = p1;
  c->owner = owner;
  c->needleIndex = needle;
  const IntPoint at = owner->displayPoints[needle];
  c->anchorPoint = {0, 30};
  c->markPoint = {at.x, at.y + 30};
  CMachine* tail = nullptr;
  for (size_t k = 0; k < owner->chainHeads.size(); ++k)
    if (owner->chainNeedleIndexes[k] == needle) tail = owner->chainHeads[k];
  if (tail == nullptr) {
    owner->chainHeads.push_back(c);
    owner->chainNeedleIndexes.push_back(needle);
    owner->commandPointCount = uint8_t(owner->chainHeads.size());
  } else {
    while (tail->next != nullptr) tail = tail->next;
    tail->next = c;
    c->prev = tail;
    c->markPoint = {tail->markPoint.x + 15, tail->markPoint.y};
  }
  c->maxPoint = {c->markPoint.x + 7, c->markPoint.y + 7};
  c->minPoint = {c->markPoint.x - 7, c->markPoint.y - 7};
  doc.commandList.AddTail(c);
  return c;
}

// Saves the document and opens it again into `out` (true on success).
inline bool RoundTrip(CVRD42KDoc& doc, const std::string& path, CVRD42KDoc& out) {
  if (doc.OnSaveDocument(path.c_str()) != 1) return false;
  return out.OnOpenDocument(path.c_str()) == 1;
}

// A white canvas with the view mapping: view (0, 0) at device (50, 250).
struct Canvas {
  QImage image{400, 300, QImage::Format_RGB32};
  QPainter painter;
  Canvas() {
    image.fill(Qt::white);
    painter.begin(&image);
    sq5::SetViewMapping(&painter, -50, 250);
  }
  ~Canvas() { painter.end(); }
  // Colour at view point (x, y) as RGB(r, g, b).
  uint32_t At(int x, int y) const {
    const QRgb c = image.pixel(x + 50, 250 - y);
    return uint32_t(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
  }
};

// Moves of a dense embroidery seen from far: mostly 0 or 1 pixel, with runs
// of drops on one pixel, back-and-forth steps, and now and then a stitch
// longer than 2 pixels (which gets its white dot).
inline std::vector<IntPoint> DenseMoves(int count, uint32_t seed) {
  std::vector<IntPoint> moves{{0, 0}};
  uint32_t state = seed;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  while (int(moves.size()) < count) {
    const uint32_t r = next();
    if (r % 7 == 0) {
      const int run = int(next() % 40);  // many drops on one pixel
      for (int i = 0; i < run && int(moves.size()) < count; ++i) moves.push_back({0, 0});
    } else if (r % 11 == 0) {
      moves.push_back({int(next() % 9) - 4, int(next() % 9) - 4});
    } else {
      moves.push_back({int(next() % 3) - 1, int(next() % 3) - 1});
    }
  }
  return moves;
}

// How a direct-plot batch is shared out among threads, for a comparison
// of images: `split` bands when above 0, -split layers when below, 0 as
// the batch's size and the threads pick.
inline void SetPlotSplit(int split) {
  sq5::g_PlotBands = split > 0 ? split : 0;
  sq5::g_PlotLayers = split < 0 ? -split : 0;
}

}  // namespace drawtest
