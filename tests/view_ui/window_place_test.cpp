// The editor's modeless windows open beside the view, do not cover one
// another and reopen where the user put them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <QWidget>
#include <memory>

#include "platform/ui/screen_fit.h"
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

// The corner a window takes to leave points in sight: the first of top
// right, bottom right, top left, bottom left that covers none of them (and
// none of the other windows where it can), else the least covering one;
// always on the screen.
TEST(ClearCornerPlace, TakesTheFirstCornerThatLeavesThePointsInSight) {
  const QRect view(100, 50, 1000, 600);  // x 100..1099, y 50..649
  const QRect screen(0, 0, 1366, 768);
  const QSize frame(300, 200);
  const QPoint topRight(1099 + 1 - 20 - 300, 70), bottomRight(780, 649 + 1 - 20 - 200);
  const QPoint topLeft(120, 70), bottomLeft(120, 430);
  const auto dot = [](int x, int y) { return QRect(x - 5, y - 5, 11, 11); };
  const struct {
    const char* what;
    std::vector<QRect> keepClear;
    std::vector<QRect> others;
    QPoint expected;
  } cases[] = {
      {"nothing to leave in sight", {}, {}, topRight},
      {"a point under the top right corner", {dot(900, 150)}, {}, bottomRight},
      {"points under both right corners", {dot(900, 150), dot(1000, 500)}, {}, topLeft},
      {"points under three corners", {dot(900, 150), dot(1000, 500), dot(200, 100)}, {}, bottomLeft},
      {"the pattern's box over the right half", {QRect(600, 50, 500, 600)}, {}, topLeft},
      {"another window at the top left: the bottom left is free of both",
       {dot(900, 150), dot(1000, 500)}, {QRect(120, 70, 300, 300)}, bottomLeft},
      {"no corner free of both: the points come first",
       {dot(900, 150), dot(1000, 500), dot(200, 600)}, {QRect(110, 60, 300, 300)}, topLeft},
      {"every corner covers some: the least covering one",
       {QRect(780, 70, 300, 200), QRect(780, 430, 300, 200), QRect(120, 70, 300, 200), dot(200, 500)}, {},
       bottomLeft},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sq5::ClearCornerPlace(view, frame, screen, c.keepClear, c.others, 20), c.expected) << c.what;
  // A view reaching past the screen: the corner is pulled onto it.
  const QRect wide(-200, 50, 1800, 600);
  EXPECT_EQ(sq5::ClearCornerPlace(wide, frame, screen, {}, {}, 20), QPoint(1366 - 300, 70));
}

// The keyboard window's place, taken once: clear of the pattern, and of
// the edit area where points are typed where any candidate is, beside the
// view when no corner inside it is clear.
TEST(ClearPlaceBeside, LeavesThePatternAndTheEditAreaInSight) {
  const QRect view(250, 50, 1000, 600);  // x 250..1249, y 50..649
  const QRect screen(0, 0, 1366, 768);
  const QSize frame(200, 300);
  const QPoint topRight(1249 + 1 - 20 - 200, 70), topLeft(270, 70), bottomLeft(270, 649 + 1 - 20 - 300);
  const QPoint besideLeft(250 - 20 - 200, 70);
  const QRect editArea(480, 60, 540, 580);  // x 480..1019, the view's middle, top to bottom
  const struct {
    const char* what;
    std::vector<QRect> pattern;
    std::vector<QRect> others;
    QPoint expected;
  } cases[] = {
      {"a corner beside the edit area", {}, {}, topRight},
      {"the pattern over the right part: the top left", {QRect(1000, 60, 240, 580)}, {}, topLeft},
      {"another window at the top left too: the bottom left", {QRect(1000, 60, 240, 580)},
       {QRect(260, 60, 150, 150)}, bottomLeft},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sq5::ClearPlaceBeside(view, frame, screen, c.pattern, {editArea}, c.others, 20), c.expected)
        << c.what;
  // No corner inside the view is clear of the edit area: beside the view.
  const QRect wholeView(250, 50, 1000, 600);
  EXPECT_EQ(sq5::ClearPlaceBeside(view, frame, screen, {}, {wholeView}, {}, 20), besideLeft);
  // The pattern is never covered where a place is clear of it, however
  // much of the edit area that place covers.
  const QRect patternLeft(0, 0, 260, 768);
  const QPoint place = sq5::ClearPlaceBeside(view, frame, screen, {patternLeft, QRect(900, 50, 400, 600)},
                                             {wholeView}, {}, 20);
  EXPECT_FALSE(QRect(place, frame).intersects(patternLeft));
  EXPECT_FALSE(QRect(place, frame).intersects(QRect(900, 50, 400, 600)));
}

