/*
 * Works out how much of a screen a window's inside can use and fits sizes and positions to it. The
 * room is the screen's available area less a frame, measured on a shown window or assumed when
 * none tells it. FitOnScreen and KeepTitleWhole both take their limits from that room.
 * ScrollingPage lets a tall page shrink and scroll instead of forcing its window past the room.
 */
#include "platform/ui/screen_fit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace sq5 {

QMargins WindowFrameMargins() {
  // A title bar and borders as the usual window managers draw them.
  QMargins margins(4, 32, 4, 4);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
      continue;
    const QRect frame = top->frameGeometry();
    const QRect inside = top->geometry();
    // QRect's right() and bottom() are inclusive on both rectangles, so the differences are the
    // exact border widths.
    const QMargins shown(inside.left() - frame.left(), inside.top() - frame.top(),
                         frame.right() - inside.right(), frame.bottom() - inside.bottom());
    // A decorated window tells the real frame.
    if (shown.top() > 0) return shown;
  }
  return margins;
}

QRect ScreenArea(const QWidget* window) {
  const QScreen* screen = window != nullptr ? window->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect ScreenRoom(const QWidget* window) { return ScreenArea(window) - WindowFrameMargins(); }

void FitOnScreen(QWidget* window, QSize wanted) {
  if (window == nullptr) return;
  const QRect room = ScreenRoom(window);
  if (wanted.isEmpty()) wanted = window->size();
  // The minimum size is applied last, so it wins over the room when the two conflict.
  const QSize size = wanted.boundedTo(room.size()).expandedTo(window->minimumSize());
  window->resize(size);
  // The frame's top left corner inside the room's frame: move() places the
  // frame, where setGeometry() would place the inside.
  const QMargins frame = WindowFrameMargins();
  QPoint at = window->pos();
  const QRect outer = room + frame;
  // The highest x keeps the whole frame inside: with outer from 0 to 1919, a width of 800 and
  // borders of 4 and 4, it is 1920 - 808 = 1112. For a window too wide, max() keeps the clamp's
  // bounds in order and the left edge stays visible.
  at.setX(std::clamp(at.x(), outer.left(), std::max(outer.left(), outer.right() + 1 - (size.width() + frame.left() + frame.right()))));
  at.setY(std::clamp(at.y(), outer.top(), std::max(outer.top(), outer.bottom() + 1 - (size.height() + frame.top() + frame.bottom()))));
  window->move(at);
}

void KeepTitleWhole(QWidget* window) {
  auto* layout = window != nullptr ? qobject_cast<QBoxLayout*>(window->layout()) : nullptr;
  if (layout == nullptr) return;
  QFont bold = window->font();
  bold.setBold(true);
  // The frame's icon and its three buttons, with the title's margins.
  constexpr int kFrameButtons = 140;
  const int width = std::min(QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kFrameButtons,
                             ScreenRoom(window).width());
  const QMargins m = layout->contentsMargins();
  // The layout adds its own margins around the spacer, so they come off first: a width of 440 with
  // margins of 9 gives a spacer of 422.
  layout->addItem(new QSpacerItem(width - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

ScrollingPage::ScrollingPage(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("scrollingPage"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QSize ScrollingPage::sizeHint() const {
  if (widget() == nullptr) return QScrollArea::sizeHint();
  // Room for the vertical bar is always counted, so that its appearance does not narrow the page
  // and bring up the horizontal one.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QMargins m = contentsMargins();
  return widget()->sizeHint() + QSize(bar + m.left() + m.right(), m.top() + m.bottom());
}

QSize ScrollingPage::minimumSizeHint() const {
  if (widget() == nullptr) return QScrollArea::minimumSizeHint();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QMargins m = contentsMargins();
  const QSize page = widget()->minimumSizeHint();
  // A page 80 high keeps its 80 and one 400 high may shrink to 120, before the margins are added.
  return QSize(page.width() + bar + m.left() + m.right(),
               std::min(page.height(), kMinimumHeight) + m.top() + m.bottom());
}

}  // namespace sq5
