/*
 * Translates between what the command-parameter dialogs show (list indexes, radio numbers, typed
 * texts) and the codes kept in the shared parameter globals. Each dialog has a start function that
 * reads the globals and a commit function that writes them back, and the two must stay inverse to
 * each other. When a dialog opens for an insertion, most start functions ignore the stored
 * parameter and use a default or a current speed. Typed values pass through a FieldReader first,
 * and a failed check returns before any global changes.
 */
#include "dialogs/command_parameters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/text_checks.h"
#include "dialogs/field_checks.h"
#include "view/bar_commands.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// Field number given to the FieldReader for the typed value.
constexpr int kValue = 400;

std::string Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// An int converts to double exactly, so no digits are lost on the way through the format.
std::string Whole(int value) { return Number("%.0f", value); }

// The number a limit text shows (at most 4 characters are read back).
int LimitOf(const std::string& text) { return std::atoi(text.substr(0, 4).c_str()); }

struct ComboRule {
  int entries;
  int first;  // value of entry 0
};

// The easing list counts in tenths: 40 entries from -4 run from -0.4 to 3.5. The default covers
// external output, external input and delay, with values 0 to 255.
ComboRule RuleOf(ComboParameter kind) {
  switch (kind) {
    case ComboParameter::PresserHeight:
      return {255, 1};
    case ComboParameter::Colour:
      return {5, 1};
    case ComboParameter::Easing:
      return {40, -4};
    default:
      return {256, 0};
  }
}

// Minimum and maximum active tension of the current model.
void ModelTension(int* low, int* high) {
  // Without a model record both limits become 0, which leaves 0 as the only absolute value
  // accepted.
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  *low = model != nullptr ? model->activeTensionMin : 0;
  *high = model != nullptr ? model->activeTensionMax : 0;
}

// R, L and H of a reference-value dialog.
void ReferenceBounds(ReferenceParameter kind, int tensionInForce, int* r, int* low, int* high) {
  switch (kind) {
    case ReferenceParameter::ActiveTension:
      *r = g_ActiveTensionBase;
      ModelTension(low, high);
      return;
    // The reference is the tension in force plus the base, so it depends on where the command
    // stands in the pattern.
    case ReferenceParameter::ActiveTension2:
      *r = tensionInForce + g_ActiveTension2Base;
      ModelTension(low, high);
      *low = std::clamp(*low, -511, 511);
      *high = std::clamp(*high, -511, 511);
      return;
    case ReferenceParameter::PresserIncrement:
      *r = g_PresserHeightBase;
      *low = 0;
      *high = 255;
      return;
  }
}

int RangeMessage(ReferenceParameter kind) {
  switch (kind) {
    case ReferenceParameter::ActiveTension:
      return kMsgActiveTensionValueRange;
    case ReferenceParameter::ActiveTension2:
      return kMsgActiveTension2IncrementRange;
    default:
      return kMsgPresserValueRange;
  }
}

// The common value check of the reference and fixed-range dialogs: empty
// and class with `classMessage`, then the limit texts as shown.
bool CheckRanged(FieldReader& r, bool isSigned, int classMessage, int rangeMessage,
                 const std::string& lowerText, const std::string& upperText,
                 const std::string& value, int* out) {
  // Only the first four characters count: "12345" is checked and read as 1234. LimitOf cuts the
  // limit texts to the same length.
  const std::string text = value.substr(0, 4);
  const int n = static_cast<int>(text.size());
  const bool good =
      isSigned ? IsSignedText(text.data(), n) != 0 : IsUnsignedText(text.data(), n) != 0;
  if (text.empty() || !good) return r.FailWith(kValue, classMessage);
  // The limits are read back from the displayed texts, so the value is judged against exactly the
  // range the user saw.
  return r.IntRange(kValue, text, LimitOf(lowerText), LimitOf(upperText), rangeMessage, true, out);
}

}  // namespace

