/*
 * Cuts a shape into pieces, either at points the user places or wherever a limit on the point
 * count demands it. The tool collects the picks and runs the cut inside an edit transaction, while
 * the long-shape path works out its own cut points. Both ways build open pieces, put them in the
 * document, sew them with the attribute values of the old element, and delete the old element and
 * shape last. The loaded attribute settings and g_CurSewingPos are shared state: they must be set
 * before sewing is made, and each new element moves the position on.
 */
#include "editing/shape_split.h"

#include <algorithm>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/back_tack_tool.h"
#include "editing/command_copies.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/picks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shape_replacement.h"
#include "editing/shapes.h"
#include "kernel/split.h"
#include "platform/message_box.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/finders.h"
#include "view/overlay_canvas.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

bool IsClosed(int kind) {
  return kind == kShapeCircle || kind == kShapePolygon || kind == kShapeClosedSpline ||
         kind == kShapeClosedCompound;
}

// A piece of the shape: of the open kind of the shape's, a piece of a
// compound curve open (of its only part's kind when it has one).
CShape* NewPiece(int kind, int count, const IntPoint* list, int partCount,
                 const ShapeSegment* parts) {
  switch (kind) {
    case kShapeCircle: kind = kShapeArc; break;
    case kShapePolygon: kind = kShapePolyline; break;
    case kShapeClosedSpline: kind = kShapeOpenSpline; break;
    case kShapeOpenCompound:
    case kShapeClosedCompound:
      return NewCurveFromParts(kShapeOpenCompound, count, list, partCount, parts);
    default: break;
  }
  return NewShapeFromPoints(kind, count, list, 0, nullptr);
}

// Kinds that SplitShapeAt sews again on both pieces; an element of another kind is deleted there
// and its pieces stay unsewn.
bool Rebuilt(int kind) {
  return kind == kSewNormal || kind == kSewZigzag || kind == kSewBackTack ||
         kind == kSewStaggered;
}

// The sewing of `kind` (values loaded) on each piece, in order after
// g_CurSewingPos; null entries never: false when one failed (message 68).
bool SewPieces(const std::vector<CShape*>& pieces, int kind, std::vector<CSewing*>* made) {
  for (CShape* piece : pieces) {
    POSITION at = nullptr;
    int result = 0;
    CSewing* e = NewSewingAlongShape(*piece, kind, 1, 0, &at, &result);
    if (e == nullptr) {
      HostMessage(kMsgSewingNotMade);
      return false;
    }
    // Moving the current position to the new element makes the next piece's sewing follow it, so
    // the elements keep the order of the pieces.
    g_CurSewingPos = at;
    g_TotalStitchCount += e->needleCount;
    made->push_back(e);
  }
  g_CurElementKind = 2;
  return true;
}

// A back-tack on `owner` (side 0 start, 1 end) with the values of `model`;
// null when it could not be made.
CSewing* RebuildBackTack(const CSewing& model, CSewing* owner, int side) {
  // This replaces the attribute values loaded for the main sewing, so back-tacks may be rebuilt
  // only after both pieces are sewn.
  LoadAttributeSettings(model);
  g_CurrentBackTackPosition = side;
  return NewBackTackSewing(owner, nullptr);
}

int BackTackCount(const CSewing& backTack) {
  // An element without point-sewing attributes counts as 0.
  const auto* a = backTack.AttributeAs<CAtrPntSew>();
  return a != nullptr ? a->backTackCount : 0;
}

