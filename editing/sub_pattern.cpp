#include "editing/sub_pattern.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/image_layer.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_conformance.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/rescale.h"
#include "app/settings.h"
#include "app/undo.h"
#include "editing/area_selection.h"
#include "editing/edit_target.h"
#include "editing/editing_state.h"
#include "editing/element_delete.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/picks.h"
#include "editing/shape_points.h"
#include "platform/file_system.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/editor_context.h"
#include "view/finders.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/paint_state.h"
#include "view/snap.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// The picture a DXF read makes of its picture layers: a sub-pattern read
// leaves it pending (its document does not take it); whether there is one,
// and dropping it.
bool PicturePending() { return Provided<ImageLayerProvider>().Pending(false); }
void DiscardPendingPicture() { Provided<ImageLayerProvider>().Pending(true); }

// The parameter data of the two template models (a DAT file of kind 421 or
// 422 for a model of code 101 or 201) holds no stitches to add: message 340.
bool RefusedParameterData() {
  if ((g_FileFormat == 421 || g_FileFormat == 422) && IsModelCode101or201(g_TargetModelIndex)) {
    HostMessage(kMsgParameterData);
    return true;
  }
  return false;
}

// Everything the reading and the conversion of a sub-pattern may change
// besides the sub-pattern document itself, kept at the start and put back
// at the end, whatever the outcome: the pattern and editor settings (model,
// resolution, limits, file names and folders, the medium), the model
// indexes, the file formats, the change flags, the current element and the
// edit document.
class KeptEditorState {
 public:
  KeptEditorState()
      : pattern_(g_PatternSettings), layer1_(g_Layer1PatternSettings),
        layer2_(g_Layer2PatternSettings), settings_(g_SettingsState),
        document_(g_DocumentState), block_(g_CurrentSettings), modelIndex_(g_ModelIndex),
        fileFormat_(g_FileFormat), docFileFormat_(g_DocFileFormat),
        currentMedium_(g_CurrentMedium), changeFlags_(g_EditChangeFlags),
        sewingChanged_(g_SewingDataChanged), elementKind_(g_CurElementKind),
        shapePos_(g_CurShapePos), sewingPos_(g_CurSewingPos),
        pointShapePos_(g_CurPointShapePos), needleIndex_(g_CurNeedleIndex),
        editDoc_(g_EditDoc) {}
  ~KeptEditorState() { Restore(); }
  KeptEditorState(const KeptEditorState&) = delete;
  KeptEditorState& operator=(const KeptEditorState&) = delete;

  void Restore() {
    g_EditDoc = editDoc_;
    g_PatternSettings = pattern_;
    g_Layer1PatternSettings = layer1_;
    g_Layer2PatternSettings = layer2_;
    g_SettingsState = settings_;
    g_DocumentState = document_;
    g_CurrentSettings = block_;
    g_ModelIndex = modelIndex_;
    g_FileFormat = fileFormat_;
    g_DocFileFormat = docFileFormat_;
    g_CurrentMedium = currentMedium_;
    g_EditChangeFlags = changeFlags_;
    g_SewingDataChanged = sewingChanged_;
    g_CurElementKind = elementKind_;
    g_CurShapePos = shapePos_;
    g_CurSewingPos = sewingPos_;
    g_CurPointShapePos = pointShapePos_;
    g_CurNeedleIndex = needleIndex_;
    // The bar's needle total is the edited pattern's again (converting the
    // sub-pattern showed its own).
    char total[16];
    std::snprintf(total, sizeof total, "%7d", static_cast<int>(g_TotalStitchCount));
    HostSetBarField(kBarFieldTotalNeedles, total);
  }

  int modelIndex() const { return modelIndex_; }
  const PatternSettings& pattern() const { return pattern_; }

 private:
  const PatternSettings pattern_, layer1_, layer2_;
  const SettingsState settings_;
  const DocumentState document_;
  const CurrentSettingBlock block_;
  const int modelIndex_, fileFormat_, docFileFormat_, currentMedium_, changeFlags_,
      sewingChanged_, elementKind_;
  POSITION shapePos_, sewingPos_, pointShapePos_;
  const int needleIndex_;
  CVRD42KDoc* const editDoc_;
};

// The display points of the sub-pattern's elements at the zoom in force.
void RefreshDisplayPoints(CVRD42KDoc& doc) {
  for (CShape* s : doc.shapeList) UpdateShapeScreenPoints(s, nullptr);
  for (CPntShape* p : doc.pointShapeList) UpdateShapeScreenPoints(nullptr, p);
  for (CSewing* e : doc.sewingList) RefreshSewingGeometry(*e);
}

