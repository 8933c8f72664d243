#include "app/user_host.h"

#include "platform/message_box.h"

namespace sq5 {
namespace {
UserHost* g_userHost = nullptr;
}

UserHost* CurrentUserHost() { return g_userHost; }

UserHost* SetUserHost(UserHost* host) {
  UserHost* previous = g_userHost;
  g_userHost = host;
  return previous;
}

int UserMessage(int k, const std::string& text, std::string_view caption) {
  if (g_userHost != nullptr) return g_userHost->Message(k, text, caption);
  return ShowMessageBox(nullptr, text, caption, kMbOk);
}

int UserConfirm(int k, const std::string& text, int buttons, std::string_view caption) {
  if (g_userHost != nullptr) return g_userHost->Confirm(k, text, buttons, caption);
  return ShowMessageBox(nullptr, text, caption, buttons);
}

int UserRunDialog(int d) { return g_userHost != nullptr ? g_userHost->RunDialog(d) : 2; }

}  // namespace sq5
