// The DXF files in the file-format registry, and the shapes of a drawing
// as document elements.
#include "exchange/dxf_format.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "app/image_layer.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "exchange/dat_format.h"
#include "exchange/dxf_image_layer.h"
#include "exchange/dxf_import.h"
#include "exchange/dxf_input.h"
#include "exchange/dxf_shapes.h"
#include "exchange/import_model.h"
#include "kernel/arcs.h"
#include "machinedata/file_formats.h"
#include "platform/file_lock.h"

namespace sq5 {
namespace {

// A DXF file larger than this is not read.
constexpr size_t kLargestDxfFile = size_t{512} << 20;

void Box(const std::vector<IntPoint>& points, IntPoint* hi, IntPoint* lo) {
  *hi = *lo = points.front();
  for (const IntPoint& p : points) {
    *hi = IntPoint{std::max(hi->x, p.x), std::max(hi->y, p.y)};
    *lo = IntPoint{std::min(lo->x, p.x), std::min(lo->y, p.y)};
  }
}

}  // namespace

void AddDxfShapes(const DxfDrawing& drawing, CVRD42KDoc& doc) {
  for (const DxfShape& s : drawing.shapes) {
    std::vector<IntPoint> points = s.points;
    points.resize(static_cast<size_t>(RemoveDuplicatePoints(static_cast<int>(points.size()), points.data())));
    int kind = s.kind;
    if ((kind == kShapeCircle || kind == kShapeArc) && points.size() != 3) {
      if (kind == kShapeCircle) continue;  // a circle of no size
      kind = kShapePolyline;
    }
    // The points on the arcs of bulged segments are a polyline.
    if (kind == kShapeArc && s.points.size() != 3) kind = kShapePolyline;
    if (points.size() < 2) continue;
    if (kind == kShapePolyline && points.size() > 2 && points.front() == points.back()) kind = kShapePolygon;
    CShape* shape = NewShape();
    doc.shapeList.AddTail(shape);
    shape->flag = 1;
    shape->kind = static_cast<uint8_t>(kind);
    shape->pointCount = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i)
      shape->points.push_back(i == 0 ? points[0]
                                     : IntPoint{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y});
    shape->displayPoints = points;
    Box(points, &shape->maxPoint, &shape->minPoint);
    shape->startPoint = points.front();
    shape->endPoint = points.back();
  }
  for (const DxfShape& s : drawing.pointShapes) {
    CPntShape* points = NewPntShape();
    doc.pointShapeList.AddTail(points);
    points->flag = 1;
    points->pointCount = static_cast<int32_t>(s.points.size());
    points->points = s.points;
    points->displayPoints = s.points;
    Box(s.points, &points->maxPoint, &points->minPoint);
  }
}

int ReadDxfFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  std::string text;
  const int error = ReadWholeFile(path, &text, kLargestDxfFile);
  if (error != 0) return FileFailure(doc, path, error, false);
  int model = options.modelIndex >= 0 ? options.modelIndex : FindDocumentModel(doc);
  if (GetModelRecord(model) == nullptr) model = g_ModelIndex;
  if (GetModelRecord(model) == nullptr) return kDxfModelUnknown;
  // Read into a scratch document: the pattern changes only when the whole
  // import succeeded.
  CSUBDoc scratch;
  scratch.OnNewDocument();
  ApplyModelToHeader(model, scratch.header);
  DxfImportReport report;
  const int result = ImportDxf(text, model, scratch, ChooseDxfInput(scratch), &report);
  if (result < 0 || result == 2) {
    // The last message says why; a cancelled dialog has none.
    for (int message : report.messages)
      if (message != kDxfPartlyShown && message != kDxfSewingFailed && message != kDxfSizeMismatch) return message;
    return result == 2 ? kFileCancelled : kDxfNotDxf;
  }
  if (options.notices != nullptr)
    for (const int message : report.messages) options.notices->push_back(FileNotice{message, {}});
  TakeDocument(scratch, doc);
  return 0;
}

