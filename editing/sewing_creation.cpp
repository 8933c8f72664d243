/*
 * Makes sewing elements from shapes. ComputeSewingStepsEx has the kernel compute the needle moves,
 * PrepareSewingAlongShape wraps them with a new element and its attribute into a PreparedSewing,
 * and AttachSewing puts that into the document's lists. Because preparing is separate from
 * attaching, a layer that fails can be discarded before the lists change. RegenerateSewing runs
 * the same computation for an element already in the list. The functions share globals:
 * g_CurSewingPos is the insertion place, g_EditChangeFlags gathers what changed, and g_Resolution
 * converts microns to data units.
 */
#include "editing/sewing_creation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "editing/compound_curve_tool.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/sewing_attributes.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
#include "kernel/compound_drops.h"
#include "kernel/needle_drops.h"
#include "kernel/outline_drops.h"
#include "kernel/rounding.h"
#include "kernel/spline_drops.h"
#include "kernel/zigzag.h"
#include "view/command_marks_restack.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/paint_state.h"
#include "view/tool.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/input_status.h"

namespace sq5 {

namespace {

// Whole-number division drops the rest: with g_Resolution 50, 2530 microns become 50 units.
// Without a valid resolution the value passes through unchanged instead of dividing by zero.
int DataUnits(int microns) { return g_Resolution > 0 ? microns / g_Resolution : microns; }

// Mode 2 with count 0 is the answer when no model table is loaded or the model index lies outside
// it. Mode 1 has no count, so 0 is given whatever the record holds.
void DivisionOfModel(int* mode, int* count) {
  *mode = 2;
  *count = 0;
  if (g_ModelTable == nullptr || g_ModelIndex < 0 || g_ModelIndex >= g_ModelCount) return;
  const MachineModelRecord& model = g_ModelTable[g_ModelIndex];
  *mode = model.pitchDivisionMode;
  *count = model.pitchDivisionMode == 1 ? 0 : model.pitchDivisionCount;
}

// The corner handling of normal sewing is the sewing tools' (and of a shape
// input with normal sewing behind it). The computations also serve callers
// outside the tools (imports, rescaling, regeneration), so the sewing
// behind a shape input is read from the running tool's record.
bool CornerMode() {
  return g_SubTool == kSubChangeShapeKind || g_SubTool == kSubNormalSewing ||
         g_SubTool == kSubMultipleSewing || g_SubTool == kSubSewingAttributes ||
         SharedToolInput().secondTool == kSubNormalSewing;
}

// Find takes a pointer to a non-const element, hence the cast; the element is not changed. A null
// element gives a null position without a search.
template <class T>
POSITION PositionOf(const CTypedPtrList<T*>& list, const T* element) {
  return element != nullptr ? list.Find(const_cast<T*>(element)) : nullptr;
}

void ShowTotalStitches() { ShowElementNumber(g_TotalStitchCount); }

bool HasSecondOrigin(const CVRD42KDoc& doc) {
  for (POSITION p = doc.commandList.GetHeadPosition(); p != nullptr;)
    if (doc.commandList.GetNext(p)->kind == kCmdSecondOrigin) return true;
  return false;
}

}  // namespace

// Must run before the first change of an edit, since the editing functions add their bits with |=.
// Called later, it would lose what has been noted.
void BeginEdit() { g_EditChangeFlags = 0; }

// The result is dropped here. SaveEditSnapshot returns it, so a transaction can refuse to begin
// when the snapshot fails.
void SnapshotBeforeChange() { Editor().undo().SaveUndoSnapshot(0); }

int SaveEditSnapshot(int mode) { return Editor().undo().SaveUndoSnapshot(mode); }

// kind chooses both the cast and the list, and static_cast checks nothing, so it must match the
// object: 1 shape, 2 sewing, 3 point shape. For 1 and 3 the element must not be null because its
// point count is shown; for 2 null clears the position. The positions of the other kinds stay as
// they were.
void MakeElementCurrent(int kind, CObject* element) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  g_CurElementKind = kind;
  if (kind == 1) {
    auto* shape = static_cast<CShape*>(element);
    g_CurShapePos = PositionOf(doc->shapeList, shape);
    HostSetBarField(kBarFieldShapePoints, std::to_string(shape->pointCount));
  } else if (kind == 2) {
    g_CurSewingPos = PositionOf(doc->sewingList, static_cast<CSewing*>(element));
    ShowTotalStitches();
  } else if (kind == 3) {
    auto* shape = static_cast<CPntShape*>(element);
    g_CurPointShapePos = PositionOf(doc->pointShapeList, shape);
    HostSetBarField(kBarFieldShapePoints, std::to_string(shape->pointCount));
  }
  ShowCurrentElementInfo();
}

