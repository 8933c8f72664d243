/*
 * Rebuilds the feeds of the edit document's sewing list so that the shifted positions of its
 * correction points are visited by feeds. GeneratePerforationPattern checks the number of points,
 * opens an undo transaction, removes earlier generated feeds, then walks the list once to collect
 * a route per run and once more to bridge gaps. AddRouteFeed turns a route into a list element and
 * sets several editor globals while it creates the commands, putting them back afterwards. A
 * single counter runs through all routes, so command numbers continue from feed to feed. A failure
 * after the transaction has begun rolls everything back.
 */
#include "editing/perforation.h"

#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/sewing_creation.h"
#include "editing/sewing_input_tools.h"
#include "kernel/rounding.h"
#include "view/editor_context.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

bool IsCorrectionPoint(CSewing* e, int n) {
  const CMachine* c = FindCommandAtPoint(kCmdExternalOutput, e, n);
  return c != nullptr && c->parameter1 == 14;
}

// The commands of an element hang in several linked chains; each is followed to its null end, so a
// command counts whichever needle it sits on.
bool HasKindAnywhere(const CSewing* e, int kind) {
  for (CMachine* head : e->chainHeads)
    for (CMachine* c = head; c != nullptr; c = c->next)
      if (c->kind == kind) return true;
  return false;
}

// Millimetres to data units: at a resolution of 100, 1.5 mm gives 1.5 / 100 * 1000 = 15 units. A
// resolution of zero or less counts as 1, which avoids a division by zero.
int OffsetUnits(double mm) {
  return RoundHalfAway(mm / (g_Resolution > 0 ? g_Resolution : 1) * 1000.0);
}

// The feed of a route, in reverse order (from the end point back to the
// run's start), with its numbered commands; inserted at the head or after
// `after`. False when the feed could not be made.
bool AddRouteFeed(CVRD42KDoc& doc, const std::vector<IntPoint>& route, bool lastNeedsCommand,
                  CSewing* after, int* number) {
  const int n = static_cast<int>(route.size());
  // A route {start, A, B, previous end} becomes the feed previous end, B, A, start, so the feed
  // finishes where the run begins sewing.
  const std::vector<IntPoint> points(route.rbegin(), route.rend());
  CSewing* feed = NewSewingFromPoints(points.data(), n, 1, {0, 0}, 0);
  if (feed == nullptr) return false;
  POSITION at = after != nullptr ? doc.sewingList.Find(after) : nullptr;
  POSITION pos = at != nullptr ? doc.sewingList.InsertAfter(at, feed) : doc.sewingList.AddHead(feed);
  POSITION nextPos = pos;
  // GetNext moves nextPos on from the new feed to the element behind it, or to null at the end of
  // the list.
  doc.sewingList.GetNext(nextPos);
  if (CSewing* next = nextPos != nullptr ? doc.sewingList.GetAt(nextPos) : nullptr) {
    // A feed directly behind the new one is replaced by it. A sewing element gets a zero first
    // step instead, which says that it begins where the feed before it ends.
    if (next->kind == kSewFeed) MoveElementEndPoint(next, kDeleteElement, 0, 0);
    else if (!next->steps.empty()) next->steps[0] = {0, 0};
  }
  // The position, insert mode and sub-tool are the user's own; they are set for the new commands
  // only and restored below, also when a command could not be made.
  const POSITION keptPos = g_CurSewingPos;
  const int keptPosition = g_CommandInsertPosition;
  const int keptSubTool = g_SubTool;
  g_CurSewingPos = pos;
  g_CommandInsertPosition = 2;
  if (CommandKindOfSubTool(g_SubTool) != kCmdNeedleBarRotation) g_SubTool = kSubNeedleBarRotation;
  const int count = feed->needleCount;
  bool made = true;
  for (int k = 1; k <= count - 1 && made; ++k) {
    // Point 0 is where the feed starts and gets no command. The last point is the run's start and
    // gets one only when it is an imaging point too: with four points, 1 and 2 have commands and 3
    // usually has none.
    if (k == count - 1 && !lastNeedsCommand) break;
    g_CommandParameter = (*number)++;
    made = NewMachineCommand(feed, nullptr, k) != nullptr;
  }
  g_CurSewingPos = keptPos;
  g_CommandInsertPosition = keptPosition;
  g_SubTool = keptSubTool;
  return made;
}

}  // namespace

int CountCorrectionPoints() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  int count = 0;
  for (CSewing* e : doc->sewingList) {
    if (e->kind == kSewFeed) continue;
    for (int n = 0; n < e->needleCount; ++n)
      if (IsCorrectionPoint(e, n)) ++count;
  }
  return count;
}

