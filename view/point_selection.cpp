/*
 * Keeps an array of point flags for each sewing element, matched to the edit document's list by
 * index, and gathers the candidate points that are fed into it. The searches fill a
 * PickCandidates, which the select and toggle functions turn into flags; in mode 1 they also mark
 * or free the coinciding points that CollectLinkedPoints works out. The counts and the first
 * selected point are updated along with the flags, so that counting and hit tests can skip blocks.
 * Blocks have to be allocated or restarted for the current list before points are flagged, since
 * an index without a block is ignored.
 */
#include "view/point_selection.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "kernel/rounding.h"
#include "view/finders.h"

namespace sq5 {
namespace {

// Copies the element pointers in list order, so a position in the vector is the element index that
// the blocks and candidates use. Without an edit document the result is empty.
std::vector<CSewing*> SewingElements() {
  std::vector<CSewing*> out;
  if (CVRD42KDoc* doc = GetEditDoc())
    for (CSewing* element : doc->sewingList) out.push_back(element);
  return out;
}

// Gives -1 for null and for an element without display points, so a test against it refuses every
// needle index.
int LastNeedle(const CSewing* element) {
  return element == nullptr ? -1 : static_cast<int>(element->displayPoints.size()) - 1;
}

// The shared range check for reading and writing flags. Both limits are tested because blockCount
// can be smaller than the number of blocks after a restart: with 5 blocks and a count of 3, index
// 3 gives null.
uint8_t* FlagOf(PointSelection& record, int elementIndex, int needleIndex) {
  if (elementIndex < 0 || elementIndex >= record.blockCount ||
      static_cast<size_t>(elementIndex) >= record.blocks.size() || needleIndex < 0 ||
      needleIndex >= kPointSelectionCapacity)
    return nullptr;
  return &record.blocks[static_cast<size_t>(elementIndex)].flags[static_cast<size_t>(needleIndex)];
}

// Back-tack count and double flag of a back-tack element.
void BackTackOf(const CSewing* element, int* count, bool* isDouble) {
  *count = 0;
  *isDouble = false;
  // An element without sewing-point attributes keeps the defaults, count 0 and single.
  if (element == nullptr) return;
  if (const auto* atr = element->AttributeAs<CAtrPntSew>()) {
    *count = atr->backTackCount;
    *isDouble = atr->doubleBackTack != 0;
  }
}

bool IsFeed(const CSewing* element) { return element != nullptr && element->kind == kSewFeed; }

void Reindex(PointSelection& record) {
  // The first selected point: lowest element index, then needle index.
  record.firstElementIndex = record.firstPointIndex = -1;
  // The scan goes upwards and returns at the first hit, which is therefore the lowest pair. Blocks
  // without selected points are skipped without reading their 8192 flags; if nothing is selected,
  // both indices stay at -1.
  for (int e = 0; e < record.blockCount && static_cast<size_t>(e) < record.blocks.size(); ++e) {
    const PointSelectionBlock& block = record.blocks[static_cast<size_t>(e)];
    if (block.selectedCount <= 0) continue;
    for (int n = 0; n < kPointSelectionCapacity; ++n)
      if (block.flags[static_cast<size_t>(n)] == kPointSelected) {
        record.firstElementIndex = e;
        record.firstPointIndex = n;
        return;
      }
  }
}

}  // namespace

void PickCandidates::Clear() {
  elements.clear();
  elementIndexes.clear();
  needleIndexes.clear();
}

// The three lists must grow together, because one index k addresses the same candidate in all of
// them.
void PickCandidates::Add(CSewing* element, int elementIndex, int needleIndex) {
  // Grown in steps of 100 entries.
  if (elements.size() == elements.capacity()) {
    // Only the capacity of elements is tested, and the size is read before the push, so the three
    // lists ask for the same room: 100 entries stored in a full list ask for 200.
    elements.reserve(elements.size() + 100);
    elementIndexes.reserve(elements.size() + 100);
    needleIndexes.reserve(elements.size() + 100);
  }
  elements.push_back(element);
  elementIndexes.push_back(elementIndex);
  needleIndexes.push_back(needleIndex);
}

// Leaves the blocks, their counts and `moved` alone; callers that drop the flags as well clear
// those separately.
void ResetPointSelectionIndices(PointSelection& record) {
  record.firstElementIndex = record.firstPointIndex = -1;
  record.currentElementIndex = record.currentPointIndex = -1;
  record.currentElementPos = record.anchorElementPos = nullptr;
  record.dragAnchor = record.moveOffset = IntPoint{};
  record.markerDrawn = record.dragArmed = 0;
}

void InitPointSelection(PointSelection& record) {
  ResetPointSelectionIndices(record);
  record.blockCount = record.selectedElementCount = record.moved = 0;
  record.blocks.clear();
  // clear() alone would keep the storage, and each block takes more than 8 KB.
  record.blocks.shrink_to_fit();
}

// Old blocks are released first, so flags from an earlier list are not carried over to elements
// that now have the same index.
int AllocPointSelection(PointSelection& record) {
  FreePointSelection(record);
  const CVRD42KDoc* doc = GetEditDoc();
  const int count = doc == nullptr ? 0 : static_cast<int>(doc->sewingList.GetCount());
  try {
    record.blocks.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    // blockCount is still 0 here and is set only after the resize has succeeded, so it does not
    // promise blocks that were not allocated.
    InitPointSelection(record);
    return -1;
  }
  record.blockCount = count;
  return 0;
}

void ClearPointSelection(PointSelection& record, int index) {
  if (record.blocks.empty()) return;
  if (index == -1) {
    // Every block is cleared, including those beyond blockCount, so a block that comes back into
    // use after the list grows starts without flags.
    for (PointSelectionBlock& block : record.blocks) block = PointSelectionBlock{};
    record.selectedElementCount = 0;
    return;
  }
  if (index < 0 || index >= record.blockCount || static_cast<size_t>(index) >= record.blocks.size())
    return;
  record.blocks[static_cast<size_t>(index)] = PointSelectionBlock{};
  record.selectedElementCount = std::max(0, record.selectedElementCount - 1);
}

void FreePointSelection(PointSelection& record) { InitPointSelection(record); }

void RestartPointSelection(PointSelection& record) {
  const CVRD42KDoc* doc = GetEditDoc();
  const int count = doc == nullptr ? 0 : static_cast<int>(doc->sewingList.GetCount());
  // The block count never exceeds the blocks there are.
  if (static_cast<size_t>(count) > record.blocks.size()) {
    AllocPointSelection(record);
    return;
  }
  // Clearing the blocks does not touch the indices, so both steps are needed to forget the old
  // first point.
  ResetPointSelectionIndices(record);
  ClearPointSelection(record, -1);
  // Spare blocks are kept for reuse. With 5 blocks and 3 elements the count becomes 3, and the
  // last two blocks are out of reach until the list grows again.
  record.blockCount = count;
}

// Starts at the first selected element and stops once selectedElementCount blocks with a selection
// have been added up. With 3 points in block 1 and 2 in block 4, it starts at 1, skips 2 and 3,
// and ends after block 4 with 5.
int CountSelectedPoints(const PointSelection& record) {
  if (record.blocks.empty() || record.selectedElementCount <= 0 || record.firstElementIndex < 0)
    return 0;
  int sum = 0, found = 0;
  for (int e = record.firstElementIndex;
       e < record.blockCount && static_cast<size_t>(e) < record.blocks.size() &&
       found < record.selectedElementCount;
       ++e) {
    const int n = record.blocks[static_cast<size_t>(e)].selectedCount;
    if (n <= 0) continue;
    sum += n;
    ++found;
  }
  return sum;
}

int PointFlagAt(const PointSelection& record, int elementIndex, int needleIndex) {
  // The cast only lets the range check be shared; the flag is read and not written.
  uint8_t* flag = FlagOf(const_cast<PointSelection&>(record), elementIndex, needleIndex);
  return flag == nullptr ? static_cast<int>(kPointFree) : *flag;
}

// Raises a free or linked point to selected and adjusts the counts to match. A point that is
// already selected or out of range changes nothing, so repeated calls do not count it twice.
void SetPointSelected(PointSelection& record, CSewing* element, int elementIndex,
                      int needleIndex, int mode) {
  uint8_t* flag = FlagOf(record, elementIndex, needleIndex);
  if (flag == nullptr || *flag == kPointSelected) return;
  PointSelectionBlock& block = record.blocks[static_cast<size_t>(elementIndex)];
  // A linked point that is selected in its own right moves from one count to the other, so it is
  // not counted in both.
  if (*flag == kPointLinked) --block.linkedCount;
  // Must come before the increment: a count of 0 shows that this is the element's first selected
  // point.
  if (block.selectedCount == 0) ++record.selectedElementCount;
  ++block.selectedCount;
  *flag = kPointSelected;
  // Keeps the lowest pair without a scan. If the first point is (2, 7), then (2, 3) and (1, 50)
  // replace it, while (2, 9) does not.
  if (record.firstElementIndex < 0 || elementIndex < record.firstElementIndex ||
      (elementIndex == record.firstElementIndex && needleIndex < record.firstPointIndex)) {
    record.firstElementIndex = elementIndex;
    record.firstPointIndex = needleIndex;
  }
  if (mode == 1) MarkLinkedPoints(record, element, elementIndex, needleIndex);
}

// Linked points are refused because their state follows from the selected point they coincide
// with.
int TogglePointSelected(PointSelection& record, CSewing* element, int elementIndex,
                        int needleIndex, int mode) {
  uint8_t* flag = FlagOf(record, elementIndex, needleIndex);
  if (flag == nullptr || *flag == kPointLinked) return -1;
  if (*flag == kPointFree) {
    SetPointSelected(record, element, elementIndex, needleIndex, mode);
    return 1;
  }
  PointSelectionBlock& block = record.blocks[static_cast<size_t>(elementIndex)];
  *flag = kPointFree;
  // The element leaves selectedElementCount with its last selected point, the counterpart of the
  // increment in SetPointSelected.
  if (--block.selectedCount == 0) --record.selectedElementCount;
  if (mode == 1) UnmarkLinkedPoints(record, element, elementIndex, needleIndex);
  // Removing a point other than the first cannot change which one is lowest, so the full scan is
  // saved for this case.
  if (record.firstElementIndex == elementIndex && record.firstPointIndex == needleIndex)
    Reindex(record);
  return 0;
}

// The result is the number of candidates, including those that were already selected or had no
// block.
int SelectCandidatePoints(PointSelection& record, const PickCandidates& candidates, int mode) {
  for (int k = 0; k < candidates.Count(); ++k)
    SetPointSelected(record, candidates.elements[static_cast<size_t>(k)],
                     candidates.elementIndexes[static_cast<size_t>(k)],
                     candidates.needleIndexes[static_cast<size_t>(k)], mode);
  return candidates.Count();
}

// Candidates are toggled in turn, and each sees the flags left by those before it: in mode 1 one
// that has just been marked as linked gives -1 and stays linked. Results of 0, -1, 1, 1 return
// index 2, and the fourth candidate is still toggled.
int ToggleCandidatePoints(PointSelection& record, const PickCandidates& candidates, int mode) {
  int first = -1;
  for (int k = 0; k < candidates.Count(); ++k) {
    const int r = TogglePointSelected(record, candidates.elements[static_cast<size_t>(k)],
                                      candidates.elementIndexes[static_cast<size_t>(k)],
                                      candidates.needleIndexes[static_cast<size_t>(k)], mode);
    if (r == 1 && first < 0) first = k;
  }
  return first;
}

// Looks at up to two neighbours on each side of the element: its back-tack and the feed beyond it,
// or a feed directly beside it. The start side works with the needle index n, the end side with
// the distance m from the last needle. Both sides are tried, so a point of a short element can
// have partners at both ends.
int CollectLinkedPoints(CSewing* element, int elementIndex, int needleIndex,
                        std::vector<int>* outElementIndexes, std::vector<int>* outNeedleIndexes) {
  outElementIndexes->clear();
  outNeedleIndexes->clear();
  const std::vector<CSewing*> list = SewingElements();
  if (list.empty()) return 0;
  const int count = static_cast<int>(list.size());
  int e = elementIndex;
  // The pointer is used only for this lookup; when an index is given, the index decides.
  if (e == -1 && element != nullptr) {
    const auto it = std::find(list.begin(), list.end(), element);
    e = it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }
  if (e < 0 || e >= count) return -1;
  CSewing* E = list[static_cast<size_t>(e)];
  const int n = needleIndex;
  if (E == nullptr || n < 0 || n > LastNeedle(E)) return -1;
  // Neighbours outside the list come back as null, which IsFeed and BackTackOf accept, so the
  // first and last elements need no special case.
  const auto at = [&](int k) { return k >= 0 && k < count ? list[static_cast<size_t>(k)] : nullptr; };
  const auto add = [&](int k, int needle) {
    outElementIndexes->push_back(k);
    outNeedleIndexes->push_back(needle);
  };
  // Start side.
  if ((E->backTackFlags == 1 || E->backTackFlags == 3) && at(e - 1) != nullptr) {
    // A single start back-tack runs from needle N of the element back to needle 0, so its points
    // count the opposite way. A double one starts at needle 0, runs out to N and returns, so it
    // has points 0 to 2N and passes the needles between twice. With N = 3, needle 1 meets point 2
    // of a single back-tack, and points 1 and 5 of a double one.
    int N = 0;
    bool dbl = false;
    BackTackOf(at(e - 1), &N, &dbl);
    const CSewing* F = at(e - 2);
    if (n == 0) {
      if (!dbl) {
        add(e - 1, N);
      } else {
        // A double back-tack begins at needle 0, so the feed before it ends there too.
        if (IsFeed(F)) add(e - 2, LastNeedle(F));
        add(e - 1, 0);
        add(e - 1, 2 * N);
      }
    } else if (n < N) {
      if (!dbl) {
        add(e - 1, N - n);
      } else {
        add(e - 1, n);
        add(e - 1, 2 * N - n);
      }
    } else if (n == N) {
      if (!dbl) {
        // A single back-tack begins at needle N, so that is where the feed before it ends, and not
        // at needle 0.
        if (IsFeed(F)) add(e - 2, LastNeedle(F));
        add(e - 1, 0);
      } else {
        add(e - 1, N);
      }
    }
  } else if (IsFeed(at(e - 1)) && n == 0) {
    // Without a start back-tack, the feed runs straight to the first needle.
    add(e - 1, LastNeedle(at(e - 1)));
  }
  // End side.
  const int m = LastNeedle(E) - n;
  if ((E->backTackFlags == 2 || E->backTackFlags == 3) && at(e + 1) != nullptr) {
    // The back-tack at the end starts at the last needle and runs inwards, so its points count in
    // the same direction as m. With last needle 10, M = 3 and n = 8, m is 2: point 2 coincides,
    // and for a double back-tack point 4 as well.
    int M = 0;
    bool dbl = false;
    BackTackOf(at(e + 1), &M, &dbl);
    const CSewing* G = at(e + 2);
    if (m == 0) {
      add(e + 1, 0);
      if (dbl) {
        add(e + 1, 2 * M);
        // A double back-tack returns to the last needle, so the next feed leaves from there.
        if (IsFeed(G)) add(e + 2, 0);
      }
    } else if (m < M) {
      add(e + 1, m);
      if (dbl) add(e + 1, 2 * M - m);
    } else if (m == M) {
      add(e + 1, M);
      // A single back-tack ends M needles before the last one, and the next feed leaves from that
      // needle.
      if (!dbl && IsFeed(G)) add(e + 2, 0);
    }
  } else if (IsFeed(at(e + 1)) && m == 0) {
    add(e + 1, 0);
  }
  return static_cast<int>(outElementIndexes->size());
}

// Only free points are marked. A partner that is selected stays selected, and one that is already
// linked is not counted again.
void MarkLinkedPoints(PointSelection& record, CSewing* element, int elementIndex,
                      int needleIndex) {
  std::vector<int> es, ns;
  if (CollectLinkedPoints(element, elementIndex, needleIndex, &es, &ns) <= 0) return;
  for (size_t k = 0; k < es.size(); ++k) {
    uint8_t* flag = FlagOf(record, es[k], ns[k]);
    if (flag == nullptr || *flag != kPointFree) continue;
    *flag = kPointLinked;
    ++record.blocks[static_cast<size_t>(es[k])].linkedCount;
  }
}

// Works out the same partners as MarkLinkedPoints and frees those flagged as linked; a partner
// that was selected in its own right keeps its flag.
void UnmarkLinkedPoints(PointSelection& record, CSewing* element, int elementIndex,
                        int needleIndex) {
  std::vector<int> es, ns;
  if (CollectLinkedPoints(element, elementIndex, needleIndex, &es, &ns) <= 0) return;
  for (size_t k = 0; k < es.size(); ++k) {
    uint8_t* flag = FlagOf(record, es[k], ns[k]);
    if (flag == nullptr || *flag != kPointLinked) continue;
    *flag = kPointFree;
    --record.blocks[static_cast<size_t>(es[k])].linkedCount;
  }
}

int PickCandidateTest(const CSewing& element, int needleIndex, int mode) {
  if (mode != 1) return 1;
  if (element.kind == kSewBackTack) return 0;
  if (element.kind != kSewFeed) return 1;
  // Tested before the last-point rule, so a feed with a single point is refused whatever follows
  // it.
  if (needleIndex == 0) return 0;
  if (needleIndex < LastNeedle(&element)) return 1;
  // The last point of a feed: only when no element follows it or the next
  // one is a feed too.
  const std::vector<CSewing*> list = SewingElements();
  // The search compares addresses, so the argument has to be the list's own element and not a
  // copy. One that is not found is accepted, like the last element of the list.
  const auto it = std::find(list.begin(), list.end(), &element);
  if (it == list.end() || it + 1 == list.end()) return 1;
  return IsFeed(*(it + 1)) ? 1 : 0;
}

// Candidates are added by rising element index, then needle index; NextPickCandidate steps through
// points at one spot in this order.
int PickPointsNear(int mode, int x, int y, PickCandidates* candidates) {
  candidates->Clear();
  const std::vector<CSewing*> list = SewingElements();
  for (size_t e = 0; e < list.size(); ++e) {
    CSewing* element = list[e];
    // The element's box is tested first, so the points of elements away from the position are not
    // examined.
    if (element == nullptr || !InPickBox(element->minPoint, element->maxPoint, x, y)) continue;
    for (size_t i = 0; i < element->displayPoints.size(); ++i)
      if (IsNearView(element->displayPoints[i], x, y) &&
          PickCandidateTest(*element, static_cast<int>(i), mode) != 0)
        candidates->Add(element, static_cast<int>(e), static_cast<int>(i));
  }
  candidates->elements.shrink_to_fit();
  return candidates->Count();
}

int CollectPointsInArea(int mode, int x1, int y1, int x2, int y2, PickCandidates* candidates) {
  candidates->Clear();
  // The corners may come in any order, so a rectangle can be dragged in any direction.
  const int minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const int minY = std::min(y1, y2), maxY = std::max(y1, y2);
  // A zoom of zero or less counts as 1, which avoids a division by zero and a reversed range.
  const double zoom = g_Zoom > 0 ? g_Zoom : 1.0;
  // Element boxes are compared in unzoomed units, but display points in view units, so both forms
  // of the rectangle are needed. At zoom 2, a view range of 100 to 300 becomes 50 to 150 for the
  // boxes.
  const int64_t dMinX = RoundHalfAway(minX / zoom), dMaxX = RoundHalfAway(maxX / zoom);
  const int64_t dMinY = RoundHalfAway(minY / zoom), dMaxY = RoundHalfAway(maxY / zoom);
  const std::vector<CSewing*> list = SewingElements();
  for (size_t e = 0; e < list.size(); ++e) {
    CSewing* element = list[e];
    if (element == nullptr) continue;
    // The boxes overlap (touching counts).
    if (element->maxPoint.x < dMinX || element->minPoint.x > dMaxX ||
        element->maxPoint.y < dMinY || element->minPoint.y > dMaxY)
      continue;
    for (size_t i = 0; i < element->displayPoints.size(); ++i) {
      const IntPoint p = element->displayPoints[i];
      // Points on the edge of the rectangle count as inside.
      if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) continue;
      if (PickCandidateTest(*element, static_cast<int>(i), mode) != 0)
        candidates->Add(element, static_cast<int>(e), static_cast<int>(i));
    }
  }
  return candidates->Count();
}

