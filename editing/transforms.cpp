/*
 * Scales, rotates, moves and mirrors the selected shapes, sewing elements and point shapes of the
 * edited pattern. A command collects the selection and runs its dialog; the reference point then
 * comes from the settings or from a click, which TransformReferencePointClick hands on to
 * ScaleData, RotateElements or MirrorData. These share the global selection lists, g_SelectionRect
 * and g_AreaSelection, so selection and reference point must be set before they run. They test the
 * range first and then change the pattern inside an EditTransaction; a return before Commit takes
 * the changes back. Scaling, rotation and translation rewrite the elements in place, while
 * mirroring appends copies.
 */
#include "editing/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "editing/area_selection.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/selection_edit.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
#include "kernel/compound_drops.h"
#include "kernel/mirror_join.h"
#include "kernel/rounding.h"
#include "kernel/transform.h"
#include "platform/message_box.h"
#include "view/command_marks_restack.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/input_status.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

constexpr int kRotationDialog = 102;
constexpr int kTranslateDialog = 103;
constexpr int kMirrorDialog = 104;
constexpr int kScaleDialog = 105;

// Has the signature EditTransaction takes for its snapshots. RotateElements also calls it directly
// to put a tentative turn back.
int UndoSnapshot(int mode) { return Editor().undo().SaveUndoSnapshot(mode); }

// The reference point for scaling or turning the whole pattern when the user picks none. It starts
// at 0,0.
IntPoint LayerOrigin() {
  IntPoint o{0, 0};
  GetLayerOffset(&o, 0);
  return o;
}

// Both limits count as inside. The 64-bit parameter lets callers pass sums that would overflow an
// int.
bool InRange(int64_t v) { return v >= -kEditRangeLimit && v <= kEditRangeLimit; }
bool InRange(IntPoint p) { return InRange(p.x) && InRange(p.y); }

// The common entry of every transform command: the tools released, the
// state set, the selection collected. False when there is nothing to take.
bool EnterTransform(int state) {
  ReleaseAllTools(0);
  SetToolState(state, kNoSubTool);
  if (CollectElementsInArea() < 0) {
    ResetToolState(2);
    return false;
  }
  HostRedraw();
  return true;
}

// The entry and the command's modal dialog; false when the command ends
// (nothing to take, or the dialog was not left with OK).
bool EnterTransformDialog(int state, int dialog) {
  // When EnterTransform fails it has already reset the tool state, so nothing is left to undo
  // here.
  if (!EnterTransform(state)) return false;
  if (HostRunDialog(dialog) == 1) return true;
  ResetToolState(2);
  return false;
}

IntPoint BoxCentre() {
  // The sum is formed in 64 bits, as two large coordinates could overflow an int. The halving
  // truncates towards zero: -3 and 0 give -1.
  const SelectionRect& r = g_SelectionRect;
  return {static_cast<int>((int64_t{r.lower.x} + r.upper.x) / 2),
          static_cast<int>((int64_t{r.lower.y} + r.upper.y) / 2)};
}

// The points come in by value, so the caller's vector stays as it was; their number and order are
// kept.
std::vector<IntPoint> Mapped(std::vector<IntPoint> points,
                             const std::function<IntPoint(IntPoint)>& f) {
  for (IntPoint& p : points) p = f(p);
  return points;
}

// An empty list gives null, which tells FinishTransform that no element of that kind was handled.
template <class T>
T* Last(CTypedPtrList<T*>& list) {
  return list.IsEmpty() ? nullptr : list.GetTail();
}

// The selection's elements rewritten through f (absolute points); back-tacks
// hanging at an element are rebuilt from it rather than moved by themselves.
void TransformSelection(CVRD42KDoc& doc, const std::function<IntPoint(IntPoint)>& f) {
  for (CShape* s : g_SelectedShapes) {
    SetShapeAbsolutePoints(*s, Mapped(ShapeAbsolutePoints(*s), f));
    g_EditChangeFlags |= 0x10;
  }
  // Elements of link class 1 are gathered here and their dependents rebuilt only after the loop,
  // when every selected sewing element has its final points.
  std::vector<CSewing*> rebuild;
  for (CSewing* e : g_SelectedSewings) {
    // Link class 0 is left alone, here and in the scaling.
    if (SewingLinkClass(*e) == 0) continue;
    SetSewingAbsolutePoints(*e, Mapped(SewingAbsolutePoints(*e), f));
    RegluePosition(doc, e);
    RestackCommandMarks(e);
    if (SewingLinkClass(*e) == 1) rebuild.push_back(e);
    g_EditChangeFlags |= 0x40;
  }
  for (CSewing* e : rebuild) RebuildDependentSewing(e);
  for (CPntShape* p : g_SelectedPointShapes) {
    SetPointShapePoints(*p, Mapped(p->points, f));
    g_EditChangeFlags |= 0x20;
  }
}

// Whether every selected element still lies within the edit range.
bool SelectionInRange() {
  // Tests both corners of the boxes the elements have now, so it is meaningful only after the
  // transform has been applied.
  for (const CShape* s : g_SelectedShapes)
    if (!InRange(s->maxPoint) || !InRange(s->minPoint)) return false;
  for (const CSewing* e : g_SelectedSewings)
    if (!InRange(e->maxPoint) || !InRange(e->minPoint)) return false;
  for (const CPntShape* p : g_SelectedPointShapes)
    if (!InRange(p->maxPoint) || !InRange(p->minPoint)) return false;
  return true;
}

void FinishSelection() {
  FinishTransform(Last(g_SelectedShapes), Last(g_SelectedSewings), Last(g_SelectedPointShapes));
}

// ---- Scaling ----------------------------------------------------------------

int ScaledLength(int value, double factor) {
  // Lengths are in µm and stay whole multiples of the resolution; a remainder is dropped before
  // scaling. With resolution 100, 2550 counts as 25 units, and a factor of 1.25 gives 31.25,
  // rounded to 31, so 3100.
  const int r = g_Resolution > 0 ? g_Resolution : 1;
  return RoundHalfAway(static_cast<double>(value / r) * factor) * r;
}

// A protected element keeps its needle points and attributes through a scaling, and the pitch
// check passes over it.
bool ScaleProtected(const CSewing& e) { return e.noScaleFlag == 1; }
// A shape follows the flag of the first sewing element on it; the further ones are not consulted,
// and a shape without sewing is scaled.
bool ShapeProtected(const CShape& s) { return !s.sewings.empty() && s.sewings[0]->noScaleFlag == 1; }

