// Stitch polylines, jump lines and the lines of command marks stepped
// straight into the image: the image must be the same pixel for pixel as the raster
// engine's, for every short polyline shape, next to long segments, over the
// image's edges, for lines solid and dotted, and for dense elements with
// their command marks through the painters in every highlight kind (the XOR
// kind goes to the engine).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "app/document.h"
#include "app/editor_globals.h"
#include "tests/support/reset_all_state.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/paint_state.h"
#include "view/ui/paint_dc.h"
#include "view/ui/marks_paint.h"
#include "view/ui/paint_elements.h"
#include "platform/task_pool.h"
#include "view/view_globals.h"

namespace {

QImage Background(int width, int height) {
  // Made once for each size; each caller draws on a copy of its own.
  static std::map<std::pair<int, int>, QImage> made;
  const auto [it, isNew] = made.try_emplace({width, height});
  if (isNew) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image.setPixel(x, y, ((x / 3 + y / 5) % 2) != 0 ? qRgb(230, 240, 250) : qRgb(40, 90, 10));
    it->second = image;
  }
  return it->second.copy();
}

// View points (y up) drawn as a merged polyline, plotted directly or not.
QImage DrawPoints(const std::vector<IntPoint>& points, int left, int top, bool direct,
                  QImage::Format format = QImage::Format_RGB32, int width = 40, int height = 30,
                  bool dotted = false) {
  QImage image = Background(width, height).convertToFormat(format);
  QPainter painter(&image);
  sq5::SetViewMapping(&painter, left, top);
  painter.setPen(sq5::MakePen(RGB(200, 0, 30), 1, dotted));
  sq5::g_PlotStitchesDirectly = direct;
  sq5::Polyline(&painter, points.data(), int(points.size()), true);
  sq5::g_PlotStitchesDirectly = true;
  painter.end();
  return image;
}

// A random walk from a point in or near a 200x150 image: `least` to
// `least + spread - 1` steps, most to a neighbouring pixel, some of 2
// pixels, repeats and long jumps (the state is the generator's).
std::vector<IntPoint> MixedWalk(uint32_t& state, int least, int spread) {
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  std::vector<IntPoint> points{{int(next() % 240) - 20, int(next() % 190) - 20}};
  const int length = least + int(next() % uint32_t(spread));
  for (int i = 0; i < length; ++i) {
    const uint32_t r = next() % 10;
    const int reach = r < 6 ? 1 : r < 8 ? 2 : r < 9 ? 0 : 25;
    const IntPoint& p = points.back();
    points.push_back({p.x + int(next() % (2 * reach + 1)) - reach,
                      p.y + int(next() % (2 * reach + 1)) - reach});
  }
  return points;
}

// Every polyline of two and three segments of up to 3 pixels each way (with
// repeats), inside the image and across each of its edges.
TEST(DirectPlot, EveryShortPolylineDrawsTheEnginesPixels) {
  struct Place { int left, top; };
  // The middle point inside, then on and over the left, right, bottom and
  // top edges of the 40x30 image.
  const Place places[] = {{-20, 15}, {-1, 15}, {0, 15}, {-39, 15}, {-40, 15},
                          {-20, 29}, {-20, 30}, {-20, 0}, {-20, -1}};
  int compared = 0;
  for (const Place place : places)
    for (int ax = -3; ax <= 3; ++ax)
      for (int ay = -3; ay <= 3; ++ay)
        for (int bx = -3; bx <= 3; ++bx)
          for (int by = -3; by <= 3; ++by) {
            const std::vector<IntPoint> points{{ax, ay}, {0, 0}, {bx, by}};
            const QImage direct = DrawPoints(points, place.left, place.top, true);
            const QImage engine = DrawPoints(points, place.left, place.top, false);
            ASSERT_TRUE(direct == engine) << "(" << ax << "," << ay << ") (0,0) (" << bx << ","
                                          << by << ") at " << place.left << "," << place.top;
            ++compared;
          }
  EXPECT_EQ(compared, 9 * 7 * 7 * 7 * 7);
}

