/*
 * Closes the gaps between consecutive elements of the sewing list and regenerates back-tacks from
 * the element they belong to. Points are held as a start point plus relative steps;
 * RefreshSewingGeometry derives the display points, box and end point from them, so it has to run
 * after steps change and before endPoint is read. JoinNeighboursAt decides what happens to the
 * adjoining elements and leaves the edit of a feed to MoveElementEndPoint, which may free it.
 * RebuildDependentSewing regenerates a back-tack's steps, refreshes its geometry, settles its
 * command chains and then joins it to its own neighbours.
 */
#include "editing/join_neighbours.h"

#include <algorithm>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/model_conformance.h"
#include "app/pattern_header.h"
#include "kernel/rounding.h"
#include "view/command_marks_restack.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

IntPoint Zoomed(IntPoint p) {
  return {RoundHalfAway(p.x * g_Zoom), RoundHalfAway(p.y * g_Zoom)};
}

IntPoint Minus(IntPoint a, IntPoint b) { return {a.x - b.x, a.y - b.y}; }

// Null when both layers share one document, so a search of the other layer finds nothing instead
// of searching the edited list.
CVRD42KDoc* OtherLayerDoc() {
  CVRD42KDoc* edit = GetEditDoc();
  CVRD42KDoc* layer = GetLayerDoc();
  return layer != edit ? layer : nullptr;
}

void DeleteChainAt(CVRD42KDoc& doc, CSewing& element, size_t k) {
  CMachine* c = element.chainHeads[k];
  const int32_t needle = element.chainNeedleIndexes[k];
  int guard = 1 << 20;
  while (c != nullptr && guard-- > 0) {
    // The link is read first because c must not be touched once it has been deleted.
    CMachine* next = c->next;
    const bool last = next == nullptr || next->owner != &element || next->needleIndex != needle;
    // Unlinking the head moves the element's head to the next command.
    DeleteMachineCommand(doc, c);
    if (last) break;
    c = next;
  }
}

}  // namespace

void DeleteSewingCommands(CVRD42KDoc& doc, CSewing& element) {
  while (!element.chainHeads.empty()) {
    CMachine* head = element.chainHeads.front();
    const size_t before = element.chainHeads.size();
    if (head == nullptr) {
      element.chainHeads.erase(element.chainHeads.begin());
      if (!element.chainNeedleIndexes.empty())
        element.chainNeedleIndexes.erase(element.chainNeedleIndexes.begin());
      continue;
    }
    // One command goes per pass. If neither the array size nor the front entry changed, the next
    // pass would meet the same head again, so the entry is dropped below to keep the loop finite.
    DeleteMachineCommand(doc, head);
    // A head that was not found in the element's chains is dropped anyway.
    if (element.chainHeads.size() == before && !element.chainHeads.empty() &&
        element.chainHeads.front() == head) {
      element.chainHeads.erase(element.chainHeads.begin());
      if (!element.chainNeedleIndexes.empty())
        element.chainNeedleIndexes.erase(element.chainNeedleIndexes.begin());
    }
  }
  element.chainNeedleIndexes.clear();
  element.commandPointCount = 0;
}

std::vector<IntPoint> SewingAbsolutePoints(const CSewing& element) {
  std::vector<IntPoint> out;
  out.reserve(element.steps.size());
  IntPoint p = element.startPoint;
  for (size_t i = 0; i < element.steps.size(); ++i) {
    // Step 0 is left out because the start point already is needle point 0. Start (10,0) with
    // steps (5,5), (3,0), (0,2) gives (10,0), (13,0), (13,2).
    if (i > 0) p = {p.x + element.steps[i].x, p.y + element.steps[i].y};
    out.push_back(p);
  }
  return out;
}

void RefreshSewingGeometry(CSewing& element) {
  const std::vector<IntPoint> abs = SewingAbsolutePoints(element);
  element.displayPoints.resize(abs.size());
  // Without steps the display points are emptied, but the box and end point keep their former
  // values.
  if (abs.empty()) return;
  IntPoint hi = abs[0], lo = abs[0];
  for (size_t i = 0; i < abs.size(); ++i) {
    element.displayPoints[i] = Zoomed(abs[i]);
    hi = {std::max(hi.x, abs[i].x), std::max(hi.y, abs[i].y)};
    lo = {std::min(lo.x, abs[i].x), std::min(lo.y, abs[i].y)};
  }
  element.maxPoint = hi;
  element.minPoint = lo;
  element.endPoint = abs.back();
}

