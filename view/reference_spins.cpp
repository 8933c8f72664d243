/*
 * Runs the three reference-value spins and keeps their bar fields up to date. Each handler returns
 * at once while a display mode is on; otherwise it checks the commands against the present base
 * value, offers a correction if they no longer fit, and only then steps the base. The step goes on
 * whichever way the question is answered. A successful step marks the pattern modified, stores the
 * new base, writes its field and announces the change. RegisterReferenceSpins ties the handlers to
 * the command router.
 */
#include "view/reference_spins.h"

#include <cstdio>

#include "app/document_globals.h"
#include "app/message_ids.h"
#include "app/model_limits.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "platform/message_box.h"
#include "view/command_router.h"
#include "view/presser_increments.h"
#include "view/editor_context.h"
#include "app/editor_globals.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Sewing or command changes among the change flags.
constexpr int kSewingChangeMask = 0xCC;

// The spins rest while a colour coding or the range check is shown.
bool DisplayModeShown() {
  return g_ShowTensionColours != 0 || g_ShowPresserColours != 0 || g_ShowRangeCheck != 0;
}

// The value after one step, or false when it leaves [min, max].
bool Step(int value, int delta, int min, int max, int* out) {
  // The sum is made in long long so that a value at the edge of int cannot overflow before the
  // range test. From 5, a delta of -1 or 0 gives 6 and a delta of 1 gives 4.
  const long long next = (long long)value + (delta < 1 ? 1 : -1);
  // Only the result is tested, not the starting value: with a range of 0 to 10, a value of 12
  // stepped down gives 11 and is refused. On refusal out is left untouched.
  if (next < min || next > max) return false;
  *out = static_cast<int>(next);
  return true;
}

void ShowInField(int field, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  HostSetBarField(field, text);
}

void RefreshCommandInfo() {
  sq5::PublishCommandsChanged();
}

}  // namespace

void OfferLimitCorrection(int k, const std::function<void()>& correct, bool clearFlags) {
  if (HostConfirm(k, kMbYesNo) != kIdYes) return;
  // Must come before correct(), so that the test below sees only the bits the correction itself
  // sets; without clearing, bits left from earlier edits count as well.
  if (clearFlags) g_EditChangeFlags = 0;
  correct();
  // A flag value of 0x40 meets the mask and marks the data, 0x01 does not. The mark is only ever
  // set here, so an earlier one survives.
  if (g_EditChangeFlags & kSewingChangeMask) g_SewingDataChanged = 1;
}

void OnSpinTensionReference(int delta) {
  if (DisplayModeShown()) return;
  // A result of 0 means the commands do not fit. The correction reads the base when it runs, which
  // is before the step, so it works with the old value.
  if (CheckActiveTensionFits(g_ModelIndex, g_ActiveTensionBase) == 0)
    OfferLimitCorrection(kConfirmClampActiveTension, [] { ClampActiveTensionCommands(g_ModelIndex, g_ActiveTensionBase); });
  int min = 0, max = 0, value = 0;
  GetActiveTensionRange(g_ModelIndex, &min, &max);
  if (!Step(g_ActiveTensionBase, delta, min, max, &value)) return;
  if (value == g_ActiveTensionBase) return;
  g_PatternModified = 1;
  g_SewingDataChanged = 1;
  g_ActiveTensionBase = value;
  ShowInField(kFieldTensionReference, value);
  // Runs after the new base is stored, since the call is handed only the model index and not the
  // value.
  StepActiveTensionIncrement(g_ModelIndex);
  RefreshCommandInfo();
}

void OnSpinTensionIncrement(int delta) {
  if (DisplayModeShown()) return;
  if (CheckActiveTension2Fits(g_ModelIndex, g_ActiveTension2Base) == 0)
    OfferLimitCorrection(kConfirmClampActiveTension2, [] { ClampActiveTension2Commands(g_ModelIndex, g_ActiveTension2Base); });
  int min = 0, max = 0, value = 0;
  GetPresserHeightRange(g_ModelIndex, &min, &max);
  if (!Step(g_ActiveTension2Base, delta, min, max, &value)) return;
  if (value == g_ActiveTension2Base) return;
  g_PatternModified = 1;
  g_SewingDataChanged = 1;
  g_ActiveTension2Base = value;
  ShowInField(kFieldTensionIncrement, value);
  RefreshCommandInfo();
}

void OnSpinPresserValue(int delta) {
  if (DisplayModeShown()) return;
  if (CanShiftPresserIncrements(g_PresserHeightBase) == 0)
    OfferLimitCorrection(kConfirmClampPresserHeight, [] { ShiftPresserIncrements(g_PresserHeightBase); });
  int min = 0, max = 0, value = 0;
  GetPresserIncrementRange(&min, &max);
  if (!Step(g_PresserHeightBase, delta, min, max, &value)) return;
  if (value == g_PresserHeightBase) return;
  g_PatternModified = 1;
  g_PresserHeightBase = value;
  ShowInField(kFieldPresserReference, value);
  RefreshCommandInfo();
}

void RegisterReferenceSpins() {
  // The active-tension values the model's limits show go into their fields
  // of the bar.
  static Subscription tensionShown;
  // The static object keeps the subscription beyond this call; a repeated call assigns over it
  // instead of adding a second one beside it.
  tensionShown = Subscribe(Notice::ModelChanged, [](const Notification& n) {
    if (n.part != kTensionReferenceShown && n.part != kTensionIncrementShown) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", n.value);
    HostSetBarField(n.part == kTensionReferenceShown ? kFieldTensionReference : kFieldTensionIncrement, text);
  });
  RegisterSpinHandler(kSpinTensionReference, OnSpinTensionReference);
  RegisterSpinHandler(kSpinTensionIncrement, OnSpinTensionIncrement);
  RegisterSpinHandler(kSpinPresserValue, OnSpinPresserValue);
}

}  // namespace sq5
