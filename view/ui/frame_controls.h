// What the view asks of its main frame: bar fields and buttons, menu and
// toolbar locks, the status line, the context menu and the start-up
// launcher. The main frame provides it while it exists; the view never
// includes the frame's class. Without a frame the placeholder does
// nothing, and its launcher tells that the program is ending.
#pragma once

#include <QPoint>
#include <QString>

#include "platform/providers.h"

namespace sq5 {

class FrameControls : public Provider {
 public:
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
  // A preview bar is shown over the view (true) or taken away (false):
  // meanwhile every command that would change the pattern shown or put
  // another in its place is greyed and dropped files are refused.
  virtual void HoldForPreview(bool shown) = 0;
};

class PlaceholderFrameControls final : public FrameControls {
 public:
  bool IsPlaceholder() const override { return true; }
  void SetBarFieldText(int, const QString&) override {}
  void SetBarButtonChecked(int, bool) override {}
  void SetBarButtonEnabled(int, bool) override {}
  void LockMenus(int) override {}
  void LockToolbars(int) override {}
  void ShowStatusText(const QString&) override {}
  void ShowContextMenu(const QPoint&) override {}
  void SetFrameTitle(const QString&) override {}
  // No launcher to run: the program is ending.
  int RunLauncherLoop() override { return 1; }
  void HoldForPreview(bool) override {}
};
SQ5_PROVIDER(FrameControls, PlaceholderFrameControls, "frame controls");

}  // namespace sq5
