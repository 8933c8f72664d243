// The rescale of a large pattern's view points on the view's drawing
// threads: every element's points are the running sums of all the steps
// before them, zoomed and rounded, as on one thread, and the command marks
// follow them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "app/editor_globals.h"
#include "kernel/rounding.h"
#include "platform/task_pool.h"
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
    for (int threads : {1, 0}) {
      sq5::g_TaskPoolState.threads = threads;
      RescaleDocumentPoints(&doc, c.layerShift);
      EXPECT_TRUE(ViewPoints(doc) == expected) << (threads == 0 ? "on threads" : "on one thread");
      const CSewing* last = doc.sewingList.GetTail();
      const CMachine* stop = last->chainHeads.at(0);
      ASSERT_NE(stop, nullptr);
      const IntPoint at = last->displayPoints[5000];
      EXPECT_EQ(stop->markPoint, (IntPoint{at.x + stop->anchorPoint.x, at.y + stop->anchorPoint.y}));
    }
  }
  sq5::g_TaskPoolState.threads = 0;
  g_Layer2Offset = {0, 0};
}

// The view points of every element summed one after another here.
std::vector<std::vector<IntPoint>> SummedHere(const CVRD42KDoc& doc, double zoom, int layerShift) {
  std::vector<std::vector<IntPoint>> expected;
  int64_t x = layerShift ? g_Layer2Offset.x : 0, y = layerShift ? g_Layer2Offset.y : 0;
  for (const CSewing* sewing : doc.sewingList) {
    std::vector<IntPoint>& points = expected.emplace_back();
    for (const IntPoint& step : sewing->steps) {
      x += step.x;
      y += step.y;
      points.push_back({RoundHalfAway(double(x) * zoom), RoundHalfAway(double(y) * zoom)});
    }
  }
  return expected;
}

// A rescale after the pattern changed, on one thread and on the threads,
// gives the points of the pattern as it now is: the sums an earlier rescale
// of the same document found are no longer those of its elements.
TEST(RescaleOnThreads, ChangedPatternGetsItsOwnRunningSums) {
  sq5_test::ResetAllState();
  g_Layer2Offset = {-3001, 4999};
  struct Case {
    const char* change;
    std::function<void(CVRD42KDoc&)> apply;
  };
  const auto element = [](CVRD42KDoc& doc, int index) {
    POSITION pos = doc.sewingList.GetHeadPosition();
    for (int i = 0; i < index; ++i) doc.sewingList.GetNext(pos);
    return doc.sewingList.GetAt(pos);
  };
  const Case cases[] = {
      {"nothing", [](CVRD42KDoc&) {}},
      {"a step of an early element", [&](CVRD42KDoc& doc) { element(doc, 1)->steps[20000].x += 7; }},
      {"a step of the last element", [&](CVRD42KDoc& doc) { element(doc, 15)->steps.back().y -= 3; }},
      {"a drop moved, the element's sum kept",
       [&](CVRD42KDoc& doc) {
         auto& steps = element(doc, 4)->steps;
         steps[100].x += 9;
         steps[101].x -= 9;
       }},
      {"two elements swapped",
       [](CVRD42KDoc& doc) {
         CSewing* head = doc.sewingList.RemoveHead();
         CSewing* next = doc.sewingList.RemoveHead();
         doc.sewingList.AddHead(head);
         doc.sewingList.AddHead(next);
       }},
      {"steps added to one element, taken from another",
       [&](CVRD42KDoc& doc) {
         element(doc, 6)->steps.push_back({40, -40});
         element(doc, 9)->steps.pop_back();
       }},
      {"an element added", [](CVRD42KDoc& doc) {
         doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {0, 0}, {{5, 5}, {-200, 30}}));
       }},
      {"the first element removed",
       [](CVRD42KDoc& doc) {
         CSewing* first = doc.sewingList.RemoveHead();
         delete first->attribute;
         delete first;
       }},
  };
  for (int threads : {1, 0}) {
    sq5::g_TaskPoolState.threads = threads;
    CVRD42KDoc doc;
    BuildLargePattern(doc);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.change);
      c.apply(doc);
      for (int layerShift : {0, 1}) {
        g_Zoom = layerShift ? 0.37 : 1.5;
        RescaleDocumentPoints(&doc, layerShift);
        EXPECT_TRUE(ViewPoints(doc) == SummedHere(doc, g_Zoom, layerShift))
            << (threads == 0 ? "on threads" : "on one thread") << ", layer shift " << layerShift;
      }
    }
  }
  sq5::g_TaskPoolState.threads = 0;
  g_Layer2Offset = {0, 0};
}

