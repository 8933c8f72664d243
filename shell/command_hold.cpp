#include "shell/command_hold.h"

#include <QAction>
#include <QWidget>

CommandHold::CommandHold(const QList<QAction*>& actions, const QList<QWidget*>& widgets) {
  for (QAction* a : actions) {
    if (a == nullptr || wanted_.contains(a)) continue;
    wanted_.insert(a, a->isEnabled());
    actions_ << a;
    // An action the editor enables meanwhile (a tool released, the data
    // commands refreshed after a read) stays greyed until the hold ends.
    // (Also one that a handler of the action's own change enables while
    // the hold greys it.)
    connect(a, &QAction::enabledChanged, this, [this, a](bool enabled) {
      if (ending_) return;
      if (enabled) {
        wanted_[a] = true;
        Grey(a);
      } else if (greying_ == 0) {
        wanted_[a] = false;
      }
    });
    Grey(a);
  }
  for (QWidget* w : widgets) {
    // A widget greyed by its owner stays so.
    if (w == nullptr || !w->isEnabled()) continue;
    w->setEnabled(false);
    widgets_ << w;
  }
}

CommandHold::~CommandHold() {
  ending_ = true;
  for (const QPointer<QAction>& a : actions_) {
    if (a == nullptr) continue;
    disconnect(a, nullptr, this, nullptr);
    a->setEnabled(wanted_.value(a.data(), true));
  }
  for (const QPointer<QWidget>& w : widgets_)
    if (w != nullptr) w->setEnabled(true);
}

void CommandHold::Grey(QAction* action) {
  ++greying_;
  action->setEnabled(false);
  --greying_;
}