// Every polyline whose middle segments are steps to a neighbouring pixel
// (or repeats), after a first segment of up to 2 pixels each way and before
// a last one in three directions: the joins between such steps (a pixel
// drawn again, a gap filled, a sideways join, a turn back).
TEST(DirectPlot, NeighbourStepsJoinAsTheEngineJoinsThem) {
  const IntPoint lastSteps[] = {{1, 0}, {0, -1}, {-1, 1}};
  int compared = 0;
  for (int ax = -2; ax <= 2; ++ax)
    for (int ay = -2; ay <= 2; ++ay)
      for (int bx = -1; bx <= 1; ++bx)
        for (int by = -1; by <= 1; ++by)
          for (int cx = -1; cx <= 1; ++cx)
            for (int cy = -1; cy <= 1; ++cy)
              for (const IntPoint d : lastSteps) {
                const IntPoint c{bx + cx, by + cy};
                const std::vector<IntPoint> points{{ax, ay}, {0, 0}, {bx, by}, c,
                                                   {c.x + d.x, c.y + d.y}};
                ASSERT_TRUE(DrawPoints(points, -20, 15, true) == DrawPoints(points, -20, 15, false))
                    << "(" << ax << "," << ay << ") (0,0) (" << bx << "," << by << ") +(" << cx
                    << "," << cy << ") +(" << d.x << "," << d.y << ")";
                ++compared;
              }
  EXPECT_EQ(compared, 25 * 81 * 3);
}

// Polylines that end where they start, which the engine draws as closed
// outlines (no caps, the first segment joined to the last): every closed
// polyline of three segments of up to 3 pixels each way, inside the image
// and over each of its edges, and random closed walks solid and dotted,
// some with the closing point repeated.
TEST(DirectPlot, ClosedPolylinesDrawTheEnginesPixels) {
  const IntPoint places[] = {{-20, 15}, {-1, 15}, {0, 15},  {-39, 15}, {-40, 15},
                             {-20, 29}, {-20, 30}, {-20, 0}, {-20, -1}};
  int compared = 0;
  for (const IntPoint place : places)
    for (int ax = -3; ax <= 3; ++ax)
      for (int ay = -3; ay <= 3; ++ay)
        for (int bx = -3; bx <= 3; ++bx)
          for (int by = -3; by <= 3; ++by) {
            const std::vector<IntPoint> points{{ax, ay}, {0, 0}, {bx, by}, {ax, ay}};
            ASSERT_TRUE(DrawPoints(points, place.x, place.y, true) ==
                        DrawPoints(points, place.x, place.y, false))
                << "(" << ax << "," << ay << ") (0,0) (" << bx << "," << by << ") closed at "
                << place.x << "," << place.y;
            ++compared;
          }
  EXPECT_EQ(compared, 9 * 7 * 7 * 7 * 7);
  uint32_t state = 4242;
  for (int walk = 0; walk < 900; ++walk) {
    std::vector<IntPoint> points = MixedWalk(state, 2, 60);
    if (walk % 4 == 1) points.push_back(points.back());
    points.push_back(points.front());
    if (walk % 4 == 3) points.push_back(points.front());
    const bool dotted = walk % 3 == 0;
    ASSERT_TRUE(DrawPoints(points, 0, 150, true, QImage::Format_RGB32, 200, 150, dotted) ==
                DrawPoints(points, 0, 150, false, QImage::Format_RGB32, 200, 150, dotted))
        << "walk " << walk << " dotted " << dotted;
  }
}

