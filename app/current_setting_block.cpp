/*
 * Holds the storage for the values that dialogs hand to the editing tools, and puts them back to
 * their starting state together. The slot names are references into one record, so a write through
 * a name and a copy of the whole block act on the same memory. The dialog, input and transform
 * records stand beside the block, so restoring a saved block leaves them alone.
 */
#include "app/current_setting_block.h"
#include "platform/state_reset.h"

CurrentSettingBlock g_CurrentSettings{};

int32_t& g_CurrentSewingPitch = g_CurrentSettings.sewingPitch;
int32_t& g_CurrentSewingSpeed = g_CurrentSettings.sewingSpeed;
int32_t& g_CurrentZigzagPitch = g_CurrentSettings.zigzagPitch;
int32_t& g_CurrentZigzagWidth = g_CurrentSettings.zigzagWidth;
int32_t& g_CurrentZigzagDirection = g_CurrentSettings.zigzagDirection;
int32_t& g_CurrentZigzagBaseLine = g_CurrentSettings.zigzagBaseLine;
int32_t& g_CurrentSatinPitch = g_CurrentSettings.satinPitch;
int32_t& g_CurrentTatamiPitch = g_CurrentSettings.tatamiPitch;
int32_t& g_CommandParameter = g_CurrentSettings.commandParameter;
int32_t& g_CurrentOffsetAmount = g_CurrentSettings.offsetAmount;
int32_t& g_CurrentOffsetDirection = g_CurrentSettings.offsetDirection;
int32_t& g_CurrentLayerCount = g_CurrentSettings.layerCount;
int32_t& g_CurrentLayerType = g_CurrentSettings.layerType;
int32_t& g_CurrentBackTackCount = g_CurrentSettings.backTackCount;
int32_t& g_CurrentBackTackPosition = g_CurrentSettings.backTackPosition;
int32_t& g_CurrentBackTackDouble = g_CurrentSettings.backTackDouble;
int32_t& g_CurrentFeedPitch = g_CurrentSettings.feedPitch;
// Byte slots keep only the low eight bits: 256 stored here becomes 0, which is the code for top
// feed speed.
uint8_t& g_CurrentFeedSpeed = g_CurrentSettings.feedSpeed;
uint8_t& g_NewSewingType = g_CurrentSettings.newSewingType;
uint8_t& g_KeepTypeOption = g_CurrentSettings.keepTypeOption;
int32_t& g_TargetModelIndex = g_CurrentSettings.targetModelIndex;
int32_t& g_InputModelIndex = g_CurrentSettings.inputModelIndex;
int32_t& g_CurrentShapeKind = g_CurrentSettings.shapeKind;
int32_t& g_CurrentStaggerKind = g_CurrentSettings.staggerKind;
int32_t& g_CornerArcRadius = g_CurrentSettings.cornerArcRadius;
int32_t& g_KnifeKind = g_CurrentSettings.knifeKind;
int32_t& g_EasingOption = g_CurrentSettings.easingOption;
int32_t& g_CurrentRepeatCount = g_CurrentSettings.repeatCount;
int32_t& g_CommandParameter2 = g_CurrentSettings.commandParameter2;
int32_t& g_CurrentHZigzagPitch = g_CurrentSettings.hZigzagPitch;
int32_t& g_CurrentHZigzagOption = g_CurrentSettings.hZigzagOption;
int32_t& g_IdenticalPointDeleteMode = g_CurrentSettings.identicalDeleteMode;
int32_t& g_IdenticalPointCount = g_CurrentSettings.identicalPointCount;
int32_t& g_ZeroMoveRunCount = g_CurrentSettings.zeroMoveRunCount;
int32_t& g_ZeroMoveRunIndex = g_CurrentSettings.zeroMoveRunIndex;
int32_t& g_MediaInputDrive = g_CurrentSettings.mediaInputDrive;
int32_t& g_TraceRunning = g_CurrentSettings.traceRunning;
int32_t& g_TraceShapeMarkers = g_CurrentSettings.traceShapeMarkers;
// Presser n has the bit of value 1 << (n - 1): pressers 1 and 3 raised give 1 + 4 = 5.
int32_t& g_FeedPresserLiftFlags = g_CurrentSettings.feedPresserLiftFlags;

SettingDialogState g_SettingDialogState;

namespace sq5 {

// Assigns into the existing objects, so every reference stays bound and sees the new values at
// once. Block slots become 0, while the other records take their member defaults: the judge angle
// reads 160 and both scales 100.0.
void ResetCurrentSettingBlock() {
  g_CurrentSettings = CurrentSettingBlock{};
  g_SettingDialogState = SettingDialogState{};
  g_DialogInputs = DialogInputs{};
  g_TransformSettings = TransformSettings{};
}

}  // namespace sq5

DialogInputs g_DialogInputs;
TransformSettings g_TransformSettings;

namespace {
// The lambda delays the reset until it is invoked; constructing this object only hands it over.
const sq5::StateReset kCurrentSettingReset("app/current settings", sq5::kStateOrderApp,
                                           [] { sq5::ResetCurrentSettingBlock(); });
}  // namespace
