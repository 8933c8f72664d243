// Documents built in code for the machine-data tests, the real model table
// of the build, and the comparisons a round trip is judged by: the sewn
// needle drops in order and the commands with the drops they hang at.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "app/document.h"
#include "app/master_table_reader.h"
#include "app/model_table.h"
#include "machinedata/class0.h"
#include "machinedata/conversion_state.h"
#include "tests/support/reset_all_state.h"

namespace sq5test {

// A pattern document under construction; elements are appended in order,
// each starting where the previous one ended.
class PatternBuilder {
 public:
  PatternBuilder() { doc.OnNewDocument(); }

  // A sewing element through the given absolute needle points (the first is
  // its start) with per-point codes.
  CSewing* AddElement(uint8_t kind, CObject* attribute, const std::vector<IntPoint>& needles,
                      const std::vector<int32_t>& codes = {}, CShape* shape = nullptr) {
    CSewing* s = NewSewing();
    s->flag = 1;
    s->kind = kind;
    s->attribute = attribute;
    s->needleCount = static_cast<int32_t>(needles.size());
    IntPoint prev = end_;
    IntPoint hi = needles[0], lo = needles[0];
    for (const IntPoint& p : needles) {
      s->steps.push_back(IntPoint{p.x - prev.x, p.y - prev.y});
      s->displayPoints.push_back(p);
      prev = p;
      hi = IntPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
      lo = IntPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
    }
    s->pointCodes = codes.empty() ? std::vector<int32_t>(needles.size(), 0) : codes;
    s->startPoint = needles.front();
    s->endPoint = needles.back();
    s->maxPoint = hi;
    s->minPoint = lo;
    if (shape != nullptr) {
      s->sourceShape = shape;
      shape->sewings.push_back(s);
      shape->sewingCount = 1;
    }
    doc.sewingList.AddTail(s);
    end_ = needles.back();
    return s;
  }

  CShape* AddShape(uint8_t kind, const std::vector<IntPoint>& points) {
    CShape* shape = NewShape();
    shape->flag = 1;
    shape->kind = kind;
    shape->pointCount = static_cast<int32_t>(points.size());
    IntPoint prev{0, 0};
    for (size_t i = 0; i < points.size(); ++i) {
      shape->points.push_back(i == 0 ? points[0] : IntPoint{points[i].x - prev.x, points[i].y - prev.y});
      shape->displayPoints.push_back(points[i]);
      prev = points[i];
    }
    shape->startPoint = points.front();
    shape->endPoint = points.back();
    doc.shapeList.AddTail(shape);
    return shape;
  }

  CSewing* Feed(const std::vector<IntPoint>& to) {
    std::vector<IntPoint> needles{end_};
    needles.insert(needles.end(), to.begin(), to.end());
    CAtrGap* a = NewAtrGap();
    a->pitch = 3000;
    return AddElement(kSewFeed, a, needles);
  }

