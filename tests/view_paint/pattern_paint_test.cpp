// Drawing of shapes, sewing elements, feeds, needle-point markers, the
// highlight kinds, neighbours, colour coding and the range check, on fixture
// patterns saved and opened as files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/paint_state.h"
#include "view/ui/editing_window.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
#include "view/ui/paint_install.h"
#include "view/ui/view_painters.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"

using drawtest::Canvas;
using drawtest::Sewing;
using drawtest::Shape;

namespace {

class PatternPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    g_NeedleDisplayEmphasis = 0;
    g_ActiveLayer = 1;
    g_LayerOffsetRemoved = 0;
  }
  void TearDown() override {
    g_EditDoc = nullptr;
    g_Layer1Doc = nullptr;
  }
  // Saves `doc` as a pattern file, opens it into doc_ and makes it the edit
  // document.
  void Open(CVRD42KDoc& doc, const char* name) {
    const std::string path = std::string(SQ5_BINARY_DIR) + "/view_paint_" + name + ".sqd";
    ASSERT_TRUE(drawtest::RoundTrip(doc, path, doc_)) << doc.LastFailure() << doc_.LastFailure();
    std::remove(path.c_str());
    g_EditDoc = g_Layer1Doc = &doc_;
  }
  CSewing* SewingAt(int i) { return doc_.sewingList.GetAt(doc_.sewingList.FindIndex(i)); }

  CVRD42KDoc doc_;
};

// Three normal elements in a row with a jump between the first two, and a
// polyline shape above them.
void ThreeElements(CVRD42KDoc& doc) {
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {20, 0}, {20, 0}, {20, 0}}));
  doc.sewingList.AddTail(Sewing(kSewNormal, {100, 0}, {{40, 0}, {20, 0}, {20, 0}}));
  doc.sewingList.AddTail(Sewing(kSewNormal, {160, 0}, {{20, 0}, {20, 0}, {20, 0}}));
  doc.shapeList.AddTail(Shape(kShapePolyline, {{0, 100}, {100, 100}, {100, 150}}));
}

TEST_F(PatternPaint, HighlightKindsDrawInTheirColours) {
  CVRD42KDoc doc;
  ThreeElements(doc);
  Open(doc, "kinds");
  struct Case { int kind; uint32_t sewing; uint32_t shape; };
  const Case cases[] = {{0, RGB(255, 0, 0), RGB(0, 0, 255)},
                        {1, RGB(0, 0, 0), RGB(192, 192, 192)},
                        {2, RGB(192, 192, 0), RGB(192, 192, 0)},
                        {3, RGB(0, 255, 0), RGB(0, 255, 0)}};
  for (const Case& c : cases) {
    Canvas canvas;
    DrawSewing(&canvas.painter, SewingAt(0), c.kind);
    DrawElement(&canvas.painter, doc_.shapeList.GetHead(), nullptr, c.kind);
    EXPECT_EQ(canvas.At(10, 0), c.sewing) << "kind " << c.kind;
    EXPECT_EQ(canvas.At(50, 100), c.shape) << "kind " << c.kind;
  }
  Canvas none;  // kinds outside -1..3 draw nothing
  DrawSewing(&none.painter, SewingAt(0), 7);
  EXPECT_EQ(none.At(10, 0), RGB(255, 255, 255));
}

TEST_F(PatternPaint, WhiteDotsOnlyAtDropsOfVisibleStitches) {
  CVRD42KDoc doc;
  // Stitches of 3, 2 and 3 pixels.
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {3, 0}, {2, 0}, {3, 0}}));
  Open(doc, "dots");
  Canvas canvas;
  DrawSewing(&canvas.painter, SewingAt(0), 1);
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));  // drop before a 3-pixel stitch
  EXPECT_EQ(canvas.At(3, 0), RGB(0, 0, 0));        // before a 2-pixel stitch: no dot
  EXPECT_EQ(canvas.At(5, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(8, 0), RGB(0, 0, 0));        // the last needle point: no dot
}

