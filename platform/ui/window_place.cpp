#include "platform/ui/window_place.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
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

void PlaceToolWindow(QWidget* window, const char* key) {
  static std::vector<QPointer<QWidget>> placed;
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
  window->move(place);
  for (QObject* old : window->findChildren<QObject*>(QStringLiteral("sq5PlaceWatch"), Qt::FindDirectChildrenOnly)) {
    window->removeEventFilter(old);
    delete old;
  }
  window->installEventFilter(new PlaceWatch(window, key, place));
  placed.erase(std::remove_if(placed.begin(), placed.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
               placed.end());
  placed.push_back(window);
}

}  // namespace sq5