// The commands of the old element and its back-tacks onto the new ones: at
// their own needle points when the pieces share the old element's points
// out, else only the end commands. 0 done, -1 failed (message 80).
int CarryCommands(const CSewing& old, CSewing* first, CSewing* second, const CSewing* start,
                  CSewing* newStart, const CSewing* end, CSewing* newEnd) {
  // k is the index in the old element of the needle point where the pieces meet. If the first
  // piece has 5 needle points and the old element 11, k is 4 and the second piece must have 11 - 4
  // = 7, the joint being counted in both. Any other count means the points were laid out anew, and
  // the old positions no longer apply.
  const int k = first->needleCount - 1;
  if (!old.chainHeads.empty()) {
    const int result = second->needleCount == old.needleCount - k
                           ? CopyCommandsToParts(&old, first, second, k)
                           : CopyEndCommandsToPart(&old, second);
    if (result != 0) return -1;
  }
  if (start != nullptr && newStart != nullptr && !start->chainHeads.empty()) {
    // A back-tack longer than the piece it sits on cannot keep its commands point by point, so
    // only the end commands are carried over. The start back-tack is measured against the first
    // piece, the end one against the second.
    const int result = BackTackCount(*start) <= k ? CopyCommandsToPart(start, newStart)
                                                  : CopyEndCommandsToPart(start, newStart);
    if (result != 0) return -1;
  }
  if (end != nullptr && newEnd != nullptr && !end->chainHeads.empty()) {
    const int result = BackTackCount(*end) <= old.needleCount - k
                           ? CopyCommandsToPart(end, newEnd)
                           : CopyEndCommandsToPart(end, newEnd);
    if (result != 0) return -1;
  }
  return 0;
}

// The shape's sewing elements other than `except` lose the shape (they
// keep their stitches as point sewing) when it goes.
void DropShape(CShape* shape, CSewing* except) {
  // `except` is compared by address only, because callers have already passed it to DeleteSewing.
  // It must leave the list before DeleteShape runs, or that would meet the deleted element. A null
  // `except` strips null entries.
  shape->sewings.erase(std::remove(shape->sewings.begin(), shape->sewings.end(), except),
                       shape->sewings.end());
  shape->sewingCount = static_cast<uint8_t>(shape->sewings.size());
  DeleteShape(shape);
}

// The split's steps: the shape is picked, then its split points placed.
enum SplitShapeStep { kStepPickShape = 1, kStepPlacePoints = 2 };

// A two-step tool whose whole state lies in Input(). pickPending says that a pick is waiting for
// Finish, and pickCount numbers the split point being placed. ButtonUp picks the shape, the first
// Finish switches to placing points, Click sets a point, and the next Finish either asks for a
// second point or performs the split.
class SplitShape : public Tool {
 public:
  const char* Name() const override { return "split shape"; }
  // The shape is picked first; a current shape is that pick already.
  void Begin(int) override {
    Input().step = kStepPickShape;
    Input().pickPending = CurrentShapeElement() != nullptr ? 1 : 0;
  }
  // While the split points are placed: a cross at each one placed.
  void Overlay(OverlayCanvas& canvas) override {
    if (Input().step == kStepPlacePoints) {
      const int shown = InputPointScreenCount(Input());
      if (Input().pickPending == 1 && Input().pickCount >= 1 && shown >= 1)
        canvas.CrossMark(InputPointScreenOr0(Input(), 1), OverlayMode::kInvert);
      if (Input().pickCount >= 2 && shown >= 2)
        canvas.CrossMark(InputPointScreenOr0(Input(), 2), OverlayMode::kInvert);
    }
    canvas.ShapeInputFigure();
  }
  void Click(const ToolEvent& e) override {
    if (Input().step != kStepPlacePoints) return;
    // The pick count: the number of the split point being placed (1, then
    // 2 for closed shapes); the view draws a cross at each one placed.
    const int i = std::clamp(Input().pickCount, 1, 2);
    // pickCount changes only in Finish, so clicking again before that moves the same split point
    // instead of adding another.
    Input().Point(i) = {e.x, e.y};
    SetInputPointScreen(Input(), i, {e.zx, e.zy});
    Input().pointCount = i;
    Input().pickPending = 1;
    HostRedraw();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (Input().step == kStepPlacePoints) return AfterButtonUp::kRefreshEditState;
    POSITION node = nullptr;
    CShape* shape = FindShapeOutlineAt(e.x, e.y, &node);
    if (shape == nullptr) return AfterButtonUp::kRefreshEditState;
    // Finish reads the shape through CurrentShapeElement, so the pick has to become the current
    // element here.
    MakeElementCurrent(1, shape);
    g_PickedShape = shape;
    Input().pickPending = 1;
    HostRedraw();
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    CShape* shape = CurrentShapeElement();
    if (Input().step != kStepPlacePoints) {
      // Without a pick the step stays as it is and the user can try again.
      if (Input().pickPending == 0 || shape == nullptr) return AfterFinish::kEndInput;
      SetPointerActive(1);
      Input().step = kStepPlacePoints;
      Input().pickPending = 0;
      Input().pickCount = 1;
      HostShowGuidance(1);
      return AfterFinish::kEndInput;
    }
    if (Input().pickPending == 0 || shape == nullptr) return AfterFinish::kEndInput;
    ++Input().pickCount;
    // Opening a closed outline into two pieces takes two cuts. Its first Finish raises pickCount
    // to 2 and waits for another click, the second raises it to 3 and goes on; an open shape goes
    // on at 2.
    if (IsClosed(shape->kind) && Input().pickCount <= 2) {
      // The first point stays shown while the second is placed.
      Input().pickPending = 0;
      return AfterFinish::kLeaveAsIs;
    }
    if (g_ShowConfirmWindow != 1 || HostConfirm(kConfirmSplitElement, kMbOkCancel) == kIdOk) {
      // The edit is committed only when SplitShapeAt returns 0, since that function can fail with
      // the new pieces already in the document.
      EditTransaction edit(&SaveEditSnapshot);
      if (edit.Begin()) {
        BeginEdit();
        if (SplitShapeAt(shape, Input().Point(1), Input().Point(2)) == 0) {
          edit.Commit();
          g_PatternModified = 1;
          if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
        }
      }
    }
    // Reached after a split, a failure or a refused confirmation alike, so the next attempt starts
    // with picking a shape.
    ClearPicks();
    HostRedraw();
    return AfterFinish::kEndInput;
  }
  void Cancel() override { ClearPicks(); }

