#include "platform/ui/window_place.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/screen_fit.h"

namespace sq5 {

namespace {

// The distance from the view's edges and between windows of a stack.
constexpr int kGap = 20;

QPointer<QWidget>& Anchor() {
  static QPointer<QWidget> anchor;
  return anchor;
}

// The windows placed, while they live.
std::vector<QPointer<QWidget>>& Placed() {
  static std::vector<QPointer<QWidget>> placed;
  return placed;
}

// The places the user moved windows to, by key.
std::map<std::string, QPoint>& MovedPlaces() {
  static std::map<std::string, QPoint> places;
  return places;
}

// Watches a placed window: a move away from its place while it is shown is
// the user's, and is kept for its key.
class PlaceWatch : public QObject {
 public:
  PlaceWatch(QWidget* window, std::string key, QPoint place)
      : QObject(window), key_(std::move(key)), place_(place) {
    setObjectName(QStringLiteral("sq5PlaceWatch"));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->isVisible() && window->pos() != place_) MovedPlaces()[key_] = window->pos();
    }
    return false;
  }

 private:
  std::string key_;
  QPoint place_;
};

}  // namespace

void SetToolWindowAnchor(QWidget* anchor) { Anchor() = anchor; }

void ForgetToolWindowPlaces() { MovedPlaces().clear(); }

namespace {

// Moves `window` to `place` and watches it there: a move away from it by
// the user is kept for `key`.
void MoveTo(QWidget* window, const char* key, QPoint place) {
  for (QObject* old : window->findChildren<QObject*>(QStringLiteral("sq5PlaceWatch"), Qt::FindDirectChildrenOnly)) {
    window->removeEventFilter(old);
    delete old;
  }
  window->installEventFilter(new PlaceWatch(window, key, place));
  window->move(place);
  std::vector<QPointer<QWidget>>& placed = Placed();
  placed.erase(std::remove_if(placed.begin(), placed.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
               placed.end());
  if (std::find(placed.begin(), placed.end(), window) == placed.end()) placed.push_back(window);
}

}  // namespace

void PlaceToolWindow(QWidget* window, const char* key) {
  const std::vector<QPointer<QWidget>>& placed = Placed();
  window->adjustSize();
  const QSize size = window->size();
  QWidget* anchor = Anchor().data();
  const QRect screen = ScreenArea(anchor);
  QPoint place;
  if (auto it = MovedPlaces().find(key); it != MovedPlaces().end()) {
    place = it->second;
  } else if (anchor != nullptr && anchor->isVisible()) {
    const QRect view(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    place = QPoint(view.right() - size.width() - kGap, view.top() + kGap);
    // Below the other windows shown there, so that none covers another;
    // when the column is full, a new column to the left of it.
    // The new column's right edge is the left edge of the windows it
    // passes (a wide window goes just left of them, not to the screen's
    // edge); a window alone that is taller than the view stays where it is.
    int columnLeft = std::numeric_limits<int>::max();
    for (int tries = 0; tries < 32; ++tries) {
      bool moved = false;
      for (const QPointer<QWidget>& other : placed) {
        if (other.isNull() || other == window || !other->isVisible()) continue;
        const QRect taken = other->frameGeometry();
        if (!taken.intersects(QRect(place, size))) continue;
        place.setY(taken.bottom() + 1 + kGap / 2);
        columnLeft = std::min(columnLeft, taken.left());
        moved = true;
      }
      if (place.y() + size.height() > view.bottom() && columnLeft != std::numeric_limits<int>::max()) {
        place = QPoint(columnLeft - kGap / 2 - size.width(), view.top() + kGap);
        moved = true;
      }
      if (!moved) break;
    }
  } else {
    place = QPoint(screen.right() - size.width() - kGap, screen.top() + kGap);
  }
  // Always on the screen.
  place.setX(std::clamp(place.x(), screen.left(), std::max(screen.left(), screen.right() - size.width())));
  place.setY(std::clamp(place.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height())));
  MoveTo(window, key, place);
}

namespace {

// The area of `rects` that a frame at `place` covers; a point (an empty or
// one-pixel rectangle) counts as one pixel.
int64_t Covered(QPoint place, const QSize& frame, const std::vector<QRect>& rects) {
  const QRect r(place, frame);
  int64_t area = 0;
  for (const QRect& k : rects) {
    const QRect both = r.intersected(k);
    if (r.intersects(k) || (k.width() <= 1 && k.height() <= 1 && r.contains(k.topLeft())))
      area += std::max<int64_t>(1, int64_t{both.width()} * both.height());
  }
  return area;
}

// `place` moved as little as it takes for a frame there to lie on the screen.
QPoint OnScreen(QPoint place, const QSize& frame, const QRect& screen) {
  place.setX(std::clamp(place.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width())));
  place.setY(std::clamp(place.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height())));
  return place;
}

}  // namespace

QPoint ClearCornerPlace(const QRect& view, const QSize& frame, const QRect& screen,
                        const std::vector<QRect>& keepClear, const std::vector<QRect>& others,
                        int gap) {
  const auto onScreen = [&](QPoint p) { return OnScreen(p, frame, screen); };
  const int left = view.left() + gap, right = view.right() + 1 - gap - frame.width();
  const int top = view.top() + gap, bottom = view.bottom() + 1 - gap - frame.height();
  const QPoint corners[] = {onScreen({right, top}), onScreen({right, bottom}), onScreen({left, top}),
                            onScreen({left, bottom})};
  const auto overlap = [&](QPoint p, const std::vector<QRect>& rects) { return Covered(p, frame, rects); };
  for (const QPoint& p : corners)
    if (overlap(p, keepClear) == 0 && overlap(p, others) == 0) return p;
  QPoint best = corners[0];
  int64_t least = std::numeric_limits<int64_t>::max();
  for (const QPoint& p : corners) {
    const int64_t a = overlap(p, keepClear);
    if (a < least) least = a, best = p;
  }
  return best;
}

