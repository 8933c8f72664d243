// A user host (app/user_host.h) whose answers the test gives: it records
// the numbers of the messages, confirmations and dialogs the core asked
// for, answers messages through `message`, confirmations through `confirm`
// and dialogs through `dialog`; what it is given no answer for goes on to the host installed
// before it (without one, to the message box primitive; a dialog then
// answers 2). It installs itself while it lives.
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

  std::function<int(int k)> message;
  std::function<int(int k, int buttons)> confirm;
  std::function<int(int d)> dialog;
  std::vector<int> messages;
  std::vector<int> confirmations;
  std::vector<int> dialogs;

 private:
  sq5::UserHost* previous_;
};

}  // namespace sq5_test
