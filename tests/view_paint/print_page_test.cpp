// Printing: the page size and scale rules, the grid that is too fine to
// print, the command marks chosen by the print flags, a fixture printed
// to PDF and rendered with pdftoppm to check where the pattern lands, and
// the page drawn on a thread of its own for the preview, stopped by Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "view/ui/print_job.h"
#include "view/ui/print_page.h"
#include "view/ui/print_preview.h"
#include "view/view_globals.h"

namespace {

class PrintPage : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = g_PatternSettings;
    for (int i = 0; i < kMcnPrintFlagCount; ++i) savedFlags_[i] = g_McnPrintFlags[i];
    PatternSettings& s = g_PatternSettings;
    s.paperSize = 9;
    s.orientation = 1;  // portrait A4: 2100 x 2970
    for (int& m : s.margins) m = 10;
    s.printFlags[0] = 0;  // no axes
    s.printFlags[1] = 0;  // no edit-area frame
    s.printFlags[2] = 0;
    s.printFlags[3] = 1;
    s.printFlags[4] = 0;  // no header
    s.sewingLineWidth = 4;
    s.shapeLineWidth = 1;
    s.gridPrinted = 0;
    s.gridPrintInterval = 100;
    g_Resolution = 100;
    g_Zoom = 1.0;
    g_EditDoc = &doc;
    g_ActiveLayer = 1;
    g_PreviewState = 0;
    for (int& f : g_McnPrintFlags) f = 0;
  }
  void TearDown() override {
    g_PatternSettings = savedSettings_;
    for (int i = 0; i < kMcnPrintFlagCount; ++i) g_McnPrintFlags[i] = savedFlags_[i];
    g_EditDoc = nullptr;
    g_Zoom = 0.0;
  }
  CSewing* AddLine(IntPoint a, IntPoint b) {
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    s->startPoint = a;
    s->endPoint = b;
    s->steps = {a, {b.x - a.x, b.y - a.y}};
    s->displayPoints = {a, b};
    s->needleCount = 2;
    s->minPoint = {std::min(a.x, b.x), std::min(a.y, b.y)};
    s->maxPoint = {std::max(a.x, b.x), std::max(a.y, b.y)};
    doc.sewingList.AddTail(s);
    return s;
  }
  // The page drawn on an image of 1 pixel per 0.5 mm.
  QImage Render() {
    QImage image(420, 594, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    sq5::PrintPattern(painter, 0.2);
    return image;
  }
  static int DarkIn(const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
      for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
  }

  CVRD42KDoc doc;
  PatternSettings savedSettings_{};
  int savedFlags_[kMcnPrintFlagCount] = {};
};

TEST_F(PrintPage, PaperAndScale) {
  int w = 0, h = 0;
  sq5::PrintPageSize(8, 1, &w, &h);
  EXPECT_EQ(w, 2970);
  EXPECT_EQ(h, 4200);
  sq5::PrintPageSize(12, 2, &w, &h);
  EXPECT_EQ(w, 3540);
  EXPECT_EQ(h, 2500);
  sq5::PrintPageSize(77, 1, &w, &h);  // an unknown code prints on A4
  EXPECT_EQ(w, 2100);
  EXPECT_EQ(h, 2970);
  EXPECT_DOUBLE_EQ(sq5::PrintScaleFor(1900, 2770, 1000, 500), 0.985 * 1.9);
  // A horizontal line takes its scale from its width alone; nothing at all
  // prints at a fixed scale instead of dividing by zero.
  EXPECT_DOUBLE_EQ(sq5::PrintScaleFor(1900, 2770, 1000, 0), 0.985 * 1.9);
  EXPECT_DOUBLE_EQ(sq5::PrintScaleFor(1900, 2770, 0, 0), 1.0);
  // A 1 mm grid at 0.04 paper units per 0.01 mm step: 0.4 mm, not printed.
  EXPECT_LT(sq5::PrintGridStep(10, 0.4, 100), 5.0);
  EXPECT_GE(sq5::PrintGridStep(10, 0.5, 100), 5.0);
}

TEST_F(PrintPage, ALineIsFittedAndCentred) {
  AddLine({-1000, 0}, {1000, 0});
  const QImage image = Render();
  // Printable width 2100 - 200 = 1900 units, 0.985 of it: the line spans
  // 1871.5 units (374 pixels) centred on the page, at half its height.
  EXPECT_NEAR(g_PrintScale, 0.985 * 1900 / 2000, 1e-9);
  const int mid = image.height() / 2;
  EXPECT_GT(DarkIn(image, QRect(30, mid - 3, 5, 7)), 0);
  EXPECT_GT(DarkIn(image, QRect(385, mid - 3, 5, 7)), 0);
  EXPECT_EQ(DarkIn(image, QRect(0, mid - 3, 20, 7)), 0);
  EXPECT_EQ(DarkIn(image, QRect(400, mid - 3, 20, 7)), 0);
}

