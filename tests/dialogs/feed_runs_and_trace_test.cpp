// The run of feeds that moves with a perforation element, and the pointer
// of the needle-point trace with its stored interval.
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "dialogs/feed_runs.h"
#include "dialogs/needle_trace.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_change_tools.h"
#include "editing/sewing_order.h"
#include "tests/dialogs/dialog_fixture.h"
#include "view/view_globals.h"

namespace {

using sq5_test::DialogFixture;

class FeedRunTest : public DialogFixture {
 protected:
  // Adds a sewing element of `kind` with `needles` points; `rotation`
  // hangs a needle-bar rotation command (kind 24) at its first point.
  CSewing* Add(int kind, int needles, bool rotation = false, int otherCommand = 0) {
    CSewing* element = NewSewing();
    element->kind = static_cast<uint8_t>(kind);
    element->needleCount = needles;
    for (int commandKind : {rotation ? 24 : 0, otherCommand}) {
      if (commandKind == 0) continue;
      CMachine* command = NewMachine();
      command->kind = static_cast<uint8_t>(commandKind);
      command->owner = element;
      doc_.commandList.AddTail(command);
      element->chainHeads.push_back(command);
      element->chainNeedleIndexes.push_back(0);
    }
    doc_.sewingList.AddTail(element);
    return element;
  }
  std::vector<CSewing*> Run(const CSewing* element) {
    std::vector<POSITION> positions{nullptr};  // emptied first
    CollectRotationFeedRun(doc_, element, &positions);
    std::vector<CSewing*> out;
    for (POSITION p : positions) out.push_back(doc_.sewingList.GetAt(p));
    return out;
  }
  CVRD42KDoc doc_;
};

TEST_F(FeedRunTest, FeedsBackToTheFarthestRotation) {
  CSewing* normal = Add(3, 5);
  CSewing* feedA = Add(1, 2, true);
  CSewing* feedB = Add(1, 2);
  CSewing* feedC = Add(1, 2, true, 9);
  CSewing* target = Add(3, 5);
  CSewing* plainFeed = Add(1, 2);
  CSewing* second = Add(3, 5);
  EXPECT_EQ(Run(target), (std::vector<CSewing*>{feedA, feedB, feedC}));
  // A feed without a rotation before the element: nothing moves with it.
  EXPECT_TRUE(Run(second).empty());
  // The walk stops at the first element that is not a feed.
  EXPECT_TRUE(Run(feedA).empty());
  EXPECT_TRUE(Run(normal).empty());
  (void)plainFeed;
  // An element that is not in the document.
  CSewing stranger;
  EXPECT_TRUE(Run(&stranger).empty());
}

TEST_F(FeedRunTest, TracePointerWalksTheNeedlePointsAndKnowsTheEnd) {
  CSewing* first = Add(3, 2);
  CSewing* last = Add(4, 3);
  CVRD42KDoc* savedDoc = g_EditDoc;
  g_EditDoc = &doc_;
  g_PickedElement = nullptr;
  sq5::MoveTracePointer(sq5::kTraceFirst);
  EXPECT_EQ(g_PickedElement, first);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  const struct {
    int code;
    CSewing* element;
    int needle;
    bool atEnd;
  } steps[] = {{sq5::kTraceForward, first, 1, false}, {sq5::kTraceForward, last, 0, false},
               {sq5::kTraceBack, first, 1, false},    {sq5::kTraceLast, last, 2, true},
               {sq5::kTraceForward, last, 2, true},   {sq5::kTraceStopped, last, 2, true},
               {sq5::kTraceFirst, first, 0, false},   {sq5::kTraceBack, first, 0, false}};
  for (const auto& s : steps) {
    sq5::MoveTracePointer(s.code);
    EXPECT_EQ(g_PickedElement, s.element) << s.code;
    EXPECT_EQ(g_CurNeedleIndex, s.needle) << s.code;
    EXPECT_EQ(sq5::TraceAtLastPoint(), s.atEnd) << s.code;
  }
  g_EditDoc = savedDoc;
  g_PickedElement = nullptr;
  g_CurNeedleIndex = 0;
}

TEST_F(FeedRunTest, StoredTraceIntervalOutsideTheListSelectsOneMillisecond) {
  EXPECT_EQ(sq5::StoredTraceIntervalIndex(), 0);  // absent: 1
  for (int stored : {0, 22, -3}) {
    WriteProfileInt("HTRACE", "HTRACE_SEL", stored);
    EXPECT_EQ(sq5::StoredTraceIntervalIndex(), 0) << stored;
  }
  sq5::StoreTraceIntervalIndex(20);
  EXPECT_EQ(Key("HTRACE", "HTRACE_SEL"), 21);
  EXPECT_EQ(sq5::kTraceIntervals[sq5::StoredTraceIntervalIndex()], 1000);
}

// The editing tools take the run with the element when the walk is
// installed and the perforation toolbar is in use.
class PerforationRunTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    keptDoc_ = g_EditDoc;
    g_EditDoc = &doc_;
    g_ActiveLayer = 1;
    sq5::InstallRotationFeedRunCollector();
    g_PerforationVariant = 1;
  }
  void TearDown() override {
    sq5::UninstallRotationFeedRunCollector();
    g_PerforationVariant = 0;
    g_EditDoc = keptDoc_;
    DialogFixture::TearDown();
  }
  // An element through absolute points, its first step the jump from the
  // end of the element before it; `rotation` hangs a needle-bar rotation at
  // its first point.
  CSewing* Add(int kind, const std::vector<IntPoint>& points, bool rotation = false) {
    CSewing* e = NewSewing();
    e->kind = static_cast<uint8_t>(kind);
    e->needleCount = static_cast<int32_t>(points.size());
    e->startPoint = points.front();
    const IntPoint before = doc_.sewingList.IsEmpty() ? IntPoint{} : doc_.sewingList.GetTail()->endPoint;
    e->steps.push_back({points[0].x - before.x, points[0].y - before.y});
    for (size_t i = 1; i < points.size(); ++i)
      e->steps.push_back({points[i].x - points[i - 1].x, points[i].y - points[i - 1].y});
    e->pointCodes.assign(points.size(), 0);
    sq5::RefreshSewingGeometry(*e);
    sq5::NewSewingAttribute(*e, 0);
    doc_.sewingList.AddTail(e);
    if (rotation) {
      CMachine* c = NewMachine();
      c->kind = 24;
      c->owner = e;
      c->needleIndex = 0;
      doc_.commandList.AddTail(c);
      e->chainHeads.push_back(c);
      e->chainNeedleIndexes.push_back(0);
    }
    return e;
  }
  std::vector<CSewing*> Order() const {
    std::vector<CSewing*> out;
    for (CSewing* e : doc_.sewingList) out.push_back(e);
    return out;
  }
  // Every first step is the jump from the end of the element before.
  void ExpectContinuousPath() const {
    IntPoint end{0, 0};
    for (CSewing* e : doc_.sewingList) {
      ASSERT_FALSE(e->steps.empty());
      EXPECT_EQ(e->steps[0], (IntPoint{e->startPoint.x - end.x, e->startPoint.y - end.y}));
      end = e->endPoint;
    }
  }
  CVRD42KDoc doc_;
  CVRD42KDoc* keptDoc_ = nullptr;
};