int SewingTypeOfTool(const ToolInput& in) {
  // In the shape state the running tool draws the shape, and the sewing to follow is its second
  // tool.
  const int code = g_ToolState == kStateShape ? in.secondTool : g_SubTool;
  switch (code) {
    case 22: return kSewSatin;
    case 23: return kSewNormal;
    case 24: return kSewZigzag;
    case 25: return kSewAreaTatami;
    case 26: return kSewRadialTatami;
    case 27: return kSewBackTack;
    case 28: return kSewTack;
    case 34: return kSewStaggered;
    case 36: return kSewHorizontalZigzag;
    // A code without an entry comes back unchanged; PrepareByCode refuses what is not one of its
    // three kinds.
    default: return code;
  }
}

int CheckSewingInsertPosition() {
  CVRD42KDoc* doc = GetEditDoc();
  int refused = 0;
  if (doc != nullptr && !doc->sewingList.IsEmpty()) {
    if (g_CurSewingPos != nullptr) {
      const CSewing* current = doc->sewingList.GetAt(g_CurSewingPos);
      // A new element goes in behind the current one. Behind a start back-tack (flag 1) it would
      // part the back-tack from its base, and behind a base with flag 2 or 3 it would part the
      // base from the back-tack that follows.
      const bool startBackTack = current->baseElement != nullptr && current->backTackFlags == 1;
      const bool backTackFollows = current->baseElement == nullptr &&
                                   (current->backTackFlags == 2 || current->backTackFlags == 3);
      if (startBackTack || backTackFollows) {
        HostMessage(kMsgSewingBetweenBackTacks);
        refused = 1;
      }
    } else if (HasSecondOrigin(*doc) && g_DocCommandHead == nullptr) {
      // Without a current element the new one becomes the head of the list, which would put it
      // before the second origin.
      HostMessage(kMsgBeforeSecondOrigin);
      refused = 1;
    }
  }
  g_EditRefused = refused;
  return refused;
}

int IsStepTooLong(int x1, int y1, int x2, int y2) {
  // Computed in 64 bits because the difference of two ints, and its product with the resolution,
  // can exceed 32. The axes are tested separately, not the diagonal, and a step exactly at
  // g_MaxSewPitch passes. With g_Resolution 50, 300 units count as 15000.
  const int64_t dx = std::llabs(int64_t{x1} - x2) * g_Resolution;
  const int64_t dy = std::llabs(int64_t{y1} - y2) * g_Resolution;
  g_EditRefused = dx > g_MaxSewPitch || dy > g_MaxSewPitch ? 1 : 0;
  return g_EditRefused;
}

int ComputeSewingSteps(CShape& shape, int kind, int useDialogValues, int mode, SewingSteps* out) {
  return ComputeSewingStepsEx(shape, kind, useDialogValues, mode, 0, out);
}