// Null at either end of the list, and also when the element is not in the list searched.
CSewing* NextElement(const CSewing* element, int previous, int otherLayer) {
  CVRD42KDoc* doc = otherLayer != 0 ? OtherLayerDoc() : GetEditDoc();
  if (doc == nullptr || element == nullptr) return nullptr;
  POSITION pos = doc->sewingList.Find(const_cast<CSewing*>(element));
  if (pos == nullptr) return nullptr;
  if (previous != 0) doc->sewingList.GetPrev(pos);
  else doc->sewingList.GetNext(pos);
  return pos != nullptr ? doc->sewingList.GetAt(pos) : nullptr;
}

void JoinNeighbours(CSewing* element, int insertMode) {
  JoinNeighbourElements(element, insertMode, 1, 0);
}

void JoinNeighbourElements(CSewing* e, int insertMode, int deleteEmptyFeeds, int skipPrevious) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || e == nullptr) return;
  if (POSITION at = doc->sewingList.Find(e))
    JoinNeighboursAt(at, insertMode, deleteEmptyFeeds, skipPrevious);
}

// May free either neighbouring feed, so callers must not keep pointers or positions to them. The
// element's own position stays valid, since its node is not removed here.
void JoinNeighboursAt(POSITION at, int insertMode, int deleteEmptyFeeds, int skipPrevious) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || at == nullptr) return;
  CSewing* e = doc->sewingList.GetAt(at);
  if (e->steps.empty()) return;
  POSITION after = at;
  doc->sewingList.GetNext(after);
  if (CSewing* n = after != nullptr ? doc->sewingList.GetAt(after) : nullptr;
      n != nullptr && !n->steps.empty()) {
    if (n->kind == kSewFeed) {
      // A feed that ends where the element ends has nothing left to bridge: it is deleted on
      // request, otherwise left as it is.
      if (n->endPoint == e->endPoint) {
        if (deleteEmptyFeeds == 1) MoveElementEndPoint(n, kDeleteElement, 0, 0);
      } else if (n->startPoint != e->endPoint) {
        MoveElementEndPoint(n, insertMode == 0 ? kMoveStart : kInsertFirst, e->endPoint.x,
                            e->endPoint.y);
        RestackCommandMarks(n);
      }
    } else {
      // The first step of a sewn element spans the gap from its predecessor's end; its own needle
      // points do not move.
      n->steps[0] = Minus(n->startPoint, e->endPoint);
    }
  }
  if (skipPrevious != 0) return;
  POSITION before = at;
  doc->sewingList.GetPrev(before);
  CSewing* p = before != nullptr ? doc->sewingList.GetAt(before) : nullptr;
  if (p == nullptr || p->kind != kSewFeed || p->steps.empty()) return;
  // The feed before it will reach the element's start, or vanish because it starts there, so no
  // gap remains for the first step to cover.
  e->steps[0] = {0, 0};
  if (p->startPoint == e->startPoint) {
    if (deleteEmptyFeeds == 1) MoveElementEndPoint(p, kDeleteElement, 0, 0);
  } else if (p->endPoint != e->startPoint) {
    MoveElementEndPoint(p, insertMode == 0 ? kMoveEnd : kAppendLast, e->startPoint.x,
                        e->startPoint.y);
    RestackCommandMarks(p);
  }
}

