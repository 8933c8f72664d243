/*
 * Converts the edit pattern from g_Resolution to a new resolution, or fits it to the target
 * model's pitch limits when the resolution stays the same. RescaleToResolution puts factor and
 * limits into a Conversion, lets CheckingPass try the result, asks the user about changes, takes a
 * PatternMemento and runs ApplyingPass, which is undone from the memento on failure. Finish then
 * limits the speeds and switches g_Resolution, which keeps the old value until then except while
 * Trial and Regenerate lend it the new one. ConvertKind5Commands is a separate step on the command
 * list.
 */
#include "app/rescale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "platform/path_helpers.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/pattern_memento.h"
#include "app/settings.h"
#include "kernel/needle_drops.h"
#include "platform/message_box.h"
#include "app/user_host.h"


namespace sq5 {

// Class 0 makes both passes skip the element, here a back tack with a base element. ApplyingPass
// also knows class 1, after which it calls RebuildDependentSewing.
int PlaceholderRescaleViewProvider::SewingLinkClass(const CSewing* element) {
  return element->kind == kSewBackTack && element->baseElement != nullptr ? 0 : 2;
}

// Rounds v * n / m to the nearest integer, halves away from zero, without floating point: v = 5
// with n/m = 1/2 gives (5 + 1) / 2 = 3, and v = -5 gives -3. Zero takes s = -1, and -1 / 2
// truncates back to 0. The product 2 * v * n has to fit 64 bits.
int64_t ScaleCoordinate(int64_t v, int64_t n, int64_t m) {
  if (n == m) return v;
  const int64_t s = v > 0 ? 1 : -1;
  return (2 * v * n / m + s) / 2;
}

namespace {

// An index without a model gives an empty static record, so callers can read fields with no null
// test and the reference stays valid.
const MachineModelRecord& Model(int index) {
  static const MachineModelRecord kNone{};
  const MachineModelRecord* record = GetModelRecord(index);
  return record != nullptr ? *record : kNone;
}

void Message(int n) { UserMessage(n, GetMessageText(n)); }

// The conversion of one call: factor, resolutions and the target's limits.
struct Conversion {
  // Old over new resolution, reduced by their common divisor: from 50 to 20 gives n = 5 and m = 2,
  // and coordinate 7 (0.35 mm) becomes 18 (0.36 mm).
  int64_t n = 1, m = 1;
  bool changed = false;
  int r1 = 0;            // new resolution, 0.001 mm
  int64_t pitch = 0;     // largest pitch P, pitch field x 1000.0001
  // The two can differ by one after truncation: a float 12.7 is really 12.6999998, which gives
  // 12699 here but 12700 in pitch. The checking pass compares steps with this one, the applying
  // pass with pitch.
  int64_t pitch1000 = 0; // the same, x 1000
  int maxSpeed = 0;

  int Scale(int v) const { return static_cast<int>(ScaleCoordinate(v, n, m)); }
  IntPoint Scale(IntPoint p) const { return {Scale(p.x), Scale(p.y)}; }
  // Takes the step in new machine units and tests each axis by itself, not the diagonal length. A
  // step equal to the limit still passes, and widening to 64 bits before multiplying prevents
  // overflow.
  bool StepBeyond(IntPoint d, int64_t limit) const {
    return std::llabs(int64_t{d.x}) * r1 > limit || std::llabs(int64_t{d.y}) * r1 > limit;
  }
};

bool KindIn(const CSewing& s, std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), s.kind) != kinds.end();
}
// The groups overlap. Redivided kinds lose their zero moves after scaling, PitchSewing kinds make
// the check fail when a step is too long, and Outline kinds can be regenerated from their pitch
// attributes. Kinds 5, 6 and 11 are in the first two.
bool Redivided(const CSewing& s) { return KindIn(s, {1, 5, 6, 11}); }
bool PitchSewing(const CSewing& s) { return KindIn(s, {2, 5, 6, 11}); }
bool Outline(const CSewing& s) { return KindIn(s, {3, 4, 10}); }

int LinkClass(const CSewing* s) { return Provided<RescaleViewProvider>().SewingLinkClass(s); }