int ComputeSewingStepsEx(CShape& shape, int kind, int useDialogValues, int mode,
                         int splineOption, SewingSteps* out) {
  // Modes 1 and 2 suppress the messages. Mode 1 also hands out the moves made so far when there
  // are too many points.
  const bool quiet = mode == 1 || mode == 2;
  // Normal sewing follows adjacent polyline parts of a compound curve as
  // one part.
  if (kind == kSewNormal) MergePolylineParts(shape);
  // Counted after the merge above, which works on the shape itself.
  const int n = static_cast<int>(shape.points.size());
  // The kernel gets a copy with one spare entry at the end, so nothing it writes there reaches the
  // shape.
  std::vector<IntPoint> points(shape.points);
  points.resize(static_cast<size_t>(n) + 1);
  // The kernel's full-size output buffers, kept between calls: only the
  // moves it writes are copied out.
  static thread_local std::vector<IntPoint> steps(kNeedleBufferSize + 1);
  static thread_local std::vector<int> codes(kNeedleBufferSize + 1);
  // The buffer outlives the call. A kPointCodeNone left by an earlier computation would otherwise
  // make this result look like point sewing.
  codes[0] = 0;
  const std::vector<ShapeSegment> parts = ShapeSegments(shape);
  const int partCount = static_cast<int>(parts.size());
  const SewingValues v = ValuesForNewSewing(kind, useDialogValues);
  int divisionMode = 2, divisionCount = 0;
  DivisionOfModel(&divisionMode, &divisionCount);
  const double pitch = DataUnits(v.pitch);
  const bool options = g_NormalPitchDivision != 0 || g_NormalShapePointMode != 0;
  int count = 0;
  // Stays in force when no branch below handles the sewing kind or the shape kind, so such a
  // request ends as result 3 and not as an empty success.
  int result = kKernelInvalidInput;
  if (kind == kSewNormal) {
    switch (shape.kind) {
      case kShapePolyline:
      case kShapePolygon:
        if (CornerMode() && options) {
          result = GenerateNeedleDropsWithCorners(&pitch, n, points.data(), kMaxNeedleMoves,
                                                  &count, steps.data(), g_NormalPitchDivision,
                                                  g_NormalShapePointMode, g_NormalJudgeAngle);
          // This computation delivers no point codes. The mark in the first code tells
          // PrepareSewingAlongShape and RegenerateSewing to make a kSewPoint element without a
          // source shape.
          codes[0] = kPointCodeNone;
        } else {
          result = GenerateNeedleDrops(&pitch, n, points.data(), kMaxNeedleMoves, &count,
                                       steps.data(), codes.data(), divisionMode, divisionCount);
        }
        break;
      case kShapeCircle:
      case kShapeArc:
        result = GenerateArcNeedleDrops(shape.kind == kShapeArc ? 1 : 0, &pitch, n,
                                        points.data(), kMaxNeedleMoves, &count, steps.data(),
                                        codes.data(), divisionMode, divisionCount);
        break;
      case kShapeOpenSpline:
      case kShapeClosedSpline:
        result = splineOption == 1
                     ? GenerateSplineNeedleDropsEx(&pitch, n, points.data(), kMaxNeedleMoves,
                                                   &count, steps.data(), codes.data(),
                                                   divisionMode, divisionCount, 1)
                     : GenerateSplineNeedleDrops(&pitch, n, points.data(), kMaxNeedleMoves,
                                                 &count, steps.data(), codes.data(),
                                                 divisionMode, divisionCount);
        break;
      case kShapeOpenCompound:
      case kShapeClosedCompound:
        result = GenerateCompoundNeedleDrops(
            &pitch, n, points.data(), partCount, parts.data(), kMaxNeedleMoves, &count,
            steps.data(), codes.data(), divisionMode, divisionCount,
            CornerMode() && options ? 1 : 0, g_NormalPitchDivision, g_NormalShapePointMode,
            g_NormalJudgeAngle);
        break;
      default:
        break;
    }
  } else if (kind == kSewZigzag || kind == kSewStaggered) {
    const int zp = DataUnits(v.zigzagPitch), zw = DataUnits(v.zigzagWidth);
    // The base line applies to plain zigzag and the stagger to staggered zigzag; the other kind
    // passes 0.
    const int baseLine = kind == kSewZigzag ? v.baseLine : 0;
    const int stagger = kind == kSewStaggered ? v.staggerKind : 0;
    switch (shape.kind) {
      case kShapePolyline:
      case kShapePolygon:
        result = GenerateZigzagOnPolyline(zp, zw, v.direction, baseLine, stagger, n,
                                          points.data(), kMaxNeedleMoves, &count, steps.data());
        break;
      case kShapeCircle:
      case kShapeArc:
        result = GenerateZigzagOnArcs(shape.kind == kShapeArc ? 1 : 0, zp, zw, v.direction,
                                      baseLine, stagger, n, points.data(), kMaxNeedleMoves,
                                      &count, steps.data());
        break;
      case kShapeOpenSpline:
      case kShapeClosedSpline:
        result = GenerateZigzagOnSpline(zp, zw, v.direction, baseLine, stagger, n, points.data(),
                                        kMaxNeedleMoves, &count, steps.data());
        break;
      case kShapeOpenCompound:
      case kShapeClosedCompound:
        result = GenerateZigzagOnCompound(zp, zw, v.direction, baseLine, stagger, n,
                                          points.data(), partCount, parts.data(),
                                          kMaxNeedleMoves, &count, steps.data());
        break;
      default:
        break;
    }
  }
  if (result != 0) {
    if (!quiet) ShowErrorMessage(result);
    if (mode == 1 && result == kKernelTooManyPoints) {
      // The count is held within the buffer size before it is used as a copy length.
      const auto n = static_cast<long>(std::clamp(count, 0, kNeedleBufferSize));
      out->steps.assign(steps.begin(), steps.begin() + n);
      out->codes.assign(codes.begin(), codes.begin() + n);
    }
    // Results for the caller: 1 no memory, 2 degenerate shape, 4 too many points, 3 for the rest.
    return result == kKernelNoMemory ? 1 : result == kKernelDegenerate ? 2
           : result == kKernelTooManyPoints ? 4 : 3;
  }
  // One move of length zero means that the shape has no extent to sew.
  if (count == 1 && steps[0].x == 0 && steps[0].y == 0) {
    if (!quiet) HostMessage(kMsgNeedleCalculation);
    return 3;
  }
  // A zigzag step depends on the width as well as on the pitch, so the finished moves are checked,
  // each axis by itself. With g_MaxSewPitch 12000 and g_Resolution 100 the limit is 120: a move of
  // (90, 110) passes, (90, 121) does not.
  if (kind == kSewZigzag || kind == kSewStaggered) {
    const int limit = DataUnits(g_MaxSewPitch);
    for (int i = 0; i < count; ++i)
      if (std::abs(steps[static_cast<size_t>(i)].x) > limit ||
          std::abs(steps[static_cast<size_t>(i)].y) > limit) {
        if (!quiet) ShowErrorMessage(kKernelPitchTooLong);
        return 3;
      }
  }
  out->steps.assign(steps.begin(), steps.begin() + count);
  // For zigzag kinds the kernel fills no codes, so these are leftovers of the buffer.
  // FillSewingPointsAfter reads them for normal sewing alone.
  out->codes.assign(codes.begin(), codes.begin() + count);
  return 0;
}