namespace {

// The reader takes a drawing's points within kEditLimit units of the model
// it reads for (a shape beyond is left out, message 504). It joins the
// polylines that go on one from the other, cuts them into pieces of
// kMaxShapePoints points, and sews each piece again at the model's pitch of
// the sewing conditions (SewingConditionPitch), within kMaxNeedleMoves
// needle points ("Creating the sewing data failed" otherwise). A polyline
// the reader would leave out, or a run of a piece's length among the
// joined polylines (steps it drops as duplicates left out) that needs more
// needle points at that pitch, refuses the drawing here, naming the element
// and the limit: 0, or the message.
int CheckDxfReadable(CVRD42KDoc& doc, int resolution, int modelIndex) {
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) return 0;
  const double readResolution = std::max(0.001, static_cast<double>(model->resolution)) * 1000.0;
  const double pitch = std::max(1, SewingConditionPitch(modelIndex));
  // The needle moves of the steps of the current run of joined polylines,
  // at most a piece's steps back, and their sum.
  constexpr size_t kPieceSteps = dxf::kMaxShapePoints - 1;
  std::deque<double> window;
  double inWindow = 0;
  bool joined = false;
  IntPoint runEnd{};
  int number = 0;
  for (const CSewing* s : doc.sewingList) {
    ++number;
    if (s->kind == kSewFeed) continue;
    const size_t n = s->needleCount > 0
                         ? std::min(static_cast<size_t>(s->needleCount), std::max<size_t>(s->steps.size(), 1))
                         : 0;
    if (n == 0) continue;
    // A polyline that starts where the one before ended is joined to it.
    if (!joined || s->startPoint != runEnd) {
      window.clear();
      inWindow = 0;
    }
    joined = true;
    int64_t x = s->startPoint.x, y = s->startPoint.y;
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) {
        x += s->steps[i].x;
        y += s->steps[i].y;
        // A step of less than two units is a duplicate point to the reader.
        if (std::llabs(s->steps[i].x) >= 2 || std::llabs(s->steps[i].y) >= 2) {
          const double length = std::hypot(double(s->steps[i].x), double(s->steps[i].y)) * resolution;
          const double moves = std::ceil(length / pitch);
          if (window.size() == kPieceSteps) {
            inWindow -= window.front();
            window.pop_front();
          }
          window.push_back(moves);
          inWindow += moves;
          if (inWindow > kMaxNeedleMoves) {
            char mm[32];
            std::snprintf(mm, sizeof mm, "%.3f", pitch / 1000.0);
            RecordWriteRefusal(doc, "sewing element " + std::to_string(number) + ": " +
                                        std::to_string(std::lround(inWindow)) + " needle points in " +
                                        std::to_string(window.size()) + " stitches at the sewing pitch " +
                                        mm + " mm of the model " + model->modelName + ", more than the " +
                                        std::to_string(kMaxNeedleMoves) + " of one sewing element");
            return kMsgTooManyNeedlePoints;
          }
        }
      }
      const double far = std::max(std::fabs(double(x)), std::fabs(double(y))) * resolution / readResolution;
      if (far > dxf::kEditLimit) {
        RecordWriteRefusal(doc, "sewing element " + std::to_string(number) + ": a needle point " +
                                    std::to_string(std::lround(far)) + " units of the model " +
                                    model->modelName + " from the origin, beyond the drawing's limit of " +
                                    std::to_string(dxf::kEditLimit));
        return kMsgDataCoordinateLimit;
      }
    }
    runEnd = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
  return 0;
}

}  // namespace

int WriteDxfFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  // Without a resolution every vertex would be written at the origin.
  const int resolution = doc.header.resolution > 0 ? doc.header.resolution : g_Resolution;
  if (resolution <= 0) return kDxfModelUnknown;
  // A drawing without a polyline is refused by the reader ("no sewing data
  // at all"): refused here with its message.
  bool anySewing = false;
  for (const CSewing* s : doc.sewingList)
    if (s->kind != kSewFeed) anySewing = true;
  if (!anySewing) return kDxfCadEmpty;
  const int model = options.modelIndex >= 0 ? options.modelIndex : FindDocumentModel(doc);
  if (const int refused = CheckDxfReadable(doc, resolution, model)) return refused;
  int error = 0;
  return WriteWholeFile(path, WriteDxf(doc, resolution), &error) ? 0 : FileFailure(doc, path, error, true);
}

namespace {
// The picture under the pattern that a DXF read makes: the edited document
// releases it, and a DXF read that replaced it hands over the picture it
// made; the view's extents hold it; undo and redo keep it.
class DxfImageLayer final : public ImageLayerProvider {
 public:
  void Release() override { ReleaseAndTakePendingImageLayer(); }
  bool Pending(bool discard) override {
    const bool made = g_PendingImageLayer.inUse;
    if (discard) g_PendingImageLayer = ImageLayerState{};
    return made;
  }
  bool Bounds(int m, IntPoint* upper, IntPoint* lower) override {
    return ImageLayerBounds(m, upper, lower);
  }
  bool SwitchInUse(bool inUse) override { return SwitchImageLayer(inUse); }
};
}  // namespace

}  // namespace sq5

void RegisterDxfFormat() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFileFormat({"DXF", ".DXF", sq5::ReadDxfFile, sq5::WriteDxfFile});
  static sq5::DxfImageLayer imageLayer;
  sq5::InstallProvider<sq5::ImageLayerProvider>(imageLayer);
}