// Random walks mixing steps to neighbouring pixels, repeats, 2-pixel steps
// and long jumps, most inside the 200x150 image and some over its edges, in
// the 32-bit formats a view may paint.
TEST(DirectPlot, MixedWalksDrawTheEnginesPixels) {
  uint32_t state = 12345;
  for (const QImage::Format format :
       {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (int walk = 0; walk < 600; ++walk) {
      const std::vector<IntPoint> points = MixedWalk(state, 1, 80);
      const bool dotted = walk % 3 == 0;
      ASSERT_TRUE(DrawPoints(points, 0, 150, true, format, 200, 150, dotted) ==
                  DrawPoints(points, 0, 150, false, format, 200, 150, dotted))
          << "walk " << walk << " format " << int(format) << " dotted " << dotted;
    }
  }
}

// Single lines in every direction up to 28 pixels each way, solid and
// dotted (the jumps), from a point inside the image, and lines reaching far
// out of it.
TEST(DirectPlot, LinesDrawTheEnginesPixels) {
  const auto draw = [](QPoint from, QPoint to, bool dotted, bool direct) {
    QImage image = Background(90, 70);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, -45, 35);
    painter.setPen(sq5::MakePen(RGB(0, 0, 255), 1, dotted));
    sq5::g_PlotStitchesDirectly = direct;
    sq5::PlotLine(&painter, from, to);
    sq5::g_PlotStitchesDirectly = true;
    painter.end();
    return image;
  };
  int compared = 0;
  for (const QPoint from : {QPoint(0, 0), QPoint(-3, 2)})
    for (int x = -28; x <= 28; ++x)
      for (int y = -28; y <= 28; ++y)
        for (const bool dotted : {false, true}) {
          const QPoint to = from + QPoint(x, y);
          ASSERT_TRUE(draw(from, to, dotted, true) == draw(from, to, dotted, false))
              << "to " << to.x() << "," << to.y() << " dotted " << dotted;
          ++compared;
        }
  EXPECT_EQ(compared, 2 * 57 * 57 * 2);
  // Lines of no length on the image's edges, just over them and far out.
  const int big = INT32_MAX, small = INT32_MIN + 1;
  for (const QPoint at : {QPoint(-45, 0), QPoint(44, 0), QPoint(-46, 0), QPoint(45, 0),
                          QPoint(0, 35), QPoint(0, -34), QPoint(0, 36), QPoint(0, -35),
                          QPoint(-45, -34), QPoint(big, big), QPoint(small, small)})
    for (const bool dotted : {false, true})
      EXPECT_TRUE(draw(at, at, dotted, true) == draw(at, at, dotted, false))
          << at.x() << "," << at.y() << " dotted " << dotted;
  // Near the ends of the coordinate range.
  for (const QPoint far : {QPoint(big, 3), QPoint(3, big), QPoint(small, -2), QPoint(-2, small),
                           QPoint(big, big), QPoint(small, big), QPoint(big / 2, -big / 3),
                           QPoint(200000000, 1), QPoint(1, -200000000)})
    for (const bool dotted : {false, true}) {
      EXPECT_TRUE(draw(QPoint(5, -4), far, dotted, true) == draw(QPoint(5, -4), far, dotted, false))
          << far.x() << "," << far.y() << " dotted " << dotted;
      EXPECT_TRUE(draw(far, QPoint(-7, 9), dotted, true) == draw(far, QPoint(-7, 9), dotted, false))
          << far.x() << "," << far.y() << " dotted " << dotted;
    }
  // Far beyond the image on one side or both (cut to it as the engine cuts).
  for (int x = -28; x <= 28; x += 4)
    for (int y = -28; y <= 28; y += 4)
      for (const int far : {7, 1000, 3000000}) {
        const QPoint a(x * far, y * far), b(-y * 3, x * 5 * far);
        ASSERT_TRUE(draw(a, b, true, true) == draw(a, b, true, false)) << x << "," << y << " " << far;
        ASSERT_TRUE(draw(QPoint(1, 2), a, false, true) == draw(QPoint(1, 2), a, false, false))
            << x << "," << y << " " << far;
      }
}

// Long dashed lines inside the image (a jump's, whose pattern repeats along
// the line) in several dash patterns, one and several pixels on in each
// period, in every direction from two starts: the engine's pixels.
TEST(DirectPlot, LongDashedLinesDrawTheEnginesPixels) {
  const QList<qreal> patterns[] = {{1, 1}, {4, 2}, {3, 1, 1, 2}, {1, 3}, {2, 1, 3, 2}};
  for (const QList<qreal>& pattern : patterns) {
    const auto draw = [&pattern](QPoint from, QPoint to, bool direct) {
      QImage image = Background(120, 100);
      QPainter painter(&image);
      sq5::SetViewMapping(&painter, -60, 50);
      QPen pen = sq5::MakePen(RGB(0, 0, 255), 1);
      pen.setDashPattern(pattern);
      painter.setPen(pen);
      sq5::g_PlotStitchesDirectly = direct;
      sq5::PlotLine(&painter, from, to);
      sq5::g_PlotStitchesDirectly = true;
      painter.end();
      return image;
    };
    for (const QPoint from : {QPoint(0, 0), QPoint(-5, 3)})
      for (int x = -45; x <= 45; x += 3)
        for (const int y : {-45, -31, -17, -2, 0, 1, 13, 29, 44}) {
          const QPoint to = from + QPoint(x, y);
          ASSERT_TRUE(draw(from, to, true) == draw(from, to, false))
              << "pattern of " << pattern.size() << " to " << to.x() << "," << to.y();
          ASSERT_TRUE(draw(from, from + QPoint(y, x), true) == draw(from, from + QPoint(y, x), false))
              << "pattern of " << pattern.size() << " to " << from.x() + y << "," << from.y() + x;
        }
  }
}

