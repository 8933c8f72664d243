// The tool states (g_ToolState) and sub-tools (g_SubTool, g_SubTool2) by
// name, and one row per sub-tool: its state, its name in the tool-name
// table and its guidance texts. The numbers are the stored ones (bar
// options, replay files, saved selections): a number never changes, a new
// tool takes a new one. Sub-tool numbers are unique across states and are
// not shape or sewing kinds (kSubClosedCompound is 7, the closed compound
// shape kind is not).
#pragma once

#include <iterator>

namespace sq5 {

// Tool states.
inline constexpr int kStateIdle = 0;
inline constexpr int kStateScale = 10;               // scale dialog, reference points
inline constexpr int kStateRotate = 11;              // rotation dialog, reference points
inline constexpr int kStateTranslate = 12;           // translation dialog
inline constexpr int kStateMirror = 13;              // mirror dialog, reference points
inline constexpr int kStateDeleteArea = 14;          // element delete by area
inline constexpr int kStateCutSelection = 20;        // Edit > Cut, paste target
inline constexpr int kStateCopySelection = 21;       // Edit > Copy, paste target
inline constexpr int kStateMoveOrigin = 22;          // origin move
inline constexpr int kStateSewingOrderWindow = 23;   // the sewing-order window
inline constexpr int kStatePlaceSubPattern = 30;
inline constexpr int kStateBitmapRegistration = 40;
inline constexpr int kStateNeedlePointTrace = 50;
inline constexpr int kStateShape = 100;
inline constexpr int kStateSewing = 110;
inline constexpr int kStateNeedlePoint = 120;
inline constexpr int kStateSewingChange = 130;
inline constexpr int kStateMachineCommand = 140;

// Sub-tools. kNoSubTool: none (a state without sub-tools, or no sewing
// chained behind a shape input in g_SubTool2).
inline constexpr int kNoSubTool = 0;
// A table entry of kAnySubTool serves every sub-tool of its state that has
// no entry of its own.
inline constexpr int kAnySubTool = -1;
// shapes (kStateShape)
inline constexpr int kSubPolyline = 1;
inline constexpr int kSubCircle = 2;
inline constexpr int kSubArc = 3;
inline constexpr int kSubPolygon = 4;
inline constexpr int kSubOpenSpline = 5;
inline constexpr int kSubClosedSpline = 6;
inline constexpr int kSubClosedCompound = 7;
inline constexpr int kSubOpenCompound = 8;
inline constexpr int kSubPointData = 9;
inline constexpr int kSubAddShapePoint = 10;
inline constexpr int kSubDeleteShapePoint = 11;
inline constexpr int kSubMoveShapePoint = 12;
inline constexpr int kSubSplitShape = 13;
inline constexpr int kSubOffsetShape = 14;  // sewing along a shape
inline constexpr int kSubChangeShapeKind = 15;
inline constexpr int kSubCornerArc = 16;
// sewing (kStateSewing)
inline constexpr int kSubFeed = 20;
inline constexpr int kSubPointSewing = 21;
inline constexpr int kSubSatin = 22;
inline constexpr int kSubNormalSewing = 23;
inline constexpr int kSubZigzag = 24;
inline constexpr int kSubAreaTatami = 25;
inline constexpr int kSubBackTack = 27;
inline constexpr int kSubDeleteSewing = 29;
inline constexpr int kSubMultipleSewing = 33;
inline constexpr int kSubStaggeredSewing = 34;
inline constexpr int kSubRepeatInput = 35;
inline constexpr int kSubHorizontalZigzag = 36;
// needle points (kStateNeedlePoint)
inline constexpr int kSubDeleteNeedlePoint = 40;
inline constexpr int kSubMoveNeedlePoint = 41;
inline constexpr int kSubAddNeedlePoint = 42;
inline constexpr int kSubJoinPoints = 43;
inline constexpr int kSubPointSpeed = 44;
inline constexpr int kSubSplitElement = 45;
inline constexpr int kSubMoveSelectedPoints = 46;
inline constexpr int kSubMovePointRange = 47;
inline constexpr int kSubPointGroupMove = 48;
inline constexpr int kSubSplitFeed = 49;
// sewing changes (kStateSewingChange)
inline constexpr int kSubSewingOrder = 50;
inline constexpr int kSubSewingAttributes = 51;
inline constexpr int kSubSewingPitch = 52;
inline constexpr int kSubSewingSpeed = 53;
inline constexpr int kSubFeedSpeed = 54;
inline constexpr int kSubSewingDirection = 56;
inline constexpr int kSubIdenticalPoints = 57;
// machine-control commands (kStateMachineCommand)
inline constexpr int kSubScaleReference = 100;
inline constexpr int kSubSecondOrigin = 101;
inline constexpr int kSubStop = 102;
inline constexpr int kSubThreadTrim = 103;
inline constexpr int kSubClampReverse = 104;
inline constexpr int kSubPresserHeight = 105;
inline constexpr int kSubOneRotation = 106;
inline constexpr int kSubExternalOutput = 107;
inline constexpr int kSubExternalInput = 108;
inline constexpr int kSubDelay = 109;
inline constexpr int kSubThirdTension = 110;
inline constexpr int kSubColourChange = 111;
inline constexpr int kSubMark1 = 112;
inline constexpr int kSubMark2 = 113;
inline constexpr int kSubDeleteCommand = 114;
inline constexpr int kSubChangeParameter = 115;
inline constexpr int kSubActiveTension = 116;
inline constexpr int kSubAreaDivision = 117;
inline constexpr int kSubKnifeDrive = 118;
inline constexpr int kSubEasing = 119;
inline constexpr int kSubPresserIncrement = 120;
inline constexpr int kSubMachineStop = 121;
inline constexpr int kSubSewingSpeedCommand = 122;
inline constexpr int kSubFeedSpeedCommand = 123;
inline constexpr int kSubNeedleBarRotation = 124;
inline constexpr int kSubCopyCommands = 125;
inline constexpr int kSubPresserLiftFeed = 126;
inline constexpr int kSubActiveTension2 = 127;
inline constexpr int kSubThicknessDetection = 128;
inline constexpr int kSubOption1 = 129;
inline constexpr int kSubOption2 = 130;
inline constexpr int kSubMoveCommands = 131;

// Every tool state.
inline constexpr int kToolStates[] = {
    kStateIdle,           kStateScale,          kStateRotate,
    kStateTranslate,      kStateMirror,         kStateDeleteArea,
    kStateCutSelection,   kStateCopySelection,  kStateMoveOrigin,
    kStateSewingOrderWindow, kStatePlaceSubPattern, kStateBitmapRegistration,
    kStateNeedlePointTrace, kStateShape,        kStateSewing,
    kStateNeedlePoint,    kStateSewingChange,   kStateMachineCommand};

// A sub-tool: its state, its name (index into the tool-name table, -1:
// none) and its guidance (text block, 0: none; `indexed`: one text per
// step, else one text).
struct SubToolRow {
  int subTool;
  int state;
  int nameIndex;
  int guidance;
  bool indexed;
};

inline constexpr SubToolRow kSubToolRows[] = {
    {kSubPolyline, kStateShape, 0, 10100, false},
    {kSubCircle, kStateShape, 2, 10120, false},
    {kSubArc, kStateShape, 1, 10110, true},
    {kSubPolygon, kStateShape, 3, 10130, false},
    {kSubOpenSpline, kStateShape, 4, 10140, false},
    {kSubClosedSpline, kStateShape, 5, 10150, false},
    {kSubClosedCompound, kStateShape, 6, 10170, true},
    {kSubOpenCompound, kStateShape, 7, 10180, true},
    {kSubPointData, kStateShape, 8, 10160, false},
    {kSubAddShapePoint, kStateShape, 9, 10190, true},
    {kSubDeleteShapePoint, kStateShape, 11, 10210, true},
    {kSubMoveShapePoint, kStateShape, 10, 10200, true},
    {kSubSplitShape, kStateShape, 12, 10220, true},
    {kSubOffsetShape, kStateShape, 13, 10230, true},
    {kSubChangeShapeKind, kStateShape, 14, 10240, true},
    {kSubCornerArc, kStateShape, 15, 10250, true},
    {kSubFeed, kStateSewing, 23, 10340, false},
    {kSubPointSewing, kStateSewing, 16, 10260, false},
    {kSubSatin, kStateSewing, 20, 10290, true},
    {kSubNormalSewing, kStateSewing, 17, 10270, false},
    {kSubZigzag, kStateSewing, 18, 10280, false},
    {kSubAreaTatami, kStateSewing, 21, 10310, true},
    {kSubBackTack, kStateSewing, 22, 10320, false},
    {kSubDeleteSewing, kStateSewing, 27, 10330, false},
    {kSubMultipleSewing, kStateSewing, 24, 10350, false},
    {kSubStaggeredSewing, kStateSewing, 19, 10360, false},
    {kSubRepeatInput, kStateSewing, 25, 10370, false},
    {kSubHorizontalZigzag, kStateSewing, 26, 10300, true},
    {kSubDeleteNeedlePoint, kStateNeedlePoint, 30, 10380, false},
    {kSubMoveNeedlePoint, kStateNeedlePoint, 29, 10390, true},
    {kSubAddNeedlePoint, kStateNeedlePoint, 28, 10400, true},
    {kSubJoinPoints, kStateNeedlePoint, 31, 10430, true},
    {kSubPointSpeed, kStateNeedlePoint, 32, 10410, false},
    {kSubSplitElement, kStateNeedlePoint, 33, 10420, true},
    {kSubMoveSelectedPoints, kStateNeedlePoint, -1, 10440, true},
    {kSubMovePointRange, kStateNeedlePoint, 34, 10450, true},
    {kSubPointGroupMove, kStateNeedlePoint, 35, 0, false},
    {kSubSplitFeed, kStateNeedlePoint, -1, 10583, true},
    {kSubSewingOrder, kStateSewingChange, 36, 10460, true},
    {kSubSewingAttributes, kStateSewingChange, 37, 10470, false},
    {kSubSewingPitch, kStateSewingChange, 38, 10480, false},
    {kSubSewingSpeed, kStateSewingChange, 39, 10490, false},
    {kSubFeedSpeed, kStateSewingChange, 40, 10500, false},
    {kSubSewingDirection, kStateSewingChange, 41, 10510, false},
    {kSubIdenticalPoints, kStateSewingChange, 42, 0, false},
    {kSubScaleReference, kStateMachineCommand, 44, 10530, false},
    {kSubSecondOrigin, kStateMachineCommand, 43, 10520, false},
    {kSubStop, kStateMachineCommand, 45, 10570, true},
    {kSubThreadTrim, kStateMachineCommand, 46, 10570, true},
    {kSubClampReverse, kStateMachineCommand, 47, 10570, true},
    {kSubPresserHeight, kStateMachineCommand, 48, 10540, false},
    {kSubOneRotation, kStateMachineCommand, 54, 10570, true},
    {kSubExternalOutput, kStateMachineCommand, 49, 10570, true},
    {kSubExternalInput, kStateMachineCommand, 50, 10570, true},
    {kSubDelay, kStateMachineCommand, 53, 10570, true},
    {kSubThirdTension, kStateMachineCommand, 55, 10570, true},
    {kSubColourChange, kStateMachineCommand, 56, 10570, true},
    {kSubMark1, kStateMachineCommand, 51, 10570, true},
    {kSubMark2, kStateMachineCommand, 52, 10570, true},
    {kSubDeleteCommand, kStateMachineCommand, 62, 10550, false},
    {kSubChangeParameter, kStateMachineCommand, 61, 10560, false},
    {kSubActiveTension, kStateMachineCommand, 57, 10570, true},
    {kSubAreaDivision, kStateMachineCommand, 58, 10570, true},
    {kSubKnifeDrive, kStateMachineCommand, 59, 10570, true},
    {kSubEasing, kStateMachineCommand, 60, 10570, true},
    {kSubPresserIncrement, kStateMachineCommand, 63, 10570, true},
    {kSubMachineStop, kStateMachineCommand, 64, 10570, true},
    {kSubSewingSpeedCommand, kStateMachineCommand, 65, 10570, true},
    {kSubFeedSpeedCommand, kStateMachineCommand, 66, 10570, true},
    {kSubNeedleBarRotation, kStateMachineCommand, 67, 10570, true},
    {kSubCopyCommands, kStateMachineCommand, -1, 10580, true},
    {kSubPresserLiftFeed, kStateMachineCommand, 68, 10570, true},
    {kSubActiveTension2, kStateMachineCommand, 69, 10570, true},
    {kSubThicknessDetection, kStateMachineCommand, 70, 10570, true},
    {kSubOption1, kStateMachineCommand, 71, 10570, true},
    {kSubOption2, kStateMachineCommand, 72, 10570, true},
    {kSubMoveCommands, kStateMachineCommand, -1, 10586, true},
};

// The row of a sub-tool, or null.
constexpr const SubToolRow* FindSubToolRow(int subTool) {
  for (const SubToolRow& row : kSubToolRows)
    if (row.subTool == subTool) return &row;
  return nullptr;
}

}  // namespace sq5
