// The run of feeds that moves with a perforation element, and the pointer
// of the needle-point trace with its stored interval.
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "dialogs/feed_runs.h"
#include "dialogs/needle_trace.h"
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

}  // namespace