// Settings and steps no dialog lets through (a damaged pattern in memory)
// print without an out-of-range conversion or an overflowing sum, which
// the sanitizer build stops at: margins beyond the page, a needle step of
// two thousand million units.
TEST_F(PrintPage, AbsurdMarginsAndStepsPrintWithoutOverflow) {
  for (int& m : g_PatternSettings.margins) m = 419430400;
  g_PatternSettings.printFlags[4] = 1;
  CSewing* line = AddLine({0, 0}, {1000, 0});
  line->steps[1] = {-1912602624, 0};
  line->displayPoints[1] = {-1912602624, 0};
  line->minPoint = {-1912602624, 0};
  (void)Render();
  g_PatternSettings.margins[0] = -419430400;
  (void)Render();
}

TEST_F(PrintPage, CommandMarksFollowTheirFlags) {
  CSewing* line = AddLine({-1000, 0}, {1000, 0});
  CMachine* trim = NewMachine();
  trim->kind = kCmdThreadTrim;
  trim->owner = line;
  trim->needleIndex = 1;
  trim->markPoint = {0, 500};
  line->chainHeads = {trim};
  line->chainNeedleIndexes = {1};
  doc.commandList.AddTail(trim);
  EXPECT_EQ(sq5::CommandMarkFlag(kCmdThreadTrim), 3);
  EXPECT_EQ(sq5::CommandParameterFlag(kCmdStop), 28);
  EXPECT_EQ(sq5::CommandMarkFlag(13), 23);
  // The mark sits 500 steps above the middle: about 95 pixels.
  const QRect box(200, 297 - 100, 20, 20);
  EXPECT_EQ(DarkIn(Render(), box), 0);
  g_McnPrintFlags[3] = 1;
  EXPECT_GT(DarkIn(Render(), box), 0);
}

TEST_F(PrintPage, HeaderLinesAreCutToTheColumn) {
  QImage image(100, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPixelSize(35);
  painter.setFont(font);
  const QString text(60, QLatin1Char('W'));
  const int width = 400;
  const int n = sq5::FittingPrefix(painter, text, width);
  ASSERT_GT(n, 0);
  ASSERT_LT(n, text.size());
  const QFontMetrics metrics(font);
  EXPECT_LT(metrics.horizontalAdvance(text.left(n)), width);
  EXPECT_GE(metrics.horizontalAdvance(text.left(n + 1)), width);
  EXPECT_EQ(sq5::FittingPrefix(painter, QStringLiteral("W"), width), 1);
  // With the header on, a long comment still prints (cut) and the pattern
  // moves down by the header's height.
  AddLine({-1000, 0}, {1000, 0});
  std::string comment(300, 'W');
  std::snprintf(g_PatternSettings.comment, sizeof g_PatternSettings.comment, "%s", comment.c_str());
  g_PatternSettings.printFlags[4] = 1;
  const QImage page = Render();
  EXPECT_GT(DarkIn(page, QRect(20, 20, 380, 10)), 0);   // the header's first line
  EXPECT_EQ(DarkIn(page, QRect(401, 0, 19, 60)), 0);    // nothing beyond the column
}

TEST_F(PrintPage, APdfRenderedWithPdftoppm) {
  AddLine({-1000, -1000}, {1000, 1000});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("page.pdf");
  ASSERT_TRUE(sq5::PrintToPdf(pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(4) == "%PDF");
  file.close();
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftoppm is not installed";
  const std::string command = "pdftoppm -r 25 -png -singlefile '" + pdf.toStdString() + "' '" +
                              dir.filePath("page").toStdString() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const QImage image(dir.filePath("page.png"));
  ASSERT_FALSE(image.isNull());
  // A4 portrait at 25 dpi: about 207 x 292 pixels; the diagonal runs
  // through the centre and reaches the width of the printable area.
  EXPECT_NEAR(image.width(), 207, 2);
  EXPECT_NEAR(image.height(), 292, 2);
  const int cx = image.width() / 2, cy = image.height() / 2;
  EXPECT_GT(DarkIn(image, QRect(cx - 3, cy - 3, 7, 7)), 0);
  EXPECT_EQ(DarkIn(image, QRect(0, 0, 8, image.height())), 0);
}

// Every paper of the page set-up, both ways round, printed to PDF: the
// page is the paper's own size, not a standard size near it (B4 is
// 250 x 354 mm here, where ISO B4 is 250 x 353), so that the drawing laid
// out for the paper sits centred on it.
TEST_F(PrintPage, EveryPaperPrintsAtItsOwnSize) {
  AddLine({-1000, -1000}, {1000, 1000});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    int paper, orientation;
    double width, height;  // mm
  } cases[] = {
      {8, 1, 297, 420}, {8, 2, 420, 297},  // A3
      {9, 1, 210, 297}, {9, 2, 297, 210},  // A4
      {12, 1, 250, 354}, {12, 2, 354, 250},  // B4
  };
  const QRegularExpression mediaBox(
      QStringLiteral(R"(/MediaBox\s*\[\s*([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s*\])"));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << c.orientation);
    g_PatternSettings.paperSize = static_cast<int16_t>(c.paper);
    g_PatternSettings.orientation = static_cast<int16_t>(c.orientation);
    const QString pdf = dir.filePath(QStringLiteral("paper%1_%2.pdf").arg(c.paper).arg(c.orientation));
    ASSERT_TRUE(sq5::PrintToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    const QRegularExpressionMatch m = mediaBox.match(text);
    ASSERT_TRUE(m.hasMatch());
    // The PDF gives the page in whole points: within half a point (0.18
    // mm) of the paper, where the standard size near it is 1 mm off.
    const double toMm = 25.4 / 72.0;
    EXPECT_NEAR((m.captured(3).toDouble() - m.captured(1).toDouble()) * toMm, c.width, 0.2);
    EXPECT_NEAR((m.captured(4).toDouble() - m.captured(2).toDouble()) * toMm, c.height, 0.2);
  }
}

