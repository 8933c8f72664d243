// Command marks copied from a picture of their box and letter against the
// engine drawing them: the images are compared pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPainter>

#include "app/editor_globals.h"
#include "tests/support/reset_all_state.h"
#include "tests/view_paint/drawing_fixture.h"
#include "view/marks.h"
#include "view/ui/marks_paint.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/view_globals.h"

namespace {

// A background that shows any stray or blended pixel: fine stripes of two
// colours and a few transparent pixels for the formats with alpha.
QImage Background(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, ((x / 3 + y / 2) % 5) == 0   ? qRgba(0, 0, 0, 0)
                           : ((x + y) % 2) != 0         ? qRgb(230, 240, 250)
                                                        : qRgb(40, 90, 10));
  return image.convertToFormat(format);
}

class MarkStamp : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    g_ActiveLayer = 1;
    g_CorrectionPointMode = 0;
  }
  void TearDown() override {
    sq5::g_StampCommandMarks = true;
    g_EditDoc = nullptr;
  }
};

// Every kind with a mark in both highlight modes, in the three 32-bit
// formats, y up and y down, inside the image and over each of its edges
// and corners: a mark copied from its picture is the engine's mark.
TEST_F(MarkStamp, EveryLetterAndHighlightIsTheEnginesMark) {
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                    QImage::Format_ARGB32};
  // View points of the marks for a 60x50 image shifted by (-10, 40).
  const IntPoint places[] = {{20, 15}, {-10, 15}, {-4, 15}, {49, 15},  {55, 15}, {20, 40},
                             {20, 46}, {20, -9},  {20, -4}, {-10, 40}, {49, -9}, {1, 1}};
  int stamped = 0, tried = 0;
  for (const QImage::Format format : formats)
    for (const int ySign : {-1, 1})
      for (int kind = 0; kind <= 30; ++kind) {
        const char* letter = sq5::CommandMarkLetter(kind);
        if (letter == nullptr) continue;
        for (const int normal : {1, 0}) {
          const auto paint = [&](bool stamp) {
            QImage image = Background(60, 50, format);
            QPainter painter(&image);
            painter.setTransform(QTransform(1, 0, 0, ySign, 10, ySign < 0 ? 40 : 0));
            sq5::g_StampCommandMarks = stamp;
            for (const IntPoint& at : places) {
              CMachine c;
              c.kind = uint8_t(kind);
              c.markPoint = at;
              DrawCommandMark(&painter, &c, normal);
            }
            painter.end();
            return image;
          };
          const QImage engine = paint(false);
          ASSERT_TRUE(paint(true) == engine)
              << "kind " << kind << " normal " << normal << " format " << int(format) << " y "
              << ySign;
        }
        QImage image = Background(60, 50, format);
        QPainter painter(&image);
        painter.setTransform(QTransform(1, 0, 0, ySign, 10, 0));
        // y up (the view): the letter stays inside its box and is copied;
        // y down it hangs below the box over the image and is not.
        tried += ySign < 0 ? 1 : 0;
        if (StampCommandBox(&painter, 20, 20, letter, RGB(128, 128, 128))) stamped += ySign < 0 ? 1 : 100;
      }
  EXPECT_EQ(stamped, tried);
}

