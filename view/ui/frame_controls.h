// What the view asks of its main frame: bar fields and buttons, menu and
// toolbar locks, the status line, the context menu and the start-up
// launcher. The main frame
// implements it; the view never includes the frame's class.
#pragma once

#include <QPoint>
#include <QString>

namespace sq5 {

class FrameControls {
 public:
  virtual ~FrameControls() = default;
  virtual void SetBarFieldText(int field, const QString& text) = 0;
  virtual void SetBarButtonChecked(int id, bool checked) = 0;
  virtual void SetBarButtonEnabled(int id, bool enabled) = 0;
  virtual void LockMenus(int lock) = 0;
  virtual void LockToolbars(int lock) = 0;
  virtual void ShowStatusText(const QString& text) = 0;
  virtual void ShowContextMenu(const QPoint& globalPos) = 0;
  virtual void SetFrameTitle(const QString& title) = 0;
  // Shows the launcher until a button chose an action. 0 go on; 1 the
  // program is ending (Exit).
  virtual int RunLauncherLoop() = 0;
};

}  // namespace sq5
