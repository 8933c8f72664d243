// The view's entries of the tool table: its own states (idle, the modal
// states entered by commands) and the three tools whose work another
// library installs into the operation slots of tool_handlers.h: the
// reference points of the scale, rotation and mirror dialogs and the origin
// move (editing/edit_commands.cpp), and the identical needle points, which
// take no events. The editing and input libraries register their tools over
// the rest (editing/editing_tools.h, input/bitmap_underlay.h).
#include "view/view_tools.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "view/command_column.h"
#include "view/editor_context.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/paint_state.h"
#include "view/tool_handlers.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// Calls an operation slot; the tools may clear g_ShiftLatch, the
// dispatchers keep it.
void Call(const ToolEvent& e, ToolId tool, int event, int x, int y) {
  ToolCall call{tool, e.context, event, x, y};
  const int shift = g_ShiftLatch;
  InvokeTool(call);
  g_ShiftLatch = shift;
}

bool Shift() { return g_ShiftLatch != 0; }

using ClickFn = std::function<void(const ToolEvent&)>;
using UpFn = std::function<AfterButtonUp(const ToolEvent&)>;
using FinishFn = std::function<AfterFinish(const ToolEvent&)>;
using KeyFn = std::function<bool(const ToolEvent&, int)>;

// A tool made of its routes; events without a route are ignored.
class RoutedTool : public Tool {
 public:
  struct Routes {
    ClickFn click;
    UpFn up;
    FinishFn finish;
    KeyFn key;
  };
  RoutedTool(const char* name, bool placeholder, bool modal, Routes routes)
      : name_(name), placeholder_(placeholder), modal_(modal), routes_(std::move(routes)) {}

  const char* Name() const override { return name_; }
  bool IsPlaceholder() const override { return placeholder_; }
  bool IsModal() const override { return modal_; }
  void Click(const ToolEvent& e) override {
    if (routes_.click) routes_.click(e);
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    return routes_.up ? routes_.up(e) : AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent& e) override {
    return routes_.finish ? routes_.finish(e) : AfterFinish::kEndInput;
  }
  bool Key(const ToolEvent& e, int code) override {
    return routes_.key ? routes_.key(e, code) : false;
  }

 private:
  const char* name_;
  bool placeholder_;
  bool modal_;
  Routes routes_;
};

// The idle click: the reference point of the distance display, the start
// of the zoom rectangle and, without Shift, a selection or the command
// information window open, the start of a command-column drag.
void IdleClick(int x, int y) {
  if (g_DistanceMode) {
    g_ReferencePointX = x;
    g_ReferencePointY = y;
    g_ReferencePointSet = 1;
    ShowRelativePosition(1, x, y);
    HostRedraw();
  }
  // The zoom rectangle starts at the zoomed point.
  g_ZoomRect[0] = g_ZoomRect[2] = g_InputPointZoomedX;
  g_ZoomRect[1] = g_ZoomRect[3] = g_InputPointZoomedY;
  if (g_ZoomRectShown) HostRedraw();
  g_ZoomRectShown = 0;
  InputHooks& hooks = ViewInputHooks();
  if (Shift() || (hooks.hasSelection && hooks.hasSelection() != 0)) return;
  if (g_ColumnDragHead != nullptr) {
    CancelCommandColumnDrag();
    HostRedraw();
  }
  if (Editor().infoWindows().CommandInfoOpen()) return;
  if (PickCommandColumn(g_ClickViewX, g_ClickViewY) == 0) return;
  HostRedraw();
}

// The button-up of a command-column drag: dropped where the pointer was
// last dragged when it moved, else only its outline goes. False without
// a drag.
bool EndColumnDrag() {
  if (g_ColumnDragHead == nullptr) return false;
  DropCommandColumn();
  HostRedraw();
  return true;
}

struct Family {
  const char* name;
  bool placeholder;
  bool modal;
  RoutedTool::Routes routes;
  std::vector<std::pair<int, int>> keys;  // (state, sub-tool)
};

