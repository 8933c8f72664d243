// Patterns made with the editor's own functions (shapes, sewing along
// them, satin and tatami as their tools compute them, commands hung as the
// insertion tools hang them), and what a read-back of them is judged by.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/outline_fill_tools.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "machinedata/element_plan.h"
#include "tests/machinedata/machinedata_fixture.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace sq5test {

// The editor's functions on a document of their own.
class PatternMaker {
 public:
  explicit PatternMaker(CVRD42KDoc& doc) : doc_(doc) {
    g_Layer1Doc = g_EditDoc = &doc_;
    g_ActiveLayer = 1;
    g_CurSewingPos = nullptr;
    g_CurShapePos = nullptr;
    g_DocCommandHead = nullptr;
  }
  ~PatternMaker() {
    g_DocCommandHead = nullptr;
    g_Layer1Doc = g_EditDoc = nullptr;
    g_CurSewingPos = nullptr;
    g_CurShapePos = nullptr;
  }

  // A shape from absolute points (compound curves with their parts).
  CShape* Shape(int kind, const std::vector<IntPoint>& points,
                const std::vector<ShapeSegment>& parts = {}) {
    std::vector<IntPoint> relative;
    for (size_t i = 0; i < points.size(); ++i)
      relative.push_back(i == 0 ? points[0]
                                : IntPoint{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y});
    CShape* shape = sq5::NewShapeFromPoints(kind, static_cast<int>(relative.size()), relative.data(),
                                            static_cast<int>(parts.size()),
                                            parts.empty() ? nullptr : parts.data());
    EXPECT_NE(shape, nullptr) << "shape kind " << kind;
    if (shape != nullptr) g_CurShapePos = doc_.shapeList.AddTail(shape);
    return shape;
  }

  // Sewing of `kind` along the shape, after the last element.
  CSewing* Along(CShape* shape, int kind) {
    if (shape == nullptr) return nullptr;
    POSITION at = nullptr;
    int result = 0;
    CSewing* e = sq5::NewSewingAlongShape(*shape, kind, 0, 1, &at, &result);
    EXPECT_NE(e, nullptr) << "sewing kind " << kind << " result " << result;
    if (e != nullptr) g_CurSewingPos = at;
    return e;
  }

  CSewing* Line(const std::vector<IntPoint>& points, int kind = kSewNormal) {
    return Along(Shape(kShapePolyline, points), kind);
  }

  // An element of `kind` through absolute needle points, its attribute the
  // editor's for the kind.
  CSewing* Through(int kind, const std::vector<IntPoint>& points) {
    CSewing* e = NewSewing();
    e->flag = 1;
    e->kind = static_cast<uint8_t>(kind);
    e->needleCount = static_cast<int32_t>(points.size());
    e->startPoint = points.front();
    const IntPoint before = doc_.sewingList.IsEmpty() ? IntPoint{} : doc_.sewingList.GetTail()->endPoint;
    e->steps.push_back(IntPoint{points[0].x - before.x, points[0].y - before.y});
    for (size_t i = 1; i < points.size(); ++i)
      e->steps.push_back({points[i].x - points[i - 1].x, points[i].y - points[i - 1].y});
    e->pointCodes.assign(points.size(), 0);
    sq5::RefreshSewingGeometry(*e);
    sq5::NewSewingAttribute(*e, 0);
    g_CurSewingPos = doc_.sewingList.AddTail(e);
    return e;
  }

  // A feed from the end of the pattern to `to`.
  CSewing* Feed(IntPoint to) {
    const IntPoint from = doc_.sewingList.IsEmpty() ? IntPoint{} : doc_.sewingList.GetTail()->endPoint;
    CSewing* e = Through(kSewFeed, {from, to});
    e->steps[0] = IntPoint{};
    sq5::RefreshSewingGeometry(*e);
    return e;
  }

  // Satin between the two long sides of an open ladder of points.
  CSewing* Satin(const std::vector<IntPoint>& ladder) {
    CShape* shape = Shape(kShapePolyline, ladder);
    if (shape == nullptr) return nullptr;
    g_ToolPickList = {shape, shape};
    g_ToolPickIndexes = {0, 0};
    const int last = static_cast<int>(ladder.size()) - 1;
    auto& picks = sq5::g_EditingState.outlinePicks;
    picks[0][0] = 0;
    picks[0][1] = 1;
    picks[1][0] = last;
    picks[1][1] = last - 1;
    std::vector<IntPoint> moves;
    const int failed = sq5::ComputeSatinSteps(sq5::SharedToolInput(), 0, &moves);
    g_ToolPickList.clear();
    g_ToolPickIndexes.clear();
    EXPECT_EQ(failed, 0);
    if (failed != 0) return nullptr;
    std::vector<IntPoint> points{ladder[0]};
    for (const IntPoint& m : moves) points.push_back({points.back().x + m.x, points.back().y + m.y});
    return Through(kSewSatin, points);
  }

