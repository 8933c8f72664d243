/*
 * Turns the text, spin steps and button states of the dialog bar into pattern and view settings,
 * and writes the results back through the tool host. Pitches are kept as whole micrometres and
 * shown in millimetres with three decimals. Typed grid pitches pass through ParseGridPitch, whose
 * result code ApplyGridText answers with a message, a confirmation or the stored value. Display
 * modes first cancel the running function, then set their flags and release the buttons they
 * conflict with. The digitizer's reference pick depends on g_PickPointCount and SetPickMode being
 * changed together.
 */
#include "view/bar_commands.h"

#include <cstdio>
#include <cstring>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/model_limits.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "platform/message_box.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/presser_increments.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// The model record holds millimetres, while the global used without a record holds micrometres.
double ResolutionMm() {
  if (const MachineModelRecord* record = GetModelRecord(g_ModelIndex))
    return record->resolution;
  return g_Resolution / 1000.0;
}

// Without a model record the limit is 0, which makes OnSewingSpeedSpin refuse every step.
int MaxSpeed() {
  if (const MachineModelRecord* record = GetModelRecord(g_ModelIndex))
    return record->maxSewSpeed;
  return 0;
}

std::string Format3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

void StoreGrid(int pitch) {
  g_GridPitch = pitch;
  HostSetBarField(kBarFieldGridPitch, Format3(pitch / 1000.0));
}

// Rounds p / q to the nearest whole number, halves upward, in integer arithmetic. With q = 100, p
// = 1240 gives (24 + 1) / 2 = 12 and so 1200, while p = 1250 gives (25 + 1) / 2 = 13 and so 1300.
// q must not be 0.
int NearestMultiple(int p, int q) { return q * ((2 * p / q + 1) / 2); }

}  // namespace

// The outputs are set only for the codes that use them: the limits for 2, the pitch for 0 and 3.
int ParseGridPitch(const std::string& text, double* minimum, double* maximum,
                   int* pitch) {
  if (text.empty() || text.size() > 64 ||
      !IsDecimalText(text.c_str(), static_cast<int>(text.size())))
    return 1;
  char buffer[72];
  const double v = ParseFixedNumber(buffer, text.c_str(), static_cast<int>(text.size()));
  const double r = ResolutionMm();
  // The 0.001 mm of slack at both ends keeps a value typed exactly at a limit from being refused
  // through binary rounding.
  if (r - v > 0.001 || v > 100.001) {
    *minimum = r;
    *maximum = 100.0;
    return 2;
  }
  const int p = static_cast<int>(v * kMmToMicron);
  const int q = static_cast<int>(r * kMmToMicron);
  // A resolution below one micrometre becomes 0 here and would divide by zero in the next test.
  if (q <= 0) return 1;
  // At a resolution of 0.1 mm, 0.25 gives p = 250 and q = 100; the remainder is 50, so 300 is
  // offered with code 3.
  if (p % q != 0) {
    *pitch = NearestMultiple(p, q);
    return 3;
  }
  *pitch = p;
  return 0;
}

// Nothing is stored until the text has passed or the user has agreed to the rounding; a refusal
// leaves g_GridPitch and the field alone.
bool ApplyGridText(const std::string& text) {
  double minimum = 0, maximum = 0;
  int pitch = 0;
  switch (ParseGridPitch(text, &minimum, &maximum, &pitch)) {
    case 1:
      HostMessage(kMsgPositiveReal);
      return false;
    case 2: {
      char message[600];
      // The message text serves as the format, so it must hold exactly two floating-point
      // conversions, minimum first.
      std::snprintf(message, sizeof message, GetMessageText(kMsgGridRange),
                    minimum, maximum);
      HostMessageText(kMsgGridRange, message);
      return false;
    }
    case 3:
      if (HostConfirm(kConfirmRoundToResolution, kMbOkCancel) != kIdOk)
        return false;
      StoreGrid(pitch);
      return true;
    default:
      StoreGrid(pitch);
      return true;
  }
}

bool OnGridEnter(const std::string& text) {
  if (!ApplyGridText(text)) return false;
  if (g_GridShown) HostRedraw();
  return true;
}