std::vector<Family> Families() {
  const auto redraw = [](const ToolEvent&) { HostRedraw(); };
  const auto states = [](std::initializer_list<int> list) {
    std::vector<std::pair<int, int>> keys;
    for (int state : list) keys.push_back({state, kAnySubTool});
    return keys;
  };
  return {
      // The view's own states.
      {"idle", false, false,
       {[](const ToolEvent& e) { IdleClick(e.x, e.y); },
        [](const ToolEvent& e) {
          InputHooks& hooks = ViewInputHooks();
          if (Shift()) {
            CancelCommandColumnDrag();
            if (hooks.toggleSelectionAt != nullptr) hooks.toggleSelectionAt(e.context, e.x, e.y);
            return AfterButtonUp::kNothing;
          }
          if (hooks.hasSelection && hooks.hasSelection() != 0) return AfterButtonUp::kNothing;
          // A command mark picked into the open information window; else
          // the dragged column is dropped, or the element under the cursor
          // becomes current.
          if (Editor().infoWindows().PickCommandInInfoMode(e.x, e.y) != 0) {
            CancelCommandColumnDrag();
            return AfterButtonUp::kRefreshEditState;
          }
          if (!EndColumnDrag() && hooks.pickAtCursor != nullptr) hooks.pickAtCursor(e.x, e.y);
          return AfterButtonUp::kRefreshEditState;
        },
        nullptr, nullptr},
       states({kStateIdle})},
      {"modal state", false, true, {}, states({kStateTranslate, kStateDeleteArea})},
      {"sewing-order window", false, true,
       {nullptr,
        [](const ToolEvent& e) {
          if (Editor().infoWindows().PickCommandInInfoMode(e.x, e.y) != 0)
            return AfterButtonUp::kRefreshEditState;
          if (CSewing* element = FindPointUnderCursor(e.x, e.y, nullptr, nullptr))
            Editor().editCommands().SelectSewingOrderElement(element);
          return AfterButtonUp::kRefreshEditState;
        },
        nullptr, nullptr},
       states({kStateSewingOrderWindow})},
      {"paste target", false, true,
       {[](const ToolEvent&) {
          // A selection that does not fit the model cannot be pasted:
          // message 83, and the cut or copy ends.
          if (Editor().editCommands().AreaSelectClick() == -1) {
            HostMessage(83);
            FinishCurrentInput(0);
          } else {
            Editor().editCommands().EndAreaSelection();
          }
          HostRedraw();
        },
        nullptr, nullptr, nullptr},
       states({kStateCutSelection, kStateCopySelection})},
      {"bitmap registration", false, false, {redraw, nullptr, nullptr, nullptr},
       states({kStateBitmapRegistration})},
      // Placeholders whose operations other libraries install.
      {"transform reference points", true, true,
       {[](const ToolEvent& e) {
          // Not while the rotation dialog's tentative rotation is shown.
          if (g_RotateTentative != nullptr) return;
          Call(e, ToolId::TransformReferencePointClick, 10, e.x, e.y);
          g_CursorKind = 1;
        },
        nullptr, nullptr, nullptr},
       states({kStateScale, kStateRotate, kStateMirror})},
      {"origin move", true, true,
       {[](const ToolEvent& e) { Call(e, ToolId::TranslateAllData, 10, e.rawX, e.rawY); },
        nullptr, nullptr, nullptr},
       states({kStateMoveOrigin})},
      {"identical needle points", true, false, {}, {{kStateSewingChange, kSubIdenticalPoints}}},
  };
}

}  // namespace

void RegisterViewTools() {
  // Made once; the table refers to them for the rest of the program.
  static const std::vector<std::pair<std::unique_ptr<Tool>, std::vector<std::pair<int, int>>>>
      tools = [] {
        std::vector<std::pair<std::unique_ptr<Tool>, std::vector<std::pair<int, int>>>> made;
        for (Family& family : Families())
          made.emplace_back(std::make_unique<RoutedTool>(family.name, family.placeholder,
                                                         family.modal, std::move(family.routes)),
                            family.keys);
        return made;
      }();
  for (const auto& [tool, keys] : tools)
    for (const auto& [state, sub] : keys) RegisterTool(state, sub, tool.get());
}

}  // namespace sq5