// A relative point list ([0] absolute, then moves) through its absolute
// positions: rounding errors never add up along it.
template <class Points>
void ScaleRelative(Points& points, const Conversion& c) {
  // With n/m = 1/2, four moves of 1 reach 1, 2, 3 and 4, which scale to 1, 1, 2 and 2: the moves
  // become 1, 0, 1, 0 and still add up to 2. Scaling each move alone would give 1 four times, a
  // total of 4.
  IntPoint absolute{0, 0}, previous{0, 0};
  for (size_t i = 0; i < points.size(); ++i) {
    absolute = {absolute.x + points[i].x, absolute.y + points[i].y};
    const IntPoint scaled = c.Scale(absolute);
    points[i] = i == 0 ? scaled : IntPoint{scaled.x - previous.x, scaled.y - previous.y};
    previous = scaled;
  }
}

// Absolute needle positions of an element, scaled.
std::vector<IntPoint> ScaledNeedles(const CSewing& s, const Conversion& c) {
  std::vector<IntPoint> out;
  out.reserve(s.steps.size());
  IntPoint p = s.startPoint;
  for (size_t i = 0; i < s.steps.size(); ++i) {
    // steps[0] is left out because it is the move from the previous element's end, while
    // startPoint already gives the first needle position.
    if (i > 0) p = {p.x + s.steps[i].x, p.y + s.steps[i].y};
    out.push_back(c.Scale(p));
  }
  return out;
}

void ScaleShape(CShape& shape, const Conversion& c) {
  shape.maxPoint = c.Scale(shape.maxPoint);
  shape.minPoint = c.Scale(shape.minPoint);
  shape.startPoint = c.Scale(shape.startPoint);
  shape.endPoint = c.Scale(shape.endPoint);
  ScaleRelative(shape.points, c);
}

int Trial(CShape* shape, CSewing* s, const SewingPitches& p, int resolution) {
  // The global is lent to the computation and put back at once: the user may still refuse the
  // conversion, and the document is in old units until it is applied.
  const int32_t saved = g_Resolution;
  g_Resolution = resolution;
  const int result = Provided<RescaleEditingProvider>().ComputeSewingSteps(shape, s, p, resolution);
  g_Resolution = saved;
  return result;
}

// 0 passes, 1 fails; sets *changed when the element will be altered.
int CheckElementForResolution(const CSewing& s, const Conversion& c, bool* changed) {
  const std::vector<IntPoint> points = ScaledNeedles(s, c);
  size_t lost = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const IntPoint d{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y};
    if (d.x == 0 && d.y == 0) {
      if (Redivided(s) || s.kind == kSewPoint) ++lost;
      *changed = true;
    } else if (c.StepBeyond(d, c.pitch1000)) {
      // These kinds are not recomputed from a pitch, so a step that is too long ends the
      // conversion; for other kinds it only counts as a change to ask about.
      if (PitchSewing(s)) {
        Message(kMsgModelPitchBeyond);
        return 1;
      }
      *changed = true;
    }
  }
  // Two needle points whose single move scales to zero leave 2 - 1 = 1, too few for an element.
  // One that had fewer than two points to begin with fails here as well.
  if (Redivided(s) && points.size() - lost < 2) {
    Message(kMsgNeedleCalculation);
    return 1;
  }
  return 0;
}

int CheckElementForModel(CSewing& s, const Conversion& c, bool* changed) {
  const int64_t P = c.pitch1000;
  SewingPitches trial;
  bool recompute = false;
  if (const CAtrNormal* a = s.AttributeAs<CAtrNormal>(); a && s.kind == kSewNormal && a->pitch > P) {
    trial.pitch = static_cast<int32_t>(P);
    recompute = true;
  }
  if (const CAtrJigzag* a = s.AttributeAs<CAtrJigzag>(); a && (s.kind == 4 || s.kind == 10)) {
    // With P = 12700, kind 4 may be 12700 wide and kind 10 may be 25400 wide, while both may have
    // a zigzag pitch of up to 25400.
    const int64_t widthLimit = s.kind == 4 ? P : 2 * P;
    if (a->zigzagPitch > 2 * P || a->width > widthLimit) {
      trial.zigzagPitch = static_cast<int32_t>(std::min<int64_t>(a->zigzagPitch, 2 * P));
      trial.width = static_cast<int32_t>(std::min<int64_t>(a->width, widthLimit));
      recompute = true;
    }
  }
  if (recompute) {
    if (Trial(s.sourceShape, &s, trial, c.r1) != 0) return 1;
    *changed = true;
  }
  for (size_t i = 1; i < s.steps.size(); ++i) {
    // Feed steps may be of any length here. The loop starts at 1 because the entry move from the
    // previous element is not a stitch of this one.
    if (!c.StepBeyond(s.steps[i], P) || s.kind == kSewFeed) continue;
    if (PitchSewing(s)) {
      Message(kMsgModelPitchBeyond);
      return 1;
    }
    *changed = true;
  }
  return 0;
}

