// The modal dialogs the view and the tools run by template id. Each dialog
// module registers the function that shows its dialog; the user host's
// RunDialog (shell/frame_user_host.cpp) finds it here. Tests register
// scripted stand-ins.
#pragma once

#include <functional>

class QWidget;

namespace sq5 {

using DialogRunner = std::function<int(QWidget* parent)>;

void RegisterDialog(int templateId, DialogRunner runner);
// The dialog's result (1 OK, 2 Cancel, or its own); 2 when no dialog of
// that id is known.
int RunRegisteredDialog(int templateId, QWidget* parent);
bool HasRegisteredDialog(int templateId);

}  // namespace sq5
