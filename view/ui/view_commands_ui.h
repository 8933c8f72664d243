#pragma once

class QWidget;

namespace sq5 {

// Registers the view's command handlers, those that open the view's own
// windows with the view as their parent included.
void RegisterViewWindowCommands(QWidget* view);
// The view's core refreshes the information windows through these hooks.
void InstallInfoWindowHooks();

}  // namespace sq5