void OnGridDisplayButton(bool pressed, const std::string& text) {
  g_GridShown = pressed ? 1 : 0;
  // Hiding the grid needs no pitch, so the text is not checked.
  if (!pressed) {
    HostRedraw();
    return;
  }
  if (ApplyGridText(text)) HostRedraw();
}

void OnGridSnapButton(bool pressed, const std::string& text) {
  g_GridSnap = pressed ? 1 : 0;
  if (pressed) ApplyGridText(text);
}

// Steps from the text in the field, not from g_GridPitch, so a value typed without Enter counts.
// At a resolution of 0.1 mm, 0.5 goes to 0.4 for a positive delta and to 0.6 otherwise.
void OnGridSpin(int delta, const std::string& text) {
  if (text.empty() || text.size() > 64) return;
  if (!IsDecimalText(text.c_str(), static_cast<int>(text.size()))) {
    HostMessage(kMsgPositiveReal);
    return;
  }
  char buffer[72];
  const double v = ParseFixedNumber(buffer, text.c_str(), static_cast<int>(text.size()));
  const double r = ResolutionMm();
  const double next = delta > 0 ? v - r : v + r;
  // A step beyond the limits is dropped without a message, unlike a typed value out of range.
  if (next < r || next > 100.001) return;
  int p = static_cast<int>(next * kMmToMicron);
  const int q = static_cast<int>(r * kMmToMicron);
  if (q <= 0) return;
  if (p % q != 0) {
    if (HostConfirm(kConfirmRoundToResolution, kMbOkCancel) != kIdOk) return;
    p = NearestMultiple(p, q);
  }
  StoreGrid(p);
  if (g_GridShown) {
    // The flag is cleared before the redraw so that the grid drawn with the old pitch disappears;
    // the display button has to be pressed again to show the new one.
    g_GridShown = 0;
    HostSetButtonChecked(kBtnGridDisplay, false);
    HostRedraw();
  }
}

void OnSewingPitchSpin(int delta) {
  const double r = ResolutionMm();
  const double d = g_PitchNormal / 1000.0 + (delta > 0 ? -r : r);
  // The divisors just off 1000 widen both limits by a hair, so that a step landing on a limit is
  // not lost to rounding: a maximum of 12700 allows up to about 12.70000127.
  if (d < g_MinSewPitch / 1000.0001 || d > g_MaxSewPitch / 999.9999) return;
  g_PitchNormal = static_cast<int>(d * kMmToMicron);
  HostSetBarField(kBarFieldSewingPitch,
                  Format3(static_cast<float>(g_PitchNormal) / 1000.0f));
}

void OnSewingSpeedSpin(int delta) {
  const int next = g_MaxSewSpeed + (delta > 0 ? -100 : 100);
  // A step past a limit is refused, not clamped: from 150, a step down would give 50, so the speed
  // stays at 150.
  if (next < 100 || next > MaxSpeed()) return;
  g_MaxSewSpeed = next;
  HostSetBarField(kBarFieldSewingSpeed, std::to_string(next));
}

int OptionCaption(int id, bool pressed) {
  switch (id) {
    case kBtnAddMode: case kBtnMoveMode: case kBtnDeleteMode:
      return pressed ? 18 : 17;
    case kBtnJunction: return pressed ? 30 : 31;
    case kBtnCommandPosition: return pressed ? 32 : 33;
    case kBtnInputRelative: return pressed ? 18 : 17;
    case kBtnPresserMode: return pressed ? 26 : 25;
    default: return -1;
  }
}

// Pressed stores 0 in these flags, except for the input-relative button, which stores 1. The
// captions are not changed here; OptionCaption supplies them.
void OnOptionButton(int id, bool pressed) {
  const int released = pressed ? 0 : 1;
  switch (id) {
    case kBtnAddMode: g_EditAddAbsolute = released; break;
    case kBtnMoveMode: g_EditMoveAbsolute = released; break;
    case kBtnDeleteMode: g_EditDeleteAbsolute = released; break;
    case kBtnJunction: g_JunctionNonLinked = released; break;
    case kBtnCommandPosition: g_CommandPositionEveryTime = released; break;
    case kBtnInputRelative: g_InputPointRelative = pressed ? 1 : 0; break;
    case kBtnPresserMode: g_PresserIncrementMode = released; break;
    default: break;
  }
}

