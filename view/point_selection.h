// The point-group selection: any set of needle points across the sewing
// elements, flagged element by element, and the candidate searches the
// point-group move tool picks with (points near a position, inside a
// rectangle, between two index positions). A point that coincides with a
// selected point in a linked back-tack or an adjoining feed is flagged as
// linked so that it moves along.
//
// Blocks are matched to elements by their index in the edit document's
// sewing list, so the record is valid only until the list changes; undo,
// cancel and tool changes clear or free it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/kernel_types.h"
#include "platform/archive_list.h"

class CSewing;

namespace sq5 {

// Needle points addressable per element (the capacity elements are built
// with).
inline constexpr int kPointSelectionCapacity = 8192;

// Flag values.
enum PointFlag : uint8_t { kPointFree = 0, kPointSelected = 1, kPointLinked = 0xFF };

struct PointSelectionBlock {
  int32_t selectedCount = 0;
  int32_t linkedCount = 0;
  std::array<uint8_t, kPointSelectionCapacity> flags{};
};

struct PointSelection {
  int32_t blockCount = 0;
  int32_t selectedElementCount = 0;
  int32_t firstElementIndex = -1;
  int32_t firstPointIndex = -1;
  POSITION currentElementPos = nullptr;
  int32_t currentElementIndex = -1;
  int32_t currentPointIndex = -1;
  POSITION anchorElementPos = nullptr;
  IntPoint dragAnchor{};
  IntPoint moveOffset{};
  int32_t markerDrawn = 0;
  int32_t dragArmed = 0;
  int32_t moved = 0;
  std::vector<PointSelectionBlock> blocks;  // blockCount blocks, owned
};

// Candidates: three parallel lists filled together.
struct PickCandidates {
  std::vector<CSewing*> elements;
  std::vector<int> elementIndexes;
  std::vector<int> needleIndexes;
  int Count() const { return static_cast<int>(elements.size()); }
  void Clear();
  void Add(CSewing* element, int elementIndex, int needleIndex);
};

void InitPointSelection(PointSelection& record);
void ResetPointSelectionIndices(PointSelection& record);
// One block per sewing element of the edit document, all clear. 0, or -1
// when the blocks cannot be allocated (the record is left empty).
int AllocPointSelection(PointSelection& record);
// index -1: every block; else that block (an index beyond the blocks does
// nothing).
void ClearPointSelection(PointSelection& record, int index);
void FreePointSelection(PointSelection& record);
// After an undo or redo: the indices reset and every block cleared, with
// one block per element of the restored document (allocated anew when it
// holds more elements than there are blocks).
void RestartPointSelection(PointSelection& record);
int CountSelectedPoints(const PointSelection& record);
// The flag of a point; kPointFree outside the blocks.
int PointFlagAt(const PointSelection& record, int elementIndex, int needleIndex);
// mode 1 also marks (or unmarks) the linked points.
void SetPointSelected(PointSelection& record, CSewing* element, int elementIndex,
                      int needleIndex, int mode);
// 1 became selected, 0 became free, -1 a linked point (nothing changes).
int TogglePointSelected(PointSelection& record, CSewing* element, int elementIndex,
                        int needleIndex, int mode);
int SelectCandidatePoints(PointSelection& record, const PickCandidates& candidates, int mode);
// The candidate index of the first that became selected, -1 when none.
int ToggleCandidatePoints(PointSelection& record, const PickCandidates& candidates, int mode);

// The points that coincide with needle point `needleIndex` of the element
// (given by pointer, its index looked up when elementIndex is -1, or by
// index alone) in its back-tacks and adjoining feeds: up to 6 pairs. 0 for
// an empty sewing list, -1 for an index outside the list or the element.
int CollectLinkedPoints(CSewing* element, int elementIndex, int needleIndex,
                        std::vector<int>* outElementIndexes, std::vector<int>* outNeedleIndexes);
void MarkLinkedPoints(PointSelection& record, CSewing* element, int elementIndex,
                      int needleIndex);
void UnmarkLinkedPoints(PointSelection& record, CSewing* element, int elementIndex,
                        int needleIndex);

// 1 when the point may be picked: mode 1 refuses every point of a
// back-tack, point 0 of a feed, and the last point of a feed followed by
// an element that is not a feed; other modes accept every point.
int PickCandidateTest(const CSewing& element, int needleIndex, int mode);
// Candidate searches (view units); each returns the number of candidates.
int PickPointsNear(int mode, int x, int y, PickCandidates* candidates);
int CollectPointsInArea(int mode, int x1, int y1, int x2, int y2, PickCandidates* candidates);
int CollectPointsInIndexRange(int mode, int elementIndexA, int needleIndexA, int elementIndexB,
                              int needleIndexB, PickCandidates* candidates);
int FindPickCandidate(const PickCandidates& candidates, int elementIndex, int needleIndex);
// The first candidate that passes the pick test: 1, else 0 (null, -1, -1).
int FirstPickCandidate(const PickCandidates& candidates, int mode, CSewing** outElement,
                       int* outElementIndex, int* outNeedleIndex);
// The first passing candidate after the given position; the first one when
// the position is not among them or nothing after it passes, so repeated
// clicks cycle through the points stacked at one spot.
int NextPickCandidate(const PickCandidates& candidates, int mode, int elementIndex,
                      int needleIndex, CSewing** outElement, int* outElementIndex,
                      int* outNeedleIndex);
// The first selected needle point within the tolerance of (x, y): 1 with
// the element and index, else 0.
int FindSelectedSewingPoint(int x, int y, const PointSelection& record, CSewing** outElement,
                            int* outNeedleIndex, int* outSpare);

}  // namespace sq5