// Painters the walk must leave to the engine draw the engine's image all
// the same: a thinner or wider pen, a part-transparent colour, a clip, the
// XOR operation, antialiasing, a scaled mapping, a dash offset.
TEST(DirectPlot, OtherPaintersGoToTheEngine) {
  std::vector<IntPoint> points{{3, 4}};
  for (int i = 0; i < 120; ++i)
    points.push_back({points.back().x + (i % 3) - 1 + (i % 17 == 0 ? 9 : 0),
                      points.back().y + (i % 5 == 0 ? 1 : 0) + (i % 23 == 0 ? -6 : 0)});
  struct Setup {
    const char* name;
    void (*apply)(QPainter&);
  };
  const Setup setups[] = {
      {"half-pixel pen", [](QPainter& p) { QPen pen = p.pen(); pen.setWidthF(0.5); p.setPen(pen); }},
      {"wide pen", [](QPainter& p) { p.setPen(sq5::MakePen(RGB(200, 0, 30), 3)); }},
      {"part-transparent", [](QPainter& p) { p.setPen(QPen(QColor(200, 0, 30, 128), 1)); }},
      {"clip", [](QPainter& p) { p.setClipRect(QRect(10, -40, 30, 25)); }},
      {"xor", [](QPainter& p) { sq5::SetRasterOp(&p, R2_NOTXORPEN); }},
      {"antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }},
      {"scaled", [](QPainter& p) { p.scale(1.5, 1.5); }},
      {"dash offset", [](QPainter& p) {
         QPen pen = sq5::MakePen(RGB(200, 0, 30), 1, true);
         pen.setDashOffset(1);
         p.setPen(pen);
       }},
  };
  for (const Setup& setup : setups) {
    const auto draw = [&](bool direct) {
      QImage image = Background(120, 90);
      QPainter painter(&image);
      sq5::SetViewMapping(&painter, -10, 80);
      painter.setPen(sq5::MakePen(RGB(200, 0, 30), 1));
      setup.apply(painter);
      sq5::g_PlotStitchesDirectly = direct;
      sq5::Polyline(&painter, points.data(), int(points.size()), true);
      sq5::PlotLine(&painter, QPoint(0, 0), QPoint(70, -50));
      sq5::g_PlotStitchesDirectly = true;
      painter.end();
      return image;
    };
    EXPECT_TRUE(draw(true) == draw(false)) << setup.name;
  }
}


TEST(DirectPlot, StitchPainterDrawsTheSameImage) {
  sq5_test::ResetAllState();
  g_Zoom = 1.0;
  g_ShowNeedlePoints = 0;
  CVRD42KDoc doc;
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {40, 60}, drawtest::DenseMoves(5000, 3)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {150, 100}, drawtest::DenseMoves(3000, 9)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {5, 5}, drawtest::DenseMoves(2000, 21)));
  // Command marks with their leader lines and raised edges, a chain of
  // three and marks over the image's edges.
  CSewing* first = doc.sewingList.GetHead();
  for (const int needle : {10, 900, 2500, 4999}) {
    drawtest::Command(doc, first, needle, kCmdThreadTrim, 0);
    drawtest::Command(doc, first, needle, kCmdStop, 0);
  }
  drawtest::Command(doc, first, 900, kCmdSewingSpeed, 0);
  g_EditDoc = &doc;
  const auto paint = [&](int kind, bool direct, int left, int top) {
    QImage image = Background(300, 200);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, left, top);
    sq5::g_PlotStitchesDirectly = direct;
    for (CSewing* s : doc.sewingList) DrawSewing(&painter, s, kind);
    DrawAllCommandMarks(&painter, 1);
    if (!doc.commandList.IsEmpty()) DrawCommandMark(&painter, doc.commandList.GetHead(), 0);
    sq5::g_PlotStitchesDirectly = true;
    painter.end();
    return image;
  };
  for (const int left : {-20, 60})
    for (const int kind : {-1, 0, 1, 2, 3})
      EXPECT_TRUE(paint(kind, true, left, 180) == paint(kind, false, left, 180))
          << "kind " << kind << " view " << left;
  g_EditDoc = nullptr;
}

