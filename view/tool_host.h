// The one boundary between the editing tools (and the view's own core
// logic) and the window. Tools never reach a widget: they beep, write
// guidance, prompts and bar fields, lock menus and toolbars and ask for a
// redraw through this provider. The view widget installs itself while it
// exists; tests install scripted hosts. Without a view the placeholder
// does nothing and gives the client size of 800 x 600 pixels with 16-pixel
// scroll bars. Messages, confirmations and dialogs are questions to the
// user: the Host... wrappers below ask them through the user host
// (app/user_host.h).
#pragma once

#include <string>

#include "platform/providers.h"
#include "view/editor_context.h"

namespace sq5 {

// Dialog bars fields the core writes (control ids of the bars).
enum BarField {
  kBarFieldMouseX = 529,
  kBarFieldMouseY = 535,
  kBarFieldTotalNeedles = 492,
  kBarFieldShapePoints = 496,
  kBarFieldGridPitch = 99998,
  kBarFieldSewingPitch = 614,
  kBarFieldSewingSpeed = 617,
  kBarFieldInputX = 684,
  kBarFieldInputY = 685,
  kBarFieldRelativeX = 686,
  kBarFieldRelativeY = 687,
  kBarFieldDistanceOffset = 954,
  kBarFieldDistance = 955,
  kBarFieldModeName = 956,
  kBarFieldModeName2 = 957,
};

class ToolHost : public Provider {
 public:
  // The refusal beep.
  virtual void Beep() = 0;
  // The standard system beep that acknowledges an accepted input point.
  virtual void StandardBeep() = 0;
  // Guidance step of the current tool (0 clears) and prompt n (-1 clears).
  virtual void ShowGuidance(int step) = 0;
  virtual void ShowPrompt(int n) = 0;
  // A text field of a dialog bar (UTF-8 is not needed: ASCII numbers).
  virtual void SetBarField(int field, const std::string& text) = 0;
  // Greys (1) or enables (0) the menus; locks the tool and file buttons.
  virtual void LockMenus(int lock) = 0;
  virtual void LockToolbars(int lock) = 0;
  // Checks or releases a toolbar button (tool groups) or a bar button.
  virtual void SetButtonChecked(int command, bool checked) = 0;
  // Enables or disables a toolbar button (the tool groups).
  virtual void SetButtonEnabled(int command, bool enabled) = 0;
  // Repaints the whole view.
  virtual void Redraw() = 0;
  // The scroll sizes (canvas) and positions of the view changed.
  virtual void SetScrollState(int canvasWidth, int canvasHeight, int scrollX,
                              int scrollY) = 0;
  // Client size of the view and the scroll-bar thickness, in pixels.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual int ScrollBarExtent() const = 0;

  // The editor context: the providers of undo, layers, machine data, the
  // input aids, the template sewing, the edit commands and the frame.
  EditorContext& editor() { return Editor(); }
};

class PlaceholderToolHost final : public ToolHost {
 public:
  bool IsPlaceholder() const override { return true; }
  void Beep() override {}
  void StandardBeep() override {}
  void ShowGuidance(int) override {}
  void ShowPrompt(int) override {}
  void SetBarField(int, const std::string&) override {}
  void LockMenus(int) override {}
  void LockToolbars(int) override {}
  void SetButtonChecked(int, bool) override {}
  void SetButtonEnabled(int, bool) override {}
  void Redraw() override {}
  void SetScrollState(int, int, int, int) override {}
  int ClientWidth() const override { return 800; }
  int ClientHeight() const override { return 600; }
  int ScrollBarExtent() const override { return 16; }
};
SQ5_PROVIDER(ToolHost, PlaceholderToolHost, "tool host");

// Convenience wrappers over Provided<ToolHost>(). Messages and
// confirmations take their text from the message tables and, like the
// dialogs, go to the user host (app/user_host.h): message k (kMbOk),
// confirmation k with the buttons of platform/message_box.h, the modal
// dialog of template d (1 OK, 2 Cancel, or the dialog's own result).
void HostBeep();
void HostStandardBeep();
int HostMessage(int k);
int HostMessageText(int k, const std::string& text);
int HostConfirm(int k, int buttons);
void HostRedraw();
void HostSetBarField(int field, const std::string& text);
void HostSetButtonChecked(int command, bool checked);
void HostSetButtonEnabled(int command, bool enabled);
void HostLockMenus(int lock);
void HostLockToolbars(int lock);
void HostShowGuidance(int step);
void HostShowPrompt(int n);
int HostRunDialog(int d);

}  // namespace sq5
