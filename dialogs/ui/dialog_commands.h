// The one place where the parameter and settings dialogs are made known to
// the rest of the editor: each dialog's runner goes into the dialog
// registry under its template (or command) id, and the commands that only
// open a dialog get their handler.
#pragma once

namespace sq5 {
void RegisterParameterDialogs();
}  // namespace sq5