// Random walks solid and dotted, single lines far over the image and the
// band borders, and single pixels, drawn one over another in colours that
// change from plot to plot, collected in a batch and drawn in 1 to 16
// bands on the band threads: the image is the engine's.
TEST(DirectPlot, BandedBatchDrawsTheEnginesPixels) {
  const auto paint = [](bool direct, int bands) {
    uint32_t state = 777;
    const auto next = [&] {
      state = state * 1664525u + 1013904223u;
      return state >> 16;
    };
    QImage image = Background(160, 120);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, -10, 110);
    sq5::g_PlotStitchesDirectly = direct;
    drawtest::SetPlotSplit(bands);
    {
      sq5::DirectPlotBatch batch(&painter);
      for (int plot = 0; plot < 150; ++plot) {
        const bool dotted = plot % 4 == 1;
        painter.setPen(sq5::MakePen(RGB(next() % 256, next() % 256, next() % 256), 1, dotted));
        std::vector<IntPoint> points{{int(next() % 200) - 30, int(next() % 160) - 30}};
        const int length = 1 + int(next() % 120);
        for (int i = 0; i < length; ++i) {
          const uint32_t r = next() % 12;
          const int reach = r < 6 ? 1 : r < 9 ? 3 : r < 10 ? 0 : 60;
          const IntPoint& p = points.back();
          points.push_back({p.x + int(next() % (2 * reach + 1)) - reach,
                            p.y + int(next() % (2 * reach + 1)) - reach});
        }
        if (plot % 5 == 2) {
          sq5::PlotLine(&painter, QPoint(points.front().x, points.front().y),
                        QPoint(points.back().x * (plot % 3 == 0 ? 1000 : 1), points.back().y));
        } else if (plot % 5 == 4) {
          std::vector<QPoint> pixels;
          for (const IntPoint& p : points) pixels.emplace_back(p.x, p.y);
          sq5::PlotPoints(&painter, pixels.data(), int(pixels.size()));
        } else {
          sq5::Polyline(&painter, points.data(), int(points.size()), !dotted || direct);
        }
      }
    }
    sq5::g_PlotStitchesDirectly = true;
    drawtest::SetPlotSplit(0);
    painter.end();
    return image;
  };
  const QImage engine = paint(false, 1);
  // (Below 0: as many layers.)
  for (const int bands : {1, 2, 3, 7, 16, -2, -3, -16})
    EXPECT_TRUE(paint(true, bands) == engine) << bands << " bands";
}

// Zigzag rows over a 200x150 image under SetViewMapping(0, 149), in one
// colour: a batch large enough to be shared out among threads.
void PlotZigzagRows(QPainter* painter, COLORREF colour) {
  painter->setPen(sq5::MakePen(colour, 1));
  for (int row = 2; row < 145; ++row) {
    std::vector<IntPoint> points;
    for (int x = 2; x < 198; ++x) points.push_back({x, row + (x % 2) * 2});
    sq5::Polyline(painter, points.data(), int(points.size()), true);
  }
}

// A batch launched on the task pool (LaunchDirectPlots) while the pool's
// one other thread is held busy, so that its bands wait in the queue: the
// lines collected after it, few enough to be drawn on the calling thread,
// must still come out over it, as from one walk on one thread.
TEST(DirectPlot, LaunchedBatchIsDrawnBeforeWhatFollows) {
  // (In the bands the batch's size picks, and in layers.)
  const auto paint = [](int threads, int split = 0) {
    QImage image = Background(200, 150);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, 0, 149);
    sq5::g_TaskPoolState.threads = threads;
    drawtest::SetPlotSplit(split);
    std::atomic<bool> release{false};
    sq5::TaskGroup busy;
    if (threads > 1) busy.Run([&release] {
      while (!release) std::this_thread::yield();
    });
    {
      sq5::DirectPlotBatch batch(&painter);
      // Zigzag rows over the whole image twice: enough points for bands.
      for (const COLORREF colour : {RGB(200, 0, 30), RGB(20, 160, 60)}) PlotZigzagRows(&painter, colour);
      sq5::LaunchDirectPlots(&painter);
      painter.setPen(sq5::MakePen(RGB(0, 0, 255), 1));
      for (int y = 10; y < 150; y += 20) sq5::PlotLine(&painter, QPoint(1, y), QPoint(198, y + 7));
      sq5::PlotLine(&painter, QPoint(100, 2), QPoint(101, 147));
    }
    release = true;
    busy.Wait();
    sq5::g_TaskPoolState.threads = 0;
    drawtest::SetPlotSplit(0);
    painter.end();
    return image;
  };
  const QImage one = paint(1);
  EXPECT_TRUE(paint(2) == one);
  EXPECT_TRUE(paint(2, -2) == one);
  EXPECT_TRUE(paint(3, -3) == one);
}

