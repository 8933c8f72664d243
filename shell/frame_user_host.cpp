/*
 * Forwards each request from the core to a platform function, passing the view wherever a box or
 * window needs an owner.
 */
#include "shell/frame_user_host.h"

#include <QCoreApplication>

#include "platform/message_box.h"
#include "platform/ui/dialog_registry.h"
#include "view/ui/print_page.h"
#include "view/ui/vrd42k_view.h"

FrameUserHost::FrameUserHost(CVRD42KView* view) : view_(view) { sq5::SetUserHost(this); }

// A host installed later stays in place; only this one's own registration is cleared.
FrameUserHost::~FrameUserHost() {
  if (sq5::CurrentUserHost() == this) sq5::SetUserHost(nullptr);
}

// The number is recorded before the box opens, so the list already holds it while the box waits.
int FrameUserHost::Message(int k, const std::string& text, std::string_view caption) {
  shown_.push_back(k);
  return sq5::ShowMessageBox(view_, text, caption, sq5::kMbOk);
}

int FrameUserHost::Confirm(int k, const std::string& text, int buttons,
                           std::string_view caption) {
  shown_.push_back(k);
  return sq5::ShowMessageBox(view_, text, caption, buttons);
}

int FrameUserHost::RunDialog(int d) { return sq5::RunRegisteredDialog(d, view_); }

bool FrameUserHost::HasWindow(int w) { return sq5::HasRegisteredWindow(w); }

int FrameUserHost::RunWindow(int w, const sq5::WindowRequest& request) {
  return sq5::RunRegisteredWindow(w, view_, request);
}

int FrameUserHost::OpenWindow(int w) { return sq5::OpenRegisteredWindow(w, view_); }

void FrameUserHost::CloseWindow(int w) { sq5::CloseRegisteredWindow(w); }

// User input stays queued for later, but timers and posted events still run inside this call.
void FrameUserHost::KeepWindowsPainting() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Without the sq5 qualifier this would call itself endlessly.
bool FrameUserHost::HasDefaultPrinter() { return sq5::HasDefaultPrinter(); }
