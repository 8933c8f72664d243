#include "editing/editing_tools.h"

#include "editing/along_shape_tool.h"
#include "editing/back_tack_tool.h"
#include "editing/command_tools.h"
#include "editing/compound_curve_tool.h"
#include "editing/corner_arc_tool.h"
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
  };
  return families;
}

void RegisterEditingTools() {
  for (const ToolFamily& family : EditingToolFamilies())
    for (const auto& [state, subTool] : family.keys) RegisterTool(state, subTool, &family.tool());
}

}  // namespace sq5