std::vector<IntPoint> ComputeLineSteps(int x, int y, int dx, int dy, int pitchMicrons) {
  // The kernel expects the first point absolute and the second as an offset. A failed computation
  // gives an empty list, without a message.
  const IntPoint list[2] = {{x, y}, {dx, dy}};
  std::vector<IntPoint> out(kNeedleBufferSize + 1);
  std::vector<int> codes(kNeedleBufferSize + 1);
  int divisionMode = 2, divisionCount = 0;
  DivisionOfModel(&divisionMode, &divisionCount);
  const double pitch = DataUnits(pitchMicrons);
  int count = 0;
  if (GenerateNeedleDrops(&pitch, 2, list, kMaxNeedleMoves, &count, out.data(), codes.data(),
                          divisionMode, divisionCount) != 0)
    return {};
  out.resize(static_cast<size_t>(count));
  return out;
}

namespace {

// FillSewingPoints with the element before it already known (null: the
// layer origin).
void FillSewingPointsAfter(CSewing& e, IntPoint start, const SewingSteps& computed,
                           const CSewing* before);

}  // namespace

// previousFromList 1 suits an element that already has its place in the list. Otherwise the
// element before is taken to be the current one, behind which AttachSewing will insert.
void FillSewingPoints(CSewing& e, IntPoint start, const SewingSteps& computed,
                      int previousFromList) {
  const CSewing* before = nullptr;
  if (previousFromList == 1) {
    before = NextElement(&e, 1, 0);
  } else if (CVRD42KDoc* doc = GetEditDoc();
             doc != nullptr && !doc->sewingList.IsEmpty() && g_CurSewingPos != nullptr) {
    before = doc->sewingList.GetAt(g_CurSewingPos);
  }
  FillSewingPointsAfter(e, start, computed, before);
}