  // Area tatami over a closed outline along a base line.
  std::vector<CSewing*> Tatami(const std::vector<IntPoint>& outline, IntPoint a, IntPoint b) {
    CShape* shape = Shape(kShapePolygon, outline);
    if (shape == nullptr) return {};
    g_ToolPickList = {shape};
    g_ToolPickIndexes = {0};
    g_InputPointCount = 2;
    sq5::g_InputPoints[1] = a;
    sq5::g_InputPoints[2] = b;
    std::vector<std::vector<IntPoint>> runs;
    const int failed = sq5::ComputeTatamiSteps(sq5::SharedToolInput(), 0, &runs);
    g_ToolPickList.clear();
    g_ToolPickIndexes.clear();
    g_InputPointCount = 0;
    EXPECT_EQ(failed, 0);
    std::vector<CSewing*> made;
    for (const std::vector<IntPoint>& run : runs) made.push_back(Through(kSewAreaTatami, run));
    return made;
  }

  // A command of `kind` at needle n of the element (null: the pattern).
  void Command(CSewing* element, int n, int kind, int parameter = 0) {
    if (element == nullptr && n >= 0) return;
    CMachine source;
    source.kind = static_cast<uint8_t>(kind);
    source.parameter1 = parameter;
    CMachine* c = sq5::NewCommandCopy(source);
    ASSERT_NE(c, nullptr);
    c->flag = 1;
    if (element == nullptr) {
      sq5::LinkDocumentCommand(c);
    } else if (CMachine* tail = sq5::FindCommandAtPoint(0, element, n)) {
      sq5::LinkCommandAfter(c, tail);
    } else {
      ASSERT_TRUE(sq5::LinkCommandAtPoint(c, element, n));
    }
    doc_.commandList.AddTail(c);
    sq5::PlaceNewCommandMark(c);
  }

 private:
  CVRD42KDoc& doc_;
};

// The header of `doc` names `model`, with the resolution and pitches of
// the sewing conditions loaded for it.
inline void ApplyModel(CVRD42KDoc& doc, int model) {
  const MachineModelRecord* m = GetModelRecord(model);
  std::snprintf(doc.header.seriesName, sizeof doc.header.seriesName, "%.*s", int(sizeof doc.header.seriesName - 1), m->seriesName);
  std::snprintf(doc.header.modelName, sizeof doc.header.modelName, "%.*s", int(sizeof doc.header.modelName - 1), m->modelName);
  doc.header.machineType = m->machineType;
  doc.header.resolution = g_Resolution;
  doc.header.pitchFeed = g_PitchFeed;
  doc.header.pitchNormal = g_PitchNormal;
}

// The drops with every step longer than `limit` on an axis split into
// equal parts, as the machine-data writers split them (limit 0: none).
inline std::vector<std::pair<int, int>> SplitDrops(const CVRD42KDoc& doc, int limit) {
  if (limit <= 0) return SewnDrops(doc);
  std::vector<std::pair<int, int>> out;
  IntPoint p{0, 0};
  for (const CSewing* s : doc.sewingList) {
    for (size_t i = 0; i < s->steps.size(); ++i) {
      const IntPoint from = p;
      p = IntPoint{p.x + s->steps[i].x, p.y + s->steps[i].y};
      if (s->kind == kSewFeed) continue;
      std::vector<IntPoint> parts;
      if (i == 0) parts.push_back(s->steps[0]);
      else AppendMoveSteps(from, p, 0, limit, &parts);
      IntPoint q = from;
      for (const IntPoint& d : parts) {
        q = IntPoint{q.x + d.x, q.y + d.y};
        if (out.empty() || out.back() != std::make_pair(q.x, q.y)) out.emplace_back(q.x, q.y);
      }
    }
  }
  return out;
}

// The first difference of two drop lists, for the failure text.
template <typename T>
std::string FirstDifference(const std::vector<T>& got, const std::vector<T>& want) {
  const size_t n = std::min(got.size(), want.size());
  for (size_t i = 0; i < n; ++i)
    if (got[i] != want[i])
      return "drop " + std::to_string(i) + " of " + std::to_string(want.size()) + ": got " +
             std::to_string(got[i].first) + "," + std::to_string(got[i].second) + " want " +
             std::to_string(want[i].first) + "," + std::to_string(want[i].second);
  return "counts " + std::to_string(got.size()) + " / " + std::to_string(want.size());
}

}  // namespace sq5test