// A value that is already a multiple of the new resolution comes back unchanged even above the
// maximum, so callers must still compare with their limit. With r1 = 50 and a maximum of 12700,
// 130 gives 150, 13020 gives 12700, but 13000 stays 13000.
int Fitted(int value, const Conversion& c, int64_t maximum) {
  if (c.r1 <= 0 || value % c.r1 == 0) return value;
  return ClampRoundToMultiple(value, c.r1, static_cast<int>(maximum));
}

// 0 no change, 2 the element will be recomputed, 1 failure.
int CheckShapeSewingForResolution(CSewing& s, CShape* scaled, const Conversion& c) {
  const int64_t P = c.pitch1000;
  SewingPitches trial;
  bool limited = false;
  if (const CAtrNormal* a = s.AttributeAs<CAtrNormal>(); a && s.kind == kSewNormal) {
    trial.pitch = Fitted(a->pitch, c, c.pitch);
    if (trial.pitch > P) {
      trial.pitch = static_cast<int32_t>(P);
      limited = true;
    }
  } else if (const CAtrJigzag* j = s.AttributeAs<CAtrJigzag>()) {
    const int64_t widthLimit = s.kind == kSewZigzag ? P : 2 * P;
    trial.zigzagPitch = Fitted(j->zigzagPitch, c, 2 * c.pitch);
    trial.width = Fitted(j->width, c, 2 * c.pitch);
    if (trial.zigzagPitch > 2 * P || trial.width > widthLimit) {
      trial.zigzagPitch = static_cast<int32_t>(std::min<int64_t>(trial.zigzagPitch, 2 * P));
      trial.width = static_cast<int32_t>(std::min<int64_t>(trial.width, widthLimit));
      limited = true;
    }
  } else {
    return 0;
  }
  // Within the limits the existing stitches can stay as long as none of them scales to zero or
  // grows too long; only otherwise is a trial computation on the scaled shape needed.
  if (!limited) {
    bool changed = false;
    if (CheckElementForResolution(s, c, &changed) != 0) return 1;
    if (!changed) return 0;
  }
  return Trial(scaled, &s, trial, c.r1) != 0 ? 1 : 2;
}

// The checking pass: nothing changes. 0 passes (mark set when an element
// will be altered), 1 fails.
int CheckingPass(CVRD42KDoc& doc, const Conversion& c, bool* mark) {
  if (c.changed) {
    for (CShape* shape : doc.shapeList) {
      // The copy has its own part table (a computation on it may merge or
      // drop its parts); it is freed with the copy.
      struct ScaledCopy : CShape {
        ~ScaledCopy() override { delete segmentTable; }
      } copy;
      copy.kind = shape->kind;
      copy.maxPoint = shape->maxPoint;
      copy.minPoint = shape->minPoint;
      copy.startPoint = shape->startPoint;
      copy.endPoint = shape->endPoint;
      copy.points = shape->points;
      copy.pointCount = shape->pointCount;
      copy.segmentTable =
          shape->segmentTable != nullptr ? new CMltLine(*shape->segmentTable) : nullptr;
      ScaleShape(copy, c);
      const bool invalid = Provided<RescaleEditingProvider>().GetShapeExtent(&copy) != 0;
      if (invalid) {
        Message(kMsgModelShapesInvalid);
        return 1;
      }
      if (shape->sewings.empty() || shape->sewings[0] == nullptr) continue;
      CSewing* first = shape->sewings[0];
      // An outline is checked here, together with the scaled copy of its shape, because
      // recomputing its stitches needs the shape in new units.
      if (!Outline(*first)) continue;
      const int result = CheckShapeSewingForResolution(*first, &copy, c);
      if (result == 1) return 1;
      if (result == 2) *mark = true;
    }
  }
  for (CSewing* s : doc.sewingList) {
    if (LinkClass(s) == 0) continue;
    bool changed = false;
    int result = 0;
    // On a resolution change, outlines are left to the shape loop above and only re-divided kinds
    // and sewing points are tested here. With an unchanged resolution that loop did not run, so
    // each element not of class 0 is tested against the model.
    if (c.changed && (Redivided(*s) || s->kind == kSewPoint))
      result = CheckElementForResolution(*s, c, &changed);
    else if (!c.changed)
      result = CheckElementForModel(*s, c, &changed);
    if (result != 0) return 1;
    if (changed) *mark = true;
  }
  return 0;
}