namespace {

void FillSewingPointsAfter(CSewing& e, IntPoint start, const SewingSteps& computed,
                           const CSewing* before) {
  IntPoint previousEnd{0, 0};
  GetLayerOffset(&previousEnd, 0);
  // After a feed the jump comes out as zero, because the feed itself is to lead to the start.
  // After another element that ends at (30, 20), a start at (50, 20) gives a jump of (20, 0).
  if (before != nullptr) previousEnd = before->kind == kSewFeed ? start : before->endPoint;
  // Point 0 is the start, so three computed moves give four needle points, and the code of move i
  // - 1 belongs to point i.
  const size_t n = computed.steps.size() + 1;
  e.needleCount = static_cast<int32_t>(n);
  e.startPoint = start;
  e.steps.resize(n);
  e.steps[0] = {start.x - previousEnd.x, start.y - previousEnd.y};
  for (size_t i = 1; i < n; ++i) e.steps[i] = computed.steps[i - 1];
  e.pointCodes.assign(n, 0);
  if (e.kind == kSewNormal)
    for (size_t i = 1; i < n && i - 1 < computed.codes.size(); ++i)
      e.pointCodes[i] = computed.codes[i - 1];
  RefreshSewingGeometry(e);
  // Zigzag computations return no codes, so they are found by comparing the finished points with
  // the shape. This needs startPoint and steps to be set already.
  if (e.kind == kSewZigzag || e.kind == kSewStaggered) MarkShapeVertexPoints(e);
  g_EditChangeFlags |= 4;
}

}  // namespace

// Gives needle points on a shape vertex the code 0 and the others the number of their segment,
// counted from 1. Six points along two lines, with point 3 on the corner, get 0, 1, 1, 0, 2, 0.
// The first and last points are 0 in any case.
void MarkShapeVertexPoints(CSewing& e) {
  const size_t n = e.steps.size();
  e.pointCodes.assign(n, 0);
  const CShape* shape = e.sourceShape;
  if (shape == nullptr || n < 2) return;
  const std::vector<IntPoint> needles = SewingAbsolutePoints(e);
  const std::vector<IntPoint> vertices = ShapeAbsolutePoints(*shape);
  const int last = static_cast<int>(vertices.size()) - 1;
  // Waits for one vertex at a time and needs an exact hit. While the awaited vertex is not hit,
  // the segment number stays the same.
  const auto walk = [&](int firstVertex, auto advance) {
    int vertex = firstVertex, segment = 1;
    for (size_t i = 1; i + 1 < n; ++i) {
      if (vertex >= 0 && vertex <= last && needles[i] == vertices[static_cast<size_t>(vertex)]) {
        e.pointCodes[i] = 0;
        vertex = advance(vertex, &segment);
      } else {
        e.pointCodes[i] = segment;
      }
    }
  };
  switch (shape->kind) {
    case kShapePolyline:
    case kShapePolygon:
      walk(1, [](int v, int* segment) { ++*segment; return v + 1; });
      break;
    case kShapeArc:
      // An arc segment uses two further points, the second being its end, so the ends lie at the
      // vertices 2, 4, 6.
      walk(2, [](int v, int* segment) { ++*segment; return v + 2; });
      break;
    case kShapeOpenCompound:
    case kShapeClosedCompound: {
      const std::vector<ShapeSegment> parts = ShapeSegments(*shape);
      size_t part = 0;
      // Index of the vertex where the current part ends. The first part includes the start point,
      // hence the -1; later parts add their whole count. Parts of 3 and 4 points end at the
      // vertices 2 and 6.
      int partEnd = parts.empty() ? last : parts[0].count - 1;
      // Parts of kind 1 have a vertex after each point and those of kind 3 after every second one.
      // Other parts run as one segment to their end, to which min() limits the step.
      const auto step = [&](int kind, int count) { return kind == 1 ? 1 : kind == 3 ? 2 : count; };
      int first = parts.empty() ? last : std::min(partEnd, step(parts[0].kind, parts[0].count));
      walk(first, [&](int v, int* segment) {
        ++*segment;
        if (v >= partEnd && part + 1 < parts.size()) {
          ++part;
          partEnd += parts[part].count;
        }
        const int next = v + step(parts.empty() ? 1 : parts[part].kind, parts.empty() ? 1 : parts[part].count);
        return std::min(next, partEnd);
      });
      break;
    }
    default:
      // Circles and splines have no inner vertices to look for, so their inner points belong to
      // segment 1.
      for (size_t i = 1; i + 1 < n; ++i) e.pointCodes[i] = 1;
      break;
  }
  e.pointCodes[n - 1] = 0;
}