// Normal sewing on a shape in stitch-count mode is sewn again along the
// scaled shape at its own pitch.
bool Regenerated(const CSewing& e) {
  // Such an element needs no pitch check, since its pitch stays and its stitch count changes
  // instead. Every user of this test must agree, or an element would be scaled twice or not at
  // all.
  return g_ScaleMode == 0 && e.kind == kSewNormal && e.sourceShape != nullptr;
}

// The reference point itself stays put. With ref 100 and factor 1.5, a coordinate of 300 becomes
// 100 + 200 * 1.5 = 400. Each point is rounded from its own distance to ref, so rounding errors do
// not add up along a line of stitches.
IntPoint ScalePoint(IntPoint p, double fx, double fy, IntPoint ref) {
  return {ref.x + RoundHalfAway((p.x - ref.x) * fx), ref.y + RoundHalfAway((p.y - ref.y) * fy)};
}

// The pitch and stitch checks before anything changes (message 6). A
// refusal names, in `detail`, the element (its sewing kind and its number
// in the sewing order), the value it would get and the limits it breaks.
bool ScalePitchesFit(double fx, double fy, IntPoint ref, std::string* detail) {
  // One factor for lengths that have no fixed direction: the root mean square of both. Equal
  // factors give that factor; 2 and 1 give about 1.58. ScaleData computes the same value when it
  // writes the attributes, so the two must stay alike.
  const double f = std::sqrt(fx * fx + fy * fy) / std::sqrt(2.0);
  const int r = g_Resolution > 0 ? g_Resolution : 1;
  // The greatest step in pattern units, since points are stored in units and the limit in µm:
  // 12000 at resolution 100 gives 120.
  const int64_t m = RoundHalfAway(static_cast<double>(g_MaxSewPitch) / r);
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  // Some models accept two needle points on one spot; this is honoured below for point sewing
  // alone.
  const bool zeroAllowed = model != nullptr && model->samePointAllowed != 0;
  const auto within = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
  const CVRD42KDoc* doc = GetEditDoc();
  // "<kind> <number>: <value> mm (<low> - <high> mm)", lengths in µm.
  const auto refuse = [&](const CSewing* e, double value, double low, double high) {
    // Counts from 1 along the sewing list up to the refused element; it stays 0 without a
    // document.
    int number = 0;
    if (doc != nullptr) {
      for (const CSewing* s : doc->sewingList) {
        ++number;
        if (s == e) break;
      }
    }
    char text[160];
    std::snprintf(text, sizeof text, "%s %d: %.3f mm (%.3f - %.3f mm)",
                  TableTextAt(g_SewingKindTable, e->kind), number, value / 1000.0, low / 1000.0,
                  high / 1000.0);
    if (detail != nullptr) *detail = text;
    return false;
  };
  for (const CSewing* e : g_SelectedSewings) {
    // Left out are elements whose points do not change, feeds, and those sewn again at their own
    // pitch.
    if (ScaleProtected(*e) || e->kind == kSewFeed || SewingLinkClass(*e) == 0 || Regenerated(*e))
      continue;
    if (e->kind == kSewNormal) {
      if (const auto* a = e->AttributeAs<CAtrNormal>()) {
        const int64_t pitch = ScaledLength(a->pitch, f);
        if (!within(pitch, g_MinSewPitch, g_MaxSewPitch))
          return refuse(e, static_cast<double>(pitch), g_MinSewPitch, g_MaxSewPitch);
      }
    } else if (e->kind == kSewZigzag || e->kind == kSewStaggered) {
      if (const auto* a = e->AttributeAs<CAtrJigzag>()) {
        // The kind matters for the width alone: zigzag may be as wide as the greatest pitch,
        // staggered twice that. The pitch may reach twice the greatest in both kinds.
        const int64_t k = e->kind == kSewZigzag ? 1 : 2;
        const int64_t pitch = ScaledLength(a->zigzagPitch, f), width = ScaledLength(a->width, f);
        if (!within(pitch, g_MinSewPitch, 2 * int64_t{g_MaxSewPitch}))
          return refuse(e, static_cast<double>(pitch), g_MinSewPitch, 2.0 * g_MaxSewPitch);
        if (!within(width, g_MinSewPitch, k * g_MaxSewPitch))
          return refuse(e, static_cast<double>(width), g_MinSewPitch, static_cast<double>(k * g_MaxSewPitch));
      }
    }
    const std::vector<IntPoint> points =
        Mapped(SewingAbsolutePoints(*e), [&](IntPoint p) { return ScalePoint(p, fx, fy, ref); });
    // The scaled points are tested as well as the attributes, because rounding can merge
    // neighbours: units 0 and 1 scaled by 0.1 about 0 both land on 0. Fewer than two points pass
    // without a test.
    for (size_t i = 1; i < points.size(); ++i) {
      const int64_t dx = int64_t{points[i].x} - points[i - 1].x;
      const int64_t dy = int64_t{points[i].y} - points[i - 1].y;
      // A stitch is measured by its larger axis step, not by its diagonal, and reported in µm. A
      // step of exactly m on both axes still passes.
      const double stitch = static_cast<double>(std::max(std::llabs(dx), std::llabs(dy))) * r;
      if (std::llabs(dx) > m || std::llabs(dy) > m)
        return refuse(e, stitch, zeroAllowed && e->kind == kSewPoint ? 0 : r, g_MaxSewPitch);
      if (dx == 0 && dy == 0 && !(e->kind == kSewPoint && zeroAllowed)) return refuse(e, 0, r, g_MaxSewPitch);
    }
  }
  return true;
}

// The element's command chains taken off it (the commands stay in the
// document's list) and hung again after its needle count changed, each at
// the needle point of the same share of the element; chains that meet on
// one point are joined.
struct DetachedChains {
  // The needle count before the change. MergeChains needs it to work out each chain's share, so
  // chains must be detached before the points are replaced.
  int oldCount = 0;
  std::vector<CMachine*> heads;
  std::vector<int32_t> needles;
};

// The lists are copied before they are cleared; the command objects themselves are not touched.
// Until MergeChains runs, the element no longer refers to its commands, so a caller must either
// merge or roll back.
DetachedChains DetachChains(CSewing& e) {
  DetachedChains d{e.needleCount, e.chainHeads, e.chainNeedleIndexes};
  e.chainHeads.clear();
  e.chainNeedleIndexes.clear();
  e.commandPointCount = 0;
  return d;
}