namespace {

// Changes only the look of the button; the mode's flag has to be cleared separately.
void Release(int id) { HostSetButtonChecked(id, false); }

void ReleaseColourModes() {
  Release(kBtnTensionColours);
  Release(kBtnPresserColours);
  Release(kBtnDistance);
  g_ShowTensionColours = g_ShowPresserColours = g_DistanceMode = 0;
}

void SwitchOn(int id) {
  switch (id) {
    case kBtnTensionColours:
    case kBtnPresserColours:
      Release(id == kBtnTensionColours ? kBtnPresserColours : kBtnTensionColours);
      Release(kBtnDistance);
      g_ShowPresserColours = id == kBtnPresserColours;
      g_ShowTensionColours = id == kBtnTensionColours;
      g_DistanceMode = 0;
      // Distance and the command modes force needle points on, so a colour mode goes back to the
      // user's own setting.
      g_ShowNeedlePoints = g_NeedlePointDisplay;
      Release(kBtnCommandCopy);
      Release(kBtnCommandMove);
      break;
    case kBtnDistance:
      g_DistanceMode = 1;
      g_ReferencePointSet = 1;
      g_ShowNeedlePoints = 1;
      Release(kBtnTensionColours);
      Release(kBtnPresserColours);
      g_ShowTensionColours = g_ShowPresserColours = 0;
      Release(kBtnCommandCopy);
      Release(kBtnCommandMove);
      break;
    case kBtnCommandCopy:
    case kBtnCommandMove:
      g_ToolState = kStateMachineCommand;
      g_SubTool = id == kBtnCommandCopy ? kSubCopyCommands : kSubMoveCommands;
      g_ShowNeedlePoints = 1;
      // Clears any half-finished pick so that the command tool starts with its first one.
      g_ToolPickPending = 0;
      g_ToolPickCount = 0;
      HostShowGuidance(0);
      ReleaseColourModes();
      Release(id == kBtnCommandCopy ? kBtnCommandMove : kBtnCommandCopy);
      Release(kBtnEmphasis);
      g_ShowRangeCheck = 0;
      break;
    case kBtnEmphasis:
      ReleaseColourModes();
      Release(kBtnCommandCopy);
      Release(kBtnCommandMove);
      g_ShowRangeCheck = 1;
      break;
    default:
      break;
  }
  HostSetButtonChecked(id, true);
}

void SwitchOff(int id) {
  if (id == kBtnTensionColours) g_ShowTensionColours = 0;
  if (id == kBtnPresserColours) g_ShowPresserColours = 0;
  if (id == kBtnDistance) g_DistanceMode = 0;
  if (id == kBtnEmphasis) g_ShowRangeCheck = 0;
  // Restores the user's needle-point setting. The colour modes are left out because SwitchOn
  // already applied it for them.
  if (id == kBtnDistance || id == kBtnCommandCopy || id == kBtnCommandMove ||
      id == kBtnEmphasis)
    g_ShowNeedlePoints = g_NeedlePointDisplay;
}

}  // namespace

bool OnDisplayModeButton(int id, bool pressed) {
  if (g_ToolState == kStateRotate || g_ToolState == kStateSewingOrderWindow ||
      g_ToolState == kStateNeedlePointTrace) {
    HostMessage(kMsgBusyEditing);
    // The click has already checked the button, so a refusal must release it again.
    Release(id);
    return false;
  }
  if (pressed) {
    ::OnCancelFunction();
    HostLockMenus(1);
    HostLockToolbars(1);
    // Runs after the cancel, since the command modes set a tool state of their own here.
    SwitchOn(id);
  } else {
    HostLockMenus(0);
    HostLockToolbars(0);
    ::OnCancelFunction();
    SwitchOff(id);
  }
  HostRedraw();
  return true;
}

