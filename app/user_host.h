// The one way the core asks the user something or shows a window: a
// message, a confirmation, a registered modal dialog, a registered window
// that works on what it is given and returns its result, a window that
// stays beside the view until it is closed. The window layer installs the
// host that really asks (the shell's, shell/frame_user_host.cpp, while the
// main frame is up); tests install one with scripted answers. Without a
// host messages and confirmations go to the message box primitive
// (platform/message_box.h: its handler, else standard error and the first
// button), no dialog or window runs and there is no default printer.
//
// Texts are formatted and multibyte, in the bundle's code page; buttons and
// answers are those of platform/message_box.h.
#pragma once

#include <string>
#include <string_view>

#include "app/message_tables.h"
#include "platform/window_request.h"

namespace sq5 {

// The windows the core runs or opens by number (each registers itself in
// the window registry of platform/ui).
enum UserWindow : int {
  // The ROM writer's hand-over of one pattern, with its wait window
  // (request: the image's path, the ROM type 11 or 16, the pattern's
  // slot): the image put into the device, or the slot taken out into the
  // image. 0 done, non-zero failed (its message shown).
  kWindowRomTransfer = 1,
  kWindowRomRead = 2,
  // The online-connection command: the choice of what is sent, then the
  // transfer window.
  kWindowOnlineConnection = 3,
  // The preview bars over the view that shows the previewed pattern: the
  // browse bar of a machine-data preview, the bar (OK, Back) of a template
  // preview.
  kWindowMachineDataPreview = 4,
  kWindowTemplatePreview = 5,
  // The help window at a topic's page (request: the help folder as the
  // path, the topic as the number), left open beside the view; 0 at once.
  kWindowHelp = 6,
};

class UserHost {
 public:
  virtual ~UserHost() = default;
  // Message k of the message table (0: a text of no table) with its text,
  // under caption, with the OK button. Returns the box's answer.
  virtual int Message(int k, const std::string& text, std::string_view caption) = 0;
  // Confirmation k of the confirmation table with its text, under caption,
  // with the buttons kMbOk, kMbOkCancel, kMbYesNo or kMbYesNoCancel;
  // returns kIdOk, kIdCancel, kIdYes or kIdNo.
  virtual int Confirm(int k, const std::string& text, int buttons, std::string_view caption) = 0;
  // Runs the modal dialog of template d: 1 OK, 2 Cancel, or the dialog's
  // own result (2 when there is no such dialog).
  virtual int RunDialog(int d) = 0;

  // The windows (the defaults answer as without a host). Whether window w
  // is there:
  virtual bool HasWindow(int w);
  // Runs window w on `request` until it ends: its result, kNoWindow when it
  // is not there.
  virtual int RunWindow(int w, const WindowRequest& request);
  // Shows window w beside the view until CloseWindow(w): 1 shown, 0 it
  // could not be shown, kNoWindow when it is not there.
  virtual int OpenWindow(int w);
  virtual void CloseWindow(int w);
  // Lets the windows paint while a long piece of work waits on the calling
  // thread; the user's input waits until the work ends.
  virtual void KeepWindowsPainting();
  // Whether the printing has a default printer.
  virtual bool HasDefaultPrinter();
};

// The host installed (null: none). SetUserHost returns the host it
// replaces; null puts back "no host".
UserHost* CurrentUserHost();
UserHost* SetUserHost(UserHost* host);

// Ask through the host, or without one as the header says.
int UserMessage(int k, const std::string& text, std::string_view caption = kAppCaption);
int UserConfirm(int k, const std::string& text, int buttons,
                std::string_view caption = kAppCaption);
int UserRunDialog(int d);
bool UserHasWindow(int w);
int UserRunWindow(int w, const WindowRequest& request = {});
int UserOpenWindow(int w);
void UserCloseWindow(int w);
void UserKeepWindowsPainting();
bool UserHasDefaultPrinter();

}  // namespace sq5