// A pattern whose page was never set up (an import, a conversion or a
// machine-data read: every print field 0) prints on the page of a new
// pattern, A4 landscape with 10 mm margins, the whole pattern between the
// margins; its own print fields stay 0.
TEST_F(PrintPage, APageNeverSetUpPrintsWholeOnTheNewPatternPage) {
  AddLine({-50, -50}, {50, 50});  // a 10 mm diagonal
  PatternSettings& s = g_PatternSettings;
  s.paperSize = 0;
  s.orientation = 0;
  for (int& m : s.margins) m = 0;
  for (uint32_t& f : s.printFlags) f = 0;
  s.sewingLineWidth = s.shapeLineWidth = 0;
  s.gridPrinted = 0;
  s.gridPrintInterval = 0;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("unset.pdf");
  ASSERT_TRUE(sq5::PrintToPdf(pdf));
  EXPECT_EQ(s.paperSize, 0);
  EXPECT_EQ(s.orientation, 0);
  EXPECT_EQ(s.margins[0], 0);
  EXPECT_EQ(s.printFlags[1], 0u);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(file.readAll());
  file.close();
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral(R"(/MediaBox\s*\[\s*([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s*\])"))
          .match(text);
  ASSERT_TRUE(m.hasMatch());
  const double toMm = 25.4 / 72.0;
  EXPECT_NEAR((m.captured(3).toDouble() - m.captured(1).toDouble()) * toMm, 297, 0.2);
  EXPECT_NEAR((m.captured(4).toDouble() - m.captured(2).toDouble()) * toMm, 210, 0.2);
  if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftoppm is not installed";
  const std::string command = "pdftoppm -r 25 -png -singlefile '" + pdf.toStdString() + "' '" +
                              dir.filePath("unset").toStdString() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const QImage image(dir.filePath("unset.png"));
  ASSERT_FALSE(image.isNull());
  // 297 x 210 mm at 25 dpi: the drawing stays off the 10 mm margins (about
  // 10 pixels) all round and fills the middle of the page (the header
  // above it moves it a little down).
  const int w = image.width(), h = image.height();
  EXPECT_GT(DarkIn(image, QRect(w / 3, h / 3, w / 3, h / 3)), 0);
  EXPECT_EQ(DarkIn(image, QRect(0, 0, 8, image.height())), 0);
  EXPECT_EQ(DarkIn(image, QRect(image.width() - 8, 0, 8, image.height())), 0);
  EXPECT_EQ(DarkIn(image, QRect(0, 0, image.width(), 8)), 0);
  EXPECT_EQ(DarkIn(image, QRect(0, image.height() - 8, image.width(), 8)), 0);
}