void ScaleSewingElement(CSewing& s, const CSewing* before, const Conversion& c) {
  // Must come before startPoint is scaled below, since the needle positions are built up from the
  // start point in old units.
  const std::vector<IntPoint> points = ScaledNeedles(s, c);
  s.maxPoint = c.Scale(s.maxPoint);
  s.minPoint = c.Scale(s.minPoint);
  s.startPoint = c.Scale(s.startPoint);
  s.endPoint = c.Scale(s.endPoint);
  for (size_t i = 1; i < points.size(); ++i)
    s.steps[i] = {points[i].x - points[i - 1].x, points[i].y - points[i - 1].y};
  // The entry move is measured from the previous element's end, so the list has to be walked in
  // sewing order; the first element has no predecessor and gets a zero move.
  if (!s.steps.empty())
    s.steps[0] = before == nullptr ? IntPoint{0, 0}
                                   : IntPoint{s.startPoint.x - before->endPoint.x,
                                              s.startPoint.y - before->endPoint.y};
  Provided<RescaleViewProvider>().RestackCommandMarks(&s);
}

void FitFeedPitch(CSewing& s, const Conversion& c) {
  CAtrGap* a = s.AttributeAs<CAtrGap>();
  if (a == nullptr) return;
  const int fitted = Fitted(a->pitch, c, c.pitch);
  // Fitted lets a multiple above the maximum through, so the cap is applied again: 13000 with a
  // limit of 12700 is stored as 12700.
  a->pitch = static_cast<int32_t>(std::min<int64_t>(fitted, c.pitch));
}

// The commands of the old last needle point move to the new last point;
// those of every other point are deleted.
void KeepEndPointCommands(CVRD42KDoc& doc, CSewing& s, int oldLast, int newLast) {
  std::vector<CMachine*> heads;
  std::vector<int32_t> indexes;
  for (size_t k = 0; k < s.chainHeads.size(); ++k) {
    CMachine* head = s.chainHeads[k];
    const int needle = k < s.chainNeedleIndexes.size() ? s.chainNeedleIndexes[k] : -1;
    if (needle == oldLast) {
      for (CMachine* c = head; c != nullptr; c = c->next) c->needleIndex = newLast;
      heads.push_back(head);
      indexes.push_back(newLast);
      continue;
    }
    for (CMachine* c = head; c != nullptr;) {
      CMachine* next = c->next;
      // The command leaves the document's list before it is deleted, or the list would keep a
      // dangling pointer; next is read beforehand for the same reason.
      if (POSITION pos = doc.commandList.Find(c)) doc.commandList.RemoveAt(pos);
      delete c;
      c = next;
    }
  }
  s.chainHeads = heads;
  s.chainNeedleIndexes = indexes;
  s.commandPointCount = static_cast<uint8_t>(heads.size());
  g_EditChangeFlags |= 0x80;
}

