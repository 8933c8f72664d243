// The modal dialogs the view and the tools run by template id, and the
// windows the core runs or opens by number (app/user_host.h's UserWindow).
// Each window module registers the function that shows its dialog or
// window; the user host (shell/frame_user_host.cpp) finds it here. Tests
// register scripted stand-ins.
#pragma once

#include <functional>
#include <vector>

#include "platform/window_request.h"

class QWidget;

namespace sq5 {

using DialogRunner = std::function<int(QWidget* parent)>;

void RegisterDialog(int templateId, DialogRunner runner);
// The dialog's result (1 OK, 2 Cancel, or its own); 2 when no dialog of
// that id is known.
int RunRegisteredDialog(int templateId, QWidget* parent);
bool HasRegisteredDialog(int templateId);
// Forgets the dialog of templateId (its module goes).
void UnregisterDialog(int templateId);
// The ids of the dialogs known, in increasing order.
std::vector<int> RegisteredDialogIds();

// A window that works on what it is given and returns its result.
using WindowRunner = std::function<int(QWidget* parent, const WindowRequest& request)>;
void RegisterWindow(int id, WindowRunner runner);
bool HasRegisteredWindow(int id);
// The window's result; kNoWindow when no window of that id is known.
int RunRegisteredWindow(int id, QWidget* parent, const WindowRequest& request);

// A window that stays beside the view until it is closed: `open` shows it
// (true, or false when it cannot be shown), `close` takes it away.
struct ModelessWindow {
  std::function<bool(QWidget* parent)> open;
  std::function<void()> close;
};
void RegisterModelessWindow(int id, ModelessWindow window);
// 1 shown, 0 not shown, kNoWindow when no window of that id is known.
int OpenRegisteredWindow(int id, QWidget* parent);
void CloseRegisteredWindow(int id);
// Forgets window `id` (its module goes).
void UnregisterWindow(int id);
// The ids of the windows known (run and modeless), in increasing order.
std::vector<int> RegisteredWindowIds();
std::vector<int> RegisteredModelessWindowIds();

}  // namespace sq5