TEST_F(PatternPaint, JumpsAreDottedBlueAndFeedsFollowTheirKind) {
  CVRD42KDoc doc;
  ThreeElements(doc);
  doc.sewingList.AddTail(Sewing(kSewFeed, {0, -40}, {{-200, -40}, {100, 0}}));  // from (200, 0)
  Open(doc, "jumps");
  Canvas canvas;
  DrawSewing(&canvas.painter, SewingAt(1), 1);
  int blue = 0, white = 0;
  for (int x = 62; x < 98; ++x) {
    const uint32_t c = canvas.At(x, 0);
    blue += c == RGB(0, 0, 255);
    white += c == RGB(255, 255, 255);
  }
  EXPECT_GT(blue, 10);
  EXPECT_GT(white, 10);
  struct Case { int kind; uint32_t colour; };
  for (const Case c : {Case{0, RGB(255, 0, 0)}, Case{1, RGB(0, 0, 255)}, Case{3, RGB(0, 255, 0)}}) {
    Canvas feed;
    PaintFeedElement(&feed.painter, SewingAt(3), c.kind);
    int hits = 0;
    for (int x = 10; x < 90; ++x) hits += feed.At(x, -40) == c.colour;
    EXPECT_GT(hits, 20) << "kind " << c.kind;
    EXPECT_LT(hits, 70) << "kind " << c.kind;  // dotted, not solid
  }
}

TEST_F(PatternPaint, NeedlePointMarkersFollowTheSwitch) {
  CVRD42KDoc doc;
  ThreeElements(doc);
  Open(doc, "markers");
  Canvas off;
  DrawAllSewing(&off.painter);
  EXPECT_EQ(off.At(20, 2), RGB(255, 255, 255));
  g_ShowNeedlePoints = 1;
  Canvas on;
  DrawAllSewing(&on.painter);
  EXPECT_EQ(on.At(20, 2), RGB(0, 0, 0));  // the marker's vertical line
  EXPECT_EQ(on.At(20, -2), RGB(0, 0, 0));
  g_ShowTensionColours = 1;  // colour coding hides the markers
  Canvas coded;
  DrawAllSewing(&coded.painter);
  EXPECT_EQ(coded.At(20, 2), RGB(255, 255, 255));
}

TEST_F(PatternPaint, RubberBandDrawnTwiceLeavesTheImage) {
  CVRD42KDoc doc;
  ThreeElements(doc);
  Open(doc, "xor");
  g_ShowNeedlePoints = 1;
  Canvas canvas;
  DrawAllShapes(&canvas.painter);
  DrawAllSewing(&canvas.painter);
  const QImage before = canvas.image.copy();
  DrawSewing(&canvas.painter, SewingAt(1), -1);
  DrawElement(&canvas.painter, doc_.shapeList.GetHead(), nullptr, -1);
  EXPECT_NE(canvas.image, before);
  DrawSewing(&canvas.painter, SewingAt(1), -1);
  DrawElement(&canvas.painter, doc_.shapeList.GetHead(), nullptr, -1);
  EXPECT_EQ(canvas.image, before);
}