// Re-division after scaling: moves that became zero are dropped.
int Redivide(CVRD42KDoc& doc, CSewing& s, const Conversion& c) {
  if (s.steps.size() >= 2) {
    // The entry move stays out of the normalisation, so a zero there is not dropped, and it is put
    // back in front afterwards.
    std::vector<IntPoint> moves(s.steps.begin() + 1, s.steps.end());
    int count = static_cast<int>(moves.size());
    const KernelResult result =
        NormalizeNeedleMoves(s.startPoint.x, s.startPoint.y, 2, &count, moves.data(), 0, nullptr);
    if (result != kKernelOk) {
      Provided<RescaleViewProvider>().ShowErrorMessage(result);
      return 1;
    }
    const int before = static_cast<int>(s.steps.size());
    if (count + 1 < before) {
      std::vector<int32_t> codes;
      // Picks the codes of the surviving points by looking for zero moves in the old steps, so it
      // has to run before s.steps is replaced.
      for (size_t i = 0; i < s.steps.size() && i < s.pointCodes.size(); ++i)
        if (i == 0 || s.steps[i].x != 0 || s.steps[i].y != 0) codes.push_back(s.pointCodes[i]);
      moves.resize(static_cast<size_t>(count));
      moves.insert(moves.begin(), s.steps[0]);
      s.steps = moves;
      if (!s.pointCodes.empty()) s.pointCodes = codes;
      s.needleCount = count + 1;
      // Five points with one zero move have 4 moves, of which 3 remain: the last index goes from 4
      // to 3 and the stitch total drops by 1. Feeds do not count towards that total.
      if (!s.chainHeads.empty()) KeepEndPointCommands(doc, s, before - 1, count);
      if (s.kind != kSewFeed) g_TotalStitchCount -= before - (count + 1);
    }
  }
  if (s.kind == kSewFeed) FitFeedPitch(s, c);
  return 0;
}

bool HasStepBeyondPitchAt(const CSewing& s, const Conversion& c) {
  for (size_t i = 1; i < s.steps.size(); ++i) {
    // A zero move counts too, in spite of the function's name: either kind of bad step means that
    // the stitches must be regenerated.
    if (s.steps[i].x == 0 && s.steps[i].y == 0) return true;
    if (c.StepBeyond(s.steps[i], c.pitch)) return true;
  }
  return false;
}

int Regenerate(CSewing& s, const SewingPitches& p, const Conversion& c) {
  const int32_t saved = g_Resolution;
  g_Resolution = c.r1;
  const int result = Provided<RescaleEditingProvider>().RegenerateSewing(&s, p, c.r1);
  g_Resolution = saved;
  return result != 0 ? 1 : 0;
}

// Stitches are regenerated only when a pitch or width is over its limit or a step is unusable.
// Otherwise they stay and, after a resolution change, just the attribute is rounded: at a
// resolution of 50 a pitch of 3020 is stored as 3000.
int RefitSewingToModel(CSewing& s, const Conversion& c) {
  const int64_t P = c.pitch;
  if (CAtrNormal* a = s.AttributeAs<CAtrNormal>(); a && s.kind == kSewNormal) {
    const int p = Fitted(a->pitch, c, P);
    SewingPitches pitches;
    if (p > P) {
      pitches.pitch = static_cast<int32_t>(P);
    } else if (HasStepBeyondPitchAt(s, c)) {
      pitches.pitch = p;
    } else {
      if (c.changed) a->pitch = p;
      return 0;
    }
    if (Regenerate(s, pitches, c) != 0) return 1;
    // Written only after the regeneration has succeeded, so the attribute matches the stitches.
    a->pitch = pitches.pitch;
    return 0;
  }
  CAtrJigzag* j = s.AttributeAs<CAtrJigzag>();
  if (j == nullptr) return 0;
  const int z = Fitted(j->zigzagPitch, c, 2 * P);
  const int w = Fitted(j->width, c, P);
  const int64_t widthLimit = s.kind == kSewZigzag ? P : 2 * P;
  SewingPitches pitches{0, z, w};
  if (z > 2 * P) {
    pitches = {0, static_cast<int32_t>(2 * P), static_cast<int32_t>(std::min<int64_t>(w, P))};
  } else if (w > widthLimit) {
    pitches.width = static_cast<int32_t>(std::min<int64_t>(w, P));
  } else if (!HasStepBeyondPitchAt(s, c)) {
    if (c.changed) j->zigzagPitch = z, j->width = w;
    return 0;
  }
  if (Regenerate(s, pitches, c) != 0) return 1;
  j->zigzagPitch = pitches.zigzagPitch;
  j->width = pitches.width;
  return 0;
}

