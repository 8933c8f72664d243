// The shape layer's outlines and point markers written straight into the
// view's image: the image must be the raster engine's pixel for pixel, for
// dense and sparse polylines with their point markers, over every edge of
// the image, next to curves the engine draws, in every marker mode, every
// highlight kind (the XOR kind goes to the engine) and every number of
// bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>

#include "app/document.h"
#include "app/editor_globals.h"
#include "tests/support/reset_all_state.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/paint_state.h"
#include "view/ui/paint_dc.h"
#include "platform/task_pool.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_install.h"
#include "view/ui/paint_markers.h"
#include "view/view_globals.h"

namespace shape_plot_test {
namespace {

QImage Background(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, ((x / 3 + y / 5) % 2) != 0 ? qRgb(230, 240, 250) : qRgb(40, 90, 10));
  return image.convertToFormat(format);
}

std::vector<IntPoint> Walk(IntPoint start, int count, int reach, uint32_t seed) {
  std::vector<IntPoint> points{start};
  uint32_t state = seed;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  while (int(points.size()) < count) {
    const IntPoint& p = points.back();
    const int r = next() % 5 == 0 ? 0 : reach;  // repeats on one pixel
    points.push_back({p.x + int(next() % (2 * r + 1)) - r, p.y + int(next() % (2 * r + 1)) - r});
  }
  return points;
}

// Where two images differ: the first few pixels, for the message.
std::string Differences(const QImage& a, const QImage& b) {
  std::string out;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && n++ < 6)
        out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return std::to_string(n) + " pixels differ:" + out;
}

class ShapePlot : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    // Dense and sparse polylines, some reaching over the image's edges, one
    // that closes on itself, one of two points on one pixel, one far out of
    // view, and curves the engine draws between them.
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, Walk({60, 80}, 400, 2, 3)));
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, Walk({150, 100}, 60, 25, 9)));
    doc.shapeList.AddTail(drawtest::Shape(kShapeCircle, {{200, 60}, {230, 90}, {260, 60}}));
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, Walk({2, 3}, 300, 4, 21)));
    doc.shapeList.AddTail(drawtest::Shape(kShapeArc, {{-20, 150}, {30, 200}, {80, 150}}));
    doc.shapeList.AddTail(
        drawtest::Shape(kShapePolyline, {{100, 20}, {140, 20}, {140, 60}, {100, 60}, {100, 20}}));
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, {{120, 120}, {120, 120}}));
    doc.shapeList.AddTail(drawtest::Shape(kShapeOpenSpline, {{20, 20}, {60, 70}, {90, 10}, {130, 50}}));
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, Walk({290, 190}, 200, 6, 33)));
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, {{5000, 5000}, {5100, 5010}}));
    // Markers along every edge of the image at every view below.
    std::vector<IntPoint> rim;
    for (int x = -30; x <= 330; x += 7) rim.push_back({x, (x / 7) % 2 == 0 ? -3 : 203});
    for (int y = -30; y <= 230; y += 5) rim.push_back({(y / 5) % 2 == 0 ? -2 : 302, y});
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, rim));
    g_EditDoc = &doc;
  }
  void TearDown() override {
    g_EditDoc = nullptr;
    sq5_test::ResetAllState();
  }

  // The whole pattern (shapes, stitches, command marks) over a background,
  // under SetViewMapping(-10, 190), written directly on `threads` pool
  // threads or drawn by the engine.
  QImage PaintElements(bool direct, int threads, int split = 0) {
    QImage image = Background(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, -10, 190);
    sq5::g_PlotStitchesDirectly = direct;
    sq5::g_TaskPoolState.threads = threads;
    drawtest::SetPlotSplit(split);
    sq5::PaintPatternElements(painter);
    drawtest::SetPlotSplit(0);
    sq5::g_PlotStitchesDirectly = true;
    sq5::g_TaskPoolState.threads = 0;
    painter.end();
    return image;
  }

  // The shape layer over a background, the shapes in `kind` (1: through
  // DrawAllShapes, which collects them in a batch), written directly into
  // the image in `bands` bands or drawn by the engine.
  QImage Paint(bool direct, int bands, int left, int top, int kind,
               QImage::Format format = QImage::Format_RGB32) {
    QImage image = Background(300, 200, format);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, left, top);
    sq5::g_PlotStitchesDirectly = direct;
    drawtest::SetPlotSplit(bands);
    if (kind == 1) {
      DrawAllShapes(&painter);
    } else {
      for (CShape* shape : doc.shapeList) DrawElement(&painter, shape, nullptr, kind);
    }
    sq5::g_PlotStitchesDirectly = true;
    drawtest::SetPlotSplit(0);
    painter.end();
    return image;
  }

  CVRD42KDoc doc;
};

