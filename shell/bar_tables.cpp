/*
 * Holds the bars and menus as constant data, read by the frame's build code and by the default
 * placement. Each table is a function-local static, built on the first call and then shared by
 * reference. Row order has meaning: bars are created and stacked in it before their offsets apply.
 * Toolbars and dialog bars are kept in one map by bar id, so an id must be unique across both
 * tables.
 */
#include "shell/bar_tables.h"

#include "app/command_ids.h"

namespace sq5 {

using namespace cmd;

// Rows with wrapEvery above 0 become palettes limited to the left and right areas. The bar id also
// forms the object name by which Qt finds a toolbar in a saved layout, so a changed id loses its
// saved place.
const std::vector<ToolBarLayout>& ToolBarTable() {
  // Offsets count from the stacked place, so a new row shifts the later ones of its side. 0xE901
  // is stacked at top 26; -40 puts it at -14, its middle at -1, and so on the first line. 0xE903
  // joins it there and goes in front, as both start at 400. In 0xE804 the final 1 allows a single
  // wrap: nine buttons make rows of 4 and 5.
  static const std::vector<ToolBarLayout> table = {
      {0xE800, 0, {kFileNew, kFileOpen, kFileClose, kFilePrint, kPrintPreview, 0, kFileSave, 0,
                   kDigitizerInput, kOnlineConnection, kKeyboardInput, kTemplateInput,
                   kImportBitmap, kLayers, 0, kShowExtents, kElementInfo, kCommandInfo, kZoomIn,
                   kZoomOut, kZoomInitial, kRedisplay}, BarSide::Top, false, 0},
      {0xE901, 1, {kPointerFirst, kPointerPrevious, kPointerNext, kPointerLast},
       BarSide::Top, false, 0, 400, -40},
      {0xE902, 2, {kShapeBar, kSewingBar, kNeedlePointBar, kSewingChangeBar, kCommandBar1,
                   kCommandBar2, kPerforationBar}, BarSide::Top, true, 0, 0, 360},
      {0xE903, 16, {kEditCut, kEditCopy, kEditPaste, kEditUndo, kEditRedo, kCancelFunction},
       BarSide::Top, false, 0, 400, -80},
      {0xE904, 19, {kFdInput, kFdOutput, kMediaInput, kMediaOutput, kRomInput, kRomTransfer,
                    kRomDelete}, BarSide::Top, true, 0, -50, 250},
      {0xE905, 20, {kDelete, 0, kScale, kRotate, kMirror, kTranslate, kSewingOrderDialog},
       BarSide::Top, false, 0, 730, -160},
      {0xE802, 3, {kPolyline, kPolygon, kArc, kCircle, kOpenSpline, kClosedSpline, kOpenCompound,
                   kClosedCompound, kPointData, kAddShapePoint, kMoveShapePoint, kDeleteShapePoint,
                   kSplitShape, kOffsetShape, kChangeShapeKind, kCornerArc},
       BarSide::Left, false, 4, 0, 0},
      {0xE803, 4, {kPointSewing, kNormalSewing, kZigzagSewing, kStaggeredSewing, kSatinSewing,
                   kAreaTatami, kBackTack, kFeed, kMultipleSewing, kRepeatInput, kHorizontalZigzag,
                   kDeleteSewing},
       BarSide::Left, false, 4, 0, 80},
      {0xE804, 5, {kAddNeedlePoint, kMoveNeedlePoint, kDeleteNeedlePoint, kJoinPointSewing,
                   kPointSewingSpeed, kSplitSewingElement, kMovePointGroup, kMovePointGroupKeys,
                   kSplitFeedElement}, BarSide::Left, false, 4, 0, 160,
       1},
      {0xE805, 6, {kChangeSewingOrder, kChangeSewingAttributes, kChangeSewingPitch,
                   kChangeSewingSpeed, kChangeFeedSpeed, kChangeSewingDirection,
                   kDeleteIdenticalPoints}, BarSide::Left, false, 4, 0, 240},
      {0xE806, 7, {kSecondOrigin, kScaleReferencePoint, kStop, kThreadTrim, kClampReverse,
                   kPresserHeight, kExternalOutput, kExternalInput, kDelay, kOneRotation,
                   kThirdTension, kActiveTension, kAreaDivision, kKnifeDrive, kPresserIncrement,
                   kMachineStop, kSewingSpeed, kFeedSpeed, kPresserLiftFeed, kActiveTension2,
                   kThicknessDetection, kOption1, kOption2, kChangeParameter,
                   kDeleteMachineCommand},
       BarSide::Left, false, 4, 0, 320},
      {0xE817, 27, {kMark1, kMark2, kColourChange, kEasingAmount, kNeedleBarRotation},
       BarSide::Left, false, 4, 0, 400},
      {0xE821, 35, {kPerfSewingOrder, kPerfSewingDirection, kPerfExternalOutput,
                    kPerfNeedleBarRotation, kPerfCorrectionPoints, kPerfAutoPattern},
       BarSide::Left, true, 4, 0, 480},
  };
  return table;
}

// The template id selects the fields in BuildDialogBarBody; one unknown there gives an empty bar.
const std::vector<DialogBarLayout>& DialogBarTable() {
  static const std::vector<DialogBarLayout> table = {
      {175, 0xE807, 8, false, 0, 100},      {176, 0xE808, 9, false, 540, 40},
      {177, 0xE809, 10, false, 0, -50},     {185, 0xE811, 12, true, 300, 50},
      {202, 0xE812, 13, false, 100, -120},  {201, 0xE813, 14, true, 220, 50},
      {203, 0xE814, 15, false, 380, -150},  {1054, 0xE815, 21, false, 0, 0},
      {371, 0xE816, 24, false, 180, -180},  {1118, 0xE818, 28, false, 50, -210},
      {1119, 0xE819, 29, true, 0, 0},       {30724, 0xE820, 34, true, 914, -330},
  };
  return table;
}

const std::vector<int>& DialogBarDockOrder() {
  static const std::vector<int> order = {0xE807, 0xE808, 0xE812, 0xE809, 0xE813, 0xE814,
                                         0xE811, 0xE815, 0xE816, 0xE818, 0xE819, 0xE820};
  return order;
}

// Title ids and command ids are looked up in the same text section, so they must not collide. A
// toolbar button for the same command shares the menu item's action.
const std::vector<MenuPopupLayout>& MainMenuTable() {
  static const std::vector<MenuPopupLayout> table = {
      {1, {kFileNew, kFileOpen, kFileClose, 0, kFileSave, kFileSaveAs, 0, kDxfExport, 0,
           kManagementInfo, 0, kAddSubPattern, 0, kPageSetup, kPrintPreview, kFilePrint, 0,
           kAppExit}},
      {2, {kHdInput, kHdOutput, kFdInput, kFdOutput, kMediaInput, kMediaOutput, 0, kRomInput,
           kRomTransfer, 0, kRomDelete, kRomDataList, 0, kHexFileInput, kHexFileTransfer}},
      {3, {kEditUndo, kEditRedo, 0, kEditCut, kEditCopy, kEditPaste, 0, kDelete, 0, kScale, kRotate,
           kTranslate, kMirror, kSewingOrderDialog}},
      {4, {kToolbars, kStatusBar, kScaleBar, 0, kZoomIn, kZoomOut, kZoomInitial, kRedisplay, 0,
           kShowExtents, 0, kNeedlePoints, kNeedlePointTrace, 0, kElementInfo, kCommandInfo}},
      {5, {kDigitizerInput, kOnlineConnection, kKeyboardInput, kKeyboardDialogToggle,
           kTemplateInput, kImportBitmap, kLayers}},
      {6, {kDeviceSettings, kPitchLimits, kSewingConditions, kDisplayConditions}},
      {7, {kModelResolution, kEditSize, kClampReverseSettings}},
      {8, {kHelpContents, kHelpSearch, 0, kVersion}},
  };
  return table;
}

// These items get actions of their own, with texts from a separate section, so nothing set on a
// main menu action carries over by itself; both reach OnCommand with the same id.
const std::vector<int>& ContextMenuTable() {
  static const std::vector<int> table = {kDelete, 0, kCancelFunction, kEditCut, kEditCopy,
                                         kEditPaste, 0, kReverseSewingDirection,
                                         kMoveNeedlePointsPopup, kMoveOrigin};
  return table;
}

}  // namespace sq5