// The keyboard window in a main window whose two tool palettes stand left
// of the view and whose edit area fills the view, as at 1366 x 768: no place
// beside the view is free, so it covers the least of the edit area it can,
// inside the view, and neither palette.
TEST(PlaceToolWindowBeside, LeavesTheToolPalettesInSight) {
  sq5_test::App();
  sq5::ForgetToolWindowPlaces();
  QMainWindow frame;
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  frame.setGeometry(screen);
  QToolBar* palettes[2];
  for (QToolBar*& palette : palettes) {
    palette = new QToolBar(&frame);
    palette->setOrientation(Qt::Vertical);
    palette->setFixedWidth(100);
    frame.addToolBar(Qt::LeftToolBarArea, palette);
  }
  auto* view = new QWidget(&frame);
  frame.setCentralWidget(view);
  frame.show();
  QApplication::processEvents();
  sq5::SetToolWindowAnchor(view);
  const QRect v(view->mapToGlobal(QPoint(0, 0)), view->size());
  const QRect editArea = v.adjusted(v.width() / 7, 6, -v.width() / 7, -6);
  QWidget window;
  window.setFixedSize(QSize(v.width() / 3, v.height() * 3 / 5));
  sq5::PlaceToolWindowBeside(&window, "keyboard", {}, {editArea});
  const QRect placed(window.pos(), window.size().grownBy(sq5::WindowFrameMargins()));
  for (const QToolBar* palette : palettes)
    EXPECT_FALSE(placed.intersects(QRect(palette->mapToGlobal(QPoint(0, 0)), palette->size())))
        << placed.x() << "," << placed.y();
  EXPECT_TRUE(v.contains(placed)) << placed.x() << "," << placed.y();
  // Over the edit area's side, not its middle.
  EXPECT_FALSE(placed.contains(editArea.center()));
  sq5::SetToolWindowAnchor(nullptr);
}

TEST_F(WindowPlaceTest, AWindowMovesOffAPointEnteredUnderItUnlessTheUserPlacedIt) {
  const QRect v = ViewRect();
  auto window = std::make_unique<QWidget>();
  window->setFixedSize(QSize(v.width() / 4, v.height() / 4));
  sq5::PlaceToolWindowClearOf(window.get(), "clear", {});
  window->show();
  QApplication::processEvents();
  const QRect opened = window->frameGeometry();
  EXPECT_NEAR(opened.right(), v.right() - 20, 10);
  // A point elsewhere leaves it where it is.
  const QRect elsewhere(v.center(), QSize(5, 5));
  EXPECT_FALSE(sq5::KeepToolWindowClearOf(window.get(), "clear", {elsewhere}));
  EXPECT_EQ(window->frameGeometry(), opened);
  // A point under it: it goes to the bottom right corner, off the point.
  const QRect under(opened.center(), QSize(5, 5));
  EXPECT_TRUE(sq5::KeepToolWindowClearOf(window.get(), "clear", {elsewhere, under}));
  QApplication::processEvents();
  EXPECT_FALSE(window->frameGeometry().intersects(under));
  EXPECT_NEAR(window->frameGeometry().bottom(), v.bottom() - 20, 10);
  EXPECT_TRUE(v.contains(window->frameGeometry()));
  // Our own move is not the user's: the window still follows the points.
  const QRect under2(window->frameGeometry().center(), QSize(5, 5));
  EXPECT_TRUE(sq5::KeepToolWindowClearOf(window.get(), "clear", {under, under2}));
  QApplication::processEvents();
  // Moved by the user, it stays where it was put.
  const QPoint put = v.topLeft() + QPoint(40, 40);
  window->move(put);
  QApplication::processEvents();
  const QRect over(window->frameGeometry().center(), QSize(5, 5));
  EXPECT_FALSE(sq5::KeepToolWindowClearOf(window.get(), "clear", {over}));
  EXPECT_EQ(window->pos(), put);
  // And opens there again.
  window.reset();
  window = std::make_unique<QWidget>();
  window->setFixedSize(QSize(100, 80));
  sq5::PlaceToolWindowClearOf(window.get(), "clear", {over});
  EXPECT_EQ(window->pos(), put);
}

}  // namespace
