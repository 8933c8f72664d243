// The editor's modeless windows open beside the view, do not cover one
// another and reopen where the user put them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "platform/ui/window_place.h"
#include "tests/view_ui/frame_fixture.h"

namespace {

class WindowPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::App();
    sq5::ForgetToolWindowPlaces();
    view = std::make_unique<QWidget>();
    // Inside the screen, with room around it.
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    view->setGeometry(screen.adjusted(40, 30, -40, -30));
    view->show();
    QApplication::processEvents();
    sq5::SetToolWindowAnchor(view.get());
  }
  void TearDown() override {
    sq5::SetToolWindowAnchor(nullptr);
    sq5::ForgetToolWindowPlaces();
  }

  // A window of the given size, placed under `key` and shown.
  static std::unique_ptr<QWidget> Open(const char* key, QSize size) {
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(size);
    sq5::PlaceToolWindow(window.get(), key);
    window->show();
    QApplication::processEvents();
    return window;
  }

  QRect ViewRect() const { return QRect(view->mapToGlobal(QPoint(0, 0)), view->size()); }

  std::unique_ptr<QWidget> view;
};

TEST_F(WindowPlaceTest, WindowsOpenBesideTheViewWithoutCoveringEachOther) {
  const int h = ViewRect().height() / 3;
  auto first = Open("first", QSize(150, h));
  auto second = Open("second", QSize(160, h / 2));
  auto third = Open("third", QSize(120, h));
  for (QWidget* w : {first.get(), second.get(), third.get()})
    EXPECT_TRUE(ViewRect().contains(w->frameGeometry())) << w->x() << "," << w->y();
  // The first at the view's top right corner, 20 pixels in.
  EXPECT_NEAR(first->frameGeometry().right(), ViewRect().right() - 20, 10);
  EXPECT_EQ(first->y(), ViewRect().top() + 20);
  const QWidget* all[] = {first.get(), second.get(), third.get()};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      EXPECT_FALSE(all[i]->frameGeometry().intersects(all[j]->frameGeometry())) << i << " and " << j;
}

TEST_F(WindowPlaceTest, AWideWindowThatDoesNotFitBelowGoesJustLeftOfTheColumn) {
  // A narrow window at the top right, then a wide one too tall for the room
  // below it: the wide one starts a column just left of the first, not at
  // the screen's left edge (where it would cover the tool palette).
  const QRect v = ViewRect();
  auto narrow = Open("narrow", QSize(300, v.height() / 3));
  auto wide = Open("wide", QSize(v.width() / 2, v.height() * 3 / 4));
  EXPECT_FALSE(wide->frameGeometry().intersects(narrow->frameGeometry()));
  EXPECT_NEAR(wide->frameGeometry().right(), narrow->frameGeometry().left() - 10, 10);
  EXPECT_EQ(wide->y(), v.top() + 20);
}

TEST_F(WindowPlaceTest, AWindowMovedByTheUserReopensWhereItWasPut) {
  auto window = Open("moved", QSize(100, 80));
  const QPoint put = ViewRect().topLeft() + QPoint(50, 60);
  window->move(put);
  QApplication::processEvents();
  window.reset();
  window = Open("moved", QSize(100, 80));
  EXPECT_EQ(window->pos(), put);
  // Another kind of window still opens beside the view.
  auto other = Open("other", QSize(100, 80));
  EXPECT_NEAR(other->frameGeometry().right(), ViewRect().right() - 20, 10);
}

}  // namespace
