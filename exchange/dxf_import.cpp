/*
 * Imports a DXF text into a document. ImportDxf clears the report and the pending picture, then
 * runs ImportDxfSteps, which tells apparel from general drawings, reads the entities, cleans and
 * checks them, and asks the caller for choices. Up to that point the work is done on a DxfDrawing
 * that the helpers change in place. After the choices, layers become a picture or are dropped, the
 * rest is moved and ordered, and BuildDxfElements turns it into document shapes that may then be
 * sewn. The option globals and the pending picture are shared state, so a failed or cancelled run
 * has to clear the picture again.
 */
#include "exchange/dxf_import.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "dialogs/field_checks.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shape_points.h"
#include "editing/shapes.h"
#include "editing/spline_conversion.h"
#include "exchange/dxf_image_layer.h"
#include "exchange/dxf_input.h"
#include "exchange/dxf_shapes.h"
#include "exchange/import_model.h"
#include "exchange/nearest_order.h"
#include "kernel/needle_drops.h"
#include "machinedata/conversion_state.h"
#include "platform/message_box.h"
#include "platform/state_reset.h"

namespace sq5 {

using namespace dxf;

DxfOptionsState g_DxfOptionsState;

namespace {
const StateReset kDxfOptionsReset("exchange/dxf options", kStateOrderExchange,
                                  [] { g_DxfOptionsState = DxfOptionsState{}; });
}  // namespace

// Drops what does not fit the edit range and returns -1 when nothing is left, 1 when something was
// changed or dropped, else 0. The message is separate from the result: a shape merely turned into
// a polyline gives 1 without a message.
int CheckDxfExtents(DxfDrawing& d, bool apparel, int* message) {
  *message = 0;
  bool outside = false, changed = false;
  DropWhere(d.shapes, [&](DxfShape& s) {
    IntPoint hi, lo;
    int code = 0;
    // A shape whose box cannot be found gets a second chance as a plain polyline through the same
    // points. It replaces the original only when its own box can be found and lies within the
    // range.
    if (!ShapeBox(s, &hi, &lo, &code)) {
      DxfShape line = s;
      line.kind = kShapePolyline;
      line.parts.clear();
      changed = true;
      if (ShapeBox(line, &hi, &lo, &code) && !BoxOutside(hi, lo)) {
        s = std::move(line);
        return false;
      }
      // Codes 10 and 0 count the loss as data beyond the edit range. With another code the shape
      // is dropped too, but does not by itself lead to the message about partly shown data.
      outside |= code == 10 || code == 0;
      return true;
    }
    if (BoxOutside(hi, lo)) {
      outside = true;
      changed = true;
      return true;
    }
    return false;
  });
  DropWhere(d.pointShapes, [&](const DxfShape& s) {
    IntPoint hi, lo;
    PointsBox(s.points, &hi, &lo);
    if (!BoxOutside(hi, lo)) return false;
    outside = true;
    changed = true;
    return true;
  });
  // Entities the reader dropped beyond the edit range count as well.
  outside |= d.dropped > 0;
  changed |= d.dropped > 0;
  const bool empty = d.shapes.empty() && d.pointShapes.empty();
  if (empty) {
    *message = outside ? int{kDxfNothingShown} : int{apparel ? kDxfApparelEmpty : kDxfCadEmpty};
    return -1;
  }
  if (outside) *message = kDxfPartlyShown;
  return changed ? 1 : 0;
}

// Takes the middle of the box around all shapes and point shapes, not an average of their points.
// The centre is written only when there is at least one element.
bool DxfDrawingCentre(const DxfDrawing& d, IntPoint* centre) {
  bool any = false;
  IntPoint hi{0, 0}, lo{0, 0};
  auto widen = [&](IntPoint h, IntPoint l) {
    if (!any) hi = h, lo = l;
    hi = IntPoint{std::max(hi.x, h.x), std::max(hi.y, h.y)};
    lo = IntPoint{std::min(lo.x, l.x), std::min(lo.y, l.y)};
    any = true;
  };
  for (const DxfShape& s : d.shapes) {
    IntPoint h, l;
    int code = 0;
    // A shape without a usable box still counts, through the box of its bare points.
    if (!ShapeBox(s, &h, &l, &code)) PointsBox(s.points, &h, &l);
    widen(h, l);
  }
  for (const DxfShape& s : d.pointShapes) {
    IntPoint h, l;
    PointsBox(s.points, &h, &l);
    widen(h, l);
  }
  if (!any) return false;
  // Halved toward zero.
  *centre = IntPoint{static_cast<int32_t>((int64_t{lo.x} + hi.x) / 2),
                     static_cast<int32_t>((int64_t{lo.y} + hi.y) / 2)};
  return true;
}

// Shifts everything in place and drops what leaves the edit range. Returns 0 when all was kept, 1
// when a part was dropped and 2 when nothing is left; a drawing that was already empty also gives
// 2, but with no message.
int MoveDxfDrawing(DxfDrawing& d, int dx, int dy, int* message) {
  *message = 0;
  bool removed = false;
  auto move = [&](std::vector<IntPoint>& points) {
    bool outside = false;
    for (IntPoint& p : points) {
      // The sum is made in 64 bits so that the range test sees the true value. The clamp only
      // makes it fit the 32-bit point, and a point that needs it has already marked its shape for
      // dropping.
      const int64_t x = int64_t{p.x} + dx, y = int64_t{p.y} + dy;
      outside |= std::abs(x) > kEditLimit || std::abs(y) > kEditLimit;
      p = IntPoint{static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                   static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    }
    return outside;
  };
  DropWhere(d.shapes, [&](DxfShape& s) {
    IntPoint hi, lo;
    int code = 0;
    // The order matters: move shifts the points first, so the box is that of the moved shape. The
    // box is tested as well because a curve may reach beyond its own points.
    const bool drop = move(s.points) || !ShapeBox(s, &hi, &lo, &code) || BoxOutside(hi, lo);
    removed |= drop;
    return drop;
  });
  DropWhere(d.pointShapes, [&](DxfShape& s) {
    const bool drop = move(s.points);
    removed |= drop;
    return drop;
  });
  const bool empty = d.shapes.empty() && d.pointShapes.empty();
  if (removed) {
    *message = empty ? kDxfNothingShown : kDxfPartlyShown;
    return empty ? 2 : 1;
  }
  return empty ? 2 : 0;
}

// Turns a shape's direction. The first part of a compound curve counts the start point, so that
// extra point must pass to the new first part: counts 5 and 2 become 2 and 5, then 3 and 4, still
// 7 in all. With a single part the two corrections cancel out.
void ReverseDxfShape(DxfShape& s) {
  std::reverse(s.points.begin(), s.points.end());
  if (IsCompound(s.kind) && !s.parts.empty()) {
    std::reverse(s.parts.begin(), s.parts.end());
    ++s.parts.front().count;
    --s.parts.back().count;
  }
}

namespace {

// Sets a global for a scope and puts its value back after it.
template <class T>
class ScopedValue {
 public:
  // The target must outlive this object. Copying is ruled out below because a second object would
  // write the saved value back again at its own end.
  ScopedValue(T& target, T value) : target_(target), saved_(target) { target_ = value; }
  ~ScopedValue() { target_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& target_;
  T saved_;
};

int64_t RoundedDistance(IntPoint a, IntPoint b) {
  return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

}  // namespace

// Gives the points to draw a shape with: the needle points of a trial sewing, or the centre of its
// box alone when the shape cannot be built or sewn. Callers can therefore rely on at least one
// point.
std::vector<IntPoint> DxfThumbnailPoints(const DxfShape& s, int resolution) {
  IntPoint hi, lo;
  PointsBox(s.points, &hi, &lo);
  const IntPoint centre{static_cast<int32_t>((int64_t{hi.x} + lo.x) / 2), static_cast<int32_t>((int64_t{hi.y} + lo.y) / 2)};
  int code = 0;
  CShape* shape = BuildShape(s, &code);
  if (shape == nullptr) return {centre};
  const int64_t size = std::max(int64_t{hi.x} - lo.x, int64_t{hi.y} - lo.y);
  // A size of 20000 with resolution 10 gives 100 * 10 = 1000. Sizes under 200 would divide to 0,
  // so 1 is the least value before the resolution is applied.
  const int64_t pitch = std::max<int64_t>(1, size / 200) * std::max(1, resolution);
  // The sampling pitch never stays behind as the current sewing pitch.
  const ScopedValue<int32_t> current(g_CurrentSewingPitch, static_cast<int32_t>(std::min<int64_t>(pitch, INT32_MAX)));
  SewingSteps computed;
  const int r = ComputeSewingStepsEx(*shape, kSewNormal, 1, 1, 0, &computed);
  std::vector<IntPoint> out;
  // Results 0 and 4 both leave steps that can be drawn; any other result falls back to the centre.
  if (r != 0 && r != 4) {
    out.push_back(centre);
  } else {
    out.push_back(shape->startPoint);
    // Steps are relative, so each one is added to the point before it, beginning at the shape's
    // start.
    for (const IntPoint& step : computed.steps) out.push_back(IntPoint{out.back().x + step.x, out.back().y + step.y});
  }
  // The shape was built for this calculation only and never joins a document, so it is freed here
  // on both paths.
  FreeShape(shape);
  return out;
}

// Greedy ordering: starting at the origin, the shape with the nearest end comes next, and the
// search goes on from where that shape finishes. Every shape needs at least one point, since both
// ends are read.
void OrderDxfShapes(DxfDrawing& d) {
  std::vector<DxfShape>& list = d.shapes;
  if (list.empty()) return;
  // Distances rounded to whole units: a shape strictly nearer wins, the
  // earlier shape among equally near ones. The bound is one below the
  // rounded distance of the gap, whatever the last bit of hypot does.
  std::vector<std::pair<IntPoint, IntPoint>> ends;
  ends.reserve(list.size());
  for (const DxfShape& s : list) ends.emplace_back(s.points.front(), s.points.back());
  NearestEnds finder(
      ends, [](IntPoint a, IntPoint b) { return RoundedDistance(a, b); },
      [](int64_t gx, int64_t gy) { return std::llround(std::hypot(double(gx), double(gy))) - 1; });
  std::vector<DxfShape> ordered;
  ordered.reserve(list.size());
  IntPoint at{0, 0};
  size_t pick = 0;
  while (finder.Nearest(at, &pick)) {
    // Taken out of the search at once, so that each shape is picked once and the loop ends. The
    // list itself keeps its length until the end, which keeps the indices valid.
    finder.Remove(pick);
    DxfShape& s = list[pick];
    // Turned when its end is strictly nearer than its start.
    if (RoundedDistance(at, s.points.back()) < RoundedDistance(at, s.points.front())) ReverseDxfShape(s);
    // A circle is left where it started.
    at = s.kind == kShapeCircle ? s.points.front() : s.points.back();
    // Moved only after the new position was read, because the move empties the shape's points.
    ordered.push_back(std::move(s));
  }
  list = std::move(ordered);
}

namespace {

// Normal sewing along every shape of doc with the current sewing values:
// 0; 1 some shape could not be sewn; -1 out of memory.
int SewDxfShapes(CVRD42KDoc& doc, const DxfChoices& choices, int* total) {
  bool failed = false;
  IntPoint end{0, 0};
  // The pitch and speed chosen for the import, else the conditions'.
  const int dialogValues = choices.pitch > 0 ? 1 : 0;
  // Both overrides are in place before the sewing values are fetched and last until the function
  // returns, whichever way it leaves. A pitch of 0 or less leaves the chosen speed unused too.
  const ScopedValue<int32_t> pitch(g_CurrentSewingPitch, dialogValues ? choices.pitch : g_CurrentSewingPitch);
  const ScopedValue<int32_t> speed(g_CurrentSewingSpeed, dialogValues ? choices.speed : g_CurrentSewingSpeed);
  const SewingValues values = ValuesForNewSewing(kSewNormal, dialogValues);
  for (CShape* shape : doc.shapeList) {
    shape->sewings.clear();
    shape->sewingCount = 0;
    SewingSteps computed;
    const int r = ComputeSewingSteps(*shape, kSewNormal, dialogValues, 1, &computed);
    if (r == 1) return -1;
    if (r != 0 || computed.steps.empty()) {
      failed = true;
      continue;
    }
    // Needle points only at some shape points: point sewing on no shape.
    const bool point = !computed.codes.empty() && computed.codes[0] == kPointCodeNone;
    // The codes are handed on with the step count as their length, so a shorter list is filled up
    // with 0.
    computed.codes.resize(computed.steps.size(), 0);
    const int needles = AppendImportedSewing(doc, shape, point, values.pitch, values.speed, computed.steps.data(),
                                             computed.codes.data(), static_cast<int>(computed.steps.size()), &end);
    if (needles < 0) return -1;
    *total += needles;
  }
  return failed ? 1 : 0;
}

// The drawing's shapes and point shapes into doc; false out of memory.
bool BuildDxfElements(const DxfDrawing& d, CVRD42KDoc& doc) {
  for (const DxfShape& s : d.shapes) {
    int code = 0;
    CShape* shape = BuildShape(s, &code);
    if (shape == nullptr) {
      // Code 3 stands for lack of memory and ends the work; with any other code just this shape is
      // skipped.
      if (code == 3) return false;
      continue;  // checked before; cannot happen
    }
    doc.shapeList.AddTail(shape);
  }
  for (const DxfShape& s : d.pointShapes) {
    CPntShape* points = NewPntShape();
    if (points == nullptr) return false;
    doc.pointShapeList.AddTail(points);
    points->flag = 1;
    points->pointCount = static_cast<int32_t>(s.points.size());
    points->points = s.points;
    PointsBox(s.points, &points->maxPoint, &points->minPoint);
    UpdateShapeScreenPoints(nullptr, points);
  }
  return true;
}

// An empty list of layers means that all are kept, while a pictured layer leaves in any case:
// layers A and B with B pictured keep only A.
void KeepLayers(DxfDrawing& d, const std::vector<std::string>& layers, const std::vector<std::string>& pictured) {
  if (layers.empty() && pictured.empty()) return;
  auto dropped = [&](const DxfShape& s) {
    return (!layers.empty() && std::find(layers.begin(), layers.end(), s.layer) == layers.end()) ||
           std::find(pictured.begin(), pictured.end(), s.layer) != pictured.end();
  };
  std::erase_if(d.shapes, dropped);
  std::erase_if(d.pointShapes, dropped);
}

}  // namespace

// Accepts a text with an ENTITIES section followed later by a 0/EOF pair. Lines are read as pairs
// from the section's start, so a value of 0 is not mistaken for a group code. A line over the
// length limit also gives false.
bool CheckDxfSections(std::string_view text) {
  DxfLines lines(text);
  if (SeekDxfEntitiesSection(lines) != 1) return false;
  // The sections end with an EOF group.
  std::string_view code, value;
  while (lines.ReadLine(&code) && lines.ReadLine(&value))
    if (DxfTrimBoth(code) == "0" && DxfTrimBoth(value) == "EOF") return true;
  return false;
}

namespace {

// Runs the import from start to end. Returns -999 when the text is refused before reading, -1 on a
// later error or an unknown model, 0 for an unchanged import, 1 when data was adjusted, and 2 when
// the user declined, nothing was left or the elements could not be built.
int ImportDxfSteps(std::string_view text, int modelIndex, CVRD42KDoc& doc, const DxfAsk& ask,
                   DxfImportReport* report) {
  BeginImport(doc, modelIndex);
  g_DxfCornerChoice = 0;
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) {
    report->messages.push_back(kDxfModelUnknown);
    return -1;
  }
  // Normal sewing along the shapes uses the target model's conditions.
  LoadSewingConditionSettings(modelIndex, 0);
  if (!CheckDxfSections(text)) {
    report->messages.push_back(kDxfNotDxfData);
    return -999;
  }
  DxfDrawing drawing;
  int message = 0;
  // Apparel DXF or a general drawing: both pre-scans agree, or the user
  // chooses.
  int blocks = -1, entities = -1;
  // The second scan runs only if the first succeeded, so the message reported is that of the scan
  // that failed.
  if (ScanDxfBlocksForApparel(text, &blocks, &message) == 0 ||
      ScanDxfEntitiesForApparel(text, &entities, &message) == 0) {
    report->messages.push_back(message);
    return -999;
  }
  // Results 0 and 0 mean apparel and -1 and -1 a general drawing, both without asking. A mixed
  // pair such as 0 and 1 goes to the user.
  bool apparel = blocks == 0 && entities == 0;
  if (!apparel && !(blocks == -1 && entities == -1))
    apparel = ShowConfirmation(nullptr, kDxfAskApparel, kMbYesNo) == kIdYes;
  report->apparel = apparel;
  int warning = 0;
  const int read = apparel ? ReadDxfWithHeader(text, model->resolution, &drawing, &message, &warning)
                           : ReadDxfText(text, model->resolution, &drawing, &message);
  if (read < 0) {
    report->messages.push_back(message);
    return -1;
  }
  if (warning != 0) report->messages.push_back(warning);
  bool adjusted = read > 0;
  if (!apparel) {
    JoinDxfSplitPolylines(drawing);
    MergeDxfNeighbours(drawing);
    // Bulged runs that are not part of a joined polyline are points along
    // arcs: a polyline.
    for (DxfShape& s : drawing.shapes)
      if (s.bulged && s.kind == kShapeArc) s.kind = kShapePolyline;
  }
  // The call stands on the right of |=, which does not short-circuit, so each cleaning pass runs
  // even when adjusted is already true.
  adjusted |= CleanDxfShapes(drawing, 0, 0) > 0;
  adjusted |= CleanDxfShapes(drawing, 2, 0) > 0;
  if (g_DxfSplineMode != 0) adjusted |= CleanDxfShapes(drawing, 1, 0) > 0;
  SplitLongDxfShapes(drawing);
  const int extents = CheckDxfExtents(drawing, apparel, &message);
  if (message != 0) report->messages.push_back(message);
  if (extents < 0) return -1;
  adjusted |= extents > 0;

  // The order choice starts at 0 for each import, as the corner choice does above, while position
  // and needle drops are offered as last accepted.
  g_DxfOrderChoice = 0;
  DxfChoices choices;
  choices.position = g_DxfPositionChoice;
  choices.order = g_DxfOrderChoice;
  choices.corner = g_DxfCornerChoice;
  choices.needleDrops = g_DxfNeedleDropChoice;
  // Without a callback the import goes on with these defaults. When the user declines, the whole
  // drawing is still put into the document, unmoved and unsewn, and the choices are not stored.
  if (ask && !ask(drawing, &choices)) {
    BuildDxfElements(drawing, doc);
    return 2;
  }
  g_DxfPositionChoice = choices.position;
  g_DxfOrderChoice = choices.order;
  g_DxfCornerChoice = choices.corner;
  g_DxfNeedleDropChoice = choices.needleDrops;
  // The layers read as a picture (ticked in both lists) are drawn over the
  // extent of every kept layer, then leave the drawing like the layers
  // not kept.
  std::vector<std::string> unselected, pictured;
  for (const std::string& layer : DxfLayerList(drawing))
    if (!choices.layers.empty() && std::find(choices.layers.begin(), choices.layers.end(), layer) == choices.layers.end())
      unselected.push_back(layer);
  // A layer must be kept to be pictured. With A and B kept out of A, B and C, and B and C ticked
  // as pictures, C is unselected and only B is pictured.
  for (const std::string& layer : choices.imageLayers)
    if (std::find(unselected.begin(), unselected.end(), layer) == unselected.end()) pictured.push_back(layer);
  IntPoint selectedHi, selectedLo;
  if (!pictured.empty() && SelectedDxfExtent(drawing, unselected, &selectedHi, &selectedLo)) {
    // Has to come before KeepLayers, which removes the pictured shapes, and before the move, since
    // the picture is placed from the unmoved extent.
    CreateImageLayerBitmap(drawing, pictured, selectedHi, selectedLo, choices.position, model->resolution,
                           &g_PendingImageLayer, &message);
    if (message != 0) report->messages.push_back(message);
  }
  KeepLayers(drawing, choices.layers, pictured);
  const bool picture = g_PendingImageLayer.inUse;
  if (choices.corner == 1) adjusted |= CleanDxfShapes(drawing, 0, 1) > 0;
  SplitLongDxfShapes(drawing);
  if (choices.position == 0) {
    IntPoint centre;
    // Using the picture's extent keeps the remaining shapes in register with it; their own centre
    // would differ as soon as the pictured layers reach further.
    if (picture) {
      // The picture's centre: the centre of the selected data.
      const ImageLayerState& p = g_PendingImageLayer;
      centre = IntPoint{static_cast<int32_t>((int64_t{p.extentMax.x} + p.extentMin.x) / 2),
                        static_cast<int32_t>((int64_t{p.extentMax.y} + p.extentMin.y) / 2)};
    } else if (!DxfDrawingCentre(drawing, &centre)) {
      return 2;
    }
    message = 0;
    const int moved = MoveDxfDrawing(drawing, -centre.x, -centre.y, &message);
    if (message != 0) report->messages.push_back(message);
    // A picture alone is enough for an import, so an emptied drawing ends the work only without
    // one.
    if (moved == 2 && !picture) return 2;
    adjusted |= moved == 1 || moved == 2;
  }
  if (drawing.shapes.empty() && drawing.pointShapes.empty() && !picture) return 2;
  // Follows the move because the ordering starts at the origin and would give another sequence for
  // unmoved data.
  if (choices.order == 0) OrderDxfShapes(drawing);
  if (!BuildDxfElements(drawing, doc)) {
    report->messages.push_back(kDxfMemory);
    return 2;
  }
  // The sewing condition that reads drawn outlines as splines: corners
  // stay sharp as doubled points.
  if (g_DxfSplineMode != 0 && ConvertImportedShapesToSplines(doc) < 0) return -1;
  ImportSewing sew;
  // Left empty when no needle drops are wanted. The function refers to doc and choices, so it may
  // be called only while this import runs.
  if (choices.needleDrops == 0) sew = [&](int* total) { return SewDxfShapes(doc, choices, total); };
  if (FinishImport(doc, sew, report->messages, &report->needleTotal) < 0) return -1;
  return adjusted ? 1 : 0;
}

}  // namespace

// The report may be null. On success the pending picture is left in place for the later
// replacement of the pattern; a negative result or 2 clears it, as does the start of the next
// import.
int ImportDxf(std::string_view text, int modelIndex, CVRD42KDoc& doc, const DxfAsk& ask,
              DxfImportReport* report) {
  DxfImportReport local;
  if (report == nullptr) report = &local;
  *report = DxfImportReport{};
  g_PendingImageLayer = ImageLayerState{};
  const int result = ImportDxfSteps(text, modelIndex, doc, ask, report);
  // A picture goes with the pattern only: nothing imported, no picture.
  if (result < 0 || result == 2) g_PendingImageLayer = ImageLayerState{};
  return result;
}

}  // namespace sq5