void MoveElementEndPoint(CSewing* f, int operation, int x, int y) {
  if (f == nullptr) return;
  const IntPoint at{x, y};
  const size_t n = f->steps.size();
  switch (operation) {
    // The second point stays in place because its step absorbs the shift: start (0,0) and step
    // (10,0) moved to (4,0) leave a step of (6,0).
    case kMoveStart: {
      if (n == 0) return;
      const IntPoint d = Minus(at, f->startPoint);
      f->steps[0] = {0, 0};
      if (n > 1) f->steps[1] = Minus(f->steps[1], d);
      f->startPoint = at;
      break;
    }
    // Only the last step absorbs the shift, so earlier points stay where they are; a single-point
    // element moves as a whole through its start point.
    case kMoveEnd: {
      if (n == 0) return;
      const IntPoint d = Minus(at, f->endPoint);
      f->steps[0] = {0, 0};
      if (n == 1) f->startPoint = at;
      else f->steps[n - 1] = {f->steps[n - 1].x + d.x, f->steps[n - 1].y + d.y};
      break;
    }
    // The old first step becomes the way from the new point to the old start, and a zero step goes
    // in front: old start (10,0), new point (4,0) gives (0,0), (6,0).
    case kInsertFirst: {
      if (n > 0) f->steps[0] = Minus(f->startPoint, at);
      f->steps.insert(f->steps.begin(), IntPoint{0, 0});
      f->pointCodes.insert(f->pointCodes.begin(), 0);
      f->startPoint = at;
      f->needleCount += 1;
      // Chains keep their needle points.
      for (int32_t& k : f->chainNeedleIndexes) ++k;
      break;
    }
    case kAppendLast:
      f->steps.push_back(Minus(at, f->endPoint));
      f->pointCodes.push_back(0);
      f->needleCount += 1;
      break;
    // Frees the element, so the caller's pointer is dead afterwards. The case returns directly
    // because the geometry refresh below would read the freed object.
    case kDeleteElement: {
      CVRD42KDoc* doc = GetEditDoc();
      if (doc == nullptr) return;
      delete f->attribute;
      f->attribute = nullptr;
      DeleteSewingCommands(*doc, *f);
      if (POSITION pos = doc->sewingList.Find(f)) {
        // The current position must not refer to a list node that is about to be removed.
        if (g_CurSewingPos == pos) g_CurSewingPos = nullptr;
        doc->sewingList.RemoveAt(pos);
      }
      if (f->sourceShape != nullptr) {
        auto& s = f->sourceShape->sewings;
        s.erase(std::remove(s.begin(), s.end(), f), s.end());
        f->sourceShape->sewingCount = static_cast<uint8_t>(s.size());
      }
      delete f;
      g_SewingRepaintList.clear();
      g_EditChangeFlags |= 0x40;
      return;
    }
    default:
      return;
  }
  RefreshSewingGeometry(*f);
  g_EditChangeFlags |= 0x40;
}

// needleCount must already hold the new count, as the new last index is taken from it.
void KeepEndPointCommands(CSewing* element, int oldLastIndex) {
  CVRD42KDoc* doc = GetEditDoc();
  if (element == nullptr || doc == nullptr) return;
  CMachine* survivor = nullptr;
  for (size_t k = element->chainHeads.size(); k-- > 0;) {
    if (k < element->chainNeedleIndexes.size() && element->chainNeedleIndexes[k] == oldLastIndex &&
        survivor == nullptr) {
      survivor = element->chainHeads[k];
      continue;
    }
  }
  // Delete every other chain (the survivor is taken out of the arrays first).
  std::vector<CMachine*> heads = element->chainHeads;
  std::vector<int32_t> indexes = element->chainNeedleIndexes;
  element->chainHeads.clear();
  element->chainNeedleIndexes.clear();
  for (size_t k = 0; k < heads.size(); ++k) {
    if (heads[k] == survivor) continue;
    // Each doomed chain stands alone in the arrays while it is deleted, which makes it slot 0 and
    // keeps the survivor out of reach.
    element->chainHeads = {heads[k]};
    element->chainNeedleIndexes = {k < indexes.size() ? indexes[k] : 0};
    DeleteChainAt(*doc, *element, 0);
    element->chainHeads.clear();
    element->chainNeedleIndexes.clear();
  }
  element->commandPointCount = 0;
  if (survivor == nullptr) return;
  const int32_t last = element->needleCount - 1;
  for (CMachine* c = survivor; c != nullptr && c->owner == element; c = c->next) {
    if (c->needleIndex != oldLastIndex) break;
    c->needleIndex = last;
  }
  element->chainHeads = {survivor};
  element->chainNeedleIndexes = {last};
  element->commandPointCount = 1;
  g_EditChangeFlags |= 0x80;
  RestackCommandMarks(element);
}

