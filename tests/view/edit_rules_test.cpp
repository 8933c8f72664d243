// The shared editing rules: kernel codes to messages, the coordinate range
// by machine type, the maximum-speed stand-in and the back-tack classes.
#include <gtest/gtest.h>

#include <vector>

#include "app/message_ids.h"
#include "scripted_host.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/elements.h"
#include "app/pattern_header.h"
#include "view/edit_rules.h"

namespace {

TEST(EditRulesTest, KernelCodesShowTheirMessages) {
  const struct { int code; std::vector<int> messages; } cases[] = {
      {0, {}}, {3, {85}}, {4, {86}}, {11, {83}}, {2, {84}}, {10, {84}}, {-1, {84}}};
  for (const auto& c : cases) {
    sq5::test::ScriptedHost host;
    sq5::ShowErrorMessage(c.code);
    EXPECT_EQ(host.messages, c.messages) << c.code;
  }
}

TEST(EditRulesTest, CoordinateRangeByMachineType) {
  CVRD42KDoc doc;
  auto* s = new CSewing;
  doc.sewingList.AddTail(s);
  const int saved = g_MachineType;
  const struct { int type; int x; int result; } cases[] = {
      {10, 1023, 0}, {10, 1024, 1}, {12, 16383, 0}, {12, 16384, 1}, {2, 32767, 0},
      {2, 32768, 1}, {15, 32768, 1}, {1, 5000000, 0}};
  for (const auto& c : cases) {
    sq5::test::ScriptedHost host;
    g_MachineType = c.type;
    s->maxPoint = {c.x, 0};
    s->minPoint = {0, 0};
    EXPECT_EQ(sq5::CheckCoordinateRange(doc, 1), c.result) << c.type << " " << c.x;
    EXPECT_EQ(host.messages, c.result ? std::vector<int>{sq5::kMsgCoordinatesBeyondMachine} : std::vector<int>{});
    EXPECT_EQ(sq5::CheckCoordinateRange(doc, 0), c.result);
  }
  // The lower corner is checked too.
  g_MachineType = 10;
  s->maxPoint = {0, 0};
  s->minPoint = {0, -1025};
  EXPECT_EQ(sq5::CheckCoordinateRange(doc, 0), 1);
  g_MachineType = saved;
}

TEST(EditRulesTest, MaximumSpeedIsStoredAsZero) {
  const int saved = g_MaxSewSpeed;
  g_MaxSewSpeed = 3000;
  EXPECT_EQ(sq5::MapMaxSpeed(0), 3000);
  EXPECT_EQ(sq5::MapMaxSpeed(3000), 0);
  EXPECT_EQ(sq5::MapMaxSpeed(1000), 1000);
  g_MaxSewSpeed = saved;
}

TEST(EditRulesTest, SewingLinkClasses) {
  CSewing base, tack;
  base.kind = kSewNormal;
  EXPECT_EQ(sq5::SewingLinkClass(base), 2);
  base.backTackFlags = 1;
  EXPECT_EQ(sq5::SewingLinkClass(base), 1);
  tack.kind = kSewBackTack;
  EXPECT_EQ(sq5::SewingLinkClass(tack), 3);  // a back-tack on its own
  tack.baseElement = &base;
  tack.backTackFlags = 2;
  EXPECT_EQ(sq5::SewingLinkClass(tack), 0);
  tack.backTackFlags = 0;
  EXPECT_EQ(sq5::SewingLinkClass(tack), 3);
  base.baseElement = &tack;
  EXPECT_EQ(sq5::SewingLinkClass(base), 3);
}

// A sewing element from its start and its steps after it (the first step
// leads from the previous element's end).
CSewing* Element(int kind, IntPoint first, IntPoint start, std::vector<IntPoint> moves) {
  auto* s = new CSewing;
  s->kind = static_cast<uint8_t>(kind);
  s->startPoint = start;
  s->steps.push_back(first);
  s->displayPoints.push_back(start);
  IntPoint at = start;
  for (const IntPoint& m : moves) {
    s->steps.push_back(m);
    at = {at.x + m.x, at.y + m.y};
    s->displayPoints.push_back(at);
  }
  s->endPoint = at;
  s->needleCount = static_cast<int32_t>(s->steps.size());
  return s;
}

std::vector<IntPoint> Absolute(const CSewing& s) {
  std::vector<IntPoint> points{s.startPoint};
  for (size_t i = 1; i < s.steps.size(); ++i)
    points.push_back({points.back().x + s.steps[i].x, points.back().y + s.steps[i].y});
  return points;
}

// After an edit moved the elements around a feed, the feed starts again at
// the end of the element before it and ends at the start of the one after
// it; the element after it starts with a step of (0, 0).
TEST(EditRulesTest, FeedsAreJoinedAgainToTheirNeighbours) {
  CVRD42KDoc doc;
  CVRD42KDoc* const savedDoc = g_EditDoc;
  const double savedZoom = g_Zoom;
  g_EditDoc = &doc;
  g_Zoom = 2.0;
  g_EditChangeFlags = 0;
  // A normal element moved by (5, 5) after the feed was made: the feed
  // still ends at (100, 0), the normal now starts at (105, 5) with a step
  // of (5, 5).
  CSewing* first = Element(3, {0, 0}, {0, 0}, {{50, 0}});
  CSewing* feed = Element(1, {0, 0}, {50, 0}, {{25, 0}, {25, 0}});
  CSewing* normal = Element(3, {5, 5}, {105, 5}, {{10, 0}});
  // A feed that leads the list from a moved start.
  doc.sewingList.AddTail(first);
  doc.sewingList.AddTail(feed);
  doc.sewingList.AddTail(normal);
  sq5::RelinkFeedElements();
  EXPECT_EQ(Absolute(*feed), (std::vector<IntPoint>{{50, 0}, {75, 0}, {105, 5}}));
  EXPECT_EQ(feed->endPoint, (IntPoint{105, 5}));
  EXPECT_EQ(feed->displayPoints.back(), (IntPoint{210, 10}));
  EXPECT_EQ(feed->maxPoint, (IntPoint{105, 5}));
  EXPECT_EQ(feed->minPoint, (IntPoint{50, 0}));
  EXPECT_EQ(normal->steps[0], (IntPoint{0, 0}));
  EXPECT_EQ(g_EditChangeFlags & 0x40, 0x40);

  // The element before the feed moved: the feed's start follows it and
  // its first step is (0, 0) again; the feed's end stays.
  first->steps[1] = {40, 10};
  first->endPoint = {40, 10};
  feed->steps[0] = {-10, 10};
  sq5::RelinkFeedElements();
  EXPECT_EQ(Absolute(*feed), (std::vector<IntPoint>{{40, 10}, {75, 0}, {105, 5}}));
  EXPECT_EQ(feed->steps[0], (IntPoint{0, 0}));
  EXPECT_EQ(feed->displayPoints.front(), (IntPoint{80, 20}));

  // Joined feeds are left alone; a leading feed starts at the layer origin.
  const std::vector<IntPoint> before = Absolute(*feed);
  sq5::RelinkFeedElements();
  EXPECT_EQ(Absolute(*feed), before);
  CSewing* leading = Element(1, {3, 4}, {3, 4}, {{10, 0}});
  doc.sewingList.AddHead(leading);
  sq5::RelinkFeedElements();
  EXPECT_EQ(leading->startPoint, (IntPoint{0, 0}));
  EXPECT_EQ(Absolute(*leading).back(), (IntPoint{13, 4}));
  EXPECT_EQ(leading->steps[0], (IntPoint{0, 0}));

  g_EditDoc = savedDoc;
  g_Zoom = savedZoom;
  g_EditChangeFlags = 0;
}

}  // namespace