void MergeChains(CSewing& e, const DetachedChains& d) {
  // Start and end map onto start and end. With 11 needles before and 21 now, a chain at needle 5
  // goes to 5 * 20 / 10 = 10. An element that had one needle or none puts its chains on needle 0.
  const int last = std::max(0, e.needleCount - 1);
  for (size_t k = 0; k < d.heads.size() && k < d.needles.size(); ++k) {
    const int n = d.oldCount > 1 ? static_cast<int>(std::lround(
                                       static_cast<double>(d.needles[k]) * last / (d.oldCount - 1)))
                                 : 0;
    const int needle = std::clamp(n, 0, last);
    CMachine* head = d.heads[k];
    // Each command stores the needle index itself, so the whole chain must be renumbered, not just
    // its head.
    for (CMachine* c = head; c != nullptr; c = c->next) c->needleIndex = needle;
    // Fewer needles can bring chains together: going from 11 needles to 6, needles 3 and 4 map to
    // 1.5 and 2, both giving 2. The later chain is then linked behind the tail of the earlier one,
    // which keeps their order.
    auto found = std::find(e.chainNeedleIndexes.begin(), e.chainNeedleIndexes.end(), needle);
    if (found == e.chainNeedleIndexes.end()) {
      e.chainHeads.push_back(head);
      e.chainNeedleIndexes.push_back(needle);
    } else {
      CMachine* tail = e.chainHeads[static_cast<size_t>(found - e.chainNeedleIndexes.begin())];
      while (tail->next != nullptr) tail = tail->next;
      tail->next = head;
      head->prev = tail;
    }
  }
  // Counted afresh, because joined chains leave fewer command points than were detached.
  e.commandPointCount = static_cast<uint8_t>(e.chainHeads.size());
  RestackCommandMarks(&e);
}


// Normal sewing on a circle or arc scaled unevenly in stitch-count mode: the
// stitches are sewn again along the ellipse the shape becomes, at the
// element's pitch, and the element leaves its shape as point sewing. Reads
// the shape before it is scaled. 0 done, else the kernel's code.
int ResewOnEllipse(CSewing& e, double fx, double fy, IntPoint ref) {
  const CShape& shape = *e.sourceShape;
  const auto* attribute = e.AttributeAs<CAtrNormal>();
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  // The source shape must not be null; the caller makes sure of that. All failures return before
  // the element is touched.
  if (attribute == nullptr || shape.points.empty() || g_Resolution <= 0) return kKernelInvalidInput;
  // The pitch goes to the kernel in pattern units and keeps its fraction: 2550 at resolution 100
  // is 25.5.
  const double pitch = static_cast<double>(attribute->pitch) / g_Resolution;
  const int divisionMode = model != nullptr ? model->pitchDivisionMode : 1;
  // A division count is passed only with a model whose division mode is not 1; without a model,
  // mode 1 and count 0 apply.
  const int divisionCount = model != nullptr && divisionMode != 1 ? model->pitchDivisionCount : 0;
  std::vector<IntPoint> moves(kNeedleBufferSize);
  std::vector<int> codes(kNeedleBufferSize);
  int count = 0;
  const int result = ScaleArcNeedleDrops(
      shape.kind == kShapeCircle ? 0 : 1, &pitch, static_cast<int>(shape.points.size()),
      shape.points.data(), kMaxNeedleMoves, fx * 100.0, fy * 100.0, &count, moves.data(),
      codes.data(), divisionMode, divisionCount);
  if (result != kKernelOk) return result;
  // The kernel returns moves from stitch to stitch, so the scaled start point is set first and the
  // moves are summed onto it, giving count + 1 points.
  std::vector<IntPoint> points{ScalePoint(shape.points[0], fx, fy, ref)};
  for (int i = 0; i < count; ++i)
    points.push_back({points.back().x + moves[static_cast<size_t>(i)].x,
                      points.back().y + moves[static_cast<size_t>(i)].y});
  // Read before the new points replace the old ones, as the needle count changes with them.
  const int oldCount = e.needleCount;
  DetachedChains chains;
  if (g_McnResetMode != 0) chains = DetachChains(e);
  SetSewingAbsolutePoints(e, points);
  // The old codes belonged to the old points and may differ in number, so the new points get a 0
  // each.
  e.pointCodes.assign(points.size(), 0);
  ConvertToPointSewing(&e);
  if (g_McnResetMode != 0) MergeChains(e, chains);
  else if (!e.chainHeads.empty()) KeepEndPointCommands(&e, oldCount - 1);
  return kKernelOk;
}
}  // namespace

