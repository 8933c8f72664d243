#include "view/tool_host.h"

#include "app/editor_globals.h"
#include "app/user_host.h"

namespace sq5 {
namespace {
ToolHost* g_host = nullptr;
}

ToolHost* CurrentToolHost() { return g_host; }
void SetToolHost(ToolHost* host) { g_host = host; }

void HostBeep() {
  if (g_host) g_host->Beep();
}
void HostStandardBeep() {
  if (g_host) g_host->StandardBeep();
}
int HostMessage(int k) { return HostMessageText(k, GetMessageText(k)); }
int HostMessageText(int k, const std::string& text) { return UserMessage(k, text); }
int HostConfirm(int k, int buttons) { return UserConfirm(k, GetConfirmText(k), buttons); }
void HostRedraw() {
  if (g_host) g_host->Redraw();
}
void HostSetBarField(int field, const std::string& text) {
  if (g_host) g_host->SetBarField(field, text);
}
void HostSetButtonChecked(int command, bool checked) {
  if (g_host) g_host->SetButtonChecked(command, checked);
}
void HostSetButtonEnabled(int command, bool enabled) {
  if (g_host) g_host->SetButtonEnabled(command, enabled);
}
void HostLockMenus(int lock) {
  if (g_host) g_host->LockMenus(lock);
}
void HostLockToolbars(int lock) {
  if (g_host) g_host->LockToolbars(lock);
}
void HostShowGuidance(int step) {
  if (g_host) g_host->ShowGuidance(step);
}
void HostShowPrompt(int n) {
  if (g_host) g_host->ShowPrompt(n);
}
int HostRunDialog(int d) { return UserRunDialog(d); }

}  // namespace sq5