 private:
  // Back to the first step, the picks let go (not Tool::End, the button's release).
  void ClearPicks() {
    Input().step = kStepPickShape;
    Input().pickPending = 0;
    Input().pickCount = 0;
    Input().pointCount = 0;
    // Counterpart of the SetPointerActive(1) made when the placing step began.
    SetPointerActive(0);
  }
};

}  // namespace

Tool& SplitShapeTool() {
  static SplitShape tool;
  return tool;
}

int SplitShapeAt(CShape* shape, IntPoint at1, IntPoint at2) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || shape == nullptr) return 1;
  const IntPoint positions[2] = {at1, at2};
  const std::vector<IntPoint> list = KernelPointList(*shape);
  const std::vector<ShapeSegment> parts = ShapeSegments(*shape);
  // The list pointers start null, so `release` works even when the kernel fails before filling
  // them.
  int c1 = 0, c2 = 0, p1 = 0, p2 = 0;
  IntPoint *l1 = nullptr, *l2 = nullptr;
  ShapeSegment *s1 = nullptr, *s2 = nullptr;
  const KernelResult code = SplitElementAtPoint(
      positions, shape->kind, shape->pointCount, list.data(), static_cast<int>(parts.size()),
      parts.empty() ? nullptr : parts.data(), g_Zoom, &c1, &l1, &p1, &s1, &c2, &l2, &p2, &s2);
  const auto release = [&] {
    std::free(l1);
    std::free(l2);
    std::free(s1);
    std::free(s2);
  };
  if (code != 0) {
    release();
    ShowErrorMessage(code);
    return 1;
  }
  CShape* first = NewPiece(shape->kind, c1, l1, p1, s1);
  CShape* second = first != nullptr ? NewPiece(shape->kind, c2, l2, p2, s2) : nullptr;
  // The kernel's lists are freed only now because both NewPiece calls read them.
  release();
  if (second == nullptr) {
    // The first piece is not in the document yet, so it is deleted here by hand together with its
    // part table.
    if (first != nullptr) {
      delete first->segmentTable;
      delete first;
    }
    return 1;
  }
  // From here on the pieces are in the document's list, and the later returns of 1 do not take
  // them out; the caller must not commit after a non-zero result.
  doc->shapeList.AddTail(first);
  doc->shapeList.AddTail(second);
  g_EditChangeFlags |= 1;
  CSewing* e = shape->sewings.empty() ? nullptr : shape->sewings[0];
  // With no first element, or one that is not in the document's sewing list, there is nothing to
  // sew again and the split ends with bare pieces.
  if (e == nullptr || doc->sewingList.Find(e) == nullptr) {
    DropShape(shape, nullptr);
    MakeElementCurrent(1, second);
    return 0;
  }
  // The new sewing is made first; the old element goes only when it is.
  if (Rebuilt(e->kind)) {
    POSITION after = doc->sewingList.Find(e);
    CSewing* start = e->baseElement == nullptr && (e->backTackFlags & 1) != 0
                         ? BackTackOf(*doc, e, 1) : nullptr;
    CSewing* end = e->baseElement == nullptr && (e->backTackFlags & 2) != 0
                       ? BackTackOf(*doc, e, 2) : nullptr;
    // New sewing is inserted after the end back-tack when there is one, else after the old element
    // itself.
    if (end != nullptr) after = doc->sewingList.Find(end);
    g_CurSewingPos = after;
    LoadAttributeSettings(*e);
    std::vector<CSewing*> made;
    if (!SewPieces({first, second}, e->kind, &made)) return 1;
    // The start back-tack goes on the first piece and the end back-tack on the second, where the
    // old ends now lie.
    CSewing* newStart = start != nullptr ? RebuildBackTack(*start, made[0], 0) : nullptr;
    if (start != nullptr && newStart == nullptr) return 1;
    CSewing* newEnd = end != nullptr ? RebuildBackTack(*end, made[1], 1) : nullptr;
    if (end != nullptr && newEnd == nullptr) return 1;
    // Commands are read from the old element and its back-tacks, so this has to come before
    // DeleteSewing.
    if (CarryCommands(*e, made[0], made[1], start, newStart, end, newEnd) != 0) return 1;
    DeleteSewing(e);
    // The position is looked up again once the old element is gone, so that later sewing follows
    // the second piece.
    g_CurSewingPos = doc->sewingList.Find(made[1]);
  } else {
    DeleteSewing(e);
  }
  DropShape(shape, e);
  SelectAfterDelete();
  MakeElementCurrent(1, second);
  return 0;
}

