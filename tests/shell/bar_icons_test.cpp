// The toolbar images: every button of every bar has its own picture, built
// into the program, drawn from SVG at every size without a warning of the
// SVG reader, never blank, greyed when the button is disabled, and sharp on
// high-density screens. A sheet of all pictures is kept in the test output
// folder for a look by eye.
#include "shell/bar_icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <map>
#include <set>
#include <vector>

#include "shell/bar_tables.h"

namespace {

std::vector<int> BarCommands() {
  std::vector<int> ids;
  std::set<int> seen;
  for (const sq5::ToolBarLayout& bar : sq5::ToolBarTable())
    for (int id : bar.buttons)
      if (id != 0 && seen.insert(id).second) ids.push_back(id);
  return ids;
}

// Messages Qt writes while a picture is read and drawn (the SVG reader
// reports what it cannot draw this way).
QStringList& Warnings() {
  static QStringList warnings;
  return warnings;
}

void Collect(QtMsgType, const QMessageLogContext&, const QString& message) { Warnings() << message; }

// Each test has an application of its own: other tests of the suite make
// the program's application object themselves.
class BarIcons : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[8] = "test";
  char* argv_[2] = {name_, nullptr};
  QApplication app_{argc_, argv_};
};

struct Coverage {
  int covered = 0;            // pixels with some cover
  QSet<QRgb> colours;         // distinct colours of the covered pixels
  bool allGrey = true;        // every covered pixel has r == g == b
};

Coverage Measure(const QImage& picture) {
  Coverage c;
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) < 32) continue;
      ++c.covered;
      c.colours.insert(p);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) c.allGrey = false;
    }
  return c;
}

TEST_F(BarIcons, EveryBarCommandHasAPictureThatDrawsAtEverySize) {
  const std::vector<int> ids = BarCommands();
  ASSERT_GT(ids.size(), 120u);
  const QtMessageHandler previous = qInstallMessageHandler(Collect);
  for (int id : ids) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(sq5::HasCommandIcon(id)) << sq5::CommandIconPath(id).toStdString();
    for (int size : {16, 24, 32}) {
      const QImage image = sq5::RenderCommandIcon(id, size);
      ASSERT_FALSE(image.isNull()) << size;
      EXPECT_EQ(image.size(), QSize(size, size));
      const Coverage c = Measure(image);
      // Not blank: a real share of the square is drawn, in more than one
      // shade, and not everything (a filled square would be no picture).
      EXPECT_GT(c.covered, size * size / 12) << size;
      EXPECT_LT(c.covered, size * size) << size;
      EXPECT_GE(c.colours.size(), 2) << size;
    }
    // Greyed: the same picture, grey and fainter.
    const QImage normalImage = sq5::RenderCommandIcon(id, 24);
    const QImage greyedImage = sq5::RenderCommandIcon(id, 24, QIcon::Disabled);
    const Coverage normal = Measure(normalImage);
    const Coverage greyed = Measure(greyedImage);
    EXPECT_TRUE(greyed.allGrey);
    EXPECT_NE(normalImage.convertToFormat(QImage::Format_ARGB32), greyedImage);
    EXPECT_LE(greyed.covered, normal.covered);
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join('\n').toStdString();
  // A command without a picture has no icon (and no stand-in).
  EXPECT_FALSE(sq5::HasCommandIcon(1));
  EXPECT_TRUE(sq5::CommandIcon(1).isNull());
}

TEST_F(BarIcons, NoTwoCommandsShareAPicture) {
  std::map<QByteArray, int> owners;
  for (int id : BarCommands()) {
    QFile file(sq5::CommandIconPath(id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << id;
    const QImage image = sq5::RenderCommandIcon(id, 24);
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    const auto [at, fresh] = owners.emplace(pixels, id);
    EXPECT_TRUE(fresh) << id << " looks like " << at->second;
  }
}

TEST_F(BarIcons, IconsDrawSharplyAtTheScreensPixelRatio) {
  const QIcon icon = sq5::CommandIcon(1154);  // polyline
  ASSERT_FALSE(icon.isNull());
  for (qreal ratio : {1.0, 1.5, 2.0}) {
    const QPixmap pixmap = icon.pixmap(QSize(20, 20), ratio);
    EXPECT_EQ(pixmap.size(), QSize(20, 20) * ratio) << ratio;
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio);
  }
  const QImage disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
  EXPECT_TRUE(Measure(disabled).allGrey);

  // The sheet of every picture, normal and greyed, at 16, 24 and 32 pixels.
  const std::vector<int> ids = BarCommands();
  const int columns = 16;
  const int cell = 16 + 24 + 32 + 4 * 4;
  const int rows = static_cast<int>((ids.size() + columns - 1) / columns);
  QImage sheet(columns * cell, rows * 2 * 36, QImage::Format_ARGB32);
  sheet.fill(QColor(240, 240, 240));
  QPainter painter(&sheet);
  for (size_t i = 0; i < ids.size(); ++i) {
    const int x0 = static_cast<int>(i % columns) * cell;
    const int y0 = static_cast<int>(i / columns) * 72;
    int x = x0 + 2;
    for (int size : {16, 24, 32}) {
      painter.drawImage(x, y0 + 2, sq5::RenderCommandIcon(ids[i], size));
      painter.drawImage(x, y0 + 38, sq5::RenderCommandIcon(ids[i], size, QIcon::Disabled));
      x += size + 4;
    }
  }
  painter.end();
  const QString folder = QStringLiteral(SQ5_BINARY_DIR "/tests/shell/output");
  QDir().mkpath(folder);
  EXPECT_TRUE(sheet.save(folder + QStringLiteral("/bar_icons.png")));
}

}  // namespace
