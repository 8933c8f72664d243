// Level of detail of the stitch painter: needle drops on one pixel are
// merged into one point of the polyline. The image must be the same pixel
// for pixel as the one drawn point by point, in the copy and the XOR raster
// operations, across the culling chunks of long elements and over a view
// edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPainter>

#include "app/document.h"
#include "app/editor_globals.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/paint_state.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"

namespace {

// The elements painted in `kind` on a patterned background (so that the
// XOR operation shows any pixel drawn twice), with or without merging.
QImage Paint(CVRD42KDoc& doc, int kind, bool merge, int left, int top) {
  QImage image(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, ((x / 3 + y / 5) % 2) != 0 ? qRgb(230, 240, 250) : qRgb(40, 90, 10));
  QPainter painter(&image);
  sq5::SetViewMapping(&painter, left, top);
  sq5::g_MergeDropsOnOnePixel = merge;
  for (CSewing* s : doc.sewingList) DrawSewing(&painter, s, kind);
  sq5::g_MergeDropsOnOnePixel = true;
  painter.end();
  return image;
}

TEST(StitchDetail, MergedDropsDrawTheSameImage) {
  sq5_test::ResetAllState();
  g_Zoom = 1.0;
  g_ShowNeedlePoints = 0;
  CVRD42KDoc doc;
  // Long elements (several culling chunks) wandering around the view and
  // over its edges, one element whose drops are all on one pixel, and one
  // of a single drop.
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {40, 60}, drawtest::DenseMoves(5000, 1)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {150, 100}, drawtest::DenseMoves(3000, 7)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {5, 5}, drawtest::DenseMoves(2000, 42)));
  doc.sewingList.AddTail(
      drawtest::Sewing(kSewNormal, {120, 40}, std::vector<IntPoint>(300, IntPoint{0, 0})));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {200, 150}, {{3, 3}}));
  g_EditDoc = &doc;
  struct View { int left, top; };
  for (const View view : {View{-20, 180}, View{60, 120}}) {
    for (const int kind : {-1, 0, 1, 2, 3}) {
      const QImage merged = Paint(doc, kind, true, view.left, view.top);
      const QImage reference = Paint(doc, kind, false, view.left, view.top);
      EXPECT_TRUE(merged == reference) << "kind " << kind << " view " << view.left;
      // The painters drew something at all.
      EXPECT_FALSE(reference == Paint(doc, 99, false, view.left, view.top)) << "kind " << kind;
    }
  }
  g_EditDoc = nullptr;
}

}  // namespace