  // Normal sewing on a polyline through the vertices, stitches at most
  // `step` long.
  CSewing* Polyline(const std::vector<IntPoint>& vertices, int step = 20, int speed = 0) {
    std::vector<IntPoint> needles{vertices[0]};
    std::vector<int32_t> codes{0};
    for (size_t v = 1; v < vertices.size(); ++v) {
      const IntPoint a = vertices[v - 1], b = vertices[v];
      const int n = std::max(1, static_cast<int>(std::ceil(
                                    std::hypot(double(b.x - a.x), double(b.y - a.y)) / step)));
      for (int i = 1; i <= n; ++i) {
        needles.push_back(IntPoint{a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
        codes.push_back(i == n ? 0 : static_cast<int32_t>(v));
      }
    }
    CAtrNormal* a = NewAtrNormal();
    a->pitch = 2000;
    a->speed = speed;
    return AddElement(kSewNormal, a, needles, codes, AddShape(kShapePolyline, vertices));
  }

  // Normal sewing on an arc (or a circle: kind 2, returning to its start)
  // of the given centre and radius from angle a0 to a1 (degrees).
  CSewing* Round(uint8_t shapeKind, IntPoint centre, int radius, double a0, double a1, int count) {
    auto at = [&](double deg) {
      const double r = deg * M_PI / 180.0;
      return IntPoint{centre.x + static_cast<int32_t>(std::lround(radius * std::cos(r))),
                      centre.y + static_cast<int32_t>(std::lround(radius * std::sin(r)))};
    };
    std::vector<IntPoint> needles;
    std::vector<int32_t> codes;
    for (int i = 0; i <= count; ++i) {
      needles.push_back(at(a0 + (a1 - a0) * i / count));
      codes.push_back(i == 0 || i == count ? 0 : 1);
    }
    if (shapeKind == kShapeCircle) needles.back() = needles.front();
    std::vector<IntPoint> shape = {needles.front(), at((a0 + a1) / 2), needles.back()};
    CAtrNormal* a = NewAtrNormal();
    a->pitch = 2000;
    return AddElement(kSewNormal, a, needles, codes, AddShape(shapeKind, shape));
  }

  // Normal sewing on an open spline: stitches through the control points.
  CSewing* Spline(const std::vector<IntPoint>& controls, int perSpan = 3) {
    std::vector<IntPoint> needles{controls[0]};
    std::vector<int32_t> codes{0};
    for (size_t v = 1; v < controls.size(); ++v) {
      const IntPoint a = controls[v - 1], b = controls[v];
      for (int i = 1; i <= perSpan; ++i) {
        needles.push_back(IntPoint{a.x + (b.x - a.x) * i / perSpan + (i == perSpan ? 0 : 2),
                                   a.y + (b.y - a.y) * i / perSpan});
        codes.push_back(i == perSpan ? (v + 1 == controls.size() ? 0 : 10000) : 1);
      }
    }
    CAtrNormal* a = NewAtrNormal();
    a->pitch = 2000;
    return AddElement(kSewNormal, a, needles, codes, AddShape(kShapeOpenSpline, controls));
  }

  // One segment of a compound curve: a polyline through `points`, arcs
  // through (middle, end) pairs, or a spline through its control points;
  // `perRun` stitches per run (per move, per arc, or per control span).
  struct CompoundPart {
    int kind;  // ShapeSegmentKind
    std::vector<IntPoint> points;
    int perRun = 3;
  };

  // Normal sewing on a compound curve from the current end, with the codes
  // a needle-drop generator gives it: each run numbered, vertices 0, spline
  // control points 10000.
  CSewing* Compound(const std::vector<CompoundPart>& parts) {
    std::vector<IntPoint> needles{end_};
    std::vector<int32_t> codes{0};
    std::vector<IntPoint> shapePoints{end_};
    CMltLine* table = NewMltLine();
    int run = 0;
    auto walk = [&](IntPoint to, int steps, int32_t code, int32_t endCode, int bend) {
      const IntPoint from = needles.back();
      for (int i = 1; i <= steps; ++i) {
        needles.push_back(IntPoint{from.x + (to.x - from.x) * i / steps + (i == steps ? 0 : bend),
                                   from.y + (to.y - from.y) * i / steps});
        codes.push_back(i == steps ? endCode : code);
      }
    };
    for (const CompoundPart& part : parts) {
      const size_t n = part.points.size();
      if (part.kind == kSegmentPolyline) {
        for (const IntPoint& p : part.points) walk(p, part.perRun, ++run, 0, 0);
      } else if (part.kind == kSegmentArc) {
        for (size_t k = 0; k + 1 < n; k += 2) {
          ++run;
          walk(part.points[k], part.perRun, run, run, 0);
          walk(part.points[k + 1], part.perRun, run, 0, 0);
        }
      } else {
        ++run;
        for (size_t k = 0; k < n; ++k) walk(part.points[k], part.perRun, run, k + 1 == n ? 0 : 10000, 2);
      }
      shapePoints.insert(shapePoints.end(), part.points.begin(), part.points.end());
      table->segmentKinds.push_back(static_cast<uint8_t>(part.kind));
      table->segmentCounts.push_back(static_cast<int32_t>(n + (table->segmentCount == 0 ? 1 : 0)));
      ++table->segmentCount;
    }
    CShape* shape = AddShape(kShapeOpenCompound, shapePoints);
    shape->segmentTable = table;
    CAtrNormal* a = NewAtrNormal();
    a->pitch = 2000;
    return AddElement(kSewNormal, a, needles, codes, shape);
  }

  CSewing* Points(const std::vector<IntPoint>& drops, int speed = 0) {
    std::vector<IntPoint> needles{end_};
    needles.insert(needles.end(), drops.begin(), drops.end());
    CAtrPntSew* a = NewAtrPntSew();
    a->speed = speed;
    return AddElement(kSewPoint, a, needles);
  }

  CSewing* Zigzag(IntPoint to, int width, int count) {
    const IntPoint from = end_;
    std::vector<IntPoint> needles{from};
    for (int i = 1; i <= count; ++i)
      needles.push_back(IntPoint{from.x + (to.x - from.x) * i / count,
                                 from.y + (to.y - from.y) * i / count + (i % 2 ? width : 0)});
    needles.back() = to;
    CAtrJigzag* a = NewAtrJigzag();
    a->normalPitch = 1000;
    return AddElement(kSewZigzag, a, needles);
  }

  // A command at needle `index` of element (after the chain there, if any).
  CMachine* Command(CSewing* element, int index, int kind, int parameter = 0) {
    CMachine* c = NewMachine();
    c->flag = 1;
    c->kind = static_cast<uint8_t>(kind);
    c->parameter1 = parameter;
    c->owner = element;
    c->needleIndex = index;
    doc.commandList.AddTail(c);
    for (size_t i = 0; i < element->chainHeads.size(); ++i) {
      if (element->chainNeedleIndexes[i] != index) continue;
      CMachine* tail = element->chainHeads[i];
      while (tail->next != nullptr) tail = tail->next;
      tail->next = c;
      c->prev = tail;
      return c;
    }
    element->chainHeads.push_back(c);
    element->chainNeedleIndexes.push_back(index);
    ++element->commandPointCount;
    return c;
  }

  CMachine* DocCommand(int kind, int parameter = 0) {
    CMachine* c = NewMachine();
    c->flag = 1;
    c->kind = static_cast<uint8_t>(kind);
    c->parameter1 = parameter;
    doc.commandList.AddTail(c);
    CMachine* tail = doc.header.docCommandHead;
    while (tail != nullptr && tail->next != nullptr) tail = tail->next;
    if (tail == nullptr) doc.header.docCommandHead = c;
    else {
      tail->next = c;
      c->prev = tail;
    }
    return c;
  }

  IntPoint end() const { return end_; }

  CSUBDoc doc;

 private:
  IntPoint end_{0, 0};
};

// The drops of every non-feed element in order, repeats in a row once.
inline std::vector<std::pair<int, int>> SewnDrops(const CVRD42KDoc& doc) {
  std::vector<std::pair<int, int>> out;
  IntPoint p{0, 0};
  for (const CSewing* s : doc.sewingList) {
    for (const IntPoint& step : s->steps) {
      p = IntPoint{p.x + step.x, p.y + step.y};
      if (s->kind == kSewFeed) continue;
      if (out.empty() || out.back() != std::make_pair(p.x, p.y)) out.emplace_back(p.x, p.y);
    }
  }
  return out;
}

// The end point of the pattern.
inline IntPoint PatternEnd(const CVRD42KDoc& doc) {
  IntPoint p{0, 0};
  for (const CSewing* s : doc.sewingList)
    for (const IntPoint& step : s->steps) p = IntPoint{p.x + step.x, p.y + step.y};
  return p;
}

// (kind, parameter, x, y) of every command: pattern-level ones first (at
// INT_MIN), then each element's chains at the drop they hang at.
using CommandEntry = std::tuple<int, int, int, int>;
inline std::vector<CommandEntry> CommandsWithPlaces(const CVRD42KDoc& doc) {
  std::vector<CommandEntry> out;
  for (const CMachine* c = doc.header.docCommandHead; c != nullptr; c = c->next)
    out.emplace_back(c->kind, c->parameter1, INT_MIN, INT_MIN);
  IntPoint p{0, 0};
  for (const CSewing* s : doc.sewingList) {
    std::vector<IntPoint> needles;
    for (const IntPoint& step : s->steps) {
      p = IntPoint{p.x + step.x, p.y + step.y};
      needles.push_back(p);
    }
    std::vector<size_t> order(s->chainHeads.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return s->chainNeedleIndexes[a] < s->chainNeedleIndexes[b];
    });
    for (size_t i : order) {
      const int index = s->chainNeedleIndexes[i];
      const IntPoint at = index >= 0 && index < static_cast<int>(needles.size()) ? needles[index]
                                                                               : IntPoint{-1, -1};
      for (const CMachine* c = s->chainHeads[i]; c != nullptr; c = c->next)
        out.emplace_back(c->kind, c->parameter1, at.x, at.y);
    }
  }
  return out;
}

// The real model table of the build (resources/models), for every test of
// this folder.
class MachineDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterElementClasses();
    sq5_test::ResetAllState();
    sq5::SetModelMasterFolder(SQ5_SOURCE_DIR "/resources/models");
    ASSERT_EQ(LoadModelMaster(), 0);
  }
  void TearDown() override {
    sq5_test::ResetAllState();
    sq5::SetModelMasterFolder("");
  }
};

}  // namespace sq5test
