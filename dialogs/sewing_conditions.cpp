/*
 * Loads the sewing-condition form from the setting globals and the settings file, checks it on OK
 * and writes it back, and steps speed and pitch texts for the up-down controls. The caller keeps
 * the language that the load reports and hands it to the commit, which compares it with the new
 * choice. The commit converts every field into locals first and returns at the first failure, so
 * globals and file change after all checks have passed. The file is then written from the updated
 * globals, and the toolbar and command listeners are told last.
 */
#include "dialogs/sewing_conditions.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/notifications.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "dialogs/field_checks.h"
#include "platform/profile_file.h"
#include "view/bar_commands.h"
#include "view/editor_context.h"
#include "view/tool_host.h"

namespace sq5 {
namespace {

// Largest magnitude of a plotter coordinate; both signs of it are accepted.
constexpr int kPltLimit = 2000000;

enum class Kind { Unsigned, Decimal, Signed };

// Points at a string inside the form instead of copying it, so the form must outlive the list.
struct Field {
  int control;
  const std::string* text;
  Kind kind;
};

bool ClassOk(const std::string& text, Kind kind) {
  const int n = static_cast<int>(text.size());
  switch (kind) {
    case Kind::Unsigned: return IsUnsignedText(text.data(), n) != 0;
    case Kind::Decimal: return IsDecimalText(text.data(), n) != 0;
    case Kind::Signed: return IsSignedText(text.data(), n) != 0;
  }
  return false;
}

// Serves both the empty and the malformed case, so a field gives the same message for either.
int ClassMessage(Kind kind) {
  switch (kind) {
    case Kind::Unsigned: return kMsgPositiveInteger;
    case Kind::Decimal: return kMsgPositiveReal;
    case Kind::Signed: return kMsgSignedInteger;
  }
  return kMsgPositiveInteger;
}

// Drops every character after the point and three digits (no rounding).
void CutAfterThirdDecimal(std::string* text) {
  // The 4 covers the point and three digits: in "12.34567" the point is at 2, so the text is cut
  // to 6 characters, "12.345". A text with no point or fewer decimals stays as it is.
  const size_t point = text->find('.');
  if (point != std::string::npos && text->size() > point + 4) text->resize(point + 4);
}

// Units are thousandths of a millimetre. The divisor lies a hair above 1000, which three decimals
// hide: 2500 gives 2.49999975 and prints as 2.500.
std::string Mm(int32_t units) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(units) / 1000.0001);
  return text;
}

std::string Number(int value) { return std::to_string(value); }

// The cast drops the fraction toward zero; it does not round.
int Truncate(double value) { return static_cast<int>(value * kMmToMicron); }

}  // namespace