TEST_F(PatternPaint, CurrentElementOverNeighboursAndBack) {
  CVRD42KDoc doc;
  ThreeElements(doc);
  Open(doc, "neighbours");
  Canvas canvas;
  DrawAllSewing(&canvas.painter);
  g_CurElementKind = 2;
  g_CurSewingPos = doc_.sewingList.FindIndex(1);
  DrawSelection(&canvas.painter, 0);
  EXPECT_EQ(canvas.At(10, 0), RGB(192, 192, 0));
  EXPECT_EQ(canvas.At(130, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(170, 0), RGB(0, 255, 0));
  EXPECT_EQ(g_SewingRepaintList.size(), 2u);
  // The last element is deleted meanwhile: it is skipped, the rest restored.
  CSewing* last = doc_.sewingList.RemoveTail();
  RestoreRepaintLists(&canvas.painter);
  EXPECT_EQ(canvas.At(10, 0), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(170, 0), RGB(0, 255, 0));
  EXPECT_TRUE(g_SewingRepaintList.empty());
  delete last->attribute;
  delete last;
}

TEST_F(PatternPaint, EmptyElementsDrawNothing) {
  CVRD42KDoc doc;
  Open(doc, "empty");
  CShape* one = Shape(kShapePolyline, {{10, 10}});
  CPntShape* none = NewPntShape();
  CSewing* zero = NewSewing();
  zero->kind = kSewNormal;
  Canvas canvas;
  const QImage before = canvas.image.copy();
  DrawElement(&canvas.painter, one, nullptr, 1);
  DrawElement(&canvas.painter, nullptr, none, 1);
  DrawSewing(&canvas.painter, zero, 1);
  EXPECT_EQ(canvas.image, before);
  delete one;
  delete none;
  delete zero;
}

TEST_F(PatternPaint, ColourBandsFollowTheRunningTension) {
  CVRD42KDoc doc;
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {30, 0}, {30, 0}, {30, 0}}));
  doc.sewingList.AddTail(Sewing(kSewFeed, {90, 0}, {{0, 0}, {30, 0}}));
  doc.sewingList.AddTail(Sewing(kSewNormal, {120, 0}, {{0, 0}, {30, 0}}));
  drawtest::Command(doc, doc.sewingList.GetHead(), 1, kCmdActiveTension, 10);
  drawtest::Command(doc, doc.sewingList.GetAt(doc.sewingList.FindIndex(1)), 0,
                    kCmdActiveTension, 100);
  Open(doc, "bands");
  g_ActiveTensionBase = 5;
  for (ColourBand& b : g_ColourBandAt) b = {1000, 999, 0};
  g_ColourBandAt[0] = {0, 10, RGB(255, 0, 0)};
  g_ColourBandAt[1] = {11, 20, RGB(0, 0, 255)};
  Canvas canvas;
  DrawValueColourCoding(&canvas.painter, 0);
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));   // reference 5
  EXPECT_EQ(canvas.At(30, 0), RGB(255, 0, 0));  // the command's own point
  EXPECT_EQ(canvas.At(60, 0), RGB(0, 0, 255));  // 15 from the next point on
  EXPECT_EQ(canvas.At(120, 0), RGB(0, 0, 0));   // the feed set 105: no band, black
  EXPECT_EQ(canvas.At(105, 0), RGB(255, 255, 255));  // feeds are not painted
}

TEST_F(PatternPaint, RangeCheckMarksJumpsBeyondTheLimit) {
  for (int jump : {16383, 16384}) {
    CVRD42KDoc doc;
    doc.sewingList.AddTail(Sewing(kSewNormal, {-jump + 100, 0}, {{-jump + 100, 0}, {10, 0}}));
    doc.sewingList.AddTail(Sewing(kSewNormal, {110, 0}, {{jump, 0}, {10, 0}}));
    Open(doc, "range");
    Canvas canvas;
    DrawRangeCheckMarks(&canvas.painter);
    const bool marked = canvas.At(50, 0) == RGB(160, 160, 160);
    EXPECT_EQ(marked, jump > 16383) << jump;
    doc_.DeleteContents();
  }
}

TEST_F(PatternPaint, ArcShapesOfManyPointsDrawWhole) {
  // 601 points: 300 half-circle arcs along x; the last lies far beyond a
  // 513-point buffer.
  std::vector<IntPoint> pts;
  for (int k = 0; k < 300; ++k) {
    const int x = -60 + k * 1;
    pts.push_back({x * 20, 0});
    pts.push_back({x * 20 + 10, 10});
  }
  pts.push_back({(-60 + 300) * 20, 0});
  CShape* arc = Shape(kShapeArc, pts);
  CVRD42KDoc doc;
  doc.shapeList.AddTail(arc);
  Open(doc, "arc");
  Canvas canvas;
  canvas.painter.setTransform(QTransform(1, 0, 0, -1, -(4600 - 50), 250));
  DrawAllShapes(&canvas.painter);
  // The last arc's top (4790, 10) maps to device (290, 240).
  const QRgb c = canvas.image.pixel(4790 - 4550, 250 - 10);
  EXPECT_EQ(c & 0xFFFFFF, 0xC0C0C0u);
}

