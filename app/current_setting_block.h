// The current-setting block: the one record through which the attribute,
// position and parameter dialogs hand their answers to the editing tools.
// It has 40 slots in a fixed order; the tools save the whole block and put
// it back as one unit (one copy of CurrentSettingBlock), so every slot lives
// in the record and the names below are references into it.
//
// Lengths are ints in 0.001 mm. Speeds are speed codes: 0 stands for the
// model's largest sewing speed, any other value is stitches per minute.
// Feed speed codes are bytes: 1..49 mean that many 10 mm/s, 0 the top 50.
#pragma once

#include <cstdint>

#include "kernel/kernel_types.h"

struct CurrentSettingBlock {
  int32_t sewingPitch;            // 1
  int32_t sewingSpeed;            // 2 speed code
  int32_t zigzagPitch;            // 3 zigzag or staggered advance pitch
  int32_t zigzagWidth;            // 4
  int32_t zigzagDirection;        // 5 0 left, 1 right
  int32_t zigzagBaseLine;         // 6 0 centre, 1 edge
  int32_t satinPitch;             // 7
  int32_t tatamiPitch;            // 8
  int32_t commandInsertPosition;  // 9 radio index, then insert code
  int32_t commandParameter;       // 10
  int32_t offsetAmount;           // 11
  int32_t offsetDirection;        // 12 0 right, 1 left
  int32_t layerCount;             // 13 1..20
  int32_t layerType;              // 14 3 normal, 4 zigzag, 10 staggered
  int32_t backTackCount;          // 15
  int32_t backTackPosition;       // 16 0 start, 1 end, 2 both
  int32_t backTackDouble;         // 17 0 single, 1 double
  int32_t feedPitch;              // 18
  uint8_t feedSpeed;              // 19 feed speed code
  uint8_t newSewingType;          //    0 none, 3, 4, 10, 2
  uint8_t keepTypeOption;         //    0 "ON", 1 "OFF"
  uint8_t slot19Pad;
  int32_t reserved20;             // 20 written by nobody
  int32_t targetModelIndex;       // 21
  int32_t inputModelIndex;        // 22
  int32_t shapeKind;              // 23 0 polyline .. 4 point sequence
  int32_t staggerKind;            // 24 1 three-point, 2 four-point
  int32_t cornerArcRadius;        // 25
  int32_t knifeKind;              // 26 0 centre, 1 corner
  int32_t easingOption;           // 27 0 all elements, 1 one element
  int32_t repeatCount;            // 28 1..100
  int32_t commandParameter2;      // 29
  int32_t hZigzagPitch;           // 30
  int32_t hZigzagOption;          // 31 0 zigzag type, 1 Z type
  int32_t identicalDeleteMode;    // 32 0 all, 1 one by one
  int32_t identicalPointCount;    // 33
  int32_t zeroMoveRunCount;       // 34
  int32_t zeroMoveRunIndex;       // 35
  int32_t mediaInputDrive;        // 36
  int32_t mediaDriveWork;         // 37
  int32_t traceRunning;           // 38
  int32_t traceShapeMarkers;      // 39
  int32_t feedPresserLiftFlags;   // 40 bit n-1: presser n raised
};

// The block; zero when the program starts.
extern CurrentSettingBlock g_CurrentSettings;

// The slots under the names the tools and dialogs use.
extern int32_t& g_CurrentSewingPitch;
extern int32_t& g_CurrentSewingSpeed;
extern int32_t& g_CurrentZigzagPitch;
extern int32_t& g_CurrentZigzagWidth;
extern int32_t& g_CurrentZigzagDirection;
extern int32_t& g_CurrentZigzagBaseLine;
extern int32_t& g_CurrentSatinPitch;
extern int32_t& g_CurrentTatamiPitch;
// g_CommandInsertPosition (slot 9) is declared with the view's globals.
extern int32_t& g_CommandParameter;
extern int32_t& g_CurrentOffsetAmount;
extern int32_t& g_CurrentOffsetDirection;
extern int32_t& g_CurrentLayerCount;
extern int32_t& g_CurrentLayerType;
extern int32_t& g_CurrentBackTackCount;
extern int32_t& g_CurrentBackTackPosition;
extern int32_t& g_CurrentBackTackDouble;
extern int32_t& g_CurrentFeedPitch;
extern uint8_t& g_CurrentFeedSpeed;
extern uint8_t& g_NewSewingType;
extern uint8_t& g_KeepTypeOption;
extern int32_t& g_TargetModelIndex;
extern int32_t& g_InputModelIndex;
extern int32_t& g_CurrentShapeKind;
extern int32_t& g_CurrentStaggerKind;
extern int32_t& g_CornerArcRadius;
extern int32_t& g_KnifeKind;
extern int32_t& g_EasingOption;
extern int32_t& g_CurrentRepeatCount;
extern int32_t& g_CommandParameter2;
extern int32_t& g_CurrentHZigzagPitch;
extern int32_t& g_CurrentHZigzagOption;
extern int32_t& g_IdenticalPointDeleteMode;
extern int32_t& g_IdenticalPointCount;
extern int32_t& g_ZeroMoveRunCount;
extern int32_t& g_ZeroMoveRunIndex;
extern int32_t& g_MediaInputDrive;
// g_MediaDriveWork (slot 37) is declared with the settings globals.
extern int32_t& g_TraceRunning;
extern int32_t& g_TraceShapeMarkers;
extern int32_t& g_FeedPresserLiftFlags;

