// The bars of the real frame show the command pictures: every button of
// every toolbar and palette carries its command's picture, drawn at the
// bars' size, and a disabled button draws it greyed.
#include <QToolBar>
#include <QToolButton>

#include "app/command_ids.h"
#include "shell/bar_icons.h"
#include "shell/bar_tables.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

using sq5_test::FrameFixture;

bool AllGrey(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  bool covered = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) < 32) continue;
      covered = true;
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return false;
    }
  return covered;
}

TEST_F(FrameFixture, EveryBarButtonShowsItsCommandPicture) {
  MakeFrame();
  int buttons = 0;
  for (const sq5::ToolBarLayout& entry : sq5::ToolBarTable()) {
    for (int id : entry.buttons) {
      if (id == 0) continue;
      SCOPED_TRACE(id);
      QAction* a = frame->action(id);
      ASSERT_NE(a, nullptr);
      ASSERT_FALSE(a->icon().isNull());
      const QImage shown = a->icon().pixmap(QSize(16, 16)).toImage();
      const QImage own = sq5::RenderCommandIcon(id, 16);
      EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), own.convertToFormat(QImage::Format_ARGB32));
      ++buttons;
    }
    // The buttons on the bar are as large as the pictures.
    QToolBar* bar = frame->bar(entry.barId);
    ASSERT_NE(bar, nullptr);
    for (QToolButton* button : bar->findChildren<QToolButton*>())
      if (button->defaultAction() != nullptr && !button->defaultAction()->icon().isNull()) {
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
      }
  }
  EXPECT_GT(buttons, 120);
  // A button greyed by the editor draws the disabled mode of its picture.
  QAction* paste = frame->action(sq5::cmd::kEditPaste);
  paste->setEnabled(false);
  EXPECT_TRUE(AllGrey(paste->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage()));
  EXPECT_FALSE(AllGrey(sq5::RenderCommandIcon(sq5::cmd::kPolyline, 16)));
}

}  // namespace
