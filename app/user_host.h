// The one way the core asks the user something: a message, a confirmation
// or a registered modal dialog. The window layer installs the host that
// really asks (the shell's, shell/frame_user_host.cpp, while the main frame
// is up); tests install one with scripted answers. Without a host
// messages and confirmations go to the message box primitive
// (platform/message_box.h: its handler, else standard error and the first
// button) and no dialog runs.
//
// Texts are formatted and multibyte, in the bundle's code page; buttons and
// answers are those of platform/message_box.h.
#pragma once

#include <string>
#include <string_view>

#include "app/message_tables.h"

namespace sq5 {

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

}  // namespace sq5
