// Field rules of the command-parameter dialogs: the values a machine-control
// command carries besides its kind. A dialog is opened for a change when the
// change-parameter tool is the sub-tool (the block then holds the command's
// values), else for an insertion. Every rule writes only the block's
// parameter slots (g_CommandParameter, g_CommandParameter2,
// g_FeedPresserLiftFlags) and, for the speed commands at the first needle
// point of an element, the current speeds; nothing is written before the
// last check passed.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq5 {

bool OpenedForChange();

// Combo dialogs (combo 414): the entries, the entry selected at opening
// and the commit of the selected entry.
enum class ComboParameter { PresserHeight, ExternalOutput, ExternalInput, Delay, Colour, Easing };
std::vector<std::string> ComboParameterEntries(ComboParameter kind);
int ComboParameterStartIndex(ComboParameter kind);
void CommitComboParameter(ComboParameter kind, int index);

// Stop (needle bar: 0 top dead centre 382, 1 up 383, 2 down 384; presser:
// 0 highest 390, 1 lowest 435) and machine stop (needle bar only).
struct StopChoice {
  int needleBar = 1;
  int presser = 0;
};
StopChoice LoadStopChoice();
void CommitStop(const StopChoice& choice);
int LoadMachineStopChoice();
void CommitMachineStop(int needleBar);

// Presser lift during feed: row n raised (radio 25008 + n - 1) sets bit n-1.
std::array<bool, 8> LoadPresserLift();
void CommitPresserLift(const std::array<bool, 8>& raised);

// Needle-bar rotation (edit 400, 0 to 180 degrees).
std::string NeedleBarRotationStart();
// The up-down: delta < 0 (upper arrow) adds 1, else subtracts 1. False
// (message shown, text kept) for a malformed text or a result out of range.
bool StepNeedleBarRotation(void* owner, std::string* text, int delta);
int CommitNeedleBarRotation(void* owner, const std::string& text);

// Sewing speed (edit 400, stitches per minute) and feed speed (combo 414).
std::string SewingSpeedStart();
int CommitSewingSpeedParameter(void* owner, const std::string& text);
int FeedSpeedStartIndex();
void CommitFeedSpeedParameter(int index);

// Reference-value dialogs: mode 0 increment, 1 absolute value. The stored
// parameter is always the increment to the reference value R.
enum class ReferenceParameter { ActiveTension, ActiveTension2, PresserIncrement };
struct ReferenceShown {
  int reference = 0;    // R (text 581)
  int lower = 0;        // text 583
  int upper = 0;        // text 585
  std::string value;    // edit 400
  int maxLength = 4;    // 4 in increment mode, 3 in absolute mode
};
// `tensionInForce` is the active tension at the command's place (used by
// the second active tension only).
int ReferenceStartMode(ReferenceParameter kind);
ReferenceShown ShowReference(ReferenceParameter kind, int mode, int tensionInForce);
// Checks the value against the limit texts as shown and commits; the two
// active-tension dialogs keep their mode in their global and the settings
// file. 0, or 400 when a check failed (message shown).
int CommitReferenceValue(void* owner, ReferenceParameter kind, int mode, int tensionInForce,
                         const std::string& lowerText, const std::string& upperText,
                         const std::string& value);

// Fixed-range dialogs: thickness detection 0..511, option 1 -255..255,
// option 2 0..511.
enum class FixedParameter { Thickness, Option1, Option2 };
struct FixedShown {
  int lower = 0;
  int upper = 0;
  std::string value;
  int maxLength = 3;
};
FixedShown ShowFixedRange(FixedParameter kind);
// The width combo of the thickness detection (entries 1, 2, 3).
int ThicknessWidthStartIndex();
int CommitFixedRange(void* owner, FixedParameter kind, const std::string& lowerText,
                     const std::string& upperText, const std::string& value, int widthIndex);

}  // namespace sq5