// Sums and zooms at the edges of the rounding: halves both sides of zero,
// sums beyond the int range (the points held at its ends), a zoom that
// overflows the double range, zoom 0 and an infinite zoom (a sum of 0 gives
// 0 there).
TEST(RescaleOnThreads, EdgesOfTheRoundingAsRoundHalfAway) {
  sq5_test::ResetAllState();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    IntPoint offset;
    std::vector<std::vector<IntPoint>> elements;
    double zoom;
  };
  const Case cases[] = {
      {"halves", {0, 0}, {{{1, -1}, {2, -2}, {2, -2}, {-10, 10}}, {{5, -5}, {0, 0}}}, 0.5},
      {"sums cross the int range upwards",
       {kMax - 5, kMin + 5},
       {{{1, -1}, {2, -2}}, {{10, -10}, {kMax, kMin}, {kMax, kMin}}, {{-kMax, kMax}, {3, 3}}},
       1.0},
      {"sums beyond the int range zoomed back into it",
       {kMax, kMin},
       {{{kMax, kMin}, {kMax, kMin}}, {{1, 1}}},
       0.25},
      {"the zoomed value beyond the double range", {1, -1}, {{{0, 0}, {kMax, kMin}}}, 1e308},
      {"zoom 0", {7, -7}, {{{1, -1}, {kMax, kMin}}}, 0.0},
      {"an infinite zoom", {0, 0}, {{{0, 0}, {1, -1}, {-1, 1}}}, std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVRD42KDoc doc;
    for (const std::vector<IntPoint>& steps : c.elements) {
      // Only the steps: their sums are beyond what the element's extents hold.
      CSewing* sewing = NewSewing();
      sewing->kind = kSewNormal;
      sewing->steps = steps;
      doc.sewingList.AddTail(sewing);
    }
    g_Layer2Offset = c.offset;
    g_Zoom = c.zoom;
    // Twice: the second time from the sums the first found.
    for (int round = 0; round < 2; ++round) {
      RescaleDocumentPoints(&doc, 1);
      EXPECT_TRUE(ViewPoints(doc) == SummedHere(doc, c.zoom, 1)) << "round " << round;
    }
  }
  g_Layer2Offset = {0, 0};
}

// Random elements of 0 to 40 steps (the rescale sums a few steps at once:
// such a run ends anywhere in them), their steps small or near the int
// limits (the sums leave the int range and come back at any point of a
// run), from origins near the limits, at random and extreme zooms: the
// points of one sum and one rounding after another, also the second time,
// from the sums the first rescale found.
TEST(RescaleOnThreads, RandomStepsAndZoomsAsOneByOne) {
  sq5_test::ResetAllState();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double extremeZooms[] = {0.0, -0.0, 1e-300, std::numeric_limits<double>::denorm_min(),
                                 1e308, kInf, -kInf, std::numeric_limits<double>::quiet_NaN(),
                                 -1.5, 0.5, 1.0, 2.0};
  std::mt19937 random(20261216);
  const auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
  const auto anyInt = [&random] { return int32_t(uint32_t(random())); };
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    // Steps near the limits: none, a few or many in a thousand.
    const uint32_t hugeShares[] = {0, 20, 300};
    const uint32_t hugeInThousand = hugeShares[below(3)];
    CVRD42KDoc doc;
    const int elements = 1 + int(below(6));
    for (int e = 0; e < elements; ++e) {
      std::vector<IntPoint> steps(below(41));
      for (IntPoint& step : steps) {
        const uint32_t pick = below(1000);
        if (pick < hugeInThousand / 4)
          step = {below(2) ? kMax : kMin, below(2) ? kMax : kMin};
        else if (pick < hugeInThousand)
          step = {anyInt(), anyInt()};
        else
          step = {int32_t(below(201)) - 100, int32_t(below(201)) - 100};
      }
      CSewing* sewing = NewSewing();
      sewing->kind = kSewNormal;
      sewing->steps = steps;
      doc.sewingList.AddTail(sewing);
    }
    switch (below(3)) {
      case 0: g_Layer2Offset = {0, 0}; break;
      case 1: g_Layer2Offset = {kMax - int32_t(below(500)), kMin + int32_t(below(500))}; break;
      default: g_Layer2Offset = {anyInt(), anyInt()}; break;
    }
    const double zoom = below(3) == 0 ? extremeZooms[below(std::size(extremeZooms))]
                                      : std::exp(std::uniform_real_distribution<double>(-9.0, 9.0)(random));
    SCOPED_TRACE(zoom);
    g_Zoom = zoom;
    const int layerShift = int(below(2));
    // Four points at a time and two coordinates at a time.
    for (bool four : {true, false}) {
      sq5::g_ZoomPassState.fourAtATime = four;
      for (int round = 0; round < 2; ++round) {
        RescaleDocumentPoints(&doc, layerShift);
        EXPECT_TRUE(ViewPoints(doc) == SummedHere(doc, zoom, layerShift))
            << "round " << round << (four ? ", four at a time" : ", two coordinates at a time");
      }
    }
  }
  sq5::g_ZoomPassState = {};
  g_Layer2Offset = {0, 0};
}

}  // namespace
