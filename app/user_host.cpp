/*
 * Passes the core's requests to the one installed host, held in a pointer shared by these
 * functions, or answers them here when there is none. Messages and confirmations then go to the
 * message box; dialogs, windows and the printer query get fixed answers.
 */
#include "app/user_host.h"

#include "platform/message_box.h"

namespace sq5 {
namespace {
UserHost* g_userHost = nullptr;
}

UserHost* CurrentUserHost() { return g_userHost; }

UserHost* SetUserHost(UserHost* host) {
  UserHost* previous = g_userHost;
  // The replaced host is not deleted; a caller can put it back later with the returned pointer.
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

// Without a host the answer is 2, the same as Cancel.
int UserRunDialog(int d) { return g_userHost != nullptr ? g_userHost->RunDialog(d) : 2; }

// These defaults give the answers used without a host, so a host must implement only Message,
// Confirm and RunDialog.
bool UserHost::HasWindow(int) { return false; }
int UserHost::RunWindow(int, const WindowRequest&) { return kNoWindow; }
int UserHost::OpenWindow(int) { return kNoWindow; }
void UserHost::CloseWindow(int) {}
void UserHost::KeepWindowsPainting() {}
bool UserHost::HasDefaultPrinter() { return false; }

bool UserHasWindow(int w) { return g_userHost != nullptr && g_userHost->HasWindow(w); }

int UserRunWindow(int w, const WindowRequest& request) {
  return g_userHost != nullptr ? g_userHost->RunWindow(w, request) : kNoWindow;
}

int UserOpenWindow(int w) { return g_userHost != nullptr ? g_userHost->OpenWindow(w) : kNoWindow; }

void UserCloseWindow(int w) {
  if (g_userHost != nullptr) g_userHost->CloseWindow(w);
}

void UserKeepWindowsPainting() {
  if (g_userHost != nullptr) g_userHost->KeepWindowsPainting();
}

bool UserHasDefaultPrinter() { return g_userHost != nullptr && g_userHost->HasDefaultPrinter(); }

}  // namespace sq5
