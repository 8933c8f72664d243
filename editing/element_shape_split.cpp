/*
 * Cuts a normal-sewing element together with the shape it was made on, and falls back to the plain
 * split where that cannot be done. SplitElementFinish checks the pick, asks ShapeSplitAllowed
 * about the point and runs SplitWithShape inside one edit transaction. SplitWithShape turns the
 * kernel's two point lists into shapes, regenerates a sewing along each and compares the drop
 * counts before it carries back-tacks and commands over. The creation calls work from the
 * current-settings globals and g_CurSewingPos, so those are set just before them. A result other
 * than 0 leaves the transaction uncommitted, and the element is then found again by its list
 * index.
 */
#include "editing/element_shape_split.h"

#include <cstdlib>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "editing/back_tack_tool.h"
#include "editing/command_copies.h"
#include "editing/edit_target.h"
#include "editing/element_delete.h"
#include "editing/element_split.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/needle_point_edits.h"
#include "editing/picks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shape_segments.h"
#include "editing/shapes.h"
#include "editing/speed_commands.h"
#include "kernel/split.h"
#include "platform/message_box.h"
#include "view/command_marks_restack.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

std::vector<IntPoint> ShapeAbsolute(const CShape& shape) {
  std::vector<IntPoint> out;
  IntPoint p{0, 0};
  for (size_t i = 0; i < shape.points.size(); ++i) {
    // Only the first stored point is a position; each later one is an offset from the point before
    // it. Stored (10,10), (5,0), (0,5) come out as (10,10), (15,10), (15,15).
    p = i == 0 ? shape.points[0] : IntPoint{p.x + shape.points[i].x, p.y + shape.points[i].y};
    out.push_back(p);
  }
  return out;
}

// One half of the cut shape as a shape of the document; null after a
// message.
CShape* HalfShape(int kind, int count, const IntPoint* points, int segCount,
                  const ShapeSegment* segments) {
  // Cutting a closed curve or a polygon gives open pieces, so both halves take the open kind of
  // their family.
  if (kind == kShapeOpenCompound || kind == kShapeClosedCompound)
    return NewCurveFromParts(kShapeOpenCompound, count, points, segCount, segments);
  if (kind == kShapePolyline || kind == kShapePolygon)
    return NewShapeFromPoints(kShapePolyline, count, points, 0, nullptr);
  if (kind == kShapeArc) return NewShapeFromPoints(kShapeArc, count, points, 0, nullptr);
  HostMessage(kMsgShapeNotMade);
  return nullptr;
}

// The back-tack of `old` rebuilt on `owner` at position 0 (start) or 1
// (end) with the old back-tack's values; its commands copied over.
bool RebuildBackTack(CSewing* old, CSewing* owner, int position, int stitchesOnSide) {
  const auto* attribute = old->AttributeAs<CAtrPntSew>();
  if (attribute == nullptr) return false;
  // The back-tack is created from the current settings, so all four must be in place before the
  // call below.
  g_CurrentSewingSpeed = attribute->speed;
  g_CurrentBackTackDouble = attribute->doubleBackTack;
  g_CurrentBackTackCount = attribute->backTackCount;
  g_CurrentBackTackPosition = position;
  POSITION at = nullptr;
  CSewing* made = NewBackTackSewing(owner, &at);
  if (made == nullptr) return false;
  if (old->chainHeads.empty()) return true;
  // A side with fewer stitches than the back-tack count, such as 2 against 3, takes the
  // end-command copy instead of the full one.
  const int result = stitchesOnSide < attribute->backTackCount ? CopyEndCommandsToPart(old, made)
                                                               : CopyCommandsToPart(old, made);
  return result == 0;
}