// The order of the steps matters. Ellipses are sewn from the unscaled shapes, then the shapes are
// scaled, then the remaining stitch-count elements are sewn along the scaled shapes, and last the
// dependents of all these are rebuilt. Returns 0 after the commit and 1 when nothing has been
// changed. The caller sets the modified flag.
int ScaleData() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  const double fx = g_ScaleX / 100.0, fy = g_ScaleY / 100.0;
  if (g_ScaleX < 10.0 || g_ScaleX > 1000.0 || g_ScaleY < 10.0 || g_ScaleY > 1000.0) {
    HostMessage(kMsgCalculationError);
    return 1;
  }
  const IntPoint ref = g_AreaSelection.scaleRefPoint;
  const auto scale = [&](IntPoint p) { return ScalePoint(p, fx, fy, ref); };
  // The pitch and size checks come before the transaction begins, so a refusal has nothing to roll
  // back.
  if (std::string detail; !ScalePitchesFit(fx, fy, ref, &detail)) {
    HostMessageText(kMsgSewingPitchOutOfRange, std::string(GetMessageText(kMsgSewingPitchOutOfRange)) + "\n\n" + detail);
    return 1;
  }
  if (!InRange(scale(g_SelectionRect.lower)) || !InRange(scale(g_SelectionRect.upper))) {
    HostMessage(kMsgSystemEditSizeExceeded);
    return 1;
  }
  EditTransaction edit(UndoSnapshot);
  if (!edit.Begin()) return 1;
  g_EditChangeFlags = 0;
  const bool uneven = fx != fy;
  // Two lists of postponed work: elements that must wait for their scaled shape, and elements
  // whose dependents must wait for the final needle points.
  std::vector<CSewing*> regenerate;
  std::vector<CSewing*> rebuild;
  for (CSewing* e : g_SelectedSewings) {
    if (SewingLinkClass(*e) == 0) continue;
    // The needle points stay, but the element is still reglued, since elements around it may be
    // scaled.
    if (ScaleProtected(*e)) {
      RegluePosition(*doc, e);
      continue;
    }
    // Uneven factors turn a circle or arc into an ellipse, which these shape kinds cannot
    // describe. Sewing on them therefore gives up the link to its shape and becomes point sewing.
    const bool arcSource = e->sourceShape != nullptr && (e->sourceShape->kind == kShapeCircle ||
                                                          e->sourceShape->kind == kShapeArc);
    // Must run in this loop, because the shapes are scaled only after it and the ellipse is
    // derived from the unscaled points.
    if (Regenerated(*e) && uneven && arcSource) {
      if (const int code = ResewOnEllipse(*e, fx, fy, ref); code != kKernelOk) {
        ShowErrorMessage(code);
        return 1;  // rolled back
      }
      RegluePosition(*doc, e);
      if (SewingLinkClass(*e) == 1) rebuild.push_back(e);
      g_EditChangeFlags |= 0x40;
      continue;
    }
    if (Regenerated(*e)) {
      regenerate.push_back(e);
      continue;
    }
    // Needle points scaled (stitch-length mode, the other kinds, normal
    // sewing without a shape).
    SetSewingAbsolutePoints(*e, Mapped(SewingAbsolutePoints(*e), scale));
    RegluePosition(*doc, e);
    RestackCommandMarks(e);
    // True for needle points that were scaled themselves and not sewn anew along the shape.
    const bool reshaped = g_ScaleMode == 1 || e->kind != kSewNormal;
    if (uneven && e->sourceShape != nullptr && (reshaped || arcSource)) {
      if (arcSource) {
        ConvertToPointSewing(e);
      } else if (e->sourceShape->kind == kShapeOpenCompound ||
                 e->sourceShape->kind == kShapeClosedCompound) {
        const std::vector<ShapeSegment> segments = ShapeSegments(*e->sourceShape);
        // The kernel works on a copy of the codes. They are taken over only when it succeeds, so a
        // failure leaves the element's codes as they were.
        std::vector<int> codes(e->pointCodes.begin(), e->pointCodes.end());
        if (!segments.empty() &&
            MarkArcSegmentFlags(static_cast<int>(codes.size()), codes.data(),
                                static_cast<int>(segments.size()), segments.data()) == kKernelOk)
          e->pointCodes.assign(codes.begin(), codes.end());
      }
    }
    // The same mean factor that ScalePitchesFit tested, so the values written here are the ones
    // found to be within the limits.
    const double f = std::sqrt(fx * fx + fy * fy) / std::sqrt(2.0);
    if (e->kind == kSewNormal) {
      if (auto* a = e->AttributeAs<CAtrNormal>()) a->pitch = ScaledLength(a->pitch, f);
    } else if (e->kind == kSewZigzag || e->kind == kSewStaggered) {
      if (auto* a = e->AttributeAs<CAtrJigzag>()) {
        a->zigzagPitch = ScaledLength(a->zigzagPitch, f);
        a->width = ScaledLength(a->width, f);
      }
    }
    if (SewingLinkClass(*e) == 1) rebuild.push_back(e);
    g_EditChangeFlags |= 0x40;
  }
  for (CShape* s : g_SelectedShapes) {
    // The shape under protected sewing must keep its size too, or the stitches would no longer lie
    // on it.
    if (ShapeProtected(*s)) continue;
    SetShapeAbsolutePoints(*s, Mapped(ShapeAbsolutePoints(*s), scale));
    g_EditChangeFlags |= 0x10;
  }
  for (CSewing* e : regenerate) {
    // Stitch-count mode: sewn again along the scaled shape at its pitch.
    // The commands are taken off first and hung again at the same share of
    // the element when the sewing condition asks to keep them.
    const bool keep = g_McnResetMode != 0;
    DetachedChains chains;
    if (keep) chains = DetachChains(*e);
    // Comes before the regeneration, so that the element is sewn with its own attributes and not
    // with the settings of another one.
    LoadAttributeSettings(*e);
    if (RegenerateSewing(e->sourceShape, e) != 0) return 1;  // rolled back
    if (keep) MergeChains(*e, chains);
    if (SewingLinkClass(*e) == 1) rebuild.push_back(e);
    g_EditChangeFlags |= 0x40;
  }
  for (CSewing* e : rebuild) RebuildDependentSewing(e);
  for (CPntShape* p : g_SelectedPointShapes) {
    SetPointShapePoints(*p, Mapped(p->points, scale));
    g_EditChangeFlags |= 0x20;
  }
  // The test before the transaction looked at the selection box alone. Stitches sewn anew are not
  // simply mapped points, so the real boxes are tested once more.
  if (!SelectionInRange()) {
    HostMessage(kMsgSystemEditSizeExceeded);
    return 1;  // rolled back
  }
  FinishSelection();
  edit.Commit();
  return 0;
}

void ScaleCommand() {
  if (!EnterTransformDialog(kStateScale, kScaleDialog)) return;
  // Range 0 stands for the whole pattern and replaces the selection collected on entry.
  if (g_TransformRange == 0) SelectWholePattern();
  HostRedraw();
  ::EnableUndo(0);
  ::EnableRedo(0);
  switch (g_ScaleReference) {
    case 1:
      // The scale state stays active after this return. The click then runs ScaleData and does the
      // closing steps that follow the switch here.
      HostShowPrompt(2);
      return;  // the reference point is clicked
    case 2:
      g_AreaSelection.scaleRefPoint = g_PatternOrigin;
      break;
    default:
      g_AreaSelection.scaleRefPoint = g_TransformRange == 0 ? LayerOrigin() : BoxCentre();
      break;
  }
  if (ScaleData() == 0) g_PatternModified = 1;
  ResetToolState(2);
  Editor().undo().RefreshUndo();
  Editor().undo().RefreshRedo(0);
  HostRedraw();
}

// ---- Rotation ------------------------------------------------------------------