// *out is filled on success alone; on failure the objects made here are deleted again. A false
// return with *kernelResult still 0 means that an object could not be made, other values come from
// the computation.
bool PrepareSewingAlongShape(CShape& shape, int kind, int useDialogValues, int mode,
                             PreparedSewing* out, int* kernelResult) {
  *kernelResult = 0;
  PreparedSewing p;
  p.shape = &shape;
  // A shape carries one sewing. If it has one already, the new element gets a copy of the shape,
  // whose list of sewings is emptied because those links belong to the original.
  if (shape.sewingCount > 0 || !shape.sewings.empty()) {
    p.newShape = CloneShape(shape);
    if (p.newShape == nullptr) return false;
    p.newShape->sewingCount = 0;
    p.newShape->sewings.clear();
    p.shape = p.newShape;
  }
  const int result = ComputeSewingSteps(*p.shape, kind, useDialogValues, mode, &p.computed);
  if (result != 0) {
    *kernelResult = result;
    DiscardSewing(p);
    return false;
  }
  p.element = NewSewing();
  if (p.element == nullptr) {
    DiscardSewing(p);
    return false;
  }
  const bool point = kind == kSewNormal && !p.computed.codes.empty() &&
                     p.computed.codes[0] == kPointCodeNone;
  p.element->kind = static_cast<uint8_t>(point ? kSewPoint : kind);
  p.element->flag = 1;
  p.element->sourceShape = point ? nullptr : p.shape;
  // The kind has to be set before this call, which chooses the attribute class by it.
  if (NewSewingAttribute(*p.element, useDialogValues) == nullptr) {
    DiscardSewing(p);
    return false;
  }
  *out = std::move(p);
  return true;
}

// Frees what a PreparedSewing owns. p.shape is left alone because it may be the caller's shape.
// The pointers are cleared, so a second call, or one after AttachSewing, does nothing.
void DiscardSewing(PreparedSewing& p) {
  if (p.element != nullptr) {
    delete p.element->attribute;
    delete p.element;
    p.element = nullptr;
  }
  if (p.newShape != nullptr) {
    delete p.newShape->segmentTable;
    delete p.newShape;
    p.newShape = nullptr;
  }
}

POSITION AttachSewing(PreparedSewing& p) {
  CVRD42KDoc* doc = GetEditDoc();
  CSewing* e = p.element;
  // The points are filled before the insertion, while g_CurSewingPos still names the element that
  // will stand before this one.
  FillSewingPoints(*e, p.shape->points.empty() ? IntPoint{0, 0} : p.shape->points[0], p.computed, 0);
  if (e->sourceShape != nullptr) {
    p.shape->sewings.push_back(e);
    p.shape->sewingCount = 1;
  }
  const POSITION at = doc->sewingList.IsEmpty() || g_CurSewingPos == nullptr
                          ? doc->sewingList.AddHead(e)
                          : doc->sewingList.InsertAfter(g_CurSewingPos, e);
  // The join needs the element in the list, since it works on its neighbours.
  JoinNeighbours(e, 0);
  if (p.newShape != nullptr) {
    doc->shapeList.AddTail(p.newShape);
    g_EditChangeFlags |= 1 | 4;
  } else {
    g_EditChangeFlags |= 4;
  }
  // From here the document's lists own both objects, and clearing the pointers keeps DiscardSewing
  // away from them.
  p.newShape = nullptr;
  p.element = nullptr;
  return at;
}

CSewing* NewSewingAlongShape(CShape& shape, int kind, int useDialogValues, int mode,
                             POSITION* position, int* result) {
  if (GetEditDoc() == nullptr) return nullptr;
  PreparedSewing p;
  int kernel = 0;
  if (!PrepareSewingAlongShape(shape, kind, useDialogValues, mode, &p, &kernel)) {
    if (result != nullptr) *result = kernel;
    return nullptr;
  }
  if (result != nullptr) *result = 0;
  // Read before AttachSewing, which clears p.element. The same holds in AttachPreparedSewings.
  CSewing* e = p.element;
  const POSITION at = AttachSewing(p);
  if (position != nullptr) *position = at;
  return e;
}