bool OpenedForChange() { return g_SubTool == kSubChangeParameter; }

std::vector<std::string> ComboParameterEntries(ComboParameter kind) {
  const ComboRule rule = RuleOf(kind);
  std::vector<std::string> entries;
  for (int i = 0; i < rule.entries; ++i)
    entries.push_back(kind == ComboParameter::Easing ? Number("%.1f", (rule.first + i) / 10.0)
                                                     : Number("%3.0f", rule.first + i));
  return entries;
}

int ComboParameterStartIndex(ComboParameter kind) {
  const ComboRule rule = RuleOf(kind);
  int index = 0;
  if (kind == ComboParameter::Easing) {
    // Index 4 is the entry 0.0, the default. With g_EasingOption at 1 an insertion also starts
    // from the stored parameter; -4 selects index 0.
    index = OpenedForChange() || g_EasingOption == 1 ? g_CommandParameter + 4 : 4;
  } else if (OpenedForChange()) {
    // Presser heights start at 1, so height 1 is index 0. The other kinds store the index itself.
    index = kind == ComboParameter::PresserHeight ? g_CommandParameter - 1 : g_CommandParameter;
  }
  // A stored value outside the list selects the first entry.
  return index >= 0 && index < rule.entries ? index : 0;
}

// Inverse of ComboParameterStartIndex: presser index 0 stores 1, easing index 4 stores 0.
void CommitComboParameter(ComboParameter kind, int index) {
  switch (kind) {
    case ComboParameter::PresserHeight:
      g_CommandParameter = index + 1;
      break;
    case ComboParameter::Easing:
      g_CommandParameter = index - 4;
      break;
    default:
      g_CommandParameter = index;
      break;  // colour: the command adds 1
  }
}

StopChoice LoadStopChoice() {
  StopChoice choice;
  // An insertion keeps the struct defaults, needle bar up and presser highest.
  if (!OpenedForChange()) return choice;
  // Parameter 2: 0 up, 1 top dead centre, 2 down.
  if (g_CommandParameter2 == 0) choice.needleBar = 1;
  // Radio numbers and codes differ: top dead centre is radio 0 but code 1, and up is radio 1 but
  // code 0. NeedleBarCode makes the opposite swap on commit.
  if (g_CommandParameter2 == 1) choice.needleBar = 0;
  if (g_CommandParameter2 == 2) choice.needleBar = 2;
  // The presser has only two stored codes here, 3 for lowest and 0 for highest. Another value
  // shows as highest.
  if (g_CommandParameter == 3) choice.presser = 1;
  return choice;
}

namespace {
int NeedleBarCode(int radio) { return radio == 0 ? 1 : radio == 2 ? 2 : 0; }
}  // namespace

void CommitStop(const StopChoice& choice) {
  g_CommandParameter2 = NeedleBarCode(choice.needleBar);
  g_CommandParameter = choice.presser == 1 ? 3 : 0;
}

// Uses the needle-bar codes of the stop dialog, but keeps them in g_CommandParameter, since a
// machine stop has no presser choice. An unknown code shows as up.
int LoadMachineStopChoice() {
  if (!OpenedForChange()) return 1;
  switch (g_CommandParameter) {
    case 1:
      return 0;
    case 2:
      return 2;
    default:
      return 1;
  }
}

void CommitMachineStop(int needleBar) { g_CommandParameter = NeedleBarCode(needleBar); }

// Bit 0 belongs to the first row, so flags of 5 raise rows 1 and 3. An insertion starts with no
// row raised.
std::array<bool, 8> LoadPresserLift() {
  std::array<bool, 8> raised{};
  if (OpenedForChange())
    for (int n = 0; n < 8; ++n) raised[n] = (g_FeedPresserLiftFlags >> n & 1) != 0;
  return raised;
}

