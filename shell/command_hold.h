// Commands held greyed while a preview bar is shown over the view: the
// pattern shown is a preview, which Back replaces by the pattern of before
// and Open adopts as it is shown, so nothing may change it meanwhile. The
// hold greys its actions and widgets and keeps what the editor sets the
// actions to while it lasts; when it ends, each action gets the state it
// was last given and each widget is enabled again.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

class CommandHold : public QObject {
 public:
  CommandHold(const QList<QAction*>& actions, const QList<QWidget*>& widgets);
  ~CommandHold() override;
  CommandHold(const CommandHold&) = delete;
  CommandHold& operator=(const CommandHold&) = delete;

 private:
  void Grey(QAction* action);

  // The enabled state each held action was last given.
  QHash<QAction*, bool> wanted_;
  QList<QPointer<QAction>> actions_;
  QList<QPointer<QWidget>> widgets_;
  int greying_ = 0;      // the hold itself is greying an action
  bool ending_ = false;
};