// Most two-way radios are inverted: index 0 stands for a global of 1, index 1 for any other value.
// CommitSewingConditionForm undoes the same mapping, so the two must change together.
SewingConditionForm LoadSewingConditionForm(int* languageAtOpen) {
  SewingConditionForm f;
  f.speed = Number(g_MaxSewSpeed);
  f.sewPitch = Mm(g_PitchNormal);
  f.feedPitch = Mm(g_PitchFeed);
  f.zigzagPitch = Mm(g_PitchZigzag);
  f.zigzagWidth = Mm(g_WidthZigzag);
  f.satinPitch = Mm(g_PitchSatin);
  f.hZigzagPitch = Mm(g_PitchHorizontalZigzag);
  f.tatamiPitch = Mm(g_PitchTatami);
  f.staggeredPitch = Mm(g_PitchStaggered);
  f.staggeredWidth = Mm(g_WidthStaggered);
  {
    // One buffer serves three fields because each assignment copies the text into its string. The
    // corner radius is divided by exactly 1000, unlike the character sizes.
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(g_CornerRadius) / 1000.0);
    f.cornerRadius = text;
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(g_PltCharWidth) / 1000.0001);
    f.charWidth = text;
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(g_PltCharHeight) / 1000.0001);
    f.charHeight = text;
  }
  f.angle = Number(g_SplineCornerAngle);
  f.pltP1X = Number(g_PltP1.x);
  f.pltP1Y = Number(g_PltP1.y);
  f.pltP2X = Number(g_PltP2.x);
  f.pltP2Y = Number(g_PltP2.y);
  f.activeBase = Number(g_ActiveTensionBase);
  f.active2 = Number(g_ActiveTension2Base);
  f.presserBase = Number(g_PresserHeightBase);
  // The list runs opposite to the stored number: a default equal to kFeedSpeedEntries is index 0,
  // and a default of 1 is the last entry. A stored 0 or a too large number falls outside the list
  // and is shown as index 0.
  f.feedSpeedIndex = kFeedSpeedEntries - g_FeedSpeedDefault;
  if (f.feedSpeedIndex < 0 || f.feedSpeedIndex >= kFeedSpeedEntries) f.feedSpeedIndex = 0;
  f.confirmWindow = g_ShowConfirmWindow == 1 ? 0 : 1;
  f.addAfter = g_AddNeedlePointAfter == 1 ? 0 : 1;
  f.cutCopy = g_CutCopyPickPosition == 1 ? 0 : 1;
  // The save choice has no global here; it is read from the file and written back there.
  f.save = GetProfileInt("NUI_DLG", "SHOZON", 1) != 0 ? 0 : 1;
  f.presserIncrement = g_PresserIncrementMode == 1 ? 0 : 1;
  f.dxfSpline = g_DxfSplineMode == 1 ? 0 : 1;
  f.vdtJoin = g_VdtJoinElements == 1 ? 0 : 1;
  // Not inverted, unlike its neighbours: a nonzero global selects index 1.
  f.needleDisplay = g_NeedleDisplayEmphasis != 0 ? 1 : 0;
  f.pfatOffset = g_PerforationOffsetMode == 1 ? 0 : 1;
  f.mcnReset = g_McnResetMode;
  const int language = GetProfileInt("LANG", "LANG_SEL", 0);
  *languageAtOpen = language;
  // The file counts languages from 1 and uses 0 for none, so none becomes index -1. The caller
  // gets the unshifted number.
  f.language = language - 1;
  return f;
}