// A picture whose pixels under its mask include the value 0 (what a layer
// takes for a pixel not written) stamped between two large polylines, in a
// batch that would be cut into layers: the image of one thread.
TEST(DirectPlot, APictureWritingZeroKeepsItsTurn) {
  std::vector<uint32_t> pixels(20 * 12, 0xff3060a0u);
  std::vector<uint8_t> mask(pixels.size(), 1);
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 0;
  const auto paint = [&](int threads) {
    QImage image = Background(200, 150);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, 0, 149);
    sq5::g_TaskPoolState.threads = threads;
    {
      sq5::DirectPlotBatch batch(&painter);
      for (const COLORREF colour : {RGB(200, 0, 30), RGB(20, 160, 60)}) {
        PlotZigzagRows(&painter, colour);
        sq5::PlotStamp(&painter, &image, 60, 50, pixels.data(), mask.data(), 20, 12);
      }
    }
    sq5::g_TaskPoolState.threads = 0;
    painter.end();
    return image;
  };
  const QImage one = paint(1);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(one.constScanLine(50))[60], 0u);
  EXPECT_TRUE(paint(2) == one);
  EXPECT_TRUE(paint(4) == one);
}

// Moves of a stitch element with steps long enough for the drop dots.
std::vector<IntPoint> StrideMoves(int count, uint32_t seed, IntPoint jump) {
  std::vector<IntPoint> moves{jump};
  uint32_t state = seed;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  while (int(moves.size()) < count) {
    const int reach = next() % 3 == 0 ? 9 : 2;
    moves.push_back({int(next() % (2 * reach + 1)) - reach, int(next() % (2 * reach + 1)) - reach});
  }
  return moves;
}

// Moves of a long element whose chunks of 256 stitches each close on
// themselves: 128 steps out and the same back, over and over.
std::vector<IntPoint> LoopingMoves(int loops, IntPoint jump) {
  std::vector<IntPoint> moves{jump};
  for (int loop = 0; loop < loops; ++loop) {
    std::vector<IntPoint> out;
    for (int k = 0; k < 128; ++k) out.push_back({(k + loop) % 3 == 0 ? 2 : 1, (k + loop) % 5 - 2});
    moves.insert(moves.end(), out.begin(), out.end());
    for (int k = 127; k >= 0; --k) moves.push_back({-out[size_t(k)].x, -out[size_t(k)].y});
  }
  return moves;
}

// The whole stitch layer through DrawAllSewing, which collects the
// elements' stitch lines, jumps and drop dots and draws them in bands:
// dense and sparse elements, jumps across the image, elements over its
// edges, one that closes on itself, long ones whose chunks close on
// themselves inside the image and over its edge, a feed and the needle
// markers between them (drawn by the engine in their order) give the
// engine's image in every number of bands.
TEST(DirectPlot, BandedStitchLayerDrawsTheSameImage) {
  sq5_test::ResetAllState();
  g_Zoom = 1.0;
  CVRD42KDoc doc;
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {40, 60}, drawtest::DenseMoves(5000, 3)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {150, 100}, StrideMoves(3000, 9, {80, -70})));
  doc.sewingList.AddTail(drawtest::Sewing(kSewFeed, {200, 20}, StrideMoves(40, 5, {30, 30})));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {-30, 150}, StrideMoves(2000, 21, {-260, 40})));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {120, 40},
                                          {{0, 60}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}}));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {250, 170}, drawtest::DenseMoves(4000, 33)));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {30, 20}, LoopingMoves(12, {-220, -150})));
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {-90, 120}, LoopingMoves(9, {-120, 100})));
  g_EditDoc = &doc;
  const auto paint = [&](bool direct, int bands, int left) {
    QImage image = Background(300, 200);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, left, 180);
    sq5::g_PlotStitchesDirectly = direct;
    drawtest::SetPlotSplit(bands);
    DrawAllSewing(&painter);
    sq5::g_PlotStitchesDirectly = true;
    drawtest::SetPlotSplit(0);
    painter.end();
    return image;
  };
  for (const int needlePoints : {0, 1}) {
    g_ShowNeedlePoints = needlePoints;
    for (const int left : {-20, 60}) {
      const QImage engine = paint(false, 1, left);
      for (const int bands : {0, 1, 2, 5, 13, -2, -3, -7})
        EXPECT_TRUE(paint(true, bands, left) == engine)
            << bands << " bands, view " << left << ", needle points " << needlePoints;
    }
  }
  g_ShowNeedlePoints = 0;
  g_EditDoc = nullptr;
}

