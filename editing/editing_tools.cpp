/*
 * Maps pairs of tool state and sub-tool to the editing tools, and supplies the editing work that
 * the application layer asks for through provider interfaces. RegisterEditingTools walks the
 * family table, gets each family's tool from its function and registers it under each of the
 * family's keys. It then installs three provider objects, held as function-local statics, through
 * which model checks, file reading and rescaling reach the shape and sewing functions. The rescale
 * provider computes through the global current settings, so it swaps an element's own conditions
 * in and puts the former ones back before it returns.
 */
#include "editing/editing_tools.h"

#include "editing/along_shape_tool.h"
#include "editing/back_tack_tool.h"
#include "editing/command_tools.h"
#include "editing/compound_curve_tool.h"
#include "editing/corner_arc_tool.h"
#include "editing/element_split.h"
#include "editing/identical_points_tool.h"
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
#include "editing/transforms.h"
#include "app/document_session.h"
#include "app/model_conformance.h"
#include "app/current_setting_block.h"
#include "app/rescale.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "editing/spline_conversion.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"

namespace sq5 {

// The table holds the addresses of the tool functions, so building it makes no tool;
// RegisterEditingTools calls them later. A key's state need not match the family's theme:
// kSubDeleteSewing lies in kStateSewing but goes to the sewing change tool, and kSubOffsetShape
// lies in kStateShape but goes to the along-shape tool. In kStateMachineCommand the named
// sub-tools have keys of their own beside the kAnySubTool key of command insertion.
const std::vector<ToolFamily>& EditingToolFamilies() {
  // A family file adds its line here: {name, its tool, its keys}.
  static const std::vector<ToolFamily> families = {
      {"shape input",
       &ShapeInputTool,
       {{kStateShape, kSubPolyline},
        {kStateShape, kSubCircle},
        {kStateShape, kSubArc},
        {kStateShape, kSubPolygon},
        {kStateShape, kSubOpenSpline},
        {kStateShape, kSubClosedSpline},
        {kStateShape, kSubPointData}}},
      {"sewing along a shape",
       &AlongShapeSewingTool,
       {{kStateShape, kSubOffsetShape},
        {kStateSewing, kSubNormalSewing},
        {kStateSewing, kSubZigzag},
        {kStateSewing, kSubMultipleSewing},
        {kStateSewing, kSubStaggeredSewing}}},
      {"compound curve",
       &CompositeCurveTool,
       {{kStateShape, kSubClosedCompound}, {kStateShape, kSubOpenCompound}}},
      {"add shape point", &AddShapePointTool, {{kStateShape, kSubAddShapePoint}}},
      {"delete shape points", &DeleteShapePointTool, {{kStateShape, kSubDeleteShapePoint}}},
      {"move shape point", &MoveShapePointTool, {{kStateShape, kSubMoveShapePoint}}},
      {"split shape", &SplitShapeTool, {{kStateShape, kSubSplitShape}}},
      {"shape-kind change", &ChangeShapeKindTool, {{kStateShape, kSubChangeShapeKind}}},
      {"corner arc", &CornerArcTool, {{kStateShape, kSubCornerArc}}},
      {"feed input", &FeedInputTool, {{kStateSewing, kSubFeed}}},
      {"point sewing", &PointSewingTool, {{kStateSewing, kSubPointSewing}}},
      {"repeat input", &RepeatInputTool, {{kStateSewing, kSubRepeatInput}}},
      {"back-tack", &BackTackTool, {{kStateSewing, kSubBackTack}}},
      {"sewing change",
       &SewingChangeTool,
       {{kStateSewing, kSubDeleteSewing},
        {kStateSewingChange, kSubSewingAttributes},
        {kStateSewingChange, kSubSewingPitch},
        {kStateSewingChange, kSubSewingSpeed},
        {kStateSewingChange, kSubFeedSpeed},
        {kStateSewingChange, kSubSewingDirection}}},
      {"sewing order change", &SewingOrderChangeTool, {{kStateSewingChange, kSubSewingOrder}}},
      {"sub-pattern placement", &PlaceSubPatternTool, {{kStatePlaceSubPattern, kAnySubTool}}},
      {"satin", &SatinTool, {{kStateSewing, kSubSatin}}},
      {"horizontal zigzag", &HorizontalZigzagTool, {{kStateSewing, kSubHorizontalZigzag}}},
      {"area tatami", &AreaTatamiTool, {{kStateSewing, kSubAreaTatami}}},
      {"delete needle points",
       &DeleteNeedlePointTool,
       {{kStateNeedlePoint, kSubDeleteNeedlePoint}}},
      {"move needle point", &MoveNeedlePointTool, {{kStateNeedlePoint, kSubMoveNeedlePoint}}},
      {"add needle point", &AddNeedlePointTool, {{kStateNeedlePoint, kSubAddNeedlePoint}}},
      {"split element", &SplitElementTool, {{kStateNeedlePoint, kSubSplitElement}}},
      {"move selected needle points",
       &MoveSelectedNeedlePointsTool,
       {{kStateNeedlePoint, kSubMoveSelectedPoints}}},
      {"move needle-point range",
       &MoveNeedlePointRangeTool,
       {{kStateNeedlePoint, kSubMovePointRange}}},
      {"split feed", &SplitFeedTool, {{kStateNeedlePoint, kSubSplitFeed}}},
      {"point-group move", &PointGroupMoveTool, {{kStateNeedlePoint, kSubPointGroupMove}}},
      {"join two points", &JoinPointsTool, {{kStateNeedlePoint, kSubJoinPoints}}},
      {"speed between two points", &PointSpeedTool, {{kStateNeedlePoint, kSubPointSpeed}}},
      {"scale reference point",
       &ScaleReferencePointTool,
       {{kStateMachineCommand, kSubScaleReference}}},
      {"second origin", &SecondOriginTool, {{kStateMachineCommand, kSubSecondOrigin}}},
      {"presser height command",
       &PresserHeightCommandTool,
       {{kStateMachineCommand, kSubPresserHeight}}},
      {"delete commands", &DeleteCommandTool, {{kStateMachineCommand, kSubDeleteCommand}}},
      {"command parameter change",
       &ChangeCommandParameterTool,
       {{kStateMachineCommand, kSubChangeParameter}}},
      {"easing command", &EasingCommandTool, {{kStateMachineCommand, kSubEasing}}},
      {"sewing speed command",
       &SewingSpeedCommandTool,
       {{kStateMachineCommand, kSubSewingSpeedCommand}}},
      {"feed speed command", &FeedSpeedCommandTool, {{kStateMachineCommand, kSubFeedSpeedCommand}}},
      {"command move and copy",
       &MoveCopyCommandsTool,
       {{kStateMachineCommand, kSubCopyCommands}, {kStateMachineCommand, kSubMoveCommands}}},
      {"presser lift during feed",
       &FeedPresserLiftTool,
       {{kStateMachineCommand, kSubPresserLiftFeed}}},
      {"command insertion", &InsertCommandTool, {{kStateMachineCommand, kAnySubTool}}},
      {"needle-point trace", &NeedlePointTraceTool, {{kStateNeedlePointTrace, kAnySubTool}}},
      {"identical needle points",
       &IdenticalPointsTool,
       {{kStateSewingChange, kSubIdenticalPoints}}},
      {"transform reference points",
       &TransformReferencePointTool,
       {{kStateScale, kAnySubTool}, {kStateMirror, kAnySubTool}}},
      {"rotation reference point", &RotationReferencePointTool, {{kStateRotate, kAnySubTool}}},
      {"origin move", &OriginMoveTool, {{kStateMoveOrigin, kAnySubTool}}},
  };
  // Built on the first call and kept until the program ends, so a caller may hold on to the
  // reference.
  return families;
}

namespace {

// A computation of a rescale on a shape: with the element's own conditions
// and the pitches the rescale asks for; the current conditions are kept.
template <typename Compute>
int WithRescalePitches(const CSewing& e, const SewingPitches& p, Compute compute) {
  // Copied by value before LoadAttributeSettings writes over the current conditions; the copy goes
  // back once the result is known, so a rescale leaves the user's settings as they were.
  const CurrentSettingBlock kept = g_CurrentSettings;
  // The element's attribute is loaded first and the pitches are set over it. In the other order
  // the attribute would replace the pitches the rescale asks for.
  LoadAttributeSettings(e);
  // Normal sewing takes only the pitch; the other kinds take the zigzag pitch and the width. With
  // pitch 30, zigzag pitch 4 and width 20, a normal element gets 30 and its zigzag values are left
  // as loaded, while a zigzag element gets 4 and 20 and its sewing pitch is left as loaded.
  if (e.kind == kSewNormal) {
    g_CurrentSewingPitch = p.pitch;
  } else {
    g_CurrentZigzagPitch = p.zigzagPitch;
    g_CurrentZigzagWidth = p.width;
  }
  // Runs while the borrowed settings are in place. The result is held in a local so that the
  // settings can be restored before returning.
  const int result = compute();
  g_CurrentSettings = kept;
  return result;
}

// Needle drops on a shape and the command backup for a rescale.
class RescaleEditing final : public RescaleEditingProvider {
 public:
  // The two corners are needed only to make the call; the caller gets just the result code.
  int GetShapeExtent(CShape* shape) override {
    IntPoint upper{}, lower{};
    return sq5::GetShapeExtent(*shape, &upper, &lower);
  }
  // A trial run: the steps go into a local that is dropped on return, so only the result code
  // comes back. An element without a shape gives 1 and computes nothing.
  int ComputeSewingSteps(CShape* shape, CSewing* e, const SewingPitches& p, int) override {
    if (shape == nullptr) return 1;
    SewingSteps trial;
    return WithRescalePitches(
        *e, p, [&] { return sq5::ComputeSewingSteps(*shape, e->kind, 1, 0, &trial); });
  }
  // Unlike the trial in ComputeSewingSteps, this passes the element itself to be regenerated on
  // its source shape, under the same borrowed pitches.
  int RegenerateSewing(CSewing* e, const SewingPitches& p, int) override {
    return WithRescalePitches(*e, p, [&] { return sq5::RegenerateSewing(e->sourceShape, e); });
  }
  // The sq5:: qualifier is essential here: the member has the same name and parameter as the free
  // function, so an unqualified call would call itself without end.
  void RebuildDependentSewing(CSewing* e) override { sq5::RebuildDependentSewing(e); }
  // The old backup is cleared first, so that commands left from an earlier rescale do not mix with
  // this one. MergeCommandBackup is the counterpart that uses the backup up.
  void BackupCommands() override {
    ClearCommandBackup();
    sq5::BackupCommands(nullptr);
  }
  // Merge first, then clear: the backup is the source of the merge and has served its purpose
  // afterwards.
  void MergeCommandBackup() override {
    MergeCommandChains(nullptr, 0);
    ClearCommandBackup();
  }
};

// The provider is a static, so it is still there when a rescale calls it long after registration
// has returned.
void InstallRescaleWork() {
  static RescaleEditing rescale;
  InstallProvider<RescaleEditingProvider>(rescale);
}

// The speed-command split and the spline clean-up for the model checks.
class ConformanceEditing final : public ConformanceEditingProvider {
 public:
  void SplitElementsAtSpeedCommands() override { sq5::SplitElementsAtSpeedCommands(); }
  // A null document counts as nothing to clean and gives 0; otherwise the result of the free
  // function is passed on.
  int CleanSplineShapes(CVRD42KDoc* doc) override {
    return doc != nullptr ? sq5::CleanSplineShapes(*doc) : 0;
  }
};

}  // namespace

// Calls RegisterTool once per key, not once per family: the compound curve family has two keys, so
// its one tool is registered twice, under the closed and the open sub-tool.
void RegisterEditingTools() {
  for (const ToolFamily& family : EditingToolFamilies())
    for (const auto& [state, subTool] : family.keys) RegisterTool(state, subTool, &family.tool());
  // A change of machine model splits the elements at inner speed commands;
  // an opened file has its splines cleaned up.
  static ConformanceEditing conformance;
  // Installed by interface type, so the code that checks a model needs to know only
  // ConformanceEditingProvider and not this folder.
  InstallProvider<ConformanceEditingProvider>(conformance);
  // The shapes of a file read: splines without their tiny steps, and (data
  // of other programs and machines) the shape ends on the sewing read.
  struct ReadRepairs final : ReadRepairProvider {
    // File reading uses the silent variant of the spline clean-up, while the model checks go
    // through CleanSplineShapes.
    int CleanSplines(CVRD42KDoc& doc) override { return CleanSplineShapesSilently(doc); }
    int SyncShapeEnds(CVRD42KDoc& doc) override { return SyncShapeEndsToSewing(doc); }
  };
  // Static for the same reason as the other providers: files are read after this function has
  // ended.
  static ReadRepairs readRepairs;
  InstallProvider<ReadRepairProvider>(readRepairs);
  // A change of resolution or model recomputes outline sewing on its shape.
  InstallRescaleWork();
}

}  // namespace sq5