// A missing document counts as empty.
bool EditDocumentIsEmpty() {
  const CVRD42KDoc* doc = GetEditDoc();
  return doc == nullptr ||
         (doc->shapeList.IsEmpty() && doc->sewingList.IsEmpty() &&
          doc->pointShapeList.IsEmpty());
}

// A new reference point may start only when no pick is under way and no tool is active; otherwise
// the user hears a beep and nothing changes.
void OnChangeInputReference() {
  if (g_PickPointCount != 0 || g_ToolState != kStateIdle) {
    HostBeep();
    return;
  }
  if (HostConfirm(kConfirmNewReferencePoint, kMbOkCancel) != kIdOk) return;
  // The count must be above 0 for the view to hand clicks to the pick, so it is set before pick
  // mode goes on.
  g_PickPointCount = 1;
  g_DigitizerRegStep = 0;
  SetPickMode(1);
}

void OnEndDigitizerInput() {
  Publish(Notice::ToolChanged, kDigitizerInput, 0);
  if (g_PickPointCount != 0) {
    // The view hands clicks to the pick while the count is above 0, so the
    // pick ends here even when no port is open to clear it.
    g_PickPointCount = 0;
    SetPickMode(0);
    HostRedraw();
  }
  // The port is closed whether or not a pick was under way.
  Editor().inputAids().CloseDigitizerPort();
}

}  // namespace sq5

// Besides returning captions, this writes the option flags. checked[i] belongs to
// kOptionButtonIds[i], so a different order would set the wrong flags.
std::array<int, sq5::kOptionButtonCount> ReadCommandBarOptions(
    const std::array<bool, sq5::kOptionButtonCount>& checked) {
  std::array<int, sq5::kOptionButtonCount> captions{};
  for (int i = 0; i < sq5::kOptionButtonCount; ++i) {
    const int id = sq5::kOptionButtonIds[i];
    sq5::OnOptionButton(id, checked[i]);
    captions[i] = sq5::OptionCaption(id, checked[i]);
  }
  return captions;
}

namespace sq5 {

// Fields with no stored setting behind them, such as the input coordinates, are blanked.
void ShowDialogBarValues(int keep) {
  HostSetBarField(kBarFieldSewingPitch, Format3(g_PitchNormal / 1000.0));
  HostSetBarField(kBarFieldSewingSpeed, std::to_string(g_MaxSewSpeed));
  HostSetBarField(kBarFieldGridPitch, Format3(g_GridPitch / 1000.0));
  HostSetBarField(kBarFieldInputX, "");
  HostSetBarField(kBarFieldInputY, "");
  char count[16];
  // Right-aligns the count in seven columns: 1234 gets three leading spaces.
  std::snprintf(count, sizeof count, "%7d", static_cast<int>(g_TotalStitchCount));
  HostSetBarField(kBarFieldTotalNeedles, count);
  HostSetBarField(kBarFieldShapePoints, "");
  ShowActiveTensionReference(g_ActiveTensionBase);
  ShowActiveTensionIncrement(g_ActiveTension2Base);
  ShowPresserIncrementValue(g_PresserHeightBase);
  HostSetButtonChecked(kBtnGridDisplay, g_GridShown != 0);
  HostSetButtonChecked(kBtnGridSnap, g_GridSnap != 0);
  // These two buttons are set by the reverse of the rule in OnOptionButton, so flag and button
  // agree; the other five option buttons are not touched here.
  HostSetButtonChecked(kBtnInputRelative, g_InputPointRelative == 1);
  // The presser mode as the sewing conditions and the presser dialogs have
  // it (pressed: absolute values).
  HostSetButtonChecked(kBtnPresserMode, g_PresserIncrementMode == 0);
  ReleaseAllTools(keep);
}

}  // namespace sq5

// Does not change g_PickPointCount; callers set or clear it before the call.
void SetPickMode(int on) {
  using namespace sq5;
  g_PointerActive = on;
  HostLockMenus(on);
  HostLockToolbars(on);
  if (!on && EditDocumentIsEmpty()) sq5::PublishDocumentData(1);
  // The coordinate display of the dialog bar.
  HostSetBarField(kBarFieldMouseX, "");
  HostSetBarField(kBarFieldMouseY, "");
}
