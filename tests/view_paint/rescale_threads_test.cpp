// The rescale of a large pattern's view points on the view's drawing
// threads: every element's points are the running sums of all the steps
// before them, zoomed and rounded, as on one thread, and the command marks
// follow them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/editor_globals.h"
#include "kernel/rounding.h"
#include "tests/support/reset_all_state.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_install.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace {

// Elements of uneven lengths (one longer than a rescale task), steps that
// cross zero and land on halves at the zoom.
void BuildLargePattern(CVRD42KDoc& doc) {
  const int lengths[] = {1, 40000, 3, 700, 25000, 2, 9000, 30000};
  uint32_t seed = 7;
  for (int round = 0; round < 2; ++round)
    for (int length : lengths) {
      std::vector<IntPoint> steps(static_cast<size_t>(length));
      for (IntPoint& step : steps) {
        seed = seed * 1103515245u + 12345u;
        step = {int32_t((seed >> 8) % 255) - 127, int32_t((seed >> 16) % 201) - 100};
      }
      doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {0, 0}, steps));
    }
  drawtest::Command(doc, doc.sewingList.GetTail(), 5000, kCmdStop, 0);
}

std::vector<std::vector<IntPoint>> ViewPoints(const CVRD42KDoc& doc) {
  std::vector<std::vector<IntPoint>> points;
  for (const CSewing* sewing : doc.sewingList) points.push_back(sewing->displayPoints);
  return points;
}

TEST(RescaleOnThreads, LargePatternGetsTheRunningSumsOfOneThread) {
  sq5_test::ResetAllState();
  CVRD42KDoc doc;
  BuildLargePattern(doc);
  g_Layer2Offset = {-3001, 4999};
  struct Case {
    double zoom;
    int layerShift;
  };
  for (const Case& c : {Case{0.5, 0}, Case{0.37, 1}, Case{3.0, 1}}) {
    SCOPED_TRACE(c.zoom);
    g_Zoom = c.zoom;
    // The expected points summed here, one after another.
    std::vector<std::vector<IntPoint>> expected;
    int64_t x = c.layerShift ? g_Layer2Offset.x : 0, y = c.layerShift ? g_Layer2Offset.y : 0;
    for (const CSewing* sewing : doc.sewingList) {
      std::vector<IntPoint>& points = expected.emplace_back();
      for (const IntPoint& step : sewing->steps) {
        x += step.x;
        y += step.y;
        points.push_back({RoundHalfAway(double(x) * c.zoom), RoundHalfAway(double(y) * c.zoom)});
      }
    }
    for (auto* run : {static_cast<decltype(sq5::g_RunTasks)>(nullptr), &sq5::RunOnBandThreads}) {
      sq5::g_RunTasks = run;
      RescaleDocumentPoints(&doc, c.layerShift);
      EXPECT_TRUE(ViewPoints(doc) == expected) << (run ? "on threads" : "on one thread");
      const CSewing* last = doc.sewingList.GetTail();
      const CMachine* stop = last->chainHeads.at(0);
      ASSERT_NE(stop, nullptr);
      const IntPoint at = last->displayPoints[5000];
      EXPECT_EQ(stop->markPoint, (IntPoint{at.x + stop->anchorPoint.x, at.y + stop->anchorPoint.y}));
    }
  }
  sq5::g_RunTasks = nullptr;
  g_Layer2Offset = {0, 0};
}

}  // namespace