// A zigzag of `drops` needle points across the page, needle points printed.
void AddZigzag(CVRD42KDoc& doc, int drops) {
  CSewing* s = NewSewing();
  s->kind = kSewNormal;
  IntPoint p{-1000, 0};
  s->startPoint = p;
  s->steps.push_back(p);
  s->displayPoints.push_back(p);
  for (int i = 1; i < drops; ++i) {
    const IntPoint step{2000 / drops, i % 2 != 0 ? 300 : -300};
    p = {p.x + step.x, p.y + step.y};
    s->steps.push_back(step);
    s->displayPoints.push_back(p);
  }
  s->needleCount = drops;
  s->endPoint = p;
  s->minPoint = {-1000, 0};
  s->maxPoint = {p.x, 300};
  doc.sewingList.AddTail(s);
}

// The print preview draws its page on a thread of its own: the page it
// shows, whole and zoomed in, is the page drawn at once at its size, pixel
// for pixel.
TEST_F(PrintPage, ThePreviewShowsThePageAsDrawnAtOnce) {
  AddZigzag(doc, 300);
  g_PatternSettings.printFlags[2] = 1;  // needle points
  g_PatternSettings.printFlags[4] = 1;  // the header
  sq5::PrintPreviewWindow preview(nullptr);
  preview.resize(700, 500);
  QEventLoop loop;
  QObject::connect(&preview, &sq5::PrintPreviewWindow::pageShown, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  preview.show();
  for (const int zoom : {0, 1}) {
    if (zoom == 1) preview.ZoomIn();
    loop.exec();
    const QImage shown = preview.page();
    ASSERT_FALSE(shown.isNull()) << "zoom " << zoom;
    ASSERT_EQ(shown.size(), preview.pageSize());
    QImage direct(shown.size(), QImage::Format_RGB32);
    direct.fill(Qt::white);
    QPainter painter(&direct);
    const std::shared_ptr<const sq5::PrintPagePlan> plan = sq5::PlanPrintPage();
    sq5::DrawPrintPage(painter, *plan, shown.width() / double(sq5::GeometryOf(*plan).width));
    painter.end();
    EXPECT_TRUE(shown == direct) << "zoom " << zoom;
    EXPECT_GT(DarkIn(shown, shown.rect()), 0);
  }
}

// A page asked to stop draws no more of the pattern and says it did not
// finish; one left alone counts every point it drew.
TEST_F(PrintPage, APageStopsWhenAskedAndCountsWhatItDrew) {
  AddZigzag(doc, 200);
  const std::shared_ptr<const sq5::PrintPagePlan> plan = sq5::PlanPrintPage();
  const auto draw = [&plan](sq5::PageProgress* progress, bool* whole) {
    QImage image(420, 594, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    *whole = sq5::DrawPrintPage(painter, *plan, 0.2, progress);
    return image;
  };
  sq5::PageProgress stop;
  stop.cancel = true;
  bool whole = true;
  // (The origin mark in the middle is drawn before the pattern.)
  EXPECT_EQ(DarkIn(draw(&stop, &whole), QRect(20, 240, 170, 110)), 0);
  EXPECT_FALSE(whole);
  sq5::PageProgress all;
  EXPECT_GT(DarkIn(draw(&all, &whole), QRect(20, 240, 170, 110)), 0);
  EXPECT_TRUE(whole);
  EXPECT_EQ(all.done.load(), sq5::GeometryOf(*plan).work);
}

// A page's work that goes on: its progress window comes up and its
// Cancel stops the work, which then reports the page unfinished.
TEST_F(PrintPage, TheProgressWindowsCancelStopsAPage) {
  std::atomic<bool> stopped{false};
  QProgressDialog* seen = nullptr;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&seen] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(w);
          progress != nullptr && progress->objectName() == QLatin1String("PrintProgress") &&
          progress->isVisible() && seen == nullptr) {
        seen = progress;
        for (QAbstractButton* b : progress->findChildren<QAbstractButton*>()) b->click();
      }
  });
  watch.start(20);
  const bool printed = sq5::RunPageJob(nullptr, QStringLiteral("page"), [&stopped](sq5::PageProgress& p) {
    // Works until asked to stop (or a minute has passed).
    for (int i = 0; i < 60000 && !p.cancel.load(); ++i) {
      p.done.store(i % 100);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stopped = p.cancel.load();
    return true;
  }, 100);
  watch.stop();
  EXPECT_NE(seen, nullptr);
  EXPECT_TRUE(stopped.load());
  EXPECT_FALSE(printed);
}

}  // namespace