// Where a copy could differ (a clip, a scaled or turned mapping,
// transparency, XOR, a fractional shift), nothing is copied and the engine
// draws the mark.
TEST_F(MarkStamp, ClipMappingsAndTransparencyGoToTheEngine) {
  struct Case {
    const char* name;
    void (*setUp)(QPainter*);
  };
  const Case cases[] = {
      {"clip", [](QPainter* p) { p->setClipRect(QRect(12, 10, 30, 20)); }},
      {"scale", [](QPainter* p) { p->scale(2, 2); }},
      {"rotation", [](QPainter* p) { p->rotate(30); }},
      {"opacity", [](QPainter* p) { p->setOpacity(0.5); }},
      {"fraction", [](QPainter* p) { p->translate(0.5, 0.25); }},
      {"window", [](QPainter* p) { p->setWindow(QRect(0, 0, 30, 25)); }},
  };
  for (const Case& c : cases) {
    const auto paint = [&](bool stamp, bool* copied) {
      QImage image = Background(60, 50, QImage::Format_RGB32);
      QPainter painter(&image);
      sq5::SetViewMapping(&painter, -10, 40);
      c.setUp(&painter);
      sq5::g_StampCommandMarks = stamp;
      const QImage before = image.copy();
      *copied = StampCommandBox(&painter, 20, 20, "E", RGB(255, 0, 0));
      EXPECT_TRUE(image == before) << c.name << ": a refused copy drew";
      CMachine m;
      m.kind = kCmdThreadTrim;
      m.markPoint = {20, 20};
      DrawCommandMark(&painter, &m, 0);
      painter.end();
      return image;
    };
    bool copied = true, ignored = false;
    EXPECT_TRUE(paint(true, &copied) == paint(false, &ignored)) << c.name;
    EXPECT_FALSE(copied) << c.name;
  }
  QImage image = Background(60, 50, QImage::Format_RGB32);
  QPainter painter(&image);
  sq5::SetRasterOp(&painter, R2_NOTXORPEN);
  EXPECT_FALSE(StampCommandBox(&painter, 20, 20, "E", RGB(255, 0, 0)));
}

// All marks of patterns over stitches, at several zooms and views, with
// chains and leader lines, marks beyond the image's edges, the highlighted
// chain and the position mark, under the view's render hints and with
// antialiasing on: the same image with copying on and off, and with the
// copies and lines drawn in bands (boxes across the bands' borders).
TEST_F(MarkStamp, AllMarksOfAPatternAreTheEnginesMarks) {
  const uint8_t kinds[] = {kCmdThreadTrim, kCmdStop,       kCmdSewingSpeed, kCmdSecondOrigin,
                           kCmdMark1,      kCmdMark2,      kCmdColourChange, kCmdOption2,
                           kCmdFeedSpeed,  kCmdKnifeCorner};
  for (const int scale : {1, 2, 5}) {
    CVRD42KDoc doc;
    std::vector<IntPoint> moves = drawtest::DenseMoves(3000, 11);
    for (IntPoint& m : moves) m = {m.x * scale, m.y * scale};
    doc.sewingList.AddTail(drawtest::Sewing(kSewNormal, {10, 20}, moves));
    CSewing* s = doc.sewingList.GetHead();
    int k = 0;
    for (const int needle : {0, 150, 700, 1400, 2100, 2999})
      for (int n = 0; n <= needle % 3; ++n)
        drawtest::Command(doc, s, needle, kinds[k++ % std::size(kinds)], 0);
    g_EditDoc = &doc;
    for (const bool antialiased : {false, true})
      for (const int left : {-30, 40, 200}) {
        const auto paint = [&](bool stamp, int bands) {
          QImage image = Background(320, 200, QImage::Format_RGB32);
          QPainter painter(&image);
          sq5::SetViewMapping(&painter, left, 180);
          painter.setRenderHint(QPainter::Antialiasing, antialiased);
          sq5::g_StampCommandMarks = stamp;
          drawtest::SetPlotSplit(bands);
          for (CSewing* e : doc.sewingList) DrawSewing(&painter, e, 1);
          DrawAllCommandMarks(&painter, 1);
          DrawCommandMarkChain(&painter, doc.commandList.GetHead(), 0);
          drawtest::SetPlotSplit(0);
          painter.end();
          return image;
        };
        const QImage engine = paint(false, 1);
        for (const int bands : {0, 1, 2, 7, -2, -5})
          EXPECT_TRUE(paint(true, bands) == engine)
              << "scale " << scale << " view " << left << " antialiased " << antialiased << ", "
              << bands << " bands";
      }
    g_EditDoc = nullptr;
  }
}

}  // namespace