// The applying pass: 0 done, 1 failed part-way.
int ApplyingPass(CVRD42KDoc& doc, const Conversion& c) {
  // Shapes go first, so an outline regenerated further down finds its shape already in the new
  // units.
  if (c.changed)
    for (CShape* shape : doc.shapeList) ScaleShape(*shape, c);
  const CSewing* before = nullptr;
  for (CSewing* s : doc.sewingList) {
    const int link = LinkClass(s);
    if (link != 0) {
      if (c.changed) {
        ScaleSewingElement(*s, before, c);
        if (Redivided(*s) && Redivide(doc, *s, c) != 0) return 1;
        if (Outline(*s) && RefitSewingToModel(*s, c) != 0) return 1;
      } else {
        if (s->kind == kSewFeed) FitFeedPitch(*s, c);
        if (Outline(*s) && RefitSewingToModel(*s, c) != 0) return 1;
      }
      if (link == 1) Provided<RescaleEditingProvider>().RebuildDependentSewing(s);
    }
    // Skipped elements count as predecessors too, because the next entry move starts at their end
    // point.
    before = s;
  }
  if (c.changed) {
    for (CPntShape* p : doc.pointShapeList) {
      p->maxPoint = c.Scale(p->maxPoint);
      p->minPoint = c.Scale(p->minPoint);
      // These points are absolute, so they are scaled one by one instead of through ScaleRelative.
      for (IntPoint& q : p->points) q = c.Scale(q);
    }
    g_PatternOrigin = c.Scale(g_PatternOrigin);
  }
  return 0;
}

void LimitSpeed(int32_t* speed, int maximum) {
  // A speed equal to the maximum is also set to 0: with a maximum of 2500, 2500 becomes 0 and 2400
  // stays.
  if (*speed != 0 && *speed >= maximum) *speed = 0;
}

// Points into the element's own attribute so that the caller can change the speed in place. The
// excluded kinds are sorted out first, whatever attribute they carry; null means there is no speed
// to limit.
int32_t* SpeedField(CSewing& s) {
  if (s.kind == kSewFeed || s.kind == kSewRadialTatami || s.kind == kSewTack) return nullptr;
  if (auto* a = s.AttributeAs<CAtrPntSew>()) return &a->speed;
  if (auto* a = s.AttributeAs<CAtrNormal>()) return &a->speed;
  if (auto* a = s.AttributeAs<CAtrJigzag>()) return &a->speed;
  if (auto* a = s.AttributeAs<CAtrSaten>()) return &a->speed;
  if (auto* a = s.AttributeAs<CAtrTatami>()) return &a->speed;
  return nullptr;
}

void LimitSpeedsToModel(CVRD42KDoc& doc, int maximum) {
  bool speedCommands = false;
  for (CMachine* m : doc.commandList) speedCommands |= m->kind == kCmdSewingSpeed;
  for (CSewing* s : doc.sewingList)
    if (int32_t* speed = SpeedField(*s)) LimitSpeed(speed, maximum);
  if (!speedCommands) return;
  for (CMachine* m : doc.commandList) {
    if (m->kind != kCmdSewingSpeed) continue;
    // Speed commands are limited when they belong to the pattern as a whole or sit on the first
    // needle point of an element with a speed field; those further along an element keep their
    // value.
    const bool start = m->owner == nullptr ||
                       (m->needleIndex == 0 && SpeedField(*m->owner) != nullptr);
    if (start) LimitSpeed(&m->parameter1, maximum);
  }
}

bool OutsideEditArea(const CVRD42KDoc& doc, const MachineModelRecord& target) {
  IntPoint upper{}, lower{};
  if (doc.GetSewingBounds(&upper, &lower) != 0) return false;
  // The bounds are still in old machine units, so the old resolution turns them into 0.001 mm to
  // compare with the area, whose order is left, top, right, bottom with the top as the larger y.
  const int64_t r0 = g_Resolution;
  const int64_t maxX = int64_t{upper.x} * r0, maxY = int64_t{upper.y} * r0;
  const int64_t minX = int64_t{lower.x} * r0, minY = int64_t{lower.y} * r0;
  const int32_t* area = target.editArea;
  return minX < area[0] || minY < area[3] || maxX > area[2] || maxY > area[1];
}

bool BothNuxm() {
  const auto nuxm = [](int index) {
    return std::strncmp(Model(index).seriesName, "NUXM", 5) == 0;
  };
  return nuxm(g_ModelIndex) && nuxm(g_TargetModelIndex);
}