std::vector<std::pair<int, int>> LongShapePieces(const CShape& shape, int limit) {
  std::vector<std::pair<int, int>> pieces;
  const int n = shape.pointCount;
  // An empty result stands both for a shape that needs no split and for one that cannot be split;
  // SplitLongShape rules out the first case before it calls.
  if (limit < 3 || n <= limit) return pieces;
  // Part ranges [first, last] (the joint belongs to both neighbours).
  struct Range {
    int kind, first, last;
  };
  std::vector<Range> ranges;
  if (shape.segmentTable != nullptr) {
    int before = 0;
    for (size_t p = 0; p < shape.segmentTable->segmentCounts.size(); ++p) {
      // Only the first count includes its start point, so later ranges begin at the previous
      // part's last point: counts 3 and 4 give ranges [0,2] and [2,6].
      const int count = shape.segmentTable->segmentCounts[p];
      ranges.push_back({shape.segmentTable->segmentKinds[p], p == 0 ? 0 : before - 1,
                        before + count - 1});
      before += count;
    }
  } else {
    ranges.push_back({shape.kind == kShapeArc ? int{kSegmentArc} : int{kSegmentPolyline}, 0, n - 1});
  }
  int s = 0;
  // Each piece starts at the last point of the one before. With 9 points and limit 4, a polyline
  // gives (0,3), (3,6), (6,8).
  while (n - s > limit) {
    int e = s + limit - 1;
    // A cut inside an arc part must fall on the end of an arc, an even distance from the part's
    // start, so it moves back by one when odd: 9 arc points with limit 4 give (0,2), (2,4), (4,6),
    // (6,8).
    for (const Range& r : ranges)
      if (r.kind == kSegmentArc && e > r.first && e < r.last && (e - r.first) % 2 != 0) --e;
    // A cut that gains no ground would repeat forever, so the split is given up.
    if (e <= s) return {};
    pieces.emplace_back(s, e);
    s = e;
  }
  pieces.emplace_back(s, n - 1);
  return pieces;
}