// The split with the shape inside the caller's transaction. 0 done, 1 the
// regenerated parts do not divide like the element (nothing should be
// kept), -1 failed or cancelled (messages shown).
int SplitWithShape(CSewing* e, int c) {
  CVRD42KDoc* doc = GetEditDoc();
  CShape* shape = e->sourceShape;
  const int n = e->needleCount;
  const int kind = shape->kind;
  const IntPoint picked = NeedlePosition(*e, c);
  // Even-numbered shape kinds send the kernel the element's start point and the picked point; the
  // others send the picked point twice.
  IntPoint positions[2] = {picked, picked};
  if (kind % 2 == 0) positions[0] = e->startPoint;
  const std::vector<ShapeSegment> parts = ShapeSegments(*shape);
  int count1 = 0, count2 = 0, seg1 = 0, seg2 = 0;
  IntPoint* list1 = nullptr;
  IntPoint* list2 = nullptr;
  ShapeSegment* segments1 = nullptr;
  ShapeSegment* segments2 = nullptr;
  const KernelResult result = SplitElementAtPoint(
      positions, kind, shape->pointCount, shape->points.data(), static_cast<int>(parts.size()),
      parts.empty() ? nullptr : parts.data(), g_Zoom, &count1, &list1, &seg1, &segments1, &count2,
      &list2, &seg2, &segments2);
  // The four lists belong to this function after the kernel call, so they are freed on the failure
  // path and again once both halves are built.
  const auto release = [&] {
    std::free(list1);
    std::free(list2);
    std::free(segments1);
    std::free(segments2);
  };
  if (result != 0) {
    release();
    HostMessage(kMsgNotSplittableThere);
    return -1;
  }
  CShape* first = HalfShape(kind, count1, list1, seg1, segments1);
  CShape* second = first != nullptr ? HalfShape(kind, count2, list2, seg2, segments2) : nullptr;
  release();
  if (first == nullptr || second == nullptr) {
    // The first half is not in the document's list yet, so it has to be deleted here. After the
    // AddTail calls below, a failure leaves both halves to the rollback.
    delete first;
    return -1;
  }
  doc->shapeList.AddTail(first);
  g_CurShapePos = doc->shapeList.AddTail(second);
  // The new elements follow the element, or its end back-tack.
  CSewing* before = NextElement(e, 1, 0);
  CSewing* after = NextElement(e, 0, 0);
  const bool startTack = (e->backTackFlags & 1) != 0;
  const bool endTack = (e->backTackFlags & 2) != 0;
  CSewing* b1 = startTack && before != nullptr && before->baseElement == e ? before : nullptr;
  CSewing* b2 = endTack && after != nullptr && after->baseElement == e ? after : nullptr;
  // A flagged back-tack must be the direct neighbour and be based on e. If it is not, the split
  // stops before a new sewing is made.
  if ((startTack && b1 == nullptr) || (endTack && b2 == nullptr)) {
    HostMessage(kMsgSewingNotMade);
    return -1;
  }
  g_CurSewingPos = doc->sewingList.Find(b2 != nullptr ? b2 : e);
  g_CurElementKind = 2;
  CSewing* parts2[2] = {nullptr, nullptr};
  CShape* halves[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    // Loaded again for each half, so the second does not depend on what making the first left in
    // the current settings.
    LoadAttributeSettings(*e);
    POSITION at = nullptr;
    int kernel = 0;
    parts2[k] = NewSewingAlongShape(*halves[k], kSewNormal, 1, 0, &at, &kernel);
    if (parts2[k] == nullptr) {
      HostMessage(kMsgSewingNotMade);
      return -1;
    }
    g_TotalStitchCount += parts2[k]->needleCount;
    g_CurSewingPos = at;  // the second follows the first
  }
  CSewing* s1 = parts2[0];
  CSewing* s2 = parts2[1];
  // The cut drop belongs to both halves, so their counts must add up to n + 1. With n = 10 and c =
  // 4 the first needs 5 drops and the second 6; otherwise commands could not be mapped by index.
  if (s1->needleCount != c + 1 || s2->needleCount != n - c) return 1;
  if (b1 != nullptr && !RebuildBackTack(b1, s1, 0, c)) {
    HostMessage(kMsgSewingNotMade);
    return -1;
  }
  if (b2 != nullptr && !RebuildBackTack(b2, s2, 1, n - c)) {
    HostMessage(kMsgSewingNotMade);
    return -1;
  }
  // The commands must be on the parts before CarrySpeedOver runs, because it looks for a speed
  // command at the last point of s1.
  if (CopyCommandsToParts(e, s1, s2, c) != 0) return -1;
  CarrySpeedOver(s1, s2);
  RestackCommandMarks(s1);
  RestackCommandMarks(s2);
  // The old element with its back-tacks, then its shape (other elements
  // made on it become point sewing).
  DeleteSewing(e);
  // The shape pointer was taken at the top of the function, since e cannot be read any more at
  // this point.
  DeleteShape(shape);
  MakeElementCurrent(2, s2);
  return 0;
}

}  // namespace

