// The tool handlers the view calls with pointer and key events. Each
// handler gets the prepared drawing context of the view (opaque here), an
// event code and a point: 10 click (model units, snapped and range-checked),
// 11 left button released (view units), 20 finish (no point); the
// point-group move tool also gets 1 click, 4 drag, 6 button-up, 10 to 13
// arrow down and 20 to 23 arrow up.
//
// These are the operation slots the placeholders of the tool table
// (view_tools.cpp) forward to for the tool families that editing/ does not
// register; an operation without a handler ignores its events.
#pragma once

#include <functional>

namespace sq5 {

enum class ToolId {
  ShapeInputClick, AddShapePointTool, DeleteShapePointTool, MoveShapePointTool,
  SplitShapeTool, CompositeCurveTool, ChangeShapeKindTool, CornerArcTool,
  AlongShapeSewingTool, FeedInputClick, PointSewingClick, SatinTool,
  AreaTatamiTool, BackTackTool, SewingChangeTool, HorizontalZigzagTool,
  RepeatInputClick, AddNeedlePointTool, MoveNeedlePointTool,
  DeleteNeedlePointTool, MoveSelectedNeedlePointsTool,
  MoveNeedlePointRangeTool, PointGroupMoveTool, SplitFeedTool,
  SplitElementTool, JoinPointsTool, PointSpeedTool, SewingOrderChangeTool,
  ScaleReferencePointTool, SecondOriginTool, InsertPresserHeightCommandTool,
  DeleteCommandTool, ChangeCommandParameterTool, EasingCommandTool,
  InsertSewingSpeedCommandTool, InsertFeedSpeedCommandTool,
  MoveCopyCommandsTool, InsertFeedPresserLiftTool, InsertCommandTool,
  PlaceSubPatternTool, SelectNeedlePointAtCursor, TransformReferencePointClick,
  TranslateAllData, FeedInputFinish, PointSewingFinish, RepeatInputFinish,
  SplitElementFinish, FinishShapeInput, ShapeInputIncomplete,
  Count
};

struct ToolCall {
  ToolId tool;
  void* context = nullptr;  // the view's prepared drawing context
  int event = 0;
  int x = 0, y = 0;         // model units (10), view units (11)
  int source = 0;           // 0 mouse, 1 digitizer, 2 add/move dialog, 3 keyboard
  int zx = 0, zy = 0;       // zoomed point (point-group move tool)
};

using ToolHandler = std::function<int(const ToolCall&)>;

// Installs (or with an empty handler removes) a tool's handler.
void SetToolHandler(ToolId tool, ToolHandler handler);
// Calls the handler; 0 when the tool has none.
int InvokeTool(const ToolCall& call);
// Removes every handler (tests).
void ClearToolHandlers();

}  // namespace sq5