// One long element (more drops than one part of a run is made ready in)
// whose chunks wander over many bands, inside the image and over its
// edges: made ready in parts on the pool's threads, each band walking the
// chunks that cross its rows, or cut into its chunks among layers; the
// engine's image on 1 and 4 threads, in 2 and 9 bands and 2 and 5 layers.
TEST(DirectPlot, ALongElementCrossingTheBandsDrawsTheEnginesImage) {
  sq5_test::ResetAllState();
  g_Zoom = 1.0;
  g_ShowNeedlePoints = 0;
  CVRD42KDoc doc;
  uint32_t state = 99;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  // Short steps drifting up and down over the whole height, and every few
  // steps a spike out and back over tens of rows towards the middle (its
  // segments turn back on each other, across the bands' edges); all inside
  // the image.
  std::vector<IntPoint> moves{{0, 0}};
  IntPoint at{150, 100};
  int down = 1;
  while (moves.size() < 70000) {
    if (at.y > 185) down = -1;
    if (at.y < 15) down = 1;
    const int dx = int(next() % 7) - 3 + (at.x < 20 ? 2 : at.x > 280 ? -2 : 0);
    if (moves.size() % 6 == 5) {
      const int spike = int(20 + next() % 40) * (at.y > 100 ? -1 : 1);
      moves.push_back({dx, spike});
      moves.push_back({int(next() % 3) - 1, -spike + down});
      at = {at.x + moves[moves.size() - 2].x + moves.back().x, at.y + down};
      continue;
    }
    const IntPoint step{dx, down * int(next() % 4)};
    moves.push_back(step);
    at = {at.x + step.x, at.y + step.y};
  }
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {150, 100}, moves));
  // And rows of long flat stitches back and forth (each turns back on the
  // one before, the engine's caps moving its pixels), drifting down and up
  // the image.
  moves = {{0, 0}};
  at = {40, 20};
  down = 1;
  while (moves.size() < 3000) {
    if (at.y > 185) down = -1;
    if (at.y < 15) down = 1;
    const int to = at.x < 150 ? 200 + int(next() % 90) : 10 + int(next() % 90);
    const IntPoint step{to - at.x, down * int(1 + next() % 9)};
    moves.push_back(step);
    at = {at.x + step.x, at.y + step.y};
  }
  doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {40, 20}, moves));
  g_EditDoc = &doc;
  const auto paint = [&](bool direct, int bands, int threads, int left, int top) {
    QImage image = Background(300, 200);
    QPainter painter(&image);
    sq5::SetViewMapping(&painter, left, top);
    sq5::g_PlotStitchesDirectly = direct;
    drawtest::SetPlotSplit(bands);
    sq5::g_TaskPoolState.threads = threads;
    DrawAllSewing(&painter);
    sq5::g_PlotStitchesDirectly = true;
    drawtest::SetPlotSplit(0);
    sq5::g_TaskPoolState.threads = 0;
    painter.end();
    return image;
  };
  // The whole pattern in the image, and the view moved so that its chunks
  // reach over the image's edges (cut as the engine cuts them).
  for (const QPoint view : {QPoint(0, 199), QPoint(-70, 240)}) {
    const QImage engine = paint(false, 1, 1, view.x(), view.y());
    for (const int threads : {1, 4})
      for (const int bands : {2, 9, -2, -5})
        EXPECT_TRUE(paint(true, bands, threads, view.x(), view.y()) == engine)
            << bands << " bands, " << threads << " threads, view " << view.x() << "," << view.y();
  }
  g_EditDoc = nullptr;
}

// The view's canvas filled in bands holds the bytes QImage::fill writes,
// small and large, in every row.
TEST(DirectPlot, BandedFillWritesTheSameBytes) {
  for (const QSize size : {QSize(40, 30), QSize(1920, 1080), QSize(1333, 1001)}) {
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QImage banded(size, QImage::Format_RGB32);
    banded.fill(Qt::black);
    sq5::FillImage(&banded, qRgb(255, 255, 255));
    for (int y = 0; y < size.height(); ++y)
      ASSERT_EQ(std::memcmp(expected.constScanLine(y), banded.constScanLine(y),
                            size_t(size.width()) * 4), 0)
          << size.width() << "x" << size.height() << " row " << y;
  }
}