namespace {

// Gives positions counted from 1, in the order of the selection: in a list A B C D, the selection
// D B gives 4, 2. Elements not found in the list are left out. Positions can still be used after a
// snapshot has been put back, when element pointers may no longer be valid.
template <class T>
std::vector<int> Ordinals(const CTypedPtrList<T*>& list, const CTypedPtrList<T*>& selected) {
  std::vector<int> out;
  for (T* element : selected) {
    int n = 1;
    for (T* e : list) {
      if (e == element) {
        out.push_back(n);
        break;
      }
      ++n;
    }
  }
  return out;
}

// The counterpart of Ordinals. The result follows the list's order, not that of the ordinals: 4, 2
// selects B, then D. An ordinal beyond the end of the list is ignored.
template <class T>
void Reselect(const CTypedPtrList<T*>& list, std::vector<int> ordinals, CTypedPtrList<T*>& out) {
  int n = 1;
  for (T* e : list) {
    auto found = std::find(ordinals.begin(), ordinals.end(), n);
    if (found != ordinals.end()) {
      out.AddTail(e);
      ordinals.erase(found);
    }
    ++n;
  }
}

IntPoint RotatePoint(IntPoint p, IntPoint c, double degrees) {
  IntPoint out{};
  RotatePointsAbout(1, c.x, c.y, degrees, &p, &out);
  return out;
}

}  // namespace

// Must run while the selection lists still point into the document's lists. RotateData later
// rebuilds the selection from these positions. Without a document the stored positions are just
// cleared.
int CollectRotationSelection() {
  CVRD42KDoc* doc = GetEditDoc();
  AreaSelectionState& a = g_AreaSelection;
  a.rotateShapes.clear();
  a.rotateSewings.clear();
  a.rotatePointShapes.clear();
  if (doc == nullptr) return 0;
  a.rotateShapes = Ordinals(doc->shapeList, g_SelectedShapes);
  a.rotateSewings = Ordinals(doc->sewingList, g_SelectedSewings);
  a.rotatePointShapes = Ordinals(doc->pointShapeList, g_SelectedPointShapes);
  return 0;
}

// Clears both forms of the selection, the stored positions and the live lists.
void ClearRotationSelection() {
  g_AreaSelection.rotateShapes.clear();
  g_AreaSelection.rotateSewings.clear();
  g_AreaSelection.rotatePointShapes.clear();
  EmptySelectionLists();
}

// Turns the current selection about rotateRefPoint, which must be set before. Mode 1 is the final
// turn with its own undo step; mode 0 is the tentative one, which never begins the transaction.
// Returns 0 when turned and 1 when refused.
int RotateElements(int mode) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  const IntPoint c = g_AreaSelection.rotateRefPoint;
  // An angle this small counts as zero and returns the points unchanged, without passing through
  // the rotation's rounding.
  const double angle = std::fabs(g_RotateAngle) < 1e-6 ? 0.0 : g_RotateAngle;
  const auto rotate = [&](IntPoint p) { return angle == 0.0 ? p : RotatePoint(p, c, angle); };
  if (!InRange(rotate(g_SelectionRect.lower)) || !InRange(rotate(g_SelectionRect.upper))) {
    HostMessage(kMsgSystemEditSizeExceeded);
    return 1;
  }
  EditTransaction edit(UndoSnapshot);
  // The tentative turn writes no undo step: the dialog puts the pattern back
  // from its own snapshot before every turn.
  if (mode == 1 && !edit.Begin()) return 1;
  if (mode == 1) g_EditChangeFlags = 0;
  TransformSelection(*doc, rotate);
  // The first test turned only two opposite corners of the box, which do not bound the turned box.
  // A square from 0,0 to 100,100 turned by 45 degrees about 0,0 has those corners at x = 0, while
  // the other two lie near x = 71 and x = -71.
  if (!SelectionInRange()) {
    HostMessage(kMsgSystemEditSizeExceeded);
    if (mode == 0) UndoSnapshot(11);  // back to the pattern as it was
    return 1;
  }
  FinishSelection();
  if (mode == 1) edit.Commit();
  return 0;
}

// Rebuilds the selection and then acts by mode: 2 asks for the reference point and turns nothing,
// 0 turns tentatively, 1 turns for good. With range 1 the selection comes from the positions
// stored by CollectRotationSelection, so that must have run before.
int RotateData(int mode) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  EmptySelectionLists();
  if (g_TransformRange == 1) {
    Reselect(doc->shapeList, g_AreaSelection.rotateShapes, g_SelectedShapes);
    Reselect(doc->sewingList, g_AreaSelection.rotateSewings, g_SelectedSewings);
    Reselect(doc->pointShapeList, g_AreaSelection.rotatePointShapes, g_SelectedPointShapes);
    // The box must match the rebuilt selection, because BoxCentre and the range test both read it.
    UpdateSelectionBox();
  } else {
    SelectWholePattern();
  }
  if (mode == 2) {
    HostShowPrompt(3);
    HostRedraw();
    return 0;
  }
  ::EnableUndo(0);
  ::EnableRedo(0);
  // Reference 0 means a clicked point. The turn is then left to TransformReferencePointClick.
  if (g_RotateReference == 0) return 0;
  g_AreaSelection.rotateRefPoint = g_TransformRange == 1 ? BoxCentre() : LayerOrigin();
  if (RotateElements(mode) != 0) {
    ResetToolState(2);
    // The reset ends the rotation state, so it is set again for the rotation to go on after a
    // refused turn.
    g_ToolState = kStateRotate;
    HostRedraw();
    return 1;
  }
  g_ToolState = kStateRotate;
  if (mode == 0) g_CurElementKind = 0;
  HostRedraw();
  return 0;
}

void RotateCommand() {
  if (!EnterTransform(11)) return;
  // The result is not used: unlike the other commands, rotation does no work of its own once the
  // dialog returns.
  HostRunDialog(kRotationDialog);
}

// ---- Translation ---------------------------------------------------------------