void CommitPresserLift(const std::array<bool, 8>& raised) {
  // Starting from 0 rebuilds the whole mask, so bits from an earlier command do not survive.
  int flags = 0;
  for (int n = 0; n < 8; ++n)
    if (raised[n]) flags |= 1 << n;
  g_FeedPresserLiftFlags = flags;
}

std::string NeedleBarRotationStart() { return Whole(OpenedForChange() ? g_CommandParameter : 0); }

bool StepNeedleBarRotation(void* owner, std::string* text, int delta) {
  FieldReader r(owner);
  int value = 0;
  if (!r.Unsigned(kValue, *text, &value)) return false;
  value += delta < 0 ? 1 : -1;
  // At 180 the upper arrow fails here, before the text is rewritten, and the field still shows
  // 180.
  if (value < 0 || value > 180) return r.FailWith(kValue, kMsgNeedleBarRotation);
  *text = Whole(value);
  return true;
}

int CommitNeedleBarRotation(void* owner, const std::string& text) {
  FieldReader r(owner);
  int value = 0;
  // The text form is checked before the range, so a malformed text is reported as such and the
  // range check is skipped.
  if (!r.Unsigned(kValue, text, &value) ||
      !r.IntRange(kValue, text, 0, 180, kMsgNeedleBarRotation, false, &value))
    return r.failedField();
  g_CommandParameter = value;
  return 0;
}

std::string SewingSpeedStart() {
  // An insertion proposes the current speed. Both sources hold codes, which are converted using
  // the model's largest speed.
  const int code = OpenedForChange() ? g_CommandParameter : g_CurrentSewingSpeed;
  return Whole(SpeedFromCode(code, CurrentModelLargestSpeed()));
}

int CommitSewingSpeedParameter(void* owner, const std::string& text) {
  FieldReader r(owner);
  int speed = 0, code = 0;
  // The first check only validates the text; the stored code comes from the second. What reaches
  // the globals is therefore a code, not the typed stitches per minute.
  if (!r.Unsigned(kValue, text, &speed) ||
      !r.SpeedRange(kValue, text, CurrentModelLargestSpeed(), &code))
    return r.failedField();
  g_CommandParameter = code;
  // At needle index 0 the new speed also becomes the current one, which the next insertion will
  // propose.
  if (g_CurNeedleIndex == 0) g_CurrentSewingSpeed = code;
  return 0;
}

int FeedSpeedStartIndex() {
  return FeedComboIndex(OpenedForChange() ? g_CommandParameter : g_CurrentFeedSpeed);
}

// Converts the list index back to the code that FeedSpeedStartIndex reads. The current feed speed
// follows under the same condition as the sewing speed.
void CommitFeedSpeedParameter(int index) {
  const int code = FeedCodeFromComboIndex(index);
  g_CommandParameter = code;
  if (g_CurNeedleIndex == 0) g_CurrentFeedSpeed = static_cast<uint8_t>(code);
}

// The globals are the reverse of the dialog mode: 1 means increment, which is mode 0. Any other
// value opens in absolute mode.
int ReferenceStartMode(ReferenceParameter kind) {
  switch (kind) {
    case ReferenceParameter::ActiveTension:
      return g_Active1Mode == 1 ? 0 : 1;
    case ReferenceParameter::ActiveTension2:
      return g_Active2Mode == 1 ? 0 : 1;
    default:
      return g_PresserIncrementMode == 1 ? 0 : 1;
  }
}

// Shows one stored increment in either mode. With reference 100, model limits 0 and 300 and
// parameter 20, mode 0 shows 20 within -100..200 and mode 1 shows 120 within 0..300.
ReferenceShown ShowReference(ReferenceParameter kind, int mode, int tensionInForce) {
  ReferenceShown shown;
  int low = 0, high = 0;
  ReferenceBounds(kind, tensionInForce, &shown.reference, &low, &high);
  const int r = shown.reference;
  const int parameter = OpenedForChange() ? g_CommandParameter : 0;
  if (mode == 0) {
    shown.lower = low - r;
    shown.upper = high - r;
    if (kind == ReferenceParameter::ActiveTension2) {
      // Subtracting the reference can push a limit beyond 511 again: 300 less a reference of -400
      // gives 700, which is cut to 511.
      shown.lower = std::max(shown.lower, -511);
      shown.upper = std::min(shown.upper, 511);
    }
    shown.value = Whole(parameter);
    shown.maxLength = 4;
  } else {
    shown.lower = low;
    shown.upper = high;
    shown.value = Whole(r + parameter);
    shown.maxLength = 3;
  }
  return shown;
}

