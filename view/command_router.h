// Command routing of the view: every menu, toolbar, accelerator and
// context-menu command reaches its handler by command id. The view's core
// registers what it does itself (tool selection, machine-command
// insertion, the cancel function, the origin move); the window layer and
// the modules above the view register the rest.
#pragma once

#include <functional>
#include <vector>

#include "view/view_globals.h"

namespace sq5 {

using CommandHandler = std::function<void()>;

// Installs the handler of a command id (replacing an earlier one).
void RegisterCommandHandler(int id, CommandHandler handler);
bool HasCommandHandler(int id);
// Runs a command; false when nothing handles it.
bool RouteViewCommand(int id);

// Spin notifications of the dialog bars that the view handles (the
// reference values of the active-tension and presser bars): delta is the
// notification's delta.
using SpinHandler = std::function<void(int delta)>;
void RegisterSpinHandler(int id, SpinHandler handler);
// False when nothing handles the spin.
bool RouteSpin(int id, int delta);
// The ids of every command the view's message map names (tool selection,
// view commands and the frame's own commands).
const std::vector<int>& KnownCommandIds();
// Registers the core's own handlers (idempotent).
void RegisterCoreCommands();

// The id of the command last routed (for the window's status line).
inline int& g_LastRoutedCommand = g_ViewState.lastRoutedCommand;

// Command 20016: the perforation correction-point mode.
void OnPerfCorrectionPoints();

// The machine-command insertion family: the position code after OK for
// the radio index the dialog wrote; -1 for commands outside the family.
int InsertPositionCode(int id, int radio);
// Whether the command opens its parameter dialog after the position pick.
int InsertParamPending(int id);
bool IsInsertionCommand(int id);

}  // namespace sq5

// Cancel function (1277): a tool that its own window ends ends itself
// (Tool::EndOnCancel), else the running function is cancelled.
void OnCancelFunction();
// Cancels the running function: pointer off, tool input ended, selection
// emptied; flag 1 also repaints.
void CancelFunction(int flag);
// Leaves a modal tool state.
void ResetToolState(int mode);
// Sets g_PointerActive and locks or unlocks the menus and toolbars.
void SetPointerActive(int on);