// Reads and converts the file into a new sub-pattern document while it
// stands in for the edited one; null after the messages. A picture the read
// made (DXF picture layers) is handed over as the pattern's picture when
// the sub-pattern is added, and dropped otherwise.
std::unique_ptr<CSUBDoc> ReadAndConvert(const std::string& path, int medium) {
  KeptEditorState kept;
  // Only a picture this read makes counts.
  DiscardPendingPicture();
  g_TargetModelIndex = g_ModelIndex;
  auto sub = std::make_unique<CSUBDoc>();
  sub->OnNewDocument();
  const int read = medium == 0 ? ReadSubPatternFile(path, *sub)
                               : ReadSubPatternFromDevice(medium, path, *sub);
  if (read != 0) {
    DiscardPendingPicture();
    return nullptr;
  }
  // The read pattern's own model and resolution are current while it is
  // prepared and converted to the edited pattern's.
  g_EditDoc = sub.get();
  sub->CopyHeaderToSettings();
  int failed = PrepareSubPatternData(*sub);
  const PatternSettings& edited = kept.pattern();
  CheckModelLimits(kept.modelIndex(), edited.activeTensionBase, edited.activeTension2Base,
                   edited.presserHeightBase, 0, 0);
  if (failed == 0) {
    g_TargetModelIndex = kept.modelIndex();
    failed = RescaleToResolution(edited.resolution, 1);
  }
  kept.Restore();
  if (failed != 0) {
    DiscardPendingPicture();
    return nullptr;
  }
  RefreshDisplayPoints(*sub);
  return sub;
}

// The placement's steps: the insert position picked among the sewing
// elements (when both patterns have sewing), then the copy placed.
enum SubPatternStep { kStepPickInsertPosition = 1, kStepPlaceCopy = 2 };

class PlaceSubPattern : public Tool {
 public:
  const char* Name() const override { return "sub-pattern placement"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  bool IsModal() const override { return true; }
  // While the copy is placed its frame follows the pointer.
  void Move(const ToolEvent& e) override {
    if (Input().step != kStepPlaceCopy) return;
    sq5::TrackAreaRectangle(e.x, e.y, e.zx, e.zy, e.rawX, e.rawY);
    ViewInput().DetectSnapPoint(e.zx, e.zy);
  }
  void EndInput(int) override {
    EndModalInput(true, false);
  }
  // One guidance text per step.
  std::string StatusText(int step) override {
    return std::string(TableTextAt(g_SewingPasteGuidance, step));
  }
  // The copy clicked into place is confirmed by the right button too.
  bool RightButtonConfirms() override { return Input().step == kStepPlaceCopy; }
  void Click(const ToolEvent& e) override {
    if (Input().step != kStepPlaceCopy || CheckEditTarget(g_PickedElement) != 0) return;
    // The selection is dragged from the clicked point; Enter or the paste
    // command places a copy there.
    g_AreaSelection.target = {e.x, e.y};
    g_AreaSelection.frameShown = true;
    g_AreaSelected = 1;
    sq5::PublishEditMenuMode(3);
    HostRedraw();
  }
  AfterButtonUp ButtonUp(const ToolEvent& e) override {
    if (Input().step != kStepPickInsertPosition) return AfterButtonUp::kRefreshEditState;
    if (FindPointUnderCursor(e.x, e.y, nullptr, nullptr) != nullptr || PickOriginMark(e.x, e.y) == 0)
      Input().pickPending = 1;
    return AfterButtonUp::kRefreshEditState;
  }
  AfterFinish Finish(const ToolEvent&) override {
    ToolInput& in = Input();
    if (in.step != kStepPickInsertPosition || in.pickPending == 0) return AfterFinish::kLeaveAsIs;
    g_PickedElement = CurrentSewing();
    if (CheckEditTarget(g_PickedElement) == 0) {
      in.step = kStepPlaceCopy;
      in.savedStep = kStepPlaceCopy;
      in.pickPending = 0;
      HostShowGuidance(1);
    }
    return AfterFinish::kLeaveAsIs;
  }
};

}  // namespace

Tool& PlaceSubPatternTool() {
  static PlaceSubPattern tool;
  return tool;
}

CSUBDoc* SubPatternDocument() { return g_EditingState.subPatternDoc.get(); }

int ReadSubPatternFile(const std::string& path, CVRD42KDoc& doc) {
  if (!IsRegularFile(path)) {
    HostMessage(kMsgFileMissing);
    return 1;
  }
  g_FileFormat = OpenFormatCode(path);
  // A DAT file tells its kind, a HEX file which image it holds: the checks
  // of the open command (their messages shown).
  FileFormatOptions options;
  if (Editor().machineDataInput().CheckFileBeforeOpen(path.c_str(), &options.modelIndex) != 0)
    return 1;
  if (RefusedParameterData()) return 1;
  std::string failure;
  if (const int refused = ReadDocumentFile(path, doc, &failure, options, nullptr); refused != 0) {
    const std::string text = failure.empty() ? std::string(GetMessageText(refused))
                                             : std::string(GetMessageText(refused)) + "\n\n" + failure;
    HostMessageText(refused, text);
    return 1;
  }
  return 0;
}