void TranslateCommand() {
  if (!EnterTransformDialog(kStateTranslate, kTranslateDialog)) return;
  CVRD42KDoc* doc = GetEditDoc();
  // A move of practically nothing ends here, so it leaves no undo step and no modified flag.
  if (doc == nullptr || (std::fabs(g_MoveOffsetX) < 1e-6 && std::fabs(g_MoveOffsetY) < 1e-6)) {
    ResetToolState(2);
    return;
  }
  // Mode 1 moves the whole pattern. The box is then taken from the document's bounds, as the range
  // test must cover everything that moves.
  if (g_MoveMode == 1) {
    SelectWholePattern();
    IntPoint upper{}, lower{};
    doc->GetDataBounds(0, &upper, &lower);
    g_SelectionRect = {upper, lower};
  }
  // The length of one pattern unit in mm, as the offsets are in mm. At resolution 100 a unit is
  // 0.1, so 12.5 mm becomes 125 units.
  const double unit = (g_Resolution > 0 ? g_Resolution : 1) / 1000.0;
  const int dx = RoundHalfAway(g_MoveOffsetX / unit);
  const int dy = RoundHalfAway(g_MoveOffsetY / unit);
  if (!BoxFitsMoved(g_SelectionRect, dx, dy)) {
    HostMessage(kMsgSystemEditSizeExceeded);
    ResetToolState(2);
    return;
  }
  EditTransaction edit(UndoSnapshot);
  if (!edit.Begin()) {
    ResetToolState(2);
    return;
  }
  g_EditChangeFlags = 0;
  MoveSelectionBy(dx, dy);
  RelinkFeedElements();
  g_PatternModified = 1;
  // The mask includes 0x40 and 0x04, the bits this code sets for changed and added sewing
  // elements. It leaves out 0x10 and 0x20, so moving shapes or point shapes alone does not count
  // as a change of the sewing data.
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  edit.Commit();
  ResetToolState(2);
  HostRedraw();
}

// Moves everything by the negated point, so that the given point ends up at 0,0: a click at 50,20
// shifts the pattern by -50,-20.
void TranslateAllData(int x, int y) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  SelectWholePattern();
  IntPoint upper{}, lower{};
  doc->GetDataBounds(0, &upper, &lower);
  if (!BoxFitsMoved({upper, lower}, -int64_t{x}, -int64_t{y})) {
    HostMessage(kMsgSystemEditSizeExceeded);
    ResetToolState(2);
    HostShowPrompt(-1);
    HostRedraw();
    return;
  }
  EditTransaction edit(UndoSnapshot);
  if (!edit.Begin()) return;
  g_EditChangeFlags = 0;
  MoveSelectionBy(-x, -y);
  RelinkFeedElements();
  g_PatternModified = 1;
  if ((g_EditChangeFlags & 0xCC) != 0) g_SewingDataChanged = 1;
  edit.Commit();
  ResetToolState(2);
  HostShowPrompt(-1);
  g_ZoomRectShown = 0;
  HostRedraw();
}

// ---- Mirroring -------------------------------------------------------------------

namespace {

// Relative point list (first absolute) of absolute points, and back.
std::vector<IntPoint> Relative(const std::vector<IntPoint>& abs) {
  // The form the mirror kernel works on: 10,10 and 15,12 become 10,10 and 5,2.
  std::vector<IntPoint> rel(abs.size());
  for (size_t i = 0; i < abs.size(); ++i)
    rel[i] = i == 0 ? abs[0] : IntPoint{abs[i].x - abs[i - 1].x, abs[i].y - abs[i - 1].y};
  return rel;
}

// Undoes Relative by summing the steps onto the first point.
std::vector<IntPoint> Absolute(const std::vector<IntPoint>& rel) {
  std::vector<IntPoint> abs(rel.size());
  for (size_t i = 0; i < rel.size(); ++i)
    abs[i] = i == 0 ? rel[0] : IntPoint{abs[i - 1].x + rel[i].x, abs[i - 1].y + rel[i].y};
  return abs;
}

// Absolute points mirrored by the kernel (order 0 keep, 1 reverse, 2 swap
// the second and third point); false on a kernel failure (message shown).
bool MirrorAbsolute(const std::vector<IntPoint>& abs, int order, std::vector<IntPoint>* out) {
  if (abs.empty()) {
    out->clear();
    return true;
  }
  const std::vector<IntPoint> rel = Relative(abs);
  std::vector<IntPoint> result(rel.size());
  // Both points are passed for every axis kind. They are equal unless a second point was clicked.
  const IntPoint a = g_AreaSelection.refPoint1, b = g_AreaSelection.refPoint2;
  const int code = MirrorPointList(static_cast<int>(rel.size()), g_MirrorAxis, order, &a, &b,
                                   rel.data(), result.data());
  if (code != kKernelOk) {
    ShowErrorMessage(code);
    return false;
  }
  *out = Absolute(result);
  return true;
}

// Point codes of a reversed copy: vertices stay 0 and count the segments met
// walking backwards; a code inside segment k becomes that count.
std::vector<int32_t> ReversedCodes(const std::vector<int32_t>& codes) {
  // The codes 0 1 1 0 2 0 become 0 1 0 2 2 0: the old second segment with its one inner point now
  // comes first. The sign of a code is kept, only its number changes.
  std::vector<int32_t> out;
  int vertices = 0;
  for (size_t i = codes.size(); i-- > 0;) {
    const int32_t c = codes[i];
    if (c == 0) {
      out.push_back(0);
      ++vertices;
    } else {
      out.push_back(c > 0 ? vertices : -vertices);
    }
  }
  return out;
}

// A filter for CopyCommandChains: second origin commands are not repeated on the mirrored copy.
bool KeepOnCopy(const CMachine& command, int) { return command.kind != kCmdSecondOrigin; }

}  // namespace

void ReverseSegmentTable(CMltLine& table) {
  std::reverse(table.segmentKinds.begin(), table.segmentKinds.end());
  std::reverse(table.segmentCounts.begin(), table.segmentCounts.end());
  // After the reversal one point is moved from the last count to the first, so the sum stays the
  // same: 4 3 5 becomes 5 3 4 and then 6 3 3. With a single segment there is nothing to shift.
  if (table.segmentCounts.size() >= 2) {
    table.segmentCounts.front() += 1;
    table.segmentCounts.back() -= 1;
  }
}

