// Keeping windows on the screen: the room a window has on its screen once
// the window manager's frame (title bar) and the desktop's panels are
// taken off, a page area that scrolls when that room is too short for it
// (the tall pages of a dialog, whose buttons stay in sight below), and the
// placing of a window so that its title bar is on the screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QScrollArea>
#include <QSize>

class QWidget;

namespace sq5 {

// The frame the window manager draws around a window: the margins of a
// shown window of the program, or a title bar and thin borders when none
// is shown yet.
QMargins WindowFrameMargins();

// The available geometry (without the desktop's panels) of the screen of
// `window`, the primary screen when null.
QRect ScreenArea(const QWidget* window = nullptr);

// The area of the screen of `window` (the primary screen when null) that a
// window's inside may take: the available geometry (without the panels)
// less the frame.
QRect ScreenRoom(const QWidget* window = nullptr);

// Gives a window (not yet shown) a size no larger than the room of its
// screen and moves it so that its frame lies inside the available area;
// `wanted` is the size it would like (its current size when empty).
void FitOnScreen(QWidget* window, QSize wanted = QSize());

// Widens a window with a box layout so far that the window manager shows
// its whole title (in a bold font, beside the frame's icon and buttons),
// within the room of its screen. Called once the title is set.
void KeepTitleWhole(QWidget* window);

// A page area that shows its page whole where there is room and scrolls
// it where there is not: its minimum is a few lines high and as wide as
// the page needs, its size hint the page's own.
class ScrollingPage : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollingPage(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The least height the area keeps (a few lines of fields).
  static constexpr int kMinimumHeight = 120;
};

}  // namespace sq5