TEST_F(ShapePlot, ShapeLayerDrawsTheEnginesPixels) {
  struct Mode {
    const char* name;
    int toolState, emphasis, tension;
  };
  const Mode modes[] = {{"plain", 0, 0, 0},
                        {"emphasis (the current pen's markers)", 0, 1, 0},
                        {"needle-point trace", 50, 0, 0},
                        {"needle-point trace with emphasis (dots)", 50, 1, 0},
                        {"colour coding (no markers)", 0, 0, 1}};
  struct View {
    int left, top;
  };
  const View views[] = {{-10, 190}, {0, 200}, {40, 150}, {-40, 230}};
  int compared = 0;
  for (const Mode& mode : modes) {
    g_ToolState = mode.toolState;
    g_NeedleDisplayEmphasis = mode.emphasis;
    g_ShowTensionColours = mode.tension;
    for (const View& v : views) {
      const QImage engine = Paint(false, 1, v.left, v.top, 1);
      for (const int bands : {0, 1, 2, 5, 13, -2, -4}) {
        const QImage direct = Paint(true, bands, v.left, v.top, 1);
        EXPECT_TRUE(direct == engine) << mode.name << ", view " << v.left << "," << v.top << ", "
                                      << bands << " bands; " << Differences(direct, engine);
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 140);
}

// The whole pattern through PaintPatternElements, which draws the shape
// layer in bands on the task pool's threads while it collects the stitch
// layer over it: dense outlines and stitches crossing them, with the
// needle markers the engine draws between the elements (each waits for the
// bands first) or without, and the command marks collected while the
// stitches are drawn: the same image on 1, 2 and 4 threads as the
// engine's.
TEST_F(ShapePlot, ShapeLayerDrawnWhileTheStitchesAreCollected) {
  for (int i = 0; i < 20; ++i)
    doc.shapeList.AddTail(
        drawtest::Shape(kShapePolyline, Walk({60 + 9 * i, 60 + 4 * i}, 2500, 1, 45 + i)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {40, 60}, drawtest::DenseMoves(30000, 3)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {200, 120}, drawtest::DenseMoves(30000, 7)));
  for (int i = 0; i < 40; ++i)
    doc.sewingList.AddTail(
        drawtest::Sewing(kSewNormal, {i * 7, 190 - i * 4}, drawtest::DenseMoves(500, 100 + i)));
  // Command marks over the stitches, drawn while the stitches are.
  for (CSewing* s : doc.sewingList)
    for (const int needle : {3, 250, 480}) drawtest::Command(doc, s, needle, kCmdThreadTrim, 0);
  for (const int needlePoints : {0, 1}) {
    g_ShowNeedlePoints = needlePoints;
    const QImage engine = PaintElements(false, 1);
    // As the batches' sizes pick, and in layers (below 0: as many).
    for (const int threads : {1, 2, 4, -2, -4}) {
      const QImage direct = PaintElements(true, std::abs(threads), std::min(threads, 0));
      EXPECT_TRUE(direct == engine) << threads << " threads, needle points " << needlePoints
                                    << "; " << Differences(direct, engine);
    }
  }
}

// The points of a ring `inset` view units inside the image's edges (300x200
// under SetViewMapping(-10, 190); outside them for a negative inset), one
// every `step` units, left open at its start.
std::vector<IntPoint> EdgeRing(int inset, int step) {
  const int left = -10 + inset, right = 289 - inset, top = 190 - inset, bottom = -9 + inset;
  std::vector<IntPoint> points;
  for (int x = left; x < right; x += step) points.push_back({x, top});
  for (int y = top; y > bottom; y -= step) points.push_back({right, y});
  for (int x = right; x > left; x -= step) points.push_back({x, bottom});
  for (int y = bottom; y < top - step; y += step) points.push_back({left, y});
  return points;
}

// Markers that reach over the image's edges go to the engine in the middle
// of a shape layer large enough for bands: the bands of their rows are
// drawn first and the rest of the layer goes on on the pool's threads
// while the engine draws and more shapes are collected, some of them over
// the same rows. The same image on 1, 2 and 4 threads as the engine's.
TEST_F(ShapePlot, MarkersAtTheEdgesAmongShapesDrawnInBands) {
  for (int i = 0; i < 30; ++i) {
    if (i == 10)
      for (const int inset : {1, 0, -2, 3})
        doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, EdgeRing(inset, 13 + inset)));
    const IntPoint start = i % 3 == 0 ? IntPoint{20 + 8 * i, 186 - (i % 2) * 192}
                                      : IntPoint{60 + 7 * i, 60 + 4 * i};
    doc.shapeList.AddTail(drawtest::Shape(kShapePolyline, Walk(start, 2500, 1, 45 + i)));
  }
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {40, 60}, drawtest::DenseMoves(30000, 3)));
  const QImage engine = PaintElements(false, 1);
  for (const int threads : {1, 2, 4}) {
    const QImage direct = PaintElements(true, threads);
    EXPECT_TRUE(direct == engine) << threads << " threads; " << Differences(direct, engine);
  }
}