// The originals stay, and mirrored copies are appended to the document's lists. With
// g_MirrorKeepOrder the copies run in the same direction as their sources, otherwise backwards.
// The axis must be in refPoint1 and refPoint2 before the call.
int MirrorData() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  const bool keep = g_MirrorKeepOrder != 0;
  const int order = keep ? kMirrorKeepOrder : kMirrorReverseOrder;
  std::vector<IntPoint> box;
  if (!MirrorAbsolute({g_SelectionRect.lower, g_SelectionRect.upper}, order, &box)) return 1;
  for (const IntPoint& p : box)
    if (!InRange(p)) {
      HostMessage(kMsgSystemEditSizeExceeded);
      return 1;
    }
  EditTransaction edit(UndoSnapshot);
  if (!edit.Begin()) return 1;
  g_EditChangeFlags = 0;
  // When the direction is reversed, the elements must follow each other in reverse too: A B C
  // gives copies in the order C B A, so the copied path runs back as a whole.
  const auto ordered = [keep](const auto& list) {
    auto members = ListMembers(list);
    if (!keep) std::reverse(members.begin(), members.end());
    return members;
  };
  // Leads from a source shape to its copy. The shapes are copied first, so that the sewing copies
  // can find the shape they belong to.
  std::map<const CShape*, CShape*> copies;
  CShape* lastShape = nullptr;
  CPntShape* lastPoint = nullptr;
  bool sewingCopied = false;
  const CopyConversion none;
  for (CShape* s : ordered(g_SelectedShapes)) {
    CShape* copy = CopyShapeMoved(*s, 0, 0);
    if (copy == nullptr) return 1;
    // A circle is not reversed like a list of points: swapping its second and third point turns
    // its direction and keeps its start point.
    const int shapeOrder = keep ? kMirrorKeepOrder
                                : (s->kind == kShapeCircle ? kMirrorSwapSecondThird : kMirrorReverseOrder);
    std::vector<IntPoint> points;
    if (!MirrorAbsolute(ShapeAbsolutePoints(*s), shapeOrder, &points)) {
      // The copy is not yet in the document's list, so it has to be freed here.
      delete copy;
      return 1;
    }
    if (!keep && copy->segmentTable != nullptr) ReverseSegmentTable(*copy->segmentTable);
    SetShapeAbsolutePoints(*copy, points);
    doc->shapeList.AddTail(copy);
    copies[s] = copy;
    lastShape = copy;
    g_EditChangeFlags |= 0x01;
  }
  CVRD42KDoc& d = *doc;
  // On success the copy is in no list yet and still has to be appended by the caller. On failure
  // it is freed together with its attribute.
  const auto mirrorSewing = [&](const CSewing& source, CSewing** out) {
    CSewing* copy = CopySewingMoved(source, 0, 0, none);
    if (copy == nullptr) return false;
    std::vector<IntPoint> points;
    if (!MirrorAbsolute(SewingAbsolutePoints(source), order, &points)) {
      delete copy->attribute;
      delete copy;
      return false;
    }
    SetSewingAbsolutePoints(*copy, points);
    if (!keep) copy->pointCodes = ReversedCodes(source.pointCodes);
    if (auto* a = copy->AttributeAs<CAtrJigzag>())
      if (g_MirrorAxis != 40) a->direction = a->direction == 1 ? 0 : 1;
    *out = copy;
    return true;
  };
  // In a reversed copy of 10 needles, needle 0 becomes 9 and needle 3 becomes 6. The count is
  // taken at the moment of the call, so the copy must have its final points by then.
  const auto mapNeedle = [keep](const CSewing& copy) {
    return [keep, n = copy.needleCount](int i) { return keep ? i : n - 1 - i; };
  };
  for (CSewing* source : ordered(g_SelectedSewings)) {
    const int linkClass = SewingLinkClass(*source);
    // Elements passed over here get no copy of their own; the back-tacks of a base element are
    // copied together with it below.
    if (linkClass == 0 || linkClass == 3) continue;
    const uint8_t kind = source->kind;
    if (kind < kSewFeed || kind > kSewHorizontalZigzag || kind == kSewRadialTatami || kind == kSewTack)
      continue;
    CSewing* copy = nullptr;
    if (!mirrorSewing(*source, &copy)) return 1;
    if (kind == kSewNormal || kind == kSewZigzag || kind == kSewStaggered) {
      // The copy is tied to the mirrored shape when its source shape was selected as well.
      // Otherwise no mirrored shape exists for it and it becomes point sewing.
      auto found = copies.find(source->sourceShape);
      if (found != copies.end()) AttachToShape(copy, found->second);
      else ConvertToPointSewing(copy);
    }
    // Holds the new elements in sewing order: start back-tack, element, end back-tack.
    std::vector<std::pair<CSewing*, const CSewing*>> run;  // copy, source
    if (linkClass == 1) {
      CSewing* startBack = nullptr;
      CSewing* endBack = nullptr;
      const CSewing* before = nullptr;
      const CSewing* after = nullptr;
      if ((source->backTackFlags & 1) != 0) before = NextElement(source, 1, 0);
      if ((source->backTackFlags & 2) != 0) after = NextElement(source, 0, 0);
      // A neighbour counts as back-tack of this element only when it names the element as its
      // base; the flag alone is not enough.
      if (before != nullptr && before->baseElement != source) before = nullptr;
      if (after != nullptr && after->baseElement != source) after = nullptr;
      // Reversed, the source's end back-tack becomes the copy's start one.
      const CSewing* startSource = keep ? before : after;
      const CSewing* endSource = keep ? after : before;
      // The back-tack is copied without being mirrored. Its stitches are made later by
      // RebuildDependentSewing from the mirrored base, so only its links and its side matter here.
      const auto backTack = [&](const CSewing* from, int side) -> CSewing* {
        if (from == nullptr) return nullptr;
        CSewing* b = CopySewingMoved(*from, 0, 0, none);
        if (b == nullptr) return nullptr;
        b->kind = kSewBackTack;
        b->flag = 1;
        b->baseElement = copy;
        b->backTackFlags = static_cast<uint8_t>(side);
        return b;
      };
      startBack = backTack(startSource, 1);
      endBack = backTack(endSource, 2);
      // The flags are built from the back-tacks really made, as the sides may have changed places
      // or one may be lacking.
      copy->backTackFlags =
          static_cast<uint8_t>((startBack != nullptr ? 1 : 0) | (endBack != nullptr ? 2 : 0));
      if (startBack != nullptr) run.push_back({startBack, startSource});
      run.push_back({copy, source});
      if (endBack != nullptr) run.push_back({endBack, endSource});
    } else {
      run.push_back({copy, source});
    }
    for (auto& [element, from] : run) {
      d.sewingList.AddTail(element);
      RegluePosition(d, element);
      // The main element gets its commands at once, since its points are final. Back-tacks wait
      // until they are rebuilt, because the needle mapping depends on their needle count.
      if (element == copy) CopyCommandChains(d, *from, *element, mapNeedle(*element), KeepOnCopy);
    }
    if (copy->backTackFlags != 0) {
      RebuildDependentSewing(copy);
      for (auto& [element, from] : run)
        if (element != copy)
          CopyCommandChains(d, *from, *element, mapNeedle(*element), KeepOnCopy);
    }
    sewingCopied = true;
    g_EditChangeFlags |= 0x04;
  }
  for (CPntShape* p : ordered(g_SelectedPointShapes)) {
    CPntShape* copy = CopyPointShapeMoved(*p, 0, 0);
    if (copy == nullptr) return 1;
    std::vector<IntPoint> points;
    if (!MirrorAbsolute(p->points, order, &points)) {
      delete copy;
      return 1;
    }
    SetPointShapePoints(*copy, points);
    d.pointShapeList.AddTail(copy);
    lastPoint = copy;
    g_EditChangeFlags |= 0x02;
  }
  // The copies were appended, so the last sewing copy is the tail of the document's list; it may
  // be an end back-tack.
  FinishTransform(lastShape, sewingCopied ? Last(d.sewingList) : nullptr, lastPoint);
  edit.Commit();
  return 0;
}