QPoint ClearPlaceBeside(const QRect& view, const QSize& frame, const QRect& screen,
                        const std::vector<QRect>& keepClear, const std::vector<QRect>& preferClear,
                        const std::vector<QRect>& others, int gap) {
  const auto onScreen = [&](QPoint p) { return OnScreen(p, frame, screen); };
  const int left = view.left() + gap, right = view.right() + 1 - gap - frame.width();
  const int top = view.top() + gap, bottom = view.bottom() + 1 - gap - frame.height();
  const int outsideLeft = view.left() - gap - frame.width(), outsideRight = view.right() + 1 + gap;
  const QPoint candidates[] = {onScreen({right, top}),        onScreen({right, bottom}),
                               onScreen({left, top}),         onScreen({left, bottom}),
                               onScreen({outsideLeft, top}),  onScreen({outsideLeft, bottom}),
                               onScreen({outsideRight, top}), onScreen({outsideRight, bottom})};
  for (const QPoint& p : candidates)
    if (Covered(p, frame, keepClear) == 0 && Covered(p, frame, preferClear) == 0 &&
        Covered(p, frame, others) == 0)
      return p;
  for (const QPoint& p : candidates)
    if (Covered(p, frame, keepClear) == 0 && Covered(p, frame, preferClear) == 0) return p;
  const QPoint* best = nullptr;
  int64_t least = std::numeric_limits<int64_t>::max();
  for (const QPoint& p : candidates) {
    if (Covered(p, frame, keepClear) != 0) continue;
    const int64_t a = Covered(p, frame, preferClear);
    if (a < least) least = a, best = &p;
  }
  if (best != nullptr) return *best;
  return ClearCornerPlace(view, frame, screen, keepClear, others, gap);
}

namespace {

// The corner of the view clear of `keepClear` for `window` (shown or not).
QPoint ClearPlaceFor(QWidget* window, const std::vector<QRect>& keepClear) {
  QWidget* anchor = Anchor().data();
  const QMargins margins = window->isVisible()
                               ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                          window->geometry().top() - window->frameGeometry().top(),
                                          window->frameGeometry().right() - window->geometry().right(),
                                          window->frameGeometry().bottom() - window->geometry().bottom())
                               : WindowFrameMargins();
  const QSize frame = window->size().grownBy(margins);
  std::vector<QRect> others;
  for (const QPointer<QWidget>& other : Placed())
    if (!other.isNull() && other != window && other->isVisible()) others.push_back(other->frameGeometry());
  const QRect view(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  return ClearCornerPlace(view, frame, ScreenArea(anchor), keepClear, others, kGap);
}

bool AnchorShown() { return Anchor() != nullptr && Anchor()->isVisible(); }

}  // namespace

void PlaceToolWindowClearOf(QWidget* window, const char* key, const std::vector<QRect>& keepClear) {
  if (MovedPlaces().count(key) != 0 || !AnchorShown()) {
    PlaceToolWindow(window, key);
    return;
  }
  window->adjustSize();
  MoveTo(window, key, ClearPlaceFor(window, keepClear));
}

std::vector<QRect> ToolPalettesBeside(QWidget* anchor) {
  std::vector<QRect> palettes;
  if (anchor == nullptr) return palettes;
  for (const QToolBar* bar : anchor->window()->findChildren<QToolBar*>())
    if (bar->isVisible() && bar->orientation() == Qt::Vertical)
      palettes.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  return palettes;
}

void PlaceToolWindowBeside(QWidget* window, const char* key, const std::vector<QRect>& keepClear,
                           const std::vector<QRect>& preferClear) {
  if (MovedPlaces().count(key) != 0 || !AnchorShown()) {
    PlaceToolWindow(window, key);
    return;
  }
  window->adjustSize();
  QWidget* anchor = Anchor().data();
  // The tool palettes beside the view stay in sight as the pattern does.
  std::vector<QRect> clear = keepClear;
  for (const QRect& palette : ToolPalettesBeside(anchor)) clear.push_back(palette);
  const QSize frame = window->size().grownBy(WindowFrameMargins());
  std::vector<QRect> others;
  for (const QPointer<QWidget>& other : Placed())
    if (!other.isNull() && other != window && other->isVisible()) others.push_back(other->frameGeometry());
  const QRect view(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  MoveTo(window, key, ClearPlaceBeside(view, frame, ScreenArea(anchor), clear, preferClear, others, kGap));
}

bool KeepToolWindowClearOf(QWidget* window, const char* key, const std::vector<QRect>& keepClear) {
  if (!window->isVisible() || MovedPlaces().count(key) != 0 || !AnchorShown()) return false;
  const QRect taken = window->frameGeometry();
  if (std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& k) {
        return taken.intersects(k) || (k.width() <= 1 && k.height() <= 1 && taken.contains(k.topLeft()));
      }))
    return false;
  const QPoint place = ClearPlaceFor(window, keepClear);
  if (place == window->pos()) return false;
  MoveTo(window, key, place);
  return true;
}

}  // namespace sq5