// Sets only the start, steps, needle count and point codes; the caller must refresh the geometry.
// Plain back-tacks get count + 1 points, doubled ones 2 * count + 1.
void BuildBackTackPoints(CSewing* owner, CSewing* b, int c, int position, int doubled) {
  const auto& s = owner->steps;
  const int n = static_cast<int>(s.size());
  // n points have n - 1 steps between them, so no more than that can be retraced.
  c = std::clamp(c, 0, std::max(0, n - 1));
  std::vector<IntPoint> steps;
  const auto neg = [](IntPoint p) { return IntPoint{-p.x, -p.y}; };
  const std::vector<IntPoint> abs = SewingAbsolutePoints(*owner);
  if (position == 1) {
    b->startPoint = owner->endPoint;
    steps.push_back({0, 0});
    // With 5 points and a count of 2 this takes steps 4 and 3 negated; doubling adds 3 and 4 as
    // they are and ends at the owner's end again.
    for (int k = 0; k < c; ++k) steps.push_back(neg(s[static_cast<size_t>(n - 1 - k)]));
    if (doubled != 0)
      for (int k = c; k >= 1; --k) steps.push_back(s[static_cast<size_t>(n - k)]);
  } else {
    const CSewing* p = NextElement(b, 1, 0);
    IntPoint origin{0, 0};
    GetLayerOffset(&origin, 0);
    const IntPoint previousEnd = p != nullptr ? p->endPoint : origin;
    if (doubled == 0) {
      // Starts count points into the owner and walks back, so the last needle point falls on the
      // owner's start.
      b->startPoint = abs[static_cast<size_t>(c)];
      steps.push_back(Minus(b->startPoint, previousEnd));
      for (int k = c; k >= 1; --k) steps.push_back(neg(s[static_cast<size_t>(k)]));
    } else {
      b->startPoint = owner->startPoint;
      steps.push_back(Minus(b->startPoint, previousEnd));
      for (int k = 1; k <= c; ++k) steps.push_back(s[static_cast<size_t>(k)]);
      for (int k = c; k >= 1; --k) steps.push_back(neg(s[static_cast<size_t>(k)]));
    }
    // Both variants end on the owner's start, so the owner has no gap left to cover.
    owner->steps[0] = {0, 0};
  }
  b->steps = steps;
  b->needleCount = static_cast<int32_t>(steps.size());
  b->pointCodes.assign(steps.size(), 0);
}

// Back-tacks themselves are passed over through baseElement, which also keeps a rebuild from
// spreading from one to another.
void RebuildDependentSewing(CSewing* e) {
  if (e == nullptr || e->backTackFlags == 0 || e->baseElement != nullptr || e->needleCount <= 1)
    return;
  const auto rebuild = [e](CSewing* b, int position) {
    if (b == nullptr || b->baseElement != e) return;
    auto* attribute = b->AttributeAs<CAtrPntSew>();
    int count = attribute != nullptr ? attribute->backTackCount : 0;
    // The reduced count is written back to the attribute, so it stays reduced if the element grows
    // again.
    count = std::min(count, e->needleCount - 1);
    if (attribute != nullptr) attribute->backTackCount = count;
    const int doubled = attribute != nullptr ? attribute->doubleBackTack : 0;
    const int old = b->needleCount;
    BuildBackTackPoints(e, b, count, position, doubled);
    RefreshSewingGeometry(*b);
    g_TotalStitchCount += b->needleCount - old;
    if (!b->chainHeads.empty()) {
      // With an unchanged count the needle indexes still fit and only the marks move; otherwise
      // just the chain of the former last point is kept.
      if (b->needleCount == old) RestackCommandMarks(b);
      else KeepEndPointCommands(b, old - 1);
    }
    JoinNeighbours(b, 0);
    g_EditChangeFlags |= 0x40;
  };
  // The back-tack at the start precedes the element in the list, the one at the end follows it;
  // flag value 3 means both.
  if (e->backTackFlags == 1 || e->backTackFlags == 3) rebuild(NextElement(e, 1, 0), 0);
  if (e->backTackFlags == 2 || e->backTackFlags == 3) rebuild(NextElement(e, 0, 0), 1);
}

}  // namespace sq5