// Expects the form filled by LoadSewingConditionForm and the language number it reported. The form
// may be altered even when the commit fails, since three of its texts are cut to three decimals
// along the way.
SewingConditionResult CommitSewingConditionForm(void* owner, SewingConditionForm* form,
                                                int languageAtOpen) {
  SewingConditionForm& f = *form;
  SewingConditionResult result;
  FieldReader reader(owner);
  // Returns a copy of result, so a failing check can report and leave in one statement.
  const auto fail = [&](int control, const std::string& message) {
    reader.Fail(control, message);
    result.failedControl = control;
    return result;
  };
  // 1.-2. Empty fields, then character classes, in control order.
  std::vector<Field> fields = {
      {kNuiSpeed, &f.speed, Kind::Unsigned},
      {kNuiSewPitch, &f.sewPitch, Kind::Decimal},
      {kNuiFeedPitch, &f.feedPitch, Kind::Decimal},
      {kNuiZigzagPitch, &f.zigzagPitch, Kind::Decimal},
      {kNuiZigzagWidth, &f.zigzagWidth, Kind::Decimal},
      {kNuiSatinPitch, &f.satinPitch, Kind::Decimal},
      {kNuiHZigzagPitch, &f.hZigzagPitch, Kind::Decimal},
      {kNuiTatamiPitch, &f.tatamiPitch, Kind::Decimal},
      {kNuiStaggeredPitch, &f.staggeredPitch, Kind::Decimal},
      {kNuiStaggeredWidth, &f.staggeredWidth, Kind::Decimal},
      {kNuiCornerRadius, &f.cornerRadius, Kind::Decimal},
      {kNuiAngle, &f.angle, Kind::Unsigned},
      {kNuiPltP1X, &f.pltP1X, Kind::Signed},
      {kNuiPltP1Y, &f.pltP1Y, Kind::Signed},
      {kNuiPltP2X, &f.pltP2X, Kind::Signed},
      {kNuiPltP2Y, &f.pltP2Y, Kind::Signed},
      {kNuiCharWidth, &f.charWidth, Kind::Decimal},
      {kNuiCharHeight, &f.charHeight, Kind::Decimal},
  };
  // A reference value whose out-of-range flag is set is left out of the list, and its range check
  // and storing are skipped under the same flag. The three tests must agree, or an unchecked text
  // could reach the global.
  if (g_ActiveTensionOutOfRange == 0) fields.push_back({kNuiActiveBase, &f.activeBase, Kind::Unsigned});
  fields.push_back({kNuiActive2, &f.active2, Kind::Signed});
  if (g_PresserHeightOutOfRange == 0)
    fields.push_back({kNuiPresserBase, &f.presserBase, Kind::Unsigned});
  // A full pass for empty fields comes first, so an empty last field is reported before a
  // malformed first one.
  for (const Field& field : fields)
    if (field.text->empty()) return fail(field.control, GetMessageText(ClassMessage(field.kind)));
  for (const Field& field : fields)
    if (!ClassOk(*field.text, field.kind))
      return fail(field.control, GetMessageText(ClassMessage(field.kind)));
  // Must precede the conversions below, so that the checked and stored numbers match the cut text:
  // a radius of "2.0009" counts as 2.000.
  CutAfterThirdDecimal(&f.cornerRadius);
  CutAfterThirdDecimal(&f.charWidth);
  CutAfterThirdDecimal(&f.charHeight);

  // 3. Speed.
  const int largest = CurrentModelLargestSpeed();
  // strtol returns LONG_MAX for a number too long for it, and the upper limit then rejects that.
  const long speed = std::strtol(f.speed.c_str(), nullptr, 10);
  if (speed < 100 || speed > largest)
    return fail(kNuiSpeed, std::string(GetMessageText(kMsgSpeedRange)) + "\n(100 - " +
                               std::to_string(largest) + ")");
  // 4. Corner radius.
  const double radius = std::atof(f.cornerRadius.c_str());
  // Millimetres; both limits are accepted.
  if (radius < 0.1 || radius > 999.0)
    return fail(kNuiCornerRadius, GetMessageText(kMsgCornerRadius));
  // 5. The nine pitches and widths, one rounding question per press.
  struct Length {
    int control;
    const std::string* text;
    int code;
    int32_t maximum;
    int32_t value;
  };
  // Limits are in thousandths of a millimetre, like the results.
  const int32_t minPitch = g_MinSewPitch, maxPitch = g_MaxSewPitch;
  // The order matters twice: it decides which bad length is reported first, and the commit below
  // reads the results by position, 0 to 8. Zigzag pitch and both staggered lengths may reach twice
  // the sewing maximum, so a maximum of 12000 units allows them 24000.
  Length lengths[] = {
      {kNuiSewPitch, &f.sewPitch, MmSewingPitch, maxPitch, 0},
      {kNuiFeedPitch, &f.feedPitch, MmFeedPitch, g_MaxFeedPitch, 0},
      {kNuiZigzagPitch, &f.zigzagPitch, MmZigzagPitch, 2 * maxPitch, 0},
      {kNuiZigzagWidth, &f.zigzagWidth, MmZigzagWidth, maxPitch, 0},
      {kNuiSatinPitch, &f.satinPitch, MmSatinPitch, maxPitch, 0},
      {kNuiHZigzagPitch, &f.hZigzagPitch, MmHorizontalZigzagPitch, maxPitch, 0},
      {kNuiTatamiPitch, &f.tatamiPitch, MmTatamiPitch, maxPitch, 0},
      {kNuiStaggeredPitch, &f.staggeredPitch, MmStaggeredPitch, 2 * maxPitch, 0},
      {kNuiStaggeredWidth, &f.staggeredWidth, MmStaggeredWidth, 2 * maxPitch, 0},
  };
  for (Length& length : lengths) {
    // Feed is the one row with its own minimum; the other eight share the sewing minimum.
    const int32_t minimum = length.control == kNuiFeedPitch ? g_MinFeedPitch : minPitch;
    // The result stays in the row, so a later length that fails leaves the globals unchanged.
    if (!reader.Millimetres(length.control, *length.text, length.code, minimum, length.maximum,
                            &length.value)) {
      result.failedControl = length.control;
      return result;
    }
  }
  // 6. Angle.
  const long angle = std::strtol(f.angle.c_str(), nullptr, 10);
  // No lower test is needed, as the text has already passed the unsigned class.
  if (angle > 180) return fail(kNuiAngle, FormatMessage(GetMessageText(kMsgAngle), {0, 180}));
  // 7. PLT coordinates.
  const std::pair<int, const std::string*> plt[] = {
      {kNuiPltP1X, &f.pltP1X}, {kNuiPltP1Y, &f.pltP1Y}, {kNuiPltP2X, &f.pltP2X},
      {kNuiPltP2Y, &f.pltP2Y}};
  // Kept in the order P1 X, P1 Y, P2 X, P2 Y, which the points built in the commit rely on.
  long pltValues[4] = {};
  for (int i = 0; i < 4; ++i) {
    pltValues[i] = std::strtol(plt[i].second->c_str(), nullptr, 10);
    if (pltValues[i] < -kPltLimit || pltValues[i] > kPltLimit)
      return fail(plt[i].first, FormatMessage(GetMessageText(kMsgPltRange),
                                              {double(-kPltLimit), double(kPltLimit)}));
  }
  // 8. Character sizes.
  const double charWidth = std::atof(f.charWidth.c_str());
  const double charHeight = std::atof(f.charHeight.c_str());
  // Zero is a valid size; width is reported before height when both are wrong.
  if (charWidth < 0.0 || charWidth > 5000.0)
    return fail(kNuiCharWidth, FormatMessage(GetMessageText(kMsgCharSize), {0.0, 5000.0}));
  if (charHeight < 0.0 || charHeight > 5000.0)
    return fail(kNuiCharHeight, FormatMessage(GetMessageText(kMsgCharSize), {0.0, 5000.0}));
  // 9.-11. Reference values.
  const long activeBase = std::strtol(f.activeBase.c_str(), nullptr, 10);
  // The text is converted even when the field takes no part; the flag keeps that number from being
  // tested or stored.
  if (g_ActiveTensionOutOfRange == 0 &&
      (activeBase < g_ActiveTensionBaseMin || activeBase > g_ActiveTensionBaseMax))
    return fail(kNuiActiveBase,
                FormatMessage(GetMessageText(kMsgReference),
                              {double(g_ActiveTensionBaseMin), double(g_ActiveTensionBaseMax)}));
  const long active2 = std::strtol(f.active2.c_str(), nullptr, 10);
  if (active2 < g_ActiveTension2BaseMin || active2 > g_ActiveTension2BaseMax)
    return fail(kNuiActive2,
                FormatMessage(GetMessageText(kMsgIncrement),
                              {double(g_ActiveTension2BaseMin), double(g_ActiveTension2BaseMax)}));
  const long presserBase = std::strtol(f.presserBase.c_str(), nullptr, 10);
  if (g_PresserHeightOutOfRange == 0 &&
      (presserBase < g_PresserHeightBaseMin || presserBase > g_PresserHeightBaseMax))
    return fail(kNuiPresserBase,
                FormatMessage(GetMessageText(kMsgReference),
                              {double(g_PresserHeightBaseMin), double(g_PresserHeightBaseMax)}));

  // 12. Commit.
  g_MaxSewSpeed = static_cast<int32_t>(speed);
  g_PitchNormal = lengths[0].value;
  g_PitchFeed = lengths[1].value;
  g_PitchZigzag = lengths[2].value;
  g_WidthZigzag = lengths[3].value;
  g_PitchSatin = lengths[4].value;
  g_PitchHorizontalZigzag = lengths[5].value;
  g_PitchTatami = lengths[6].value;
  g_PitchStaggered = lengths[7].value;
  g_WidthStaggered = lengths[8].value;
  // Reverses the index from the load: index 0 stores kFeedSpeedEntries, index 1 one less.
  g_FeedSpeedDefault = static_cast<uint8_t>(kFeedSpeedEntries - f.feedSpeedIndex);
  g_CornerRadius = Truncate(radius);
  // The corner-arc radius follows the default, so committing the form also replaces a radius set
  // for the arc alone.
  g_CornerArcRadius = g_CornerRadius;
  // 13. Reference values.
  if (g_ActiveTensionOutOfRange == 0 && activeBase != g_ActiveTensionBase) {
    // Reference values are compared with the old ones first, so confirming an unchanged form does
    // not mark the pattern as modified.
    g_PatternModified = 1;
    g_SewingDataChanged = 1;
    g_ActiveTensionBase = static_cast<int32_t>(activeBase);
  }
  if (active2 != g_ActiveTension2Base) {
    g_PatternModified = 1;
    g_SewingDataChanged = 1;
    g_ActiveTension2Base = static_cast<int32_t>(active2);
  }
  if (g_PresserHeightOutOfRange == 0 && presserBase != g_PresserHeightBase) {
    // A presser change marks the pattern as modified but, unlike the two tension values, leaves
    // g_SewingDataChanged alone.
    g_PatternModified = 1;
    g_PresserHeightBase = static_cast<int32_t>(presserBase);
  }
  // 14. Radios, angle, plotter values.
  g_ShowConfirmWindow = f.confirmWindow == 0 ? 1 : 0;
  g_AddNeedlePointAfter = f.addAfter == 0 ? 1 : 0;
  g_CutCopyPickPosition = f.cutCopy == 0 ? 1 : 0;
  g_PresserIncrementMode = f.presserIncrement == 0 ? 1 : 0;
  g_DxfSplineMode = f.dxfSpline == 0 ? 1 : 0;
  g_VdtJoinElements = f.vdtJoin == 0 ? 1 : 0;
  g_NeedleDisplayEmphasis = f.needleDisplay == 1 ? 1 : 0;
  g_PerforationOffsetMode = f.pfatOffset == 0 ? 1 : 0;
  // Any nonzero index is stored as 1.
  g_McnResetMode = f.mcnReset != 0 ? 1 : 0;
  g_SplineCornerAngle = static_cast<int>(angle);
  // The range check above keeps each coordinate within two million, so the narrowing casts lose
  // nothing.
  g_PltP1 = IntPoint{static_cast<int32_t>(pltValues[0]), static_cast<int32_t>(pltValues[1])};
  g_PltP2 = IntPoint{static_cast<int32_t>(pltValues[2]), static_cast<int32_t>(pltValues[3])};
  g_PltCharWidth = Truncate(charWidth);
  g_PltCharHeight = Truncate(charHeight);
  // 15.-16. The settings file, in one write.
  const int save = f.save == 0 ? 1 : 0;
  // Back to the numbering of the file: index 2 becomes 3, and no selection (-1) becomes 0.
  const int language = f.language >= 0 ? f.language + 1 : 0;
  // Apart from save and language, the values come from the globals, so this must run after they
  // are set. The lengths go out as whole thousandths of a millimetre, not as the typed text.
  ProfileFile(GetProfileName()).Update([&](ProfileDocument& doc) {
    const std::pair<const char*, int> keys[] = {
        {"SHOZON", save},
        {"SEWPIT", g_PitchNormal},
        {"GAPPIT", g_PitchFeed},
        {"JIGPIT", g_PitchZigzag},
        {"JIGWIDTH", g_WidthZigzag},
        {"SATENPIT", g_PitchSatin},
        {"TATAMIPIT", g_PitchTatami},
        {"CUT_COPY_PASTE", g_CutCopyPickPosition},
        {"TIDPIT", g_PitchStaggered},
        {"TIDWIDTH", g_WidthStaggered},
        {"CORNERC", g_CornerRadius},
        {"SUIJIGPIT", g_PitchHorizontalZigzag},
        {"DXFSPL", g_DxfSplineMode},
        {"TUNOANGLE", g_SplineCornerAngle},
        {"VDTELMJOIN", g_VdtJoinElements},
        {"NDLDISPEMPH", g_NeedleDisplayEmphasis},
        {"MCNRESET", g_McnResetMode},
        {"PLT_P1X", g_PltP1.x},
        {"PLT_P1Y", g_PltP1.y},
        {"PLT_P2X", g_PltP2.x},
        {"PLT_P2Y", g_PltP2.y},
        {"PLT_CHR_WIDTH", g_PltCharWidth},
        {"PLT_CHR_HEIGHT", g_PltCharHeight},
        {"PFAT_OFST", g_PerforationOffsetMode},
    };
    for (const auto& [key, value] : keys) doc.SetInt("NUI_DLG", key, value);
    doc.SetInt("LANG", "LANG_SEL", language);
    return true;
  });
  // Both numbers use the numbering of the file, with 0 for none. Here the new language is only
  // saved and announced; the flag lets the caller react.
  if (language != languageAtOpen) {
    ShowErrorMessage(owner, kMsgLanguageChanged);
    result.languageChanged = true;
  }
  // 17.-18. The presser-increment bar and the command information window.
  HostSetButtonChecked(kBtnPresserMode, g_PresserIncrementMode == 0);
  sq5::PublishCommandsChanged();
  return result;
}

