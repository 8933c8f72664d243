// A user host (app/user_host.h) whose answers the test gives: it records
// the numbers of the messages, confirmations and dialogs the core asked
// for, answers messages through `message`, confirmations through `confirm`
// and dialogs through `dialog`, and the windows, the waits and the printer
// question through the members of the same names; what it is given no
// answer for goes on to the host installed before it (without one, to the
// message box primitive; a dialog then answers 2, a window is not there).
// It installs itself while it lives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/user_host.h"
#include "platform/message_box.h"

namespace sq5_test {

class ScriptedUser final : public sq5::UserHost {
 public:
  ScriptedUser() : previous_(sq5::SetUserHost(this)) {}
  ~ScriptedUser() override {
    if (sq5::CurrentUserHost() == this) sq5::SetUserHost(previous_);
  }
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  int Message(int k, const std::string& text, std::string_view caption) override {
    messages.push_back(k);
    if (message) return message(k);
    if (previous_ != nullptr) return previous_->Message(k, text, caption);
    return sq5::ShowMessageBox(nullptr, text, caption, sq5::kMbOk);
  }
  int Confirm(int k, const std::string& text, int buttons, std::string_view caption) override {
    confirmations.push_back(k);
    if (confirm) return confirm(k, buttons);
    if (previous_ != nullptr) return previous_->Confirm(k, text, buttons, caption);
    return sq5::ShowMessageBox(nullptr, text, caption, buttons);
  }
  int RunDialog(int d) override {
    dialogs.push_back(d);
    if (dialog) return dialog(d);
    return PassOn(d);
  }
  // The dialog as the host installed before this one runs it.
  int PassOn(int d) { return previous_ != nullptr ? previous_->RunDialog(d) : 2; }
  bool HasWindow(int w) override {
    if (hasWindow) return hasWindow(w);
    return previous_ != nullptr ? previous_->HasWindow(w) : UserHost::HasWindow(w);
  }
  int RunWindow(int w, const sq5::WindowRequest& request) override {
    if (runWindow) return runWindow(w, request);
    return previous_ != nullptr ? previous_->RunWindow(w, request) : UserHost::RunWindow(w, request);
  }
  int OpenWindow(int w) override {
    if (openWindow) return openWindow(w);
    return previous_ != nullptr ? previous_->OpenWindow(w) : UserHost::OpenWindow(w);
  }
  void CloseWindow(int w) override {
    if (closeWindow) return closeWindow(w);
    if (previous_ != nullptr) previous_->CloseWindow(w);
  }
  void KeepWindowsPainting() override {
    if (keepWindowsPainting) return keepWindowsPainting();
    if (previous_ != nullptr) previous_->KeepWindowsPainting();
  }
  bool HasDefaultPrinter() override {
    if (hasDefaultPrinter) return hasDefaultPrinter();
    return previous_ != nullptr && previous_->HasDefaultPrinter();
  }

  std::function<int(int k)> message;
  std::function<int(int k, int buttons)> confirm;
  std::function<int(int d)> dialog;
  std::function<bool(int w)> hasWindow;
  std::function<int(int w, const sq5::WindowRequest& request)> runWindow;
  std::function<int(int w)> openWindow;
  std::function<void(int w)> closeWindow;
  std::function<void()> keepWindowsPainting;
  std::function<bool()> hasDefaultPrinter;
  std::vector<int> messages;
  std::vector<int> confirmations;
  std::vector<int> dialogs;

 private:
  sq5::UserHost* previous_;
};

}  // namespace sq5_test
