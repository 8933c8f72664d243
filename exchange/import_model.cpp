/*
 * Sets up and closes an import around a machine model. BeginImport must run before elements are
 * added, since it empties the document and fills the header. AppendImportedSewing then chains
 * sewing elements through the caller's end point, and FinishImport runs the optional sewing pass
 * before it writes bounds and needle total to the header.
 */
#include "exchange/import_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/model_table.h"
#include "app/range_checks.h"
#include "machinedata/conversion_state.h"

namespace sq5 {

bool ApplyModelToHeader(int modelIndex, PatternHeader& h) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  // Leaves before the first write, so an unknown index keeps the header as it was.
  if (m == nullptr) return false;
  std::snprintf(h.seriesName, sizeof h.seriesName, "%.10s", m->seriesName);
  std::snprintf(h.modelName, sizeof h.modelName, "%s", m->modelName);
  h.machineType = m->machineType;
  // Rounded, not truncated, and at least 1: 0.05 gives 50, while 0.0004 would round to 0 and
  // becomes 1.
  h.resolution = std::max(1, static_cast<int>(std::lround(m->resolution * 1000.0)));
  h.sewingAreaX = m->sewingAreaWidth;
  h.sewingAreaY = m->sewingAreaHeight;
  h.minSewPitch = h.minFeedPitch = h.resolution;
  // The table holds millimetres in single precision (12.7 is 12.6999998):
  // converted as the settings convert them, so 12.7 mm is 12700.
  h.maxSewPitch = h.maxFeedPitch = static_cast<int32_t>(m->largestPitch * kMmToMicron);
  h.maxSewSpeed = m->maxSewSpeed;
  return true;
}

int AppendImportedSewing(CVRD42KDoc& doc, CShape* shape, bool point, int pitch, int speed,
                         const IntPoint* moves, const int* codes, int count, IntPoint* end) {
  CSewing* s = NewSewing();
  CObject* attribute = nullptr;
  if (point) {
    CAtrPntSew* a = NewAtrPntSew();
    if (a != nullptr) a->speed = speed;
    attribute = a;
  } else {
    CAtrNormal* a = NewAtrNormal();
    if (a != nullptr) {
      a->pitch = pitch;
      a->speed = speed;
      a->thirdValue = 1;
    }
    attribute = a;
  }
  // Checked before the shape or the document is touched, so a failure leaves both unchanged;
  // deleting the null one does nothing.
  if (s == nullptr || attribute == nullptr) {
    delete s;
    delete attribute;
    return -1;
  }
  s->flag = 1;
  s->kind = point ? kSewPoint : kSewNormal;
  s->attribute = attribute;
  s->sourceShape = point ? nullptr : shape;
  if (!point) {
    // The shape and doc.sewingList hold the same pointer, and assign replaces whatever the shape
    // listed before.
    shape->sewings.assign(1, s);
    shape->sewingCount = 1;
  }
  IntPoint p = shape->startPoint;
  s->steps.reserve(static_cast<size_t>(count) + 1);
  s->pointCodes.reserve(static_cast<size_t>(count) + 1);
  s->displayPoints.reserve(static_cast<size_t>(count) + 1);
  // With *end at (100, 0) and a start point of (300, 50) this step is (200, 50). It makes the
  // needle count one more than `count`.
  s->steps.push_back(IntPoint{p.x - end->x, p.y - end->y});
  s->pointCodes.push_back(0);
  s->displayPoints.push_back(p);
  IntPoint hi = p, lo = p;
  for (int i = 0; i < count; ++i) {
    p = IntPoint{p.x + moves[i].x, p.y + moves[i].y};
    s->steps.push_back(moves[i]);
    // Point sewing never reads `codes`, so its caller need not fill them.
    s->pointCodes.push_back(point ? 0 : codes[i]);
    s->displayPoints.push_back(p);
    hi = IntPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
    lo = IntPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
  }
  // The last needle gets code 0 whatever `codes` held for it.
  s->pointCodes.back() = 0;
  s->needleCount = static_cast<int32_t>(s->steps.size());
  s->startPoint = shape->startPoint;
  s->endPoint = p;
  s->maxPoint = hi;
  s->minPoint = lo;
  *end = p;
  doc.sewingList.AddTail(s);
  return s->needleCount;
}

void BeginImport(CVRD42KDoc& doc, int modelIndex) {
  NewDocumentForImport(doc);
  ResetConversionState(0);
  ApplyModelToHeader(modelIndex, doc.header);
}

int FinishImport(CVRD42KDoc& doc, const ImportSewing& sew, std::vector<int>& messages, int* total) {
  *total = 0;
  if (sew) {
    const int sewn = sew(total);
    if (sewn < 0) {
      messages.push_back(85);  // allocating memory for the computation failed
      *total = 0;
      return -1;
    }
    // Not fatal: the shapes that were sewn still count in the total.
    if (sewn == 1) messages.push_back(68);  // creating the sewing data failed
  }
  IntPoint hi{0, 0}, lo{0, 0};
  doc.GetDataBounds(0, &hi, &lo);
  doc.header.dataMaxPoint = hi;
  doc.header.dataMinPoint = lo;
  doc.header.totalStitchCount = *total;
  return 0;
}

}  // namespace sq5