TEST_F(PerforationRunTest, MovingAnElementTakesItsRotationFeedsAlongOnThePerforationBar) {
  for (int variant : {1, 0}) {
    SCOPED_TRACE(variant);
    doc_.DeleteContents();
    CSewing* a = Add(kSewNormal, {{0, 0}, {100, 0}});
    CSewing* f1 = Add(kSewFeed, {{100, 0}, {150, 50}}, true);
    CSewing* f2 = Add(kSewFeed, {{150, 50}, {200, 0}});
    CSewing* e = Add(kSewNormal, {{200, 0}, {250, 0}, {300, 0}});
    CSewing* b = Add(kSewNormal, {{300, 100}, {400, 100}});
    g_PerforationVariant = variant;
    sq5::MoveElementNextTo(e, b);
    if (variant == 1) {
      EXPECT_EQ(Order(), (std::vector<CSewing*>{a, b, f1, f2, e}));
      // The feeds cannot be a target of their own block.
      sq5::MoveElementNextTo(e, f1);
      EXPECT_EQ(Order(), (std::vector<CSewing*>{a, b, f1, f2, e}));
    } else {
      EXPECT_EQ(Order(), (std::vector<CSewing*>{a, f1, f2, b, e}));
    }
    ExpectContinuousPath();
  }
}

TEST_F(PerforationRunTest, ReversingAnElementTurnsItsRotationFeedsAndKeepsThePathJoined) {
  CSewing* a = Add(kSewNormal, {{0, 0}, {100, 0}});
  CSewing* f1 = Add(kSewFeed, {{100, 0}, {150, 50}}, true);
  CSewing* f2 = Add(kSewFeed, {{150, 50}, {200, 0}});
  CSewing* e = Add(kSewNormal, {{200, 0}, {250, 0}, {300, 0}});
  ASSERT_EQ(sq5::ReverseElementChain(e, 1, 0), 0);
  // The feeds run the other way in the opposite order, the first starting
  // where the element before them ends.
  EXPECT_EQ(Order(), (std::vector<CSewing*>{a, f2, f1, e}));
  EXPECT_EQ(e->startPoint, (IntPoint{300, 0}));
  EXPECT_EQ(e->endPoint, (IntPoint{200, 0}));
  EXPECT_EQ(f2->startPoint, (IntPoint{100, 0}));
  EXPECT_EQ(f2->steps[0], (IntPoint{0, 0}));
  ExpectContinuousPath();
  // The rotation went with its feed's point: now the feed's last point.
  ASSERT_EQ(f1->chainNeedleIndexes.size(), 1u);
  EXPECT_EQ(f1->chainNeedleIndexes[0], f1->needleCount - 1);
  EXPECT_EQ(f1->chainHeads[0]->kind, 24);
}

}  // namespace