int SplitLongShape(CShape* shape, int limit) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || shape == nullptr) return -1;
  // Returns 1 when the shape already fits, which callers can tell apart from -1 for a failure.
  if (shape->pointCount <= limit) return 1;
  const std::vector<std::pair<int, int>> ranges = LongShapePieces(*shape, limit);
  if (ranges.empty()) return -1;
  const std::vector<IntPoint> abs = ShapeAbsolutePoints(*shape);
  std::vector<CShape*> pieces;
  const auto discard = [&] {
    for (CShape* p : pieces) {
      delete p->segmentTable;
      delete p;
    }
  };
  for (const auto& [first, last] : ranges) {
    // Each piece needs an absolute first point followed by steps: points (10,10) and (15,10)
    // become (10,10) and (5,0).
    std::vector<IntPoint> list{abs[static_cast<size_t>(first)]};
    for (int i = first + 1; i <= last; ++i)
      list.push_back({abs[static_cast<size_t>(i)].x - abs[static_cast<size_t>(i) - 1].x,
                      abs[static_cast<size_t>(i)].y - abs[static_cast<size_t>(i) - 1].y});
    std::vector<ShapeSegment> parts;
    if (shape->segmentTable != nullptr) {
      int before = 0;
      for (size_t p = 0; p < shape->segmentTable->segmentCounts.size(); ++p) {
        const int count = shape->segmentTable->segmentCounts[p];
        const int ps = p == 0 ? 0 : before - 1, pe = before + count - 1;
        before += count;
        // Each part is clipped to the piece, and one that only touches it at a joint is skipped.
        // The first part kept counts its start point and the others do not: counts 3 and 4 cut to
        // points 1 to 4 give 2 and 2, together the piece's 4 points.
        const int from = std::max(ps, first), to = std::min(pe, last);
        if (to <= from) continue;
        parts.push_back({shape->segmentTable->segmentKinds[p],
                         to - from + (parts.empty() ? 1 : 0)});
      }
    }
    // The spare entry after the last point, as in KernelPointList; it is left out of the count
    // passed on.
    list.push_back({0, 0});
    CShape* piece = NewPiece(shape->kind, static_cast<int>(list.size()) - 1, list.data(),
                             static_cast<int>(parts.size()), parts.empty() ? nullptr : parts.data());
    if (piece == nullptr) {
      // No piece is in the document before all are built, so a failure here leaves the document as
      // it was.
      discard();
      return -1;
    }
    pieces.push_back(piece);
  }
  // The pieces go right after the old shape, in order, and so take over its place in the list.
  POSITION at = doc->shapeList.Find(shape);
  for (CShape* piece : pieces) at = doc->shapeList.InsertAfter(at, piece);
  // Only the first sewing element is made again on the pieces; the others stay on the shape for
  // DropShape.
  CSewing* e = shape->sewings.empty() ? nullptr : shape->sewings[0];
  if (e != nullptr && doc->sewingList.Find(e) != nullptr) {
    LoadAttributeSettings(*e);
    g_CurSewingPos = doc->sewingList.Find(e);
    std::vector<CSewing*> made;
    if (!SewPieces(pieces, e->kind, &made)) return -1;
    // The old element goes only after every piece has been sewn.
    DeleteSewing(e);
    g_CurSewingPos = doc->sewingList.Find(made.back());
  }
  DropShape(shape, e);
  g_EditChangeFlags |= 0x10;
  MakeElementCurrent(1, pieces.back());
  return 0;
}

}  // namespace sq5
