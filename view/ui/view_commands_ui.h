#pragma once

class QWidget;

namespace sq5 {

// Registers the view's command handlers, those that open the view's own
// windows with the view as their parent included.
void RegisterViewWindowCommands(QWidget* view);
// Installs the view's information windows as the editor context's
// InfoWindowProvider; they refill on the editor's notices of a changed
// current element and changed commands.
void InstallInfoWindowHooks();

}  // namespace sq5