// The same with lines of other colours over the markers' rows before and
// after them in one batch, so that a band drawn out of its turn shows:
// lines (blue), markers on every edge (red), lines (green), on 2 and 4
// threads as on one. The pool's threads are held busy, so that the
// launched bands wait in the queue unless the markers' rows draw them.
TEST_F(ShapePlot, MarkersAtTheEdgesKeepTheirTurnAmongTheBands) {
  const std::vector<IntPoint> before = Walk({140, 100}, 60000, 3, 7);
  const std::vector<IntPoint> after = Walk({140, 90}, 60000, 3, 8);
  const std::vector<IntPoint> ring = EdgeRing(1, 5);
  const auto paint = [&](int threads) {
    QImage image = Background(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, -10, 190);
    sq5::g_TaskPoolState.threads = threads;
    std::atomic<bool> release{false};
    sq5::TaskGroup busy;
    for (int i = 1; i < threads; ++i)
      busy.Run([&release] {
        while (!release) std::this_thread::yield();
      });
    {
      sq5::DirectPlotBatch batch(&painter);
      painter.setPen(sq5::MakePen(RGB(0, 0, 255), 1));
      sq5::Polyline(&painter, before.data(), int(before.size()), true);
      painter.setPen(sq5::MakePen(RGB(255, 0, 0), 1));
      EXPECT_TRUE(sq5::PlotPointMarkers(&painter, ring.data(), int(ring.size()),
                                        sq5::VisibleViewRect(&painter)));
      painter.setPen(sq5::MakePen(RGB(0, 160, 0), 1));
      sq5::Polyline(&painter, after.data(), int(after.size()), true);
    }
    release = true;
    busy.Wait();
    sq5::g_TaskPoolState.threads = 0;
    painter.end();
    return image;
  };
  const QImage one = paint(1);
  for (const int threads : {2, 4}) {
    const QImage banded = paint(threads);
    EXPECT_TRUE(banded == one) << threads << " threads; " << Differences(banded, one);
  }
}

// Single shapes drawn outside a batch, in each highlight kind, and into
// images with an alpha channel.
TEST_F(ShapePlot, SingleShapesInEveryKindDrawTheEnginesPixels) {
  for (const int kind : {-1, 0, 2, 3})
    EXPECT_TRUE(Paint(true, 0, -10, 190, kind) == Paint(false, 1, -10, 190, kind)) << "kind " << kind;
  for (const QImage::Format format :
       {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
    EXPECT_TRUE(Paint(true, 0, 0, 200, 1, format) == Paint(false, 1, 0, 200, 1, format))
        << "format " << int(format);
}

// The markers go to the engine where their pixels would not be the
// engine's: a thick pen (the range check's), or a mapping that is not the
// view's.
TEST_F(ShapePlot, OtherPensAndMappingsGoToTheEngine) {
  const auto paint = [&](bool direct, bool thick, bool unflipped) {
    QImage image = Background(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    if (unflipped)
      painter.setTransform(QTransform::fromTranslate(10, 10));
    else
      sq5::SetViewMapping(&painter, -10, 190);
    sq5::g_PlotStitchesDirectly = direct;
    for (CShape* shape : doc.shapeList) {
      if (thick)
        PaintShapeByKind(&painter, shape);
      else
        DrawElement(&painter, shape, nullptr, 1);
    }
    sq5::g_PlotStitchesDirectly = true;
    painter.end();
    return image;
  };
  EXPECT_TRUE(paint(true, true, false) == paint(false, true, false));
  EXPECT_TRUE(paint(true, false, true) == paint(false, false, true));
  QImage image = Background(300, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  EXPECT_FALSE(sq5::PlotsDirectly(&painter));  // no view mapping
  sq5::SetViewMapping(&painter, 0, 200);
  painter.setPen(sq5::MakePen(RGB(0, 0, 255), 1));
  EXPECT_TRUE(sq5::PlotsDirectly(&painter));
  painter.setPen(sq5::MakePen(RGB(0, 0, 255), 1, true));
  EXPECT_FALSE(sq5::PlotsDirectly(&painter));  // dotted
  painter.setPen(sq5::MakePen(RGB(0, 0, 255), 7));
  EXPECT_FALSE(sq5::PlotsDirectly(&painter));
}

}  // namespace

}  // namespace shape_plot_test