int RegenerateSewing(CShape* shape, CSewing* e, POSITION at) {
  CVRD42KDoc* doc = GetEditDoc();
  if (shape == nullptr || e == nullptr || doc == nullptr) return 1;
  // The position passed in spares a search, but it is used only if it really holds this element.
  if (at == nullptr || doc->sewingList.GetAt(at) != e) at = doc->sewingList.Find(e);
  const int m = e->needleCount;
  SewingSteps computed;
  // The moves go into a local first, so a failed computation returns before this function has
  // changed the element. Point sewing is computed as normal sewing, and the arguments 1 and 0 mean
  // dialog values and messages shown.
  if (ComputeSewingSteps(*shape, e->kind == kSewPoint ? int{kSewNormal} : int{e->kind}, 1, 0,
                         &computed) != 0)
    return 1;
  const bool point = e->kind == kSewNormal && !computed.codes.empty() &&
                     computed.codes[0] == kPointCodeNone;
  if (point) e->kind = kSewPoint;
  e->editState = 0;
  e->sourceShape = shape;
  POSITION before = at;
  // GetPrev steps before back by one place. At the head it becomes null, and the jump is then
  // measured from the layer origin.
  if (before != nullptr) doc->sewingList.GetPrev(before);
  FillSewingPointsAfter(*e, shape->points.empty() ? IntPoint{0, 0} : shape->points[0], computed,
                        before != nullptr ? doc->sewingList.GetAt(before) : nullptr);
  if (point) {
    shape->sewingCount = 0;
    shape->sewings.clear();
    e->sourceShape = nullptr;
  }
  if (at != nullptr) JoinNeighboursAt(at, 0, 1, 0);
  // Corrects the total by the difference: from 40 to 46 needle points adds 6.
  g_TotalStitchCount += e->needleCount - m;
  if (e->backTackFlags != 0 && e->baseElement == nullptr) RebuildDependentSewing(e);
  if (!e->chainHeads.empty()) {
    // With an unchanged count the command indexes still fit and the marks are just stacked anew.
    // Otherwise the commands are carried over by the old last index, m - 1.
    if (e->needleCount == m) RestackCommandMarks(e);
    else KeepEndPointCommands(e, m - 1);
  }
  g_EditChangeFlags |= 0x40;
  return 0;
}

namespace {

// The layers of a multiple sewing, prepared: the first on the shape, the
// others on offsets of the first layer's shape at d, 2d, ...
int PrepareMultiple(CShape& shape, int useDialogValues, std::vector<PreparedSewing>* layers) {
  PreparedSewing first;
  int kernel = 0;
  if (!PrepareSewingAlongShape(shape, g_CurrentLayerType, useDialogValues, 0, &first, &kernel)) {
    HostMessage(kMsgSewingNotMade);
    return 1;
  }
  // Refers to the shape object itself and not to first, so it stays valid after the move below.
  const CShape& base = *first.shape;
  layers->push_back(std::move(first));
  const int d = g_CurrentOffsetAmount;
  int result = 0;
  for (int layer = 2; layer <= g_CurrentLayerCount && result == 0; ++layer) {
    // MakeOffsetShape takes its distance from this global. With d = 200 and three layers, the
    // layers lie at 0, 200 and 400, measured from the first shape and not from one another.
    g_CurrentOffsetAmount = (layer - 1) * d;
    CShape* offset = MakeOffsetShape(base);
    if (offset == nullptr) {
      HostMessage(kMsgOffsetNotMade);
      result = 1;
      break;
    }
    PreparedSewing next;
    if (!PrepareSewingAlongShape(*offset, g_CurrentLayerType, useDialogValues, 0, &next, &kernel)) {
      // next does not own the offset shape yet, so it has to be freed here.
      delete offset->segmentTable;
      delete offset;
      HostMessage(kMsgMultipleSewingNotMade);
      result = 1;
      break;
    }
    // Passes the offset shape to the prepared layer. This relies on a new offset shape having no
    // sewings, so that no copy was made and newShape is still null.
    next.newShape = offset;
    layers->push_back(std::move(next));
  }
  // The dialog's offset stays the current setting.
  g_CurrentOffsetAmount = d;
  if (result != 0) {
    // One failed layer discards the earlier ones too: the multiple sewing is made whole or not at
    // all.
    for (PreparedSewing& p : *layers) DiscardSewing(p);
    layers->clear();
  }
  return result;
}

int PrepareByCode(const ToolInput& in, int code, CShape& shape, int useDialogValues,
                  std::vector<PreparedSewing>* prepared) {
  if (code == 33) return PrepareMultiple(shape, useDialogValues, prepared);
  const int kind = SewingTypeOfTool(in);
  // These kinds follow a single line. Fills that need a second outline or holes start through
  // StartOutlinePick.
  if (kind != kSewNormal && kind != kSewZigzag && kind != kSewStaggered) return 1;
  PreparedSewing p;
  int kernel = 0;
  if (!PrepareSewingAlongShape(shape, kind, useDialogValues, 0, &p, &kernel)) {
    HostMessage(kMsgSewingNotMade);
    return 1;
  }
  prepared->push_back(std::move(p));
  return 0;
}

int RunDialogOfCode(int code) {
  return code == 33 ? RunMultipleSewingDialog() : RunSewingAttributeDialog();
}

}  // namespace