// The view's canvas copied onto the window's surface: copied in bands it
// gives drawImage's pixels at every shift and surface format, and a painter
// that may not write all of them (a clip, a scale, a surface too small, a
// canvas too small to share out) is left to drawImage.
TEST(DirectPlot, OpaqueImageCopiesAsDrawImageDraws) {
  const QImage canvas = Background(1333, 801);
  struct Case {
    const char* name;
    QImage::Format format;
    QSize surface;
    QPoint shift;
    bool clip, scale, banded;
  };
  const Case cases[] = {
      {"at the origin", QImage::Format_RGB32, QSize(1333, 801), {0, 0}, false, false, true},
      {"shifted", QImage::Format_ARGB32_Premultiplied, QSize(1400, 900), {7, 13}, false, false, true},
      {"onto ARGB32", QImage::Format_ARGB32, QSize(1400, 900), {50, 0}, false, false, true},
      {"clipped", QImage::Format_RGB32, QSize(1400, 900), {3, 4}, true, false, false},
      {"scaled", QImage::Format_RGB32, QSize(1400, 900), {0, 0}, false, true, false},
      {"beyond the surface", QImage::Format_RGB32, QSize(1400, 900), {100, 120}, false, false, false},
      {"onto RGB888", QImage::Format_RGB888, QSize(1400, 900), {1, 1}, false, false, false},
  };
  sq5::g_TaskPoolState.threads = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto paint = [&](bool banded, bool* copied) {
      QImage surface = Background(c.surface.width(), c.surface.height()).convertToFormat(c.format);
      QPainter painter(&surface);
      painter.translate(c.shift);
      if (c.clip) painter.setClipRect(QRect(100, 50, 600, 400));
      if (c.scale) painter.scale(2, 2);
      if (banded) *copied = sq5::DrawOpaqueImage(&painter, canvas);
      else painter.drawImage(0, 0, canvas);
      painter.end();
      return surface;
    };
    bool copied = false;
    const QImage expected = paint(false, nullptr);
    EXPECT_TRUE(paint(true, &copied) == expected);
    EXPECT_EQ(copied, c.banded);
  }
  // A small canvas, and one thread: drawImage.
  QImage small = Background(300, 200);
  QPainter painter(&small);
  EXPECT_FALSE(sq5::DrawOpaqueImage(&painter, Background(100, 100)));
  sq5::g_TaskPoolState.threads = 1;
  EXPECT_FALSE(sq5::DrawOpaqueImage(&painter, Background(1200, 1000)));
  painter.end();
  sq5::g_TaskPoolState.threads = 0;
}

// A widget inside a window drawing a canvas of its size in its paint: the
// window's picture is the one drawImage gives, the widget's offset in the
// window taken into account; a paint that may not write all of it (a hole
// in its region) is left to drawImage.
TEST(DirectPlot, WidgetCanvasCopiesAsDrawImageDraws) {
  class Canvas : public QWidget {
   public:
    Canvas(QWidget* parent, bool banded) : QWidget(parent), banded_(banded) {}
    int copies = 0;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      const QImage canvas = Background(width(), height());
      if (!banded_) painter.drawImage(0, 0, canvas);
      else if (sq5::DrawOpaqueImage(&painter, canvas)) ++copies;
    }

   private:
    bool banded_;
  };
  sq5::g_TaskPoolState.threads = 4;
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    const auto picture = [format](bool banded, const QRegion& part, int* copies) {
      QWidget window;
      window.resize(1350, 950);
      Canvas canvas(&window, banded);
      canvas.setGeometry(23, 41, 1280, 850);
      QImage image = Background(1350, 950).convertToFormat(format);
      window.render(&image, QPoint(), part);
      *copies = canvas.copies;
      return image;
    };
    for (const QRegion& part : {QRegion(), QRegion(0, 0, 1350, 950) - QRegion(300, 300, 50, 50)}) {
      int copies = 0;
      const QImage expected = picture(false, part, &copies);
      EXPECT_TRUE(picture(true, part, &copies) == expected) << format;
      EXPECT_EQ(copies, part.isEmpty() ? 1 : 0) << format;
    }
  }
  sq5::g_TaskPoolState.threads = 0;
}

}  // namespace
