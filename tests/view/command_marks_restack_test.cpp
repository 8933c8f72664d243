// The marks of the commands hanging at a sewing element follow its needle
// points when the zoom changes.
#include <gtest/gtest.h>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "scripted_host.h"
#include "view/command_marks_restack.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "tests/support/reset_all_state.h"

namespace {

class CommandMarksRestackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_EditDoc = &doc;
    g_Resolution = 100;
    g_EditArea[0] = -100000; g_EditArea[1] = 50000;
    g_EditArea[2] = 100000;  g_EditArea[3] = -50000;
    g_NewPattern = 1;
    g_DataFilePath[0] = '\0';
    UpdateDrawingExtents();
    sewing = new CSewing;
    sewing->steps = {{100, 0}, {300, 200}, {-50, 400}};
    sewing->needleCount = 3;
    doc.sewingList.AddTail(sewing);
  }
  void TearDown() override { g_EditDoc = nullptr; }

  // A command linked into the chain at needle `needle`: the new head when
  // `after` is null, else the follower of `after`.
  CMachine* Hang(int needle, CMachine* after, IntPoint offset) {
    CMachine* c = NewMachine();
    c->flag = 1;
    c->kind = kCmdThreadTrim;
    c->anchorPoint = offset;
    if (after == nullptr) {
      c->owner = sewing;
      c->needleIndex = needle;
      sewing->chainHeads.push_back(c);
      sewing->chainNeedleIndexes.push_back(needle);
      sewing->commandPointCount = static_cast<uint8_t>(sewing->chainHeads.size());
    } else {
      c->needleIndex = -1;
      after->next = c;
      c->prev = after;
    }
    doc.commandList.AddTail(c);
    return c;
  }

  static void ExpectMark(const CMachine& c, IntPoint at) {
    EXPECT_EQ(c.markPoint.x, at.x);
    EXPECT_EQ(c.markPoint.y, at.y);
    EXPECT_EQ(c.maxPoint.x, at.x + 7);
    EXPECT_EQ(c.maxPoint.y, at.y + 7);
    EXPECT_EQ(c.minPoint.x, at.x - 7);
    EXPECT_EQ(c.minPoint.y, at.y - 7);
  }

  sq5::test::ScriptedHost host;
  CVRD42KDoc doc;
  CSewing* sewing = nullptr;
};

TEST_F(CommandMarksRestackTest, MarksFollowTheirNeedlePointsThroughZoom) {
  CMachine* head = Hang(1, nullptr, {0, 40});
  CMachine* second = Hang(1, head, {});
  CMachine* third = Hang(1, second, {});
  CMachine* atEnd = Hang(2, nullptr, {-28, -28});

  for (int factor : {1, 4, 2}) {
    SCOPED_TRACE(factor);
    g_CanvasWidth = 800 * factor;
    g_CanvasHeight = 600 * factor;
    RescaleScreenPoints();
    ASSERT_EQ(sewing->displayPoints.size(), 3u);
    const IntPoint p1 = sewing->displayPoints[1];
    const IntPoint p2 = sewing->displayPoints[2];
    EXPECT_EQ(p1.x, RoundHalfAway(400 * g_Zoom));
    ExpectMark(*head, {p1.x, p1.y + 40});
    ExpectMark(*second, {p1.x + 15, p1.y + 40});
    ExpectMark(*third, {p1.x + 30, p1.y + 40});
    ExpectMark(*atEnd, {p2.x - 28, p2.y - 28});
    // The offsets themselves never change.
    EXPECT_EQ(head->anchorPoint.y, 40);
    EXPECT_EQ(second->anchorPoint.x, 0);
  }
}

TEST_F(CommandMarksRestackTest, DamagedChainsAreLeftAloneOrStopped) {
  RescaleScreenPoints();
  // A chain whose needle index has no display point keeps its mark.
  CMachine* stray = Hang(7, nullptr, {0, 40});
  stray->markPoint = {5, 5};
  // A chain that loops back on itself does not hang the walk.
  CMachine* head = Hang(0, nullptr, {10, 0});
  CMachine* follower = Hang(0, head, {});
  CMachine* last = Hang(0, follower, {});
  last->next = follower;
  RestackCommandMarks(sewing);
  RestackCommandMarks(nullptr);
  EXPECT_EQ(stray->markPoint.x, 5);
  EXPECT_EQ(stray->markPoint.y, 5);
  const IntPoint p0 = sewing->displayPoints[0];
  ExpectMark(*head, {p0.x + 10, p0.y});
  EXPECT_EQ(follower->markPoint.y, p0.y);
  last->next = nullptr;
}

}  // namespace