void AttachPreparedSewings(std::vector<PreparedSewing>& prepared) {
  for (PreparedSewing& p : prepared) {
    CSewing* e = p.element;
    AttachSewing(p);
    g_TotalStitchCount += e->needleCount;
    // Making the element current moves the insertion place behind it, so the layers are sewn in
    // the order in which they were prepared.
    MakeElementCurrent(2, e);
  }
  prepared.clear();
  g_PatternModified = 1;
  HostSetBarField(kBarFieldShapePoints, "");
  HostRedraw();
}

int PreparePendingSewing(const ToolInput& in, CShape& shape,
                         std::vector<PreparedSewing>* prepared) {
  const int code = SewingToolCode();
  g_PickedShape = &shape;
  if (RunDialogOfCode(code) != 1) return 2;
  // With the confirm window off, the values come from the pattern's sewing conditions instead of
  // the dialog settings.
  return PrepareByCode(in, code, shape, g_ShowConfirmWindow == 1 ? 1 : 0, prepared);
}

// The step of the outline fills once the first outline is taken: the
// second side (satin, horizontal zigzag) or the holes (area tatami).
constexpr int kStepNextOutline = 2;

bool StartOutlinePick(ToolInput& in, CShape* shape) {
  const int pending = in.secondTool;
  if (pending != kSubSatin && pending != kSubAreaTatami && pending != kSubHorizontalZigzag)
    return false;
  // Reached for the three fills alone; for another second tool the function has returned false
  // without changing anything.
  SetPointerActive(1);
  // The fill tool returns to this shape tool when it ends.
  if (g_ToolState == kStateShape) g_TwoOutlineShapeTool = g_SubTool;
  g_OutlinePointCount = 0;
  g_ToolState = kStateSewing;
  g_SubTool = pending;
  g_PickedElementCount = 0;
  in.picks.clear();
  in.pickIndexes.clear();
  in.pickPending = 1;
  // The shape just drawn counts as the first outline, so the user goes on with the next one.
  in.pickCount = 1;
  in.picks.push_back(shape);
  in.pickIndexes.push_back(0);
  in.step = kStepNextOutline;
  const bool closed = shape->kind == kShapePolygon || shape->kind == kShapeClosedSpline ||
                      shape->kind == kShapeClosedCompound;
  // The two-sided fills show guidance 2 when the first outline is closed; area tatami shows 1 in
  // both cases.
  HostShowGuidance(pending != kSubAreaTatami && closed ? 2 : 1);
  return true;
}

int CreateSewingFromShape(const ToolInput& in, CShape* shape) {
  if (shape == nullptr) return 1;
  g_PickedShape = shape;
  const int code = SewingToolCode();
  if (RunDialogOfCode(code) != 1) return 2;
  const int useDialogValues = g_ShowConfirmWindow == 1 ? 1 : 0;
  const bool pending = in.secondTool != kNoSubTool;
  BeginEdit();
  int result = 0;
  if (code == 14) {
    CShape* offset = MakeOffsetShape(*shape);
    if (offset == nullptr) {
      HostMessage(kMsgOffsetNotMade);
      result = 1;
    } else {
      // As in the other branch, the snapshot waits until the new object exists, so a failure
      // leaves no undo step. It has to come before the document's lists change.
      if (!pending) SnapshotBeforeChange();
      GetEditDoc()->shapeList.AddTail(offset);
      g_EditChangeFlags |= 1;
      MakeElementCurrent(1, offset);
      g_PatternModified = 1;
      HostRedraw();
    }
  } else {
    std::vector<PreparedSewing> prepared;
    result = PrepareByCode(in, code, *shape, useDialogValues, &prepared);
    if (result == 0) {
      if (!pending) SnapshotBeforeChange();
      AttachPreparedSewings(prepared);
    }
  }
  // An offset shape alone sets bit 0x01, which is outside this mask, so it does not count as a
  // change of sewing data.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  HostRedraw();
  return result;
}

}  // namespace sq5
