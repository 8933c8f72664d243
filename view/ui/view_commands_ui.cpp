// Commands of the view that open its own windows: the element and command
// information windows.
#include "view/ui/view_commands_ui.h"
#include "view/tool_ids.h"

#include "app/command_ids.h"
#include "app/editor_globals.h"
#include "app/notifications.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/editing_services.h"
#include "view/ui/editing_window.h"
#include "view/ui/info_windows.h"
#include "view/ui/print_page.h"
#include "view/view_commands.h"
#include "view/tool_host.h"

#include <QImage>
#include <QPainter>

namespace sq5 {

namespace {

// The element and command information windows of the view.
// They refill (nothing when they are closed) when the current element or
// the machine commands change.
class ViewInfoWindows final : public InfoWindowProvider {
 public:
  void Subscribe() {
    elementChanges_ = sq5::Subscribe(Notice::SelectionChanged, [](const Notification& n) {
      if (n.part == kCurrentElement) ::RefreshElementInfo();
    });
    commandChanges_ = sq5::Subscribe(Notice::DocumentChanged, [](const Notification& n) {
      if (n.part == kDocumentCommands) RefillCommandInfo();
    });
    // A restore makes every command a new object: the window shows none of
    // the commands before (the refill that follows clears it).
    restores_ = sq5::Subscribe(Notice::PatternRestored, [](const Notification& n) {
      if (n.part != kRestoreLoaded && n.part != kRescaleUndone) return;
      ::ForgetInfoCommands();
      if (n.part == kRescaleUndone) RefillCommandInfo();
    });
  }
  static void RefillCommandInfo() {
    // The parameter-change tool shows the command it will change.
    CMachine*& shown = g_ToolState == kStateMachineCommand && g_SubTool == kSubChangeParameter
                           ? g_HighlightedCommand
                           : g_InfoPickedCommand;
    // A command the pattern no longer holds (an undo restored the pattern
    // from its snapshot, another pattern took its place) is shown no more.
    ForgetFreedInfoCommands();
    ::RefreshCommandInfo(shown == nullptr ? 1 : 0, shown);
  }
  int PickCommandInInfoMode(int vx, int vy) override {
    if (g_CommandInfoDlg == nullptr) return 0;
    // The marks are drawn with the whole view: the picked one highlighted
    // by the repaint.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter dc(&scratch);
    const int picked = ::PickCommandInInfoMode(&dc, vx, vy);
    HostRedraw();
    return picked;
  }
  bool CommandInfoOpen() override { return g_CommandInfoDlg != nullptr; }
  void OpenCommandInfoForChange() override {
    g_InfoCommand = nullptr;
    ::OpenCommandInfoForChange(view_);
  }
  void CloseCommandInfo() override { ::CloseCommandInfo(); }

  QWidget* view_ = nullptr;

 private:
  Subscription elementChanges_;
  Subscription commandChanges_;
  Subscription restores_;
};

ViewInfoWindows& InfoWindows() {
  static ViewInfoWindows infoWindows;
  return infoWindows;
}

}  // namespace

void InstallInfoWindowHooks() {
  Editor().Install(InfoWindows());
  InfoWindows().Subscribe();
}

void RegisterViewWindowCommands(QWidget* view) {
  RegisterViewCommandHandlers();
  InfoWindows().view_ = view;
  InstallInfoWindowHooks();
  InstallEditingServices();
  InstallEditingWindow(view);
  RegisterCommandHandler(cmd::kElementInfo, [view] { OnElementInfo(view); });
  RegisterCommandHandler(cmd::kCommandInfo, [view] { OpenCommandInfo(view); });
  RegisterPrintCommands(view);
}

}  // namespace sq5
