// The view's entries of the tool table: its own states (idle, the modal
// states entered by commands) and one placeholder per tool family whose
// editing code is not built yet. A placeholder carries the routing of its
// family (which operation takes which event, under which Shift, step and
// input-point conditions) and forwards the events to the operation slots
// of tool_handlers.h; the family's file in editing/ replaces it.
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
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// Calls an operation slot; the tools may clear g_ShiftLatch, the
// dispatchers keep it.
int Call(const ToolEvent& e, ToolId tool, int event, int x = 0, int y = 0, int source = 0) {
  ToolCall call{tool, e.context, event, x, y, source};
  const int shift = g_ShiftLatch;
  const int result = InvokeTool(call);
  g_ShiftLatch = shift;
  return result;
}

bool Shift() { return g_ShiftLatch != 0; }

// The needle count of the current sewing element (0 without one).
int CurrentNeedleCount() {
  if (g_CurElementKind != 2 || g_CurSewingPos == nullptr) return 0;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  return doc->sewingList.GetAt(g_CurSewingPos)->needleCount;
}
bool ShiftPick() { return g_ShiftLatch != 0 && g_ToolPickPending != 0; }

void Refuse() {
  g_FinishRefused = 1;
  HostBeep();
}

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

// Route builders for the common cases.
ClickFn ClickOp(ToolId id) {
  return [id](const ToolEvent& e) { Call(e, id, 10); };
}
ClickFn ClickUnlessShift(ToolId id, bool withSource) {
  return [id, withSource](const ToolEvent& e) {
    if (!Shift()) Call(e, id, 10, 0, 0, withSource ? e.source : 0);
  };
}
ClickFn ClickAtStep(ToolId id, int step) {
  return [id, step](const ToolEvent& e) {
    if (g_ToolStep == step) Call(e, id, 10);
  };
}
UpFn Up(ToolId id) {
  return [id](const ToolEvent& e) {
    Call(e, id, 11, e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  };
}
// Not called while Shift is held (with `pick`: while Shift is held and a
// pick is pending; the pointer is only redrawn then).
UpFn UpUnless(ToolId id, bool pick) {
  return [id, pick](const ToolEvent& e) {
    if (!(pick ? ShiftPick() : Shift())) Call(e, id, 11, e.x, e.y);
    return AfterButtonUp::kRefreshEditState;
  };
}
FinishFn Fin(ToolId id) {
  return [id](const ToolEvent& e) {
    Call(e, id, 20);
    return AfterFinish::kEndInput;
  };
}
// Only with input points; the step becomes 9 (the tool's last step).
FinishFn FinWithPoints(ToolId id) {
  return [id](const ToolEvent& e) {
    if (g_InputPointCount == 0) return AfterFinish::kEndInput;
    g_ToolStep = 9;
    Call(e, id, 20);
    return AfterFinish::kEndInput;
  };
}
// Point-collecting inputs need at least two points.
FinishFn FinTwoPoints(ToolId id) {
  return [id](const ToolEvent& e) {
    if (g_InputPointCount < 2) Refuse();
    else Call(e, id, 20);
    return AfterFinish::kEndInput;
  };
}
// The step becomes 9 when the tool waits at step 3 with input points.
FinishFn FinFromStep3(ToolId id) {
  return [id](const ToolEvent& e) {
    if (g_ToolStep == 3 && g_InputPointCount > 0) g_ToolStep = 9;
    Call(e, id, 20);
    return AfterFinish::kEndInput;
  };
}

// The idle click: the reference point of the distance display, the start
// of the zoom rectangle and, without Shift or a selection, the start of a
// command-column drag. `infoWindowCheck`: no drag while the command
// information window is open (the idle state; the parameter-change tool
// has the window as its companion).
// Returns true when a column was picked.
bool IdleClick(int x, int y, bool distanceStep) {
  if (distanceStep && g_DistanceMode) {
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
  if (Shift() || (hooks.hasSelection && hooks.hasSelection() != 0)) return false;
  if (g_ColumnDragHead != nullptr) {
    CancelCommandColumnDrag();
    HostRedraw();
  }
  if (distanceStep && Editor().infoWindows().CommandInfoOpen()) return false;
  if (PickCommandColumn(g_ClickViewX, g_ClickViewY) == 0) return false;
  HostRedraw();
  return true;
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
  const auto subs = [](int state, std::initializer_list<int> list) {
    std::vector<std::pair<int, int>> keys;
    for (int sub : list) keys.push_back({state, sub});
    return keys;
  };
  const auto join = [](std::vector<std::pair<int, int>> a,
                       const std::vector<std::pair<int, int>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const auto pointGroup = [](const ToolEvent& e, int code, int x, int y, int source, int zx,
                             int zy) {
    ToolCall call{ToolId::PointGroupMoveTool, e.context, code, x, y, source, zx, zy};
    InvokeTool(call);
  };
  return {
      // The view's own states.
      {"idle", false, false,
       {[](const ToolEvent& e) { IdleClick(e.x, e.y, true); },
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
       states({0})},
      {"modal state", false, true, {}, states({12, 14})},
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
       states({23})},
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
       states({20, 21})},
      {"bitmap registration", false, false, {redraw, nullptr, nullptr, nullptr}, states({40})},
      // Placeholders of the editing tool families.
      {"transform reference points", true, true,
       {[](const ToolEvent& e) {
          // Not while the rotation dialog's tentative rotation is shown.
          if (g_RotateTentative != nullptr) return;
          Call(e, ToolId::TransformReferencePointClick, 10, e.x, e.y);
          g_CursorKind = 1;
        },
        nullptr, nullptr, nullptr},
       states({10, 11, 13})},
      {"origin move", true, true,
       {[](const ToolEvent& e) { Call(e, ToolId::TranslateAllData, 10, e.rawX, e.rawY); },
        nullptr, nullptr, nullptr},
       states({22})},
      {"sub-pattern placement", true, true,
       {[](const ToolEvent& e) { Call(e, ToolId::PlaceSubPatternTool, 10, e.x, e.y); },
        Up(ToolId::PlaceSubPatternTool),
        [](const ToolEvent& e) {
          Call(e, ToolId::PlaceSubPatternTool, 20);
          return AfterFinish::kLeaveAsIs;
        },
        nullptr},
       states({30})},
      {"needle-point trace", true, true,
       {nullptr, UpUnless(ToolId::SelectNeedlePointAtCursor, false), nullptr, nullptr},
       states({50})},
      // Shapes.
      {"shape input", true, false,
       {ClickOp(ToolId::ShapeInputClick), nullptr,
        [](const ToolEvent& e) {
          if (g_InputPointCount == 0) return AfterFinish::kEndInput;
          if (Call(e, ToolId::ShapeInputIncomplete, 20) != 0) Refuse();
          else if (Call(e, ToolId::FinishShapeInput, 20) != 0) Refuse();
          return AfterFinish::kEndInput;
        },
        nullptr},
       subs(100, {1, 2, 3, 4, 5, 6, 9})},
      {"compound curve", true, false,
       {nullptr, Up(ToolId::CompositeCurveTool), Fin(ToolId::CompositeCurveTool), nullptr},
       subs(100, {7, 8})},
      {"add shape point", true, false,
       {ClickUnlessShift(ToolId::AddShapePointTool, false),
        [](const ToolEvent& e) {
          if (g_InputPointCount == 0 && !ShiftPick())
            Call(e, ToolId::AddShapePointTool, 11, e.x, e.y);
          return AfterButtonUp::kRefreshEditState;
        },
        FinWithPoints(ToolId::AddShapePointTool), nullptr},
       subs(100, {10})},
      {"delete shape points", true, false,
       {nullptr, UpUnless(ToolId::DeleteShapePointTool, true),
        FinWithPoints(ToolId::DeleteShapePointTool), nullptr},
       subs(100, {11})},
      {"move shape point", true, false,
       {ClickUnlessShift(ToolId::MoveShapePointTool, true),
        UpUnless(ToolId::MoveShapePointTool, true), nullptr, nullptr},
       subs(100, {12})},
      {"split shape", true, false,
       {ClickAtStep(ToolId::SplitShapeTool, 2), Up(ToolId::SplitShapeTool),
        Fin(ToolId::SplitShapeTool), nullptr},
       subs(100, {13})},
      {"sewing along a shape", true, false,
       {nullptr, Up(ToolId::AlongShapeSewingTool), Fin(ToolId::AlongShapeSewingTool), nullptr},
       join(subs(100, {14}), subs(110, {23, 24, 33, 34}))},
      {"shape-kind change", true, false,
       {nullptr, Up(ToolId::ChangeShapeKindTool), Fin(ToolId::ChangeShapeKindTool), nullptr},
       subs(100, {15})},
      {"corner arc", true, false,
       {nullptr, UpUnless(ToolId::CornerArcTool, false), Fin(ToolId::CornerArcTool), nullptr},
       subs(100, {16})},
      // Sewing input.
      {"feed input", true, false,
       {ClickOp(ToolId::FeedInputClick), nullptr, FinTwoPoints(ToolId::FeedInputFinish),
        nullptr},
       subs(110, {20})},
      {"point sewing", true, false,
       {ClickOp(ToolId::PointSewingClick), nullptr, FinTwoPoints(ToolId::PointSewingFinish),
        nullptr},
       subs(110, {21})},
      {"repeat input", true, false,
       {ClickOp(ToolId::RepeatInputClick), nullptr, FinTwoPoints(ToolId::RepeatInputFinish),
        nullptr},
       subs(110, {35})},
      {"satin", true, false,
       {nullptr, Up(ToolId::SatinTool), Fin(ToolId::SatinTool), nullptr}, subs(110, {22})},
      {"area tatami", true, false,
       {ClickAtStep(ToolId::AreaTatamiTool, 3), Up(ToolId::AreaTatamiTool),
        Fin(ToolId::AreaTatamiTool), nullptr},
       subs(110, {25})},
      {"back-tack", true, false,
       {nullptr, Up(ToolId::BackTackTool), Fin(ToolId::BackTackTool), nullptr},
       subs(110, {27})},
      {"sewing change", true, false,
       {nullptr, Up(ToolId::SewingChangeTool), Fin(ToolId::SewingChangeTool), nullptr},
       join(subs(110, {29}), subs(130, {51, 52, 53, 54, 56}))},
      {"horizontal zigzag", true, false,
       {nullptr, Up(ToolId::HorizontalZigzagTool), Fin(ToolId::HorizontalZigzagTool), nullptr},
       subs(110, {36})},
      // Needle points. Shift with a pending pick only redraws the pointer.
      {"delete needle points", true, false,
       {nullptr, UpUnless(ToolId::DeleteNeedlePointTool, true),
        [](const ToolEvent& e) {
          if (g_InputPointCount == 0) return AfterFinish::kEndInput;
          // Deleting all but one needle point of the element is refused.
          if (g_InputPointCount == CurrentNeedleCount() - 1) {
            Refuse();
            return AfterFinish::kEndInput;
          }
          g_ToolStep = 9;
          Call(e, ToolId::DeleteNeedlePointTool, 20);
          return AfterFinish::kEndInput;
        },
        nullptr},
       subs(120, {40})},
      {"move needle point", true, false,
       {ClickUnlessShift(ToolId::MoveNeedlePointTool, true),
        UpUnless(ToolId::MoveNeedlePointTool, true), nullptr, nullptr},
       subs(120, {41})},
      {"add needle point", true, false,
       {ClickUnlessShift(ToolId::AddNeedlePointTool, false),
        [](const ToolEvent& e) {
          if (!ShiftPick() && g_InputPointCount == 0)
            Call(e, ToolId::AddNeedlePointTool, 11, e.x, e.y);
          return AfterButtonUp::kRefreshEditState;
        },
        FinFromStep3(ToolId::AddNeedlePointTool), nullptr},
       subs(120, {42})},
      {"join two points", true, false,
       {nullptr, UpUnless(ToolId::JoinPointsTool, true), Fin(ToolId::JoinPointsTool), nullptr},
       subs(120, {43})},
      {"speed between two points", true, false,
       {nullptr, UpUnless(ToolId::PointSpeedTool, true), Fin(ToolId::PointSpeedTool), nullptr},
       subs(120, {44})},
      {"split element", true, false,
       {nullptr, UpUnless(ToolId::SplitElementTool, true), Fin(ToolId::SplitElementFinish),
        nullptr},
       subs(120, {45})},
      {"move selected needle points", true, false,
       {ClickUnlessShift(ToolId::MoveSelectedNeedlePointsTool, true),
        UpUnless(ToolId::MoveSelectedNeedlePointsTool, true),
        Fin(ToolId::MoveSelectedNeedlePointsTool), nullptr},
       subs(120, {46})},
      {"move needle-point range", true, false,
       {ClickUnlessShift(ToolId::MoveNeedlePointRangeTool, true),
        UpUnless(ToolId::MoveNeedlePointRangeTool, true),
        Fin(ToolId::MoveNeedlePointRangeTool), nullptr},
       subs(120, {47})},
      {"point-group move", true, false,
       {[pointGroup](const ToolEvent& e) { pointGroup(e, 1, e.x, e.y, e.source, e.zx, e.zy); },
        [pointGroup](const ToolEvent& e) {
          pointGroup(e, 6, e.x, e.y, 0, 0, 0);
          return AfterButtonUp::kLimitMessageOnly;
        },
        nullptr,
        [pointGroup](const ToolEvent& e, int code) {
          pointGroup(e, code, 0, 0, 0, 0, 0);
          return true;
        }},
       subs(120, {48})},
      {"split feed", true, false,
       {ClickUnlessShift(ToolId::SplitFeedTool, false),
        [](const ToolEvent& e) {
          if (!ShiftPick() && g_InputPointCount == 0)
            Call(e, ToolId::SplitFeedTool, 11, e.x, e.y);
          return AfterButtonUp::kRefreshEditState;
        },
        FinFromStep3(ToolId::SplitFeedTool), nullptr},
       subs(120, {49})},
      // Sewing changes.
      {"sewing order change", true, false,
       {nullptr, Up(ToolId::SewingOrderChangeTool), Fin(ToolId::SewingOrderChangeTool), nullptr},
       subs(130, {50})},
      {"identical needle points", true, false, {}, subs(130, {57})},
      // Machine-control commands.
      {"scale reference point", true, false,
       {[](const ToolEvent& e) { Call(e, ToolId::ScaleReferencePointTool, 10, e.x, e.y); },
        nullptr, Fin(ToolId::ScaleReferencePointTool), nullptr},
       subs(140, {100})},
      {"second origin", true, false,
       {ClickOp(ToolId::SecondOriginTool), nullptr, Fin(ToolId::SecondOriginTool), nullptr},
       subs(140, {101})},
      {"presser height command", true, false,
       {nullptr, UpUnless(ToolId::InsertPresserHeightCommandTool, false),
        Fin(ToolId::InsertPresserHeightCommandTool), nullptr},
       subs(140, {105})},
      {"delete commands", true, false,
       {nullptr, Up(ToolId::DeleteCommandTool), Fin(ToolId::DeleteCommandTool), nullptr},
       subs(140, {114})},
      {"command parameter change", true, false,
       {[](const ToolEvent& e) {
          // A column under the button-down point is dragged; else the
          // command whose mark holds it is the one to change.
          if (!IdleClick(e.x, e.y, false)) {
            if (CMachine* command = FindCommandAt(g_ClickViewX, g_ClickViewY))
              g_ToolCommandChain = command;
          }
        },
        [](const ToolEvent& e) {
          EndColumnDrag();
          Call(e, ToolId::ChangeCommandParameterTool, 11, e.x, e.y);
          return AfterButtonUp::kRefreshEditState;
        },
        nullptr, nullptr},
       subs(140, {115})},
      {"easing command", true, false,
       {nullptr, Up(ToolId::EasingCommandTool), Fin(ToolId::EasingCommandTool), nullptr},
       subs(140, {119})},
      {"sewing speed command", true, false,
       {nullptr, UpUnless(ToolId::InsertSewingSpeedCommandTool, false),
        Fin(ToolId::InsertSewingSpeedCommandTool), nullptr},
       subs(140, {122})},
      {"feed speed command", true, false,
       {nullptr, UpUnless(ToolId::InsertFeedSpeedCommandTool, false),
        Fin(ToolId::InsertFeedSpeedCommandTool), nullptr},
       subs(140, {123})},
      {"command move and copy", true, false,
       {nullptr, Up(ToolId::MoveCopyCommandsTool), Fin(ToolId::MoveCopyCommandsTool), nullptr},
       subs(140, {125, 131})},
      {"presser lift during feed", true, false,
       {nullptr, UpUnless(ToolId::InsertFeedPresserLiftTool, false),
        Fin(ToolId::InsertFeedPresserLiftTool), nullptr},
       subs(140, {126})},
      // Every other command code inserts its command.
      {"command insertion", true, false,
       {nullptr, UpUnless(ToolId::InsertCommandTool, false), Fin(ToolId::InsertCommandTool),
        nullptr},
       states({140})},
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
