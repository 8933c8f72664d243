/*
 * Checks the typed values of the change dialogs and moves them into the current-setting globals,
 * and maps element kinds and picked items to radios and dialog templates. The pitch, speed and
 * offset commits share one path: a local FieldReader tests the texts, the first failure returns
 * its control id, and globals are written after the last check, so a rejected entry leaves them as
 * they were. With g_PerforationOffsetMode at 1 the perforation offsets also travel through the
 * settings file, which supplies the next start texts.
 */
#include "dialogs/sewing_changes.h"

#include <cstdio>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "dialogs/field_checks.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"

namespace sq5 {
namespace {

// Millimetres; -15.0 and 15.0 themselves are accepted.
constexpr double kOffsetLimit = 15.0;
constexpr int kTemplateNormal = 116;
constexpr int kTemplateZigzag = 117;
constexpr int kTemplateStaggered = 206;
constexpr int kTemplateSpeed = 127;

}  // namespace

// A kind other than normal, zigzag or staggered shows both sets of rows.
PitchChangeRows PitchChangeRowsFor(int kind) {
  if (kind == kKindNormal) return {true, false};
  if (kind == kKindZigzag || kind == kKindStaggered) return {false, true};
  return {true, true};
}

// Reads just the texts that belong to the kind, so the strings of hidden rows may hold anything. A
// kind outside the three handled here returns 0 with nothing checked or stored.
int CommitPitchChange(void* owner, int kind, const std::string& sewingPitch,
                      const std::string& zigzagPitch, const std::string& zigzagWidth) {
  FieldReader r(owner);
  if (kind == kKindNormal) {
    int32_t pitch = 0;
    if (!r.Texts({{400, &sewingPitch, FieldKind::Mm}}) ||
        !r.MmRange(400, sewingPitch, MmSewingPitch, g_MinSewPitch, g_MaxSewPitch, &pitch))
      return r.failedField();
    g_CurrentSewingPitch = pitch;
    return 0;
  }
  if (kind == kKindZigzag || kind == kKindStaggered) {
    // A staggered element keeps the width range it was created with.
    const bool staggered = kind == kKindStaggered;
    int32_t pitch = 0, width = 0;
    // Both formats are tested before either range, so a malformed width is reported ahead of a
    // pitch that is out of range. The pitch may reach twice g_MaxSewPitch; the width gets the
    // doubled limit for staggered sewing alone.
    if (!r.Texts({{408, &zigzagPitch, FieldKind::Mm}, {420, &zigzagWidth, FieldKind::Mm}}) ||
        !r.MmRange(408, zigzagPitch, MmZigzagPitch, g_MinSewPitch, 2.0 * g_MaxSewPitch, &pitch) ||
        !r.MmRange(420, zigzagWidth, staggered ? MmStaggeredWidth : MmZigzagWidth, g_MinSewPitch,
                   staggered ? 2.0 * g_MaxSewPitch : g_MaxSewPitch, &width))
      return r.failedField();
    g_CurrentZigzagPitch = pitch;
    g_CurrentZigzagWidth = width;
  }
  return 0;
}

std::string SpeedChangeStart(bool changeToolSelected, int elementSpeedCode) {
  return std::to_string(changeToolSelected
                            ? SpeedFromCode(elementSpeedCode, CurrentModelLargestSpeed())
                            : OfferedSewingSpeed());
}

// needlePoint selects the range message and nothing else. The stored value is the code delivered
// by SpeedRange, not the typed number.
int CommitSpeedChange(void* owner, const std::string& speed, bool needlePoint) {
  FieldReader r(owner);
  int code = 0;
  // An empty or malformed speed gets the whole-number message.
  if (!r.Texts({{400, &speed, FieldKind::SignedCount}}) ||
      !r.SpeedRange(400, speed, CurrentModelLargestSpeed(), &code,
                    needlePoint ? kMsgNeedleSpeedRange : kMsgSpeedRange))
    return r.failedField();
  g_CurrentSewingSpeed = code;
  return 0;
}

// Unlisted kinds also land on radio 3, so the way back through KindOfRadioIndex can differ: kind 7
// gives index 3, which gives kKindPoint.
int KindRadioIndex(int kind) {
  switch (kind) {
    case kKindNormal: return 0;
    case kKindZigzag: return 1;
    case kKindStaggered: return 2;
    default: return 3;
  }
}

// An index outside 0 to 3, such as -1 for no selection, gives 0, which the callers treat as no
// choice.
int KindOfRadioIndex(int index) {
  static constexpr int kKinds[] = {kKindNormal, kKindZigzag, kKindStaggered, kKindPoint};
  return index >= 0 && index <= 3 ? kKinds[index] : 0;
}

// Kind 3 with index 1 means a change to kind 4 and gives template 117; kind 3 with index 0 changes
// nothing and gives 0.
int SewingKindDialogFor(int kind, int chosenIndex) {
  const int chosen = KindOfRadioIndex(chosenIndex);
  if (chosen == 0 || chosen == kind) return 0;
  switch (chosen) {
    case kKindNormal: return kTemplateNormal;
    case kKindZigzag: return kTemplateZigzag;
    case kKindStaggered: return kTemplateStaggered;
    default:
      // Point sewing for a normal, zigzag or staggered element.
      return kind == kKindNormal || kind == kKindZigzag || kind == kKindStaggered ? kTemplateSpeed
                                                                                  : 0;
  }
}

// A type is recorded for a normal, zigzag or staggered element whose choice differs from its kind;
// otherwise 0 is stored, which also clears the result of an earlier change.
void CommitKindChange(int kind, int chosenIndex, int keepOption) {
  const int chosen = KindOfRadioIndex(chosenIndex);
  const bool sewn = kind == kKindNormal || kind == kKindZigzag || kind == kKindStaggered;
  g_NewSewingType = static_cast<uint8_t>(sewn && chosen != kind ? chosen : 0);
  g_KeepTypeOption = static_cast<uint8_t>(keepOption == 1 ? 1 : 0);
}

ShapeChangeRadios ShapeChangeRadiosFor(ShapeChangeCase item) {
  switch (item) {
    case ShapeChangeCase::PolylineWithoutSewing: return {1, {true, false, true, false, false}};
    case ShapeChangeCase::PolylineWithSewing: return {1, {true, false, true, false, true}};
    case ShapeChangeCase::PolygonOrCompound: return {1, {true, false, true, true, true}};
    case ShapeChangeCase::OpenSplineWithoutSewing: return {4, {true, true, true, true, false}};
    case ShapeChangeCase::FeedElement: return {0, {false, true, true, true, true}};
    case ShapeChangeCase::PointSewingElement: return {0, {false, false, true, true, true}};
  }
  // Reached by a value outside the enumerators: the first radio is selected and none is disabled.
  return {0, {}};
}

std::array<std::string, 2> PerforationOffsetStart() {
  double x = 0.0, y = 0.0;
  // In other modes the saved offsets are ignored and both fields start at 0.0.
  if (g_PerforationOffsetMode == 1) {
    x = std::atof(GetProfileString("PFAT_DLG", "PF_OFST_X", "").c_str());
    y = std::atof(GetProfileString("PFAT_DLG", "PF_OFST_Y", "").c_str());
  }
  char tx[48], ty[48];
  std::snprintf(tx, sizeof tx, "%.1f", x);
  std::snprintf(ty, sizeof ty, "%.1f", y);
  return {tx, ty};
}

// Two passes fix which field is reported: with X "20" and Y "abc", the Y field fails first,
// because the range of X is tested in the second pass.
int CommitPerforationOffsets(void* owner, const std::string& x, const std::string& y) {
  FieldReader r(owner);
  double values[2] = {};
  const std::string* texts[2] = {&x, &y};
  const int controls[2] = {400, 408};
  // Present and a number, X then Y; then decimals and range, X then Y.
  for (int i = 0; i < 2; ++i) {
    const std::string& t = *texts[i];
    if (t.empty() || !ParseDecimalText(t.data(), static_cast<int>(t.size()))) {
      r.FailWith(controls[i], kMsgRealNumber);
      return controls[i];
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (!r.Decimal(controls[i], *texts[i], 1, kMsgOffsetDecimals, &values[i]))
      return r.failedField();
    if (values[i] < -kOffsetLimit || values[i] > kOffsetLimit) {
      r.Fail(controls[i],
             FormatMessage(GetMessageText(kMsgOffsetRange), {-kOffsetLimit, kOffsetLimit}));
      return controls[i];
    }
  }
  // Both values have passed by now, so X is never stored without Y.
  g_PerforationOffset.x = static_cast<float>(values[0]);
  g_PerforationOffset.y = static_cast<float>(values[1]);
  if (g_PerforationOffsetMode == 1) {
    char tx[48], ty[48];
    // The text is made from the value narrowed to float, so the file records what the global
    // holds.
    std::snprintf(tx, sizeof tx, "%.1f", static_cast<double>(static_cast<float>(values[0])));
    std::snprintf(ty, sizeof ty, "%.1f", static_cast<double>(static_cast<float>(values[1])));
    ProfileFile(GetProfileName()).Update([&](ProfileDocument& doc) {
      doc.SetString("PFAT_DLG", "PF_OFST_X", tx);
      doc.SetString("PFAT_DLG", "PF_OFST_Y", ty);
      return true;
    });
  }
  return 0;
}

// Results other than -2, -1 and 0 show no message here; the caller learns of them from the return
// value.
int RunPerforationGenerator(void* owner) {
  const int result = Provided<PerforationGeneratorProvider>().GeneratePerforationPattern();
  if (result == -2) ShowErrorMessage(owner, kMsgTooManyImagingPoints);
  if (result == -1) ShowConfirmation(owner, kConfirmNoCorrectionPoint, kMbOk);
  if (result == 0) ShowConfirmation(owner, kConfirmPerforationDone, kMbOk);
  return result;
}

}  // namespace sq5
