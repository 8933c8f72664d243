// The committed drawing fixture: a small pattern file with a shape, sewing
// elements with a jump and a feed, and commands. The disabled test writes
// it (run with --gtest_also_run_disabled_tests after a format change); the
// other test opens it and checks the picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/paint_state.h"
#include "view/ui/paint_install.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "tests/support/reset_all_state.h"

namespace {

const std::string kFixture = std::string(SQ5_SOURCE_DIR) + "/tests/fixtures/drawing/stitches.sqd";

// Coordinates in machine units, ten times the test canvas so that the
// pattern is large enough to see when the editor opens it. The header is
// that of the model UXM-2516 (0.1 mm, edit area 250 x 160 mm) with a sewing
// pitch of 3 mm and a grid of 1 mm, as the editor writes it.
void BuildFixture(CVRD42KDoc& doc) {
  PatternHeader& h = doc.header;
  std::strcpy(h.seriesName, "UXM");
  std::strcpy(h.modelName, "UXM-2516");
  h.machineType = 15;
  h.resolution = 100;
  h.sewingAreaX = 250000;
  h.sewingAreaY = 160000;
  h.minSewPitch = h.minFeedPitch = 100;
  h.maxSewPitch = h.maxFeedPitch = 12700;
  h.maxSewSpeed = 2800;
  h.pitchNormal = 3000;
  h.feedSpeedDefault = 50;
  h.pitchFeed = 2400;
  h.pitchZigzag = 2000;
  h.widthZigzag = 10000;
  h.pitchSatin = h.pitchTatami = 500;
  h.offsetDistance = h.offsetValue2 = 100;
  h.gridPitch = 1000;
  h.totalStitchCount = 11;  // the needles of the two normal-sewing elements
  h.machineDataCode = 10;
  const int32_t area[4] = {-125000, 80000, 125000, -80000};
  std::memcpy(h.editArea, area, sizeof area);
  h.pitchStaggered = 2000;
  h.widthStaggered = 10000;
  h.cornerRadius = 5000;
  h.activeTensionBase = 35;
  h.activeTensionBaseMax = 100;
  h.pitchHorizontalZigzag = 500;
  doc.shapeList.AddTail(
      drawtest::Shape(kShapePolyline, {{0, 0}, {1200, 0}, {1200, 600}, {0, 600}}));
  doc.sewingList.AddTail(drawtest::Sewing(
      kSewNormal, {0, 0},
      {{0, 0}, {300, 0}, {300, 0}, {300, 0}, {300, 0}, {0, 300}, {0, 300}}));
  doc.sewingList.AddTail(drawtest::Sewing(kSewFeed, {1200, 600}, {{0, 0}, {-600, 200}}));
  doc.sewingList.AddTail(drawtest::Sewing(
      kSewNormal, {600, 800}, {{0, 0}, {-200, 0}, {-200, 0}, {-200, 0}}));
  drawtest::Command(doc, doc.sewingList.GetHead(), 6, kCmdThreadTrim, 0);
  drawtest::Command(doc, doc.sewingList.GetTail(), 3, kCmdStop, 0);
}

TEST(DrawingFixture, DISABLED_WriteFixture) {
  CVRD42KDoc doc;
  BuildFixture(doc);
  ASSERT_EQ(doc.OnSaveDocument(kFixture.c_str()), 1) << doc.LastFailure();
}

TEST(DrawingFixture, OpensAndShowsItsStitches) {
  sq5_test::ResetAllState();
  g_Zoom = 1.0;
  g_NeedleDisplayEmphasis = 0;
  CVRD42KDoc doc;
  ASSERT_EQ(doc.OnOpenDocument(kFixture.c_str()), 1) << doc.LastFailure();
  g_EditDoc = &doc;
  g_Zoom = 0.1;
  RescaleDocumentPoints(&doc, 0);  // also restacks the command marks
  drawtest::Canvas canvas;
  sq5::PaintPatternElements(canvas.painter);
  EXPECT_EQ(canvas.At(15, 0), RGB(0, 0, 0));          // stitch over the shape
  EXPECT_EQ(canvas.At(30, 60), RGB(192, 192, 192));   // the shape's top side
  EXPECT_EQ(canvas.At(120, 45), RGB(0, 0, 0));        // stitch up the right side
  EXPECT_EQ(canvas.At(50, 80), RGB(0, 0, 0));         // last element
  EXPECT_EQ(canvas.At(114, 84), RGB(128, 128, 128));  // the trim's mark
  g_EditDoc = nullptr;
}

}  // namespace