int CollectPointsInIndexRange(int mode, int elementIndexA, int needleIndexA, int elementIndexB,
                              int needleIndexB, PickCandidates* candidates) {
  candidates->Clear();
  const std::vector<CSewing*> list = SewingElements();
  if (list.empty()) return 0;
  // Negative indices become 0. The ends are then put in order as pairs: (3, 5) and (1, 2) are
  // swapped and give element 1 from needle 2, all of element 2, and element 3 up to needle 5.
  int ea = std::max(0, elementIndexA), na = std::max(0, needleIndexA);
  int eb = std::max(0, elementIndexB), nb = std::max(0, needleIndexB);
  if (ea > eb || (ea == eb && na > nb)) {
    std::swap(ea, eb);
    std::swap(na, nb);
  }
  for (int e = ea; e <= eb && e < static_cast<int>(list.size()); ++e) {
    CSewing* element = list[static_cast<size_t>(e)];
    if (element == nullptr) continue;
    const int from = e == ea ? na : 0;
    // The end needle is limited to the last one the element has; a start needle beyond it leaves
    // the loop empty.
    const int to = e == eb ? std::min(nb, LastNeedle(element)) : LastNeedle(element);
    for (int i = from; i <= to; ++i)
      if (PickCandidateTest(*element, i, mode) != 0) candidates->Add(element, e, i);
  }
  return candidates->Count();
}