int CommitReferenceValue(void* owner, ReferenceParameter kind, int mode, int tensionInForce,
                         const std::string& lowerText, const std::string& upperText,
                         const std::string& value) {
  FieldReader r(owner);
  const bool increment = mode == 0;
  int typed = 0;
  // Only an increment may carry a sign; an absolute value must be unsigned.
  if (!CheckRanged(r, increment, increment ? kMsgSignedInteger : kMsgPositiveInteger,
                   RangeMessage(kind), lowerText, upperText, value, &typed))
    return r.failedField();
  int reference = 0, low = 0, high = 0;
  // Only the reference is used here, as the limits came from the texts. tensionInForce must match
  // the one given to ShowReference, or an absolute value turns into a different increment.
  ReferenceBounds(kind, tensionInForce, &reference, &low, &high);
  // An absolute 120 with reference 100 is stored as 20, the same as typing 20 in increment mode.
  g_CommandParameter = increment ? typed : typed - reference;
  if (kind == ReferenceParameter::ActiveTension) {
    g_Active1Mode = increment ? 1 : 0;
    // The settings file holds the dialog mode, 0 for increment, while the global holds the
    // reverse.
    WriteProfileInt("NUI_DLG", "ACTIVE1_MODE", increment ? 0 : 1);
  } else if (kind == ReferenceParameter::ActiveTension2) {
    g_Active2Mode = increment ? 1 : 0;
    WriteProfileInt("NUI_DLG", "ACTIVE2_MODE", increment ? 0 : 1);
  }
  return 0;
}

FixedShown ShowFixedRange(FixedParameter kind) {
  FixedShown shown;
  switch (kind) {
    case FixedParameter::Thickness:
      shown.upper = 511;
      break;
    // The only kind with negative values; the fourth character leaves room for the sign in -255.
    case FixedParameter::Option1:
      shown.lower = -255;
      shown.upper = 255;
      shown.maxLength = 4;
      break;
    case FixedParameter::Option2:
      shown.upper = 511;
      break;
  }
  shown.value = Whole(OpenedForChange() ? g_CommandParameter : 0);
  return shown;
}

int ThicknessWidthStartIndex() {
  if (!OpenedForChange()) return 0;
  // Widths 1 to 3 map to indexes 0 to 2, and anything else selects the first entry.
  const int index = g_CommandParameter2 - 1;
  return index >= 0 && index <= 2 ? index : 0;
}

int CommitFixedRange(void* owner, FixedParameter kind, const std::string& lowerText,
                     const std::string& upperText, const std::string& value, int widthIndex) {
  FieldReader r(owner);
  const bool isSigned = kind == FixedParameter::Option1;
  const int message = kind == FixedParameter::Thickness ? 558
                      : kind == FixedParameter::Option1 ? 559
                                                        : 560;
  int typed = 0;
  if (!CheckRanged(r, isSigned, isSigned ? kMsgSignedInteger : kMsgPositiveInteger, message,
                   lowerText, upperText, value, &typed))
    return r.failedField();
  g_CommandParameter = typed;
  // The clamp turns an index of -1, as for no selection, into width 1. The other kinds leave
  // g_CommandParameter2 as it was.
  if (kind == FixedParameter::Thickness) g_CommandParameter2 = std::clamp(widthIndex, 0, 2) + 1;
  return 0;
}

}  // namespace sq5