void MirrorCommand() {
  if (!EnterTransformDialog(kStateMirror, kMirrorDialog)) return;
  ::EnableUndo(0);
  ::EnableRedo(0);
  // Starts the counting of clicks afresh. The mirroring itself is done by
  // TransformReferencePointClick.
  g_AreaSelection.refPointCount = 0;
  switch (g_MirrorAxis) {
    case 10: HostShowPrompt(4); break;
    case 20: HostShowPrompt(5); break;
    case 40: HostShowPrompt(6); break;
    default: HostShowPrompt(7); break;
  }
}

// ---- The reference-point click ------------------------------------------------------

void TransformReferencePointClick(int x, int y) {
  // refPointCount tells which click this is: at 1 the second axis point is expected, otherwise the
  // click sets the first. After that the user confirms: yes runs the transform, no drops the
  // points and waits for a new click in the same state, and cancel ends the command.
  AreaSelectionState& a = g_AreaSelection;
  if (a.refPointCount == 1) {
    a.refPoint2 = {x, y};
    a.refPointCount = 2;
  } else {
    if (g_ToolState == kStateScale) {
      // A click on the layer origin is ignored while scaling, and the command goes on waiting.
      const IntPoint o = LayerOrigin();
      if (x == o.x && y == o.y) return;
    }
    a.refPoint1 = {x, y};
    // The second point starts equal to the first, so axes that need a single click still have both
    // points set.
    a.refPoint2 = {x, y};
    a.refPointCount = 1;
    if (g_ToolState == kStateMirror && g_MirrorAxis == 30) {
      HostRedraw();
      return;  // the second point of the axis
    }
  }
  HostRedraw();
  const int answer = HostConfirm(kConfirmReferencePoint, kMbYesNoCancel);
  if (answer == kIdYes) {
    const int state = g_ToolState;
    if (state == kStateScale) {
      a.scaleRefPoint = a.refPoint1;
      if (ScaleData() == 0) {
        g_PatternModified = 1;
        // The clicked point becomes the pattern origin only when the whole pattern was scaled
        // about it; scaling a part leaves the origin alone.
        if (g_TransformRange == 0 && g_ScaleReference == 1) g_PatternOrigin = a.refPoint1;
      }
    } else if (state == kStateRotate) {
      a.rotateRefPoint = a.refPoint1;
      if (RotateElements(1) == 0) g_PatternModified = 1;
      HostLockMenus(0);
      HostLockToolbars(0);
    } else if (state == kStateMirror) {
      if (MirrorData() == 0) g_PatternModified = 1;
    }
    HostShowPrompt(-1);
    a.refPointCount = 0;
    ResetToolState(2);
    Editor().undo().RefreshUndo();
    Editor().undo().RefreshRedo(0);
  } else if (answer == kIdNo) {
    a.refPointCount = 0;
  } else {
    if (g_ToolState == kStateRotate) {
      HostLockMenus(0);
      HostLockToolbars(0);
    }
    a.refPointCount = 0;
    ResetToolState(2);
    Editor().undo().RefreshUndo();
    Editor().undo().RefreshRedo(0);
    HostShowPrompt(-1);
  }
  HostRedraw();
}

namespace {

// The reference points of scaling, rotation and mirroring: a click places
// one (not while the rotation's tentative preview shows).
class ReferencePoints : public Tool {
 public:
  explicit ReferencePoints(bool rotation) : rotation_(rotation) {}
  const char* Name() const override { return "transform reference points"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  bool IsModal() const override { return true; }
  void Click(const ToolEvent& e) override {
    if (g_RotateTentative != nullptr) return;
    // The click may clear the Shift latch; the dispatcher keeps it.
    const int shift = g_ShiftLatch;
    TransformReferencePointClick(e.x, e.y);
    g_ShiftLatch = shift;
    g_CursorKind = 1;
  }
  void EndInput(int) override {
    EndModalInput(false, rotation_);
  }
  // The rotation's window ends it: the dialog takes a tentative rotation
  // back and closes, else the state ends.
  bool EndOnCancel() override {
    if (!rotation_) return false;
    if (g_RotateTentative != nullptr && Provided<TentativeRotationProvider>().EndTentativeRotation())
      return true;
    ResetToolState(2);
    return true;
  }

 private:
  bool rotation_;
};

// Rotation has an instance of its own, because the flag given here changes how input ends and how
// cancel is handled. Scaling and mirroring use the one without it.
ReferencePoints& Rotation() {
  static ReferencePoints tool(true);
  return tool;
}

// The origin move: the click (in device units) gives the new origin.
class OriginMove : public Tool {
 public:
  const char* Name() const override { return "origin move"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  bool IsModal() const override { return true; }
  void Click(const ToolEvent& e) override {
    const int shift = g_ShiftLatch;
    // Takes the raw position of the event, unlike the reference point clicks, which use e.x and
    // e.y.
    TranslateAllData(e.rawX, e.rawY);
    g_ShiftLatch = shift;
  }
  void EndInput(int) override {
    EndModalInput(false, false);
  }
};

}  // namespace

Tool& TransformReferencePointTool() {
  static ReferencePoints tool(false);
  return tool;
}

Tool& RotationReferencePointTool() { return Rotation(); }

Tool& OriginMoveTool() {
  static OriginMove tool;
  return tool;
}

}  // namespace sq5