int GeneratePerforationPattern() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return -1;
  // Both limits are tested before the transaction begins, so a refusal changes nothing and takes
  // no snapshot.
  const int corrections = CountCorrectionPoints();
  if (corrections == 0) return -1;
  if (corrections > kMaxCorrectionPoints) return -2;
  EditTransaction edit(&SaveEditSnapshot);
  if (!edit.Begin()) return -99;
  BeginEdit();
  const int keptParameter = g_CommandParameter;
  const auto fail = [&] {
    edit.Rollback();
    g_CommandParameter = keptParameter;
    HostMessage(kMsgFeedNotMade);
    return -99;
  };
  // The feeds of an earlier generation go first.
  std::vector<CSewing*> old;
  // Any feed that carries a needle-bar rotation counts as generated. The feeds are collected first
  // because deleting one would disturb the list iteration.
  for (CSewing* e : doc->sewingList)
    if (e->kind == kSewFeed && HasKindAnywhere(e, kCmdNeedleBarRotation)) old.push_back(e);
  for (CSewing* feed : old) {
    CSewing* next = NextElement(feed, 0, 0);
    if (next != nullptr && next->kind != kSewFeed && !next->steps.empty()) {
      next->startPoint = feed->endPoint;
      next->steps[0] = feed->endPoint;
    }
    MoveElementEndPoint(feed, kDeleteElement, 0, 0);
  }
  const IntPoint offset{OffsetUnits(g_PerforationOffset.x), OffsetUnits(g_PerforationOffset.y)};
  int number = 0;
  std::vector<IntPoint> route;
  CSewing* previousRunLast = nullptr;
  bool anyRun = false;
  IntPoint runStart{};
  bool runOpen = false;
  for (POSITION pos = doc->sewingList.GetHeadPosition(); pos != nullptr;) {
    CSewing* e = doc->sewingList.GetNext(pos);
    if (e->kind == kSewFeed) continue;
    if (!runOpen) {
      runStart = e->startPoint;
      runOpen = true;
    }
    const std::vector<IntPoint> points = SewingAbsolutePoints(*e);
    for (int n = 0; n < e->needleCount; ++n) {
      if (!IsCorrectionPoint(e, n)) continue;
      // The run's start is added with its first correction point, so an empty route also means
      // that the run has none.
      if (route.empty()) route.push_back(runStart);
      const IntPoint p{points[static_cast<size_t>(n)].x + offset.x,
                       points[static_cast<size_t>(n)].y + offset.y};
      route.push_back(p);
    }
    CSewing* next = pos != nullptr ? doc->sewingList.GetAt(pos) : nullptr;
    // A run closes at the end of the list, before a feed, or where the next element does not start
    // exactly on this one's end.
    const bool runEnds = next == nullptr || next->kind == kSewFeed || next->startPoint != e->endPoint;
    if (!runEnds) continue;
    runOpen = false;
    if (route.empty()) continue;
    // Neighbouring equal points would give a zero-length feed step, so S, A, A, B becomes S, A, B.
    // The loop stops at 2 so that a first point equal to the start is left for the test below.
    for (size_t k = route.size() - 1; k >= 2; --k)
      if (route[k] == route[k - 1]) route.erase(route.begin() + static_cast<ptrdiff_t>(k));
    if (!anyRun || previousRunLast == nullptr) {
      route.push_back({0, 0});
    } else {
      route.push_back(previousRunLast->endPoint);
    }
    bool lastNeedsCommand = false;
    // The first imaging point lies on the run's start: {S, S, B, O} becomes {S, B, O}, and the
    // feed O, B, S needs a command on its last point as well.
    if (route.size() >= 3 && route[0] == route[1]) {
      route.erase(route.begin());
      lastNeedsCommand = true;
    }
    // The feed goes in, and a replaced one goes out, ahead of e, so pos stays valid for the walk.
    if (!AddRouteFeed(*doc, route, lastNeedsCommand, anyRun ? previousRunLast : nullptr, &number))
      return fail();
    route.clear();
    anyRun = true;
    previousRunLast = e;
  }
  // Elements that do not touch end to end are joined by a feed.
  for (POSITION pos = doc->sewingList.GetHeadPosition(); pos != nullptr;) {
    const POSITION at = pos;
    CSewing* e = doc->sewingList.GetNext(pos);
    CSewing* next = pos != nullptr ? doc->sewingList.GetAt(pos) : nullptr;
    if (e->kind == kSewFeed || next == nullptr || next->startPoint == e->endPoint) continue;
    CSewing* feed = NewTwoPointFeed(e->endPoint, next->startPoint);
    if (feed == nullptr) return fail();
    // pos already stands on next, so the inserted feed is not visited by this walk.
    doc->sewingList.InsertAfter(at, feed);
    if (!next->steps.empty()) next->steps[0] = {0, 0};
  }
  edit.Commit();
  g_CommandParameter = keptParameter;
  ::EnableUndo(0);
  g_EditChangeFlags |= 0x40;
  g_PatternModified = 1;
  g_SewingDataChanged = 1;
  HostRedraw();
  return 0;
}

}  // namespace sq5