int ReadSubPatternFromDevice(int medium, const std::string& name, CVRD42KDoc& doc) {
  g_CurrentMedium = medium;
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  g_FileFormat = OpenFormatCode(name);
  MachineDataInputProvider& input = Editor().machineDataInput();
  if (input.SetDeviceFileFromName(name.c_str(), ext.c_str()) != 0) return 1;
  if (RefusedParameterData()) return 1;
  return input.ReadDeviceFileInto(&doc) != 0 ? 1 : 0;
}

int PrepareSubPatternData(CVRD42KDoc& doc) {
  while (!doc.sewingList.IsEmpty() && doc.sewingList.GetHead()->kind == kSewFeed)
    DeleteSewing(doc.sewingList.GetHead());
  RelinkFeedElements();
  if (g_DocCommandHead != nullptr) DeleteCommandChain(g_DocCommandHead);
  g_DocCommandHead = nullptr;
  doc.header.docCommandHead = nullptr;
  if (doc.shapeList.IsEmpty() && doc.pointShapeList.IsEmpty() && doc.sewingList.IsEmpty()) {
    HostMessage(kMsgNothingToAdd);
    return 1;
  }
  return 0;
}

int StartSubPatternPlacement() {
  ::EnableUndo(0);
  ::EnableRedo(0);
  CancelFunction(1);
  CSUBDoc* sub = SubPatternDocument();
  if (sub == nullptr) return 1;
  std::vector<CShape*> shapes;
  std::vector<CSewing*> sewings;
  std::vector<CPntShape*> pointShapes;
  for (CShape* s : sub->shapeList) shapes.push_back(s);
  for (CSewing* e : sub->sewingList) sewings.push_back(e);
  for (CPntShape* p : sub->pointShapeList) pointShapes.push_back(p);
  if (shapes.empty() && sewings.empty() && pointShapes.empty()) return 1;
  EmptySelectionLists();
  for (CShape* s : shapes) g_SelectedShapes.AddTail(s);
  for (CSewing* e : sewings) g_SelectedSewings.AddTail(e);
  for (CPntShape* p : pointShapes) g_SelectedPointShapes.AddTail(p);
  UpdateSelectionBox();
  g_AreaSelection.sourceLayer = g_ActiveLayer;
  g_AreaSelection.bandUsed = 0;
  g_AreaSelected = 0;
  sq5::PublishEditMenuMode(0);
  ResetPointInputState(1);
  if (!sewings.empty()) {
    const IntPoint start = sewings.front()->startPoint;
    g_AreaSelection.reference = start;
    g_AreaSelection.half = {start.x - g_SelectionRect.lower.x, start.y - g_SelectionRect.lower.y};
    g_ReferencePointSet = 1;
  } else {
    ComputeSelectionCentre();
  }
  HostRedraw();
  return 0;
}

int AddSubPattern(const std::string& path, int medium) {
  g_PickedElement = nullptr;
  std::unique_ptr<CSUBDoc> sub = ReadAndConvert(path, medium);
  if (sub == nullptr) {
    HostMessage(kMsgCannotAdd);
    return 1;
  }
  // The picture the read made becomes the pattern's picture.
  if (PicturePending()) ReleaseDocumentImageLayer();
  // A placement of the previous sub-pattern ends before its document goes:
  // nothing may still point into it.
  if (g_ToolState == kStatePlaceSubPattern) ResetToolState(2);
  EmptySelectionLists();
  g_EditingState.subPatternDoc = std::move(sub);
  SetToolState(kStatePlaceSubPattern, kNoSubTool);
  StartSubPatternPlacement();
  CVRD42KDoc* doc = GetEditDoc();
  const bool edittedHasSewing = doc != nullptr && !doc->sewingList.IsEmpty();
  const bool subHasSewing = !g_EditingState.subPatternDoc->sewingList.IsEmpty();
  ToolInput& in = PlaceSubPatternTool().Input();
  if (!edittedHasSewing || !subHasSewing) {
    in.step = kStepPlaceCopy;
    in.pickPending = 0;
    HostShowGuidance(1);
  } else {
    in.step = kStepPickInsertPosition;
    in.pickPending = 1;
    HostShowGuidance(0);
  }
  in.savedStep = in.step;
  HostRedraw();
  return 0;
}

}  // namespace sq5