// A positive delta lowers the speed: "1000" becomes "900" for delta 1 and "1100" for delta -1,
// whatever the size of delta. False is returned for a malformed text alone; an empty text is left
// as it is and gives true.
bool StepSpeedText(void* owner, std::string* text, int delta, int largestSpeed) {
  if (text->empty()) return true;
  if (!IsUnsignedText(text->data(), static_cast<int>(text->size()))) {
    ShowErrorMessage(owner, kMsgPositiveInteger);
    return false;
  }
  const long value = std::strtol(text->c_str(), nullptr, 10) + (delta > 0 ? -100 : 100);
  // A step that would leave the range is dropped, not clamped: with a largest speed of 2750,
  // "2700" stays when stepped up.
  if (value >= 100 && value <= largestSpeed) *text = std::to_string(value);
  return true;
}

// Works like StepSpeedText, with a step of resolutionMm and limits in thousandths of a millimetre.
// The sign of delta is again reversed, so a positive one shortens the pitch.
bool StepPitchText(void* owner, std::string* text, int delta, double resolutionMm,
                   int minimumUnits, int maximumUnits) {
  if (text->empty()) return true;
  if (!IsDecimalText(text->data(), static_cast<int>(text->size()))) {
    ShowErrorMessage(owner, kMsgPositiveReal);
    return false;
  }
  const double value = std::atof(text->c_str()) + (delta > 0 ? -resolutionMm : resolutionMm);
  // The divisors widen the range slightly at both ends, so a floating-point sum that misses a
  // limit by a tiny error still counts: 100 units allow 0.09999999 and 12000 units allow
  // 12.0000012. Three-decimal printing then removes the error.
  if (value >= minimumUnits / 1000.0001 && value <= maximumUnits / 999.9999) {
    char out[48];
    std::snprintf(out, sizeof out, "%.3f", value);
    *text = out;
  }
  return true;
}

}  // namespace sq5