bool ShapeSplitAllowed(const CSewing& e, int index) {
  const CShape* shape = e.sourceShape;
  if (e.kind != kSewNormal || e.editState != 0 || shape == nullptr) return false;
  const IntPoint p = NeedlePosition(e, index);
  const std::vector<IntPoint> points = ShapeAbsolute(*shape);
  switch (shape->kind) {
    case kShapePolyline:
    case kShapePolygon:
      for (const IntPoint& q : points)
        if (q == p) return true;
      return false;
    case kShapeArc:
      // Only even indexes are tried: an arc takes two further points, and the odd one lies between
      // its ends.
      for (size_t i = 0; i < points.size(); i += 2)
        if (points[i] == p) return true;
      return false;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      int f = -1;
      // The last match wins, so a start point that is repeated at the end counts as the end.
      for (size_t i = 0; i < points.size(); ++i)
        if (points[i] == p) f = static_cast<int>(i);
      if (f < 0) return false;
      int g = -1;
      int previous = -1;
      for (const ShapeSegment& part : ShapeSegments(*shape)) {
        // g is the index of the last point of the current part and previous that of the part
        // before. With counts 4 and 4, g runs -1, 3, 7; if the second part is an arc, f = 5 lies
        // at offset 2 and passes, while f = 4 at offset 1 is refused.
        previous = g;
        g += part.count;
        if (g < f) continue;
        if (f == g) return true;
        if (part.kind == kSegmentSpline) return false;
        if (part.kind == kSegmentArc && (f - previous) % 2 != 0) return false;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

int SplitElementFinish(const ToolInput& in) {
  CVRD42KDoc* doc = GetEditDoc();
  CSewing* e = CurrentNeedleElement();
  const int c = g_CurNeedleIndex;
  if (doc == nullptr || in.pickPending == 0 || e == nullptr || CheckEditTarget(e) != 0)
    return -1;
  // The plain split asks its own confirmation, so this path leaves before the question below.
  if (!ShapeSplitAllowed(*e, c)) return SplitElementPlain(e, c) == 0 ? 0 : -1;
  if (g_ShowConfirmWindow == 1 && HostConfirm(kConfirmSplitElement, kMbOkCancel) != kIdOk) return -1;
  // The element by its place in the list: a rolled-back edit restores the
  // pattern as new objects.
  int index = 0;
  for (POSITION p = doc->sewingList.GetHeadPosition(); p != nullptr; ++index)
    if (doc->sewingList.GetNext(p) == e) break;
  int result = -1;
  {
    // The transaction ends with this block, so a result of 1 or -1 is rolled back before the
    // lookup by index. After that e must not be used.
    EditTransaction edit(&SaveEditSnapshot);
    if (!edit.Begin()) return -1;
    BeginEdit();
    result = SplitWithShape(e, c);
    if (result == 0) {
      g_PatternModified = 1;
      if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
      edit.Commit();
      return 0;
    }
  }
  g_CurSewingPos = doc->sewingList.FindIndex(index);
  g_CurElementKind = 2;
  if (result == -1) return -1;
  // The regenerated parts divide differently: the plain split keeps every
  // drop and command where it was.
  const int confirm = g_ShowConfirmWindow;
  // The user has already agreed above, so the plain split's own question is switched off for this
  // one call and the setting is put back whatever the call returns.
  g_ShowConfirmWindow = 0;
  const int plain = SplitElementPlain(CurrentSewing(), c);
  g_ShowConfirmWindow = confirm;
  return plain == 0 ? 0 : -1;
}

}  // namespace sq5
