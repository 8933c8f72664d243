#include "editing/editing_tools.h"

#include "editing/along_shape_tool.h"
#include "editing/back_tack_tool.h"
#include "editing/command_tools.h"
#include "editing/compound_curve_tool.h"
#include "editing/corner_arc_tool.h"
#include "editing/element_split.h"
#include "editing/needle_point_tools.h"
#include "editing/needle_trace_tool.h"
#include "editing/point_group_move.h"
#include "editing/point_pair_tools.h"
#include "editing/speed_commands.h"
#include "editing/outline_fill_tools.h"
#include "editing/sewing_input_tools.h"
#include "editing/sewing_change_tools.h"
#include "editing/sewing_order.h"
#include "editing/shape_input_tool.h"
#include "editing/shape_kind_change.h"
#include "editing/shape_point_edits.h"
#include "editing/shape_split.h"
#include "editing/sub_pattern.h"
#include "app/document_session.h"
#include "app/model_conformance.h"
#include "editing/spline_conversion.h"
#include "view/tool_handlers.h"
#include "view/tool_table.h"

namespace sq5 {

const std::vector<ToolFamily>& EditingToolFamilies() {
  // A family file adds its line here: {name, its tool, its keys}.
  static const std::vector<ToolFamily> families = {
      {"shape input", &ShapeInputTool,
       {{100, 1}, {100, 2}, {100, 3}, {100, 4}, {100, 5}, {100, 6}, {100, 9}}},
      {"sewing along a shape", &AlongShapeSewingTool,
       {{100, 14}, {110, 23}, {110, 24}, {110, 33}, {110, 34}}},
      {"compound curve", &CompositeCurveTool, {{100, 7}, {100, 8}}},
      {"add shape point", &AddShapePointTool, {{100, 10}}},
      {"delete shape points", &DeleteShapePointTool, {{100, 11}}},
      {"move shape point", &MoveShapePointTool, {{100, 12}}},
      {"split shape", &SplitShapeTool, {{100, 13}}},
      {"shape-kind change", &ChangeShapeKindTool, {{100, 15}}},
      {"corner arc", &CornerArcTool, {{100, 16}}},
      {"feed input", &FeedInputTool, {{110, 20}}},
      {"point sewing", &PointSewingTool, {{110, 21}}},
      {"repeat input", &RepeatInputTool, {{110, 35}}},
      {"back-tack", &BackTackTool, {{110, 27}}},
      {"sewing change", &SewingChangeTool,
       {{110, 29}, {130, 51}, {130, 52}, {130, 53}, {130, 54}, {130, 56}}},
      {"sewing order change", &SewingOrderChangeTool, {{130, 50}}},
      {"sub-pattern placement", &PlaceSubPatternTool, {{30, kAnySubTool}}},
      {"satin", &SatinTool, {{110, 22}}},
      {"horizontal zigzag", &HorizontalZigzagTool, {{110, 36}}},
      {"area tatami", &AreaTatamiTool, {{110, 25}}},
      {"delete needle points", &DeleteNeedlePointTool, {{120, 40}}},
      {"move needle point", &MoveNeedlePointTool, {{120, 41}}},
      {"add needle point", &AddNeedlePointTool, {{120, 42}}},
      {"split element", &SplitElementTool, {{120, 45}}},
      {"move selected needle points", &MoveSelectedNeedlePointsTool, {{120, 46}}},
      {"move needle-point range", &MoveNeedlePointRangeTool, {{120, 47}}},
      {"split feed", &SplitFeedTool, {{120, 49}}},
      {"point-group move", &PointGroupMoveTool, {{120, 48}}},
      {"join two points", &JoinPointsTool, {{120, 43}}},
      {"speed between two points", &PointSpeedTool, {{120, 44}}},
      {"scale reference point", &ScaleReferencePointTool, {{140, 100}}},
      {"second origin", &SecondOriginTool, {{140, 101}}},
      {"presser height command", &PresserHeightCommandTool, {{140, 105}}},
      {"delete commands", &DeleteCommandTool, {{140, 114}}},
      {"command parameter change", &ChangeCommandParameterTool, {{140, 115}}},
      {"easing command", &EasingCommandTool, {{140, 119}}},
      {"sewing speed command", &SewingSpeedCommandTool, {{140, 122}}},
      {"feed speed command", &FeedSpeedCommandTool, {{140, 123}}},
      {"command move and copy", &MoveCopyCommandsTool, {{140, 125}, {140, 131}}},
      {"presser lift during feed", &FeedPresserLiftTool, {{140, 126}}},
      {"command insertion", &InsertCommandTool, {{140, kAnySubTool}}},
      {"needle-point trace", &NeedlePointTraceTool, {{50, kAnySubTool}}},
  };
  return families;
}

void RegisterEditingTools() {
  for (const ToolFamily& family : EditingToolFamilies())
    for (const auto& [state, subTool] : family.keys) RegisterTool(state, subTool, &family.tool());
  // A change of machine model splits the elements at inner speed commands.
  g_ConformanceHooks.splitElementsAtSpeedCommands = [] { SplitElementsAtSpeedCommands(); };
  // The shapes of a file read: splines without their tiny steps, and (data
  // of other programs and machines) the shape ends on the sewing read.
  g_ReadShapeRepairs.cleanSplines = CleanSplineShapesSilently;
  g_ReadShapeRepairs.syncShapeEnds = SyncShapeEndsToSewing;
  g_ConformanceHooks.cleanSplineShapes = [](CVRD42KDoc* doc) {
    return doc != nullptr ? CleanSplineShapes(*doc) : 0;
  };
  // The point-group move's drag reaches it from the view's mouse moves.
  SetToolHandler(ToolId::PointGroupMoveTool, [](const ToolCall& call) {
    PointGroupDrag({call.x, call.y}, {call.zx, call.zy});
    return 0;
  });
}

}  // namespace sq5