void Finish(CVRD42KDoc& doc, const Conversion& c, bool backedUp) {
  LimitSpeedsToModel(doc, c.maxSpeed);
  Provided<RescaleViewProvider>().RelinkFeedElements();
  if (backedUp) Provided<RescaleEditingProvider>().MergeCommandBackup();
  // This notice goes out while g_Resolution still holds the old value and the later one when it
  // holds the new, so receivers can tell the two states apart.
  Publish(Notice::ModelChanged, kResolutionChanging, c.r1);
  g_Resolution = c.r1;
  g_PatternSettings.machineDataCode = 10;
  Publish(Notice::ModelChanged, kPatternRescaled, c.r1);
}

}  // namespace

}  // namespace sq5

// At or above half a step the value goes up: with a step of 50, 120 gives 100 and 125 gives 150.
// Values below one step become the step itself, never 0, and a step of 0 or less returns before
// the division.
int ClampRoundToMultiple(int value, int step, int maximum) {
  if (value < step) return step;
  if (value > maximum) return maximum;
  if (step <= 0 || value % step == 0) return value;
  int result = step * (value / step);
  if (value % step >= step / 2) result += step;
  return result;
}

int RescaleToResolution(int newResolution, int noAreaPrompt) {
  using namespace sq5;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || newResolution <= 0 || g_Resolution <= 0) return 1;
  const MachineModelRecord& target = Model(g_TargetModelIndex);
  Conversion c;
  c.r1 = newResolution;
  c.pitch = static_cast<int64_t>(static_cast<double>(target.largestPitch) * 1000.0001);
  c.pitch1000 = static_cast<int64_t>(static_cast<double>(target.largestPitch) * 1000.0);
  c.maxSpeed = target.maxSewSpeed;
  // Between two such models coordinates, shapes and pitches stay untouched and no question is
  // asked; Finish alone does the work.
  if (BothNuxm()) {
    Finish(*doc, c, false);
    return 0;
  }
  const bool backup = g_McnResetMode != 0;
  if (backup) Provided<RescaleEditingProvider>().BackupCommands();
  if (noAreaPrompt == 0 && OutsideEditArea(*doc, target) &&
      UserConfirm(kConfirmOutsideSewingArea, GetConfirmText(kConfirmOutsideSewingArea), kMbYesNo) != kIdYes)
    return 1;
  const int64_t g = std::gcd(int64_t{g_Resolution}, int64_t{newResolution});
  c.n = g_Resolution / g;
  c.m = newResolution / g;
  c.changed = newResolution != g_Resolution;
  bool mark = false;
  if (CheckingPass(*doc, c, &mark) != 0) return 1;
  if (mark && UserConfirm(kConfirmSewingDataChanges, GetConfirmText(kConfirmSewingDataChanges), kMbYesNo) != kIdYes)
    return 1;
  PatternMemento memento;
  // The last point at which the call can stop without having altered shapes or stitches. The copy
  // is verified by reading it back, since it is the only way back if the applying pass fails
  // part-way.
  if (!memento.Take(*doc)) {
    Provided<RescaleViewProvider>().ShowErrorMessage(3);
    return 1;
  }
  if (ApplyingPass(*doc, c) != 0) {
    memento.Restore(*doc);
    Publish(Notice::PatternRestored, kRescaleUndone);
    return 1;
  }
  Finish(*doc, c, backup);
  return 0;
}

// Returns 0 when commands were converted, 1 when the pair of models does not call for it, and 2
// when there is no document or no presser-height command.
int ConvertKind5Commands() {
  const MachineModelRecord& target = sq5::Model(g_TargetModelIndex);
  if ((target.vectorOutput == 0 && target.vector2Output == 0) ||
      sq5::Model(g_ModelIndex).modelCode != 0)
    return 1;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 2;
  bool changed = false;
  for (CMachine* m : doc->commandList) {
    if (m->kind != kCmdPresserHeight) continue;
    m->kind = kCmdPresserIncrement;
    // The old height is not kept: 255 becomes 0 and every other value becomes 10.
    m->parameter1 = m->parameter1 == 255 ? 0 : 10;
    changed = true;
  }
  if (!changed) return 2;
  g_EditChangeFlags |= 0x80;
  g_PatternModified = 1;
  return 0;
}