// The values that live beside the block (not saved with it): one struct,
// the names below are references into it.
struct SettingDialogState {
  // Three values of normal sewing beside the block.
  int normalPitchDivision = 0;    // 0 even pitch, 1 pitch priority
  int normalShapePointMode = 0;   // 0 at every shape point, 1 by angle
  int normalJudgeAngle = 160;     // whole degrees, 0..180
  // Editing preferences of the sewing conditions that live only in memory.
  int showConfirmWindow = 1;      // 1: the attribute dialogs open
  int addNeedlePointAfter = 1;    // 1: added needle points follow the start
  // Answers of the small operation dialogs, read by their commands.
  int deleteRange = 0;            // 0 whole data, 1 sewing and commands, 2 commands
  int deleteKeepAbsolute = 0;     // 1: delete at absolute positions
  IntPoint layer2OffsetRequest{}; // layer-2 move in resolution steps
  // Set by the sewing-conditions command before its dialog opens: 1 when
  // the pattern's commands do not fit the current reference value (the
  // dialog then leaves that reference untouched).
  int activeTensionOutOfRange = 0;
  int presserHeightOutOfRange = 0;
};
extern SettingDialogState g_SettingDialogState;

inline int& g_NormalPitchDivision = g_SettingDialogState.normalPitchDivision;
inline int& g_NormalShapePointMode = g_SettingDialogState.normalShapePointMode;
inline int& g_NormalJudgeAngle = g_SettingDialogState.normalJudgeAngle;
inline int& g_ShowConfirmWindow = g_SettingDialogState.showConfirmWindow;
inline int& g_AddNeedlePointAfter = g_SettingDialogState.addNeedlePointAfter;

namespace sq5 {
// A fresh block, a fresh SettingDialogState, fresh dialog inputs and
// transform settings.
void ResetCurrentSettingBlock();
}  // namespace sq5

inline int& g_DeleteRange = g_SettingDialogState.deleteRange;
inline int& g_DeleteKeepAbsolute = g_SettingDialogState.deleteKeepAbsolute;
inline IntPoint& g_Layer2OffsetRequest = g_SettingDialogState.layer2OffsetRequest;
inline int& g_ActiveTensionOutOfRange = g_SettingDialogState.activeTensionOutOfRange;
inline int& g_PresserHeightOutOfRange = g_SettingDialogState.presserHeightOutOfRange;

// What an opener hands to the attribute and change dialogs besides the
// block and the sewing conditions (the element being worked on).
struct DialogInputs {
  int elementKind = 0;          // sewing kind of the current element
  int speedCode = 0;            // its speed code
  int needleCount = 0;          // its needle points (back-tack)
  int backTackEnds = 0;         // bit 0 a back-tack at its start, bit 1 at its end
  bool normalOptions = false;   // normal sewing: the shape takes the point options
  bool changeToolSelected = false;  // a sewing-change tool is selected
  int shapeChangeCase = 0;      // the picked item of a shape-kind change
  int offsetDefault = 0;        // start of the offset fields, 0.001 mm (0: the pattern's)
  int tensionInForce = 0;       // active tension in force at the command's place
};
extern DialogInputs g_DialogInputs;

// The transform settings: written by the mirror, move, rotation and scale
// dialogs, read by the transform commands of the editing tools.
struct TransformSettings {
  int range = 0;               // 0 whole pattern, 1 the selected elements
  int moveMode = 1;            // 1 whole pattern moved, 0 the selection
  double moveX = 0.0;          // mm
  double moveY = 0.0;          // mm
  int mirrorAxis = 10;         // 10 X axis, 20 Y axis, 40 point, 30 two-point axis
  int mirrorKeepOrder = 1;     // 1 keeps the sewing order, 0 reverses it
  double rotateAngle = 0.0;    // degrees, -180 to 180
  int rotateReference = 1;     // 1 none (origin or centre), 0 a clicked point
  double scaleX = 100.0;       // percent, 10 to 1000, single precision
  double scaleY = 100.0;
  int scaleMode = 0;           // 0 stitch count changes, 1 stitch length changes
  int scaleReference = 0;      // 0 none, 1 a clicked point, 2 the data's own
};
extern TransformSettings g_TransformSettings;
inline int& g_TransformRange = g_TransformSettings.range;
inline int& g_MoveMode = g_TransformSettings.moveMode;
inline double& g_MoveOffsetX = g_TransformSettings.moveX;
inline double& g_MoveOffsetY = g_TransformSettings.moveY;
inline int& g_MirrorAxis = g_TransformSettings.mirrorAxis;
inline int& g_MirrorKeepOrder = g_TransformSettings.mirrorKeepOrder;
inline double& g_RotateAngle = g_TransformSettings.rotateAngle;
inline int& g_RotateReference = g_TransformSettings.rotateReference;
inline double& g_ScaleX = g_TransformSettings.scaleX;
inline double& g_ScaleY = g_TransformSettings.scaleY;
inline int& g_ScaleMode = g_TransformSettings.scaleMode;
inline int& g_ScaleReference = g_TransformSettings.scaleReference;