// Both indices must match, since needle indices repeat from one element to the next.
int FindPickCandidate(const PickCandidates& candidates, int elementIndex, int needleIndex) {
  for (int k = 0; k < candidates.Count(); ++k)
    if (candidates.elementIndexes[static_cast<size_t>(k)] == elementIndex &&
        candidates.needleIndexes[static_cast<size_t>(k)] == needleIndex)
      return k;
  return -1;
}

int FirstPickCandidate(const PickCandidates& candidates, int mode, CSewing** outElement,
                       int* outElementIndex, int* outNeedleIndex) {
  for (int k = 0; k < candidates.Count(); ++k) {
    CSewing* element = candidates.elements[static_cast<size_t>(k)];
    // The pick test is repeated with this call's mode, so the candidates may have been gathered
    // under another one.
    if (element == nullptr ||
        PickCandidateTest(*element, candidates.needleIndexes[static_cast<size_t>(k)], mode) == 0)
      continue;
    *outElement = element;
    *outElementIndex = candidates.elementIndexes[static_cast<size_t>(k)];
    *outNeedleIndex = candidates.needleIndexes[static_cast<size_t>(k)];
    return 1;
  }
  *outElement = nullptr;
  *outElementIndex = *outNeedleIndex = -1;
  return 0;
}