TEST_F(PatternPaint, ViewPaintStagesDrawThePatternInOrder) {
  CVRD42KDoc doc;
  ThreeElements(doc);
  drawtest::Command(doc, doc.sewingList.GetHead(), 1, kCmdThreadTrim, 0);
  Open(doc, "stages");
  sq5::InstallPatternPainters();
  g_CurElementKind = 2;
  g_CurSewingPos = doc_.sewingList.FindIndex(1);
  g_ShowRangeCheck = 1;
  Canvas canvas;
  sq5::RunPaintStages(canvas.painter, false);
  EXPECT_EQ(canvas.At(10, 0), RGB(192, 192, 0));   // previous neighbour
  EXPECT_EQ(canvas.At(130, 0), RGB(255, 0, 0));    // current element over all
  EXPECT_EQ(canvas.At(170, 0), RGB(0, 255, 0));    // next neighbour
  EXPECT_EQ(canvas.At(14, 24), RGB(128, 128, 128));  // the trim's mark
}

// The pattern's pass leaves out the current element, which the selection
// draws again over all its own pixels: the image is the same as with the
// element drawn in both, wherever it lies among crossing elements, with
// needle points shown or not, with command marks over it.
TEST_F(PatternPaint, TheCurrentElementDrawnOnceGivesTheSameImage) {
  CVRD42KDoc doc;
  for (int i = 0; i < 5; ++i)
    doc.sewingList.AddTail(
        Sewing(kSewNormal, {10 + 40 * i, 20 + 15 * i}, drawtest::DenseMoves(600, uint32_t(7 + i))));
  doc.sewingList.AddTail(Sewing(kSewFeed, {300, 40}, {{0, 0}, {-20, 30}, {-20, 30}}));
  drawtest::Command(doc, doc.sewingList.GetHead(), 300, kCmdThreadTrim, 0);
  drawtest::Command(doc, doc.sewingList.GetAt(doc.sewingList.FindIndex(2)), 100, kCmdStop, 0);
  Open(doc, "current_once");
  const auto paint = [](bool once) {
    // (The neighbours highlighted by a paint before are not redrawn.)
    g_SewingRepaintList.clear();
    Canvas canvas;
    if (once) {
      sq5::PaintPatternElements(canvas.painter);
    } else {
      {
        sq5::DirectPlotBatch batch(&canvas.painter);
        DrawAllShapes(&canvas.painter);
        DrawAllPointShapes(&canvas.painter);
        DrawAllSewing(&canvas.painter);
        DrawAllCommandMarks(&canvas.painter, 1);
      }
      DrawSelection(&canvas.painter, 0);
      sq5::PaintSelection(canvas.painter);
    }
    canvas.painter.end();
    return canvas.image;
  };
  for (const int needlePoints : {0, 1})
    for (const int current : {0, 2, 4, 5}) {
      g_ShowNeedlePoints = needlePoints;
      g_CurElementKind = 2;
      g_CurSewingPos = doc_.sewingList.FindIndex(current);
      EXPECT_TRUE(paint(true) == paint(false)) << "current " << current << ", needle points " << needlePoints;
    }
  g_ShowNeedlePoints = 0;
}

TEST_F(PatternPaint, BatchedNeedleMarkersMatchSingleOnes) {
  const std::vector<IntPoint> pts{{0, 0}, {3, 1}, {40, -20}, {41, -20}, {200, 100}};
  Canvas batched, single;
  for (Canvas* c : {&batched, &single}) c->painter.setPen(sq5::MakePen(RGB(0, 0, 0), 1));
  sq5::DrawNeedleMarkerRun(&batched.painter, nullptr, pts.data(), int(pts.size()),
                           sq5::VisibleViewRect(&batched.painter));
  for (const IntPoint& p : pts) DrawNeedlePointMarker(&single.painter, p.x, p.y, nullptr, 0);
  EXPECT_EQ(batched.image, single.image);
}

}  // namespace
