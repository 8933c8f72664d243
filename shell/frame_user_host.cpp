#include "shell/frame_user_host.h"

#include "platform/message_box.h"
#include "platform/ui/dialog_registry.h"
#include "view/ui/vrd42k_view.h"

FrameUserHost::FrameUserHost(CVRD42KView* view) : view_(view) { sq5::SetUserHost(this); }

FrameUserHost::~FrameUserHost() {
  if (sq5::CurrentUserHost() == this) sq5::SetUserHost(nullptr);
}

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