int NextPickCandidate(const PickCandidates& candidates, int mode, int elementIndex,
                      int needleIndex, CSewing** outElement, int* outElementIndex,
                      int* outNeedleIndex) {
  // A position that is not among the candidates gives -1 and goes straight to the first passing
  // one.
  const int at = FindPickCandidate(candidates, elementIndex, needleIndex);
  if (at >= 0) {
    for (int k = at + 1; k < candidates.Count(); ++k) {
      CSewing* element = candidates.elements[static_cast<size_t>(k)];
      if (element == nullptr ||
          PickCandidateTest(*element, candidates.needleIndexes[static_cast<size_t>(k)], mode) == 0)
        continue;
      *outElement = element;
      *outElementIndex = candidates.elementIndexes[static_cast<size_t>(k)];
      *outNeedleIndex = candidates.needleIndexes[static_cast<size_t>(k)];
      return 1;
    }
  }
  // Wraps round: after the last of three passing candidates comes the first again, and a sole
  // passing candidate is returned each time.
  return FirstPickCandidate(candidates, mode, outElement, outElementIndex, outNeedleIndex);
}

// Blocks and elements are walked by the same index, and the first hit in list order wins. When
// nothing is found, the element and needle outputs keep their old values, unlike in
// FirstPickCandidate.
int FindSelectedSewingPoint(int x, int y, const PointSelection& record, CSewing** outElement,
                            int* outNeedleIndex, int* outSpare) {
  if (outSpare != nullptr) *outSpare = -1;
  const std::vector<CSewing*> list = SewingElements();
  if (list.empty() || record.selectedElementCount <= 0) return 0;
  for (size_t e = 0; e < list.size() && e < record.blocks.size() &&
                     static_cast<int>(e) < record.blockCount;
       ++e) {
    CSewing* element = list[e];
    const PointSelectionBlock& block = record.blocks[e];
    if (element == nullptr || block.selectedCount <= 0) continue;
    if (!InPickBox(element->minPoint, element->maxPoint, x, y)) continue;
    // An element may have more display points than a block has flags, so the loop is capped to
    // stay inside the array.
    const size_t n = std::min<size_t>(element->displayPoints.size(), kPointSelectionCapacity);
    for (size_t i = 0; i < n; ++i)
      if (block.flags[i] == kPointSelected && IsNearView(element->displayPoints[i], x, y)) {
        *outElement = element;
        *outNeedleIndex = static_cast<int>(i);
        return 1;
      }
  }
  return 0;
}

}  // namespace sq5
