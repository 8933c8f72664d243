/*
 * Fills the forms of the sewing-attribute dialogs with starting values and commits them to the
 * editor's current settings. OpenAttributeForm and CommitAttributeForm both select by dialog and
 * share the control ids as keys, so an id has to agree on both sides. The commit functions follow
 * one path: formats first, then ranges, then the globals, so a refused form leaves these
 * unchanged. Pitches and widths are offered from one set of globals and committed to another, so
 * committing a pitch does not alter the value the next form starts with.
 */
#include "dialogs/sewing_attributes.h"

#include <cstdio>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "app/pattern_header.h"
#include "dialogs/field_checks.h"

namespace sq5 {
namespace {

// 256 mm in units of 0.001 mm, the unit in which the pitch and offset globals are held.
constexpr double kOffsetLimitUnits = 256000.0;

std::string Mm(int64_t units) { return FormatMillimetres(units); }

std::string Speed(int code) { return std::to_string(SpeedFromCode(code, CurrentModelLargestSpeed())); }

// The resolution comes in mm; this gives it in 0.001 mm, to match the limits passed to MmRange.
double ResolutionUnits() { return static_cast<double>(CurrentModelResolution()) * 1000.0; }

// Commits pitch and speed, and the division and shape-point choices if the form offers them. The
// judging angle counts only when choice 384 is 1; otherwise its text is not even checked, so a bad
// angle there cannot block the form, and the stored angle stays.
int CommitNormal(FieldReader& r, AttributeForm& f) {
  if (!r.Texts({{400, &f.text(400), FieldKind::Mm}, {408, &f.text(408), FieldKind::SignedCount}}))
    return r.failedField();
  const bool byAngle = f.optionsEnabled && f.choice(384) == 1;
  int angle = g_NormalJudgeAngle;
  if (byAngle) {
    if (!r.Texts({{1322, &f.text(1322), FieldKind::Count}})) return r.failedField();
    // The angle goes to a local first, because the pitch or speed checked below may still fail.
    if (!r.IntRange(1322, f.text(1322), 0, 180, kMsgAngle, true, &angle)) return r.failedField();
  }
  int32_t pitch = 0;
  int speed = 0;
  // The || chain stops at the first check that fails, so one field is reported, in the order
  // pitch, speed.
  if (!r.MmRange(400, f.text(400), MmNormalSewingPitch, g_MinSewPitch, g_MaxSewPitch, &pitch) ||
      !r.SpeedRange(408, f.text(408), CurrentModelLargestSpeed(), &speed))
    return r.failedField();
  g_CurrentSewingPitch = pitch;
  g_CurrentSewingSpeed = speed;
  if (f.optionsEnabled) {
    g_NormalPitchDivision = f.choice(382);
    g_NormalShapePointMode = f.choice(384);
    if (byAngle) g_NormalJudgeAngle = angle;
  }
  return 0;
}

// Zigzag and staggered: pitch, width, direction, speed.
int CommitZigzagLike(FieldReader& r, AttributeForm& f, bool staggered) {
  if (!r.Texts({{400, &f.text(400), FieldKind::Mm},
                {408, &f.text(408), FieldKind::Mm},
                {420, &f.text(420), FieldKind::SignedCount}}))
    return r.failedField();
  int32_t pitch = 0, width = 0;
  int speed = 0;
  // The pitch may reach twice the largest sewing pitch in both kinds, the width only when
  // staggered: with g_MaxSewPitch at 10000, a zigzag is held to 20000 in pitch and 10000 in width,
  // a staggered one to 20000 in both.
  const double widthMax = staggered ? 2.0 * g_MaxSewPitch : g_MaxSewPitch;
  if (!r.MmRange(400, f.text(400), staggered ? MmStaggeredPitch : MmZigzagPitch, g_MinSewPitch,
                 2.0 * g_MaxSewPitch, &pitch) ||
      !r.MmRange(408, f.text(408), staggered ? MmStaggeredWidth : MmZigzagWidth, g_MinSewPitch,
                 widthMax, &width) ||
      !r.SpeedRange(420, f.text(420), CurrentModelLargestSpeed(), &speed))
    return r.failedField();
  g_CurrentZigzagPitch = pitch;
  g_CurrentZigzagWidth = width;
  g_CurrentZigzagDirection = f.choice(382);
  g_CurrentSewingSpeed = speed;
  if (staggered) {
    // The stagger kind is stored from 1, so list entry 0 becomes 1; the zigzag base line below
    // keeps the entry number as it is.
    g_CurrentStaggerKind = f.choice(384) + 1;
  } else {
    g_CurrentZigzagBaseLine = f.choice(384);
  }
  return 0;
}

// One pitch and a speed.
int CommitPitchAndSpeed(FieldReader& r, AttributeForm& f, int pitchControl, int speedControl,
                        int code, int32_t* pitchOut) {
  if (!r.Texts({{pitchControl, &f.text(pitchControl), FieldKind::Mm},
                {speedControl, &f.text(speedControl), FieldKind::SignedCount}}))
    return r.failedField();
  int32_t pitch = 0;
  int speed = 0;
  if (!r.MmRange(pitchControl, f.text(pitchControl), code, g_MinSewPitch, g_MaxSewPitch, &pitch) ||
      !r.SpeedRange(speedControl, f.text(speedControl), CurrentModelLargestSpeed(), &speed))
    return r.failedField();
  *pitchOut = pitch;
  g_CurrentSewingSpeed = speed;
  return 0;
}

// Checks two pitches against the same limits. The second goes to g_CurrentSewingPitch, the global
// that the normal dialog sets as well, so a tatami commit also replaces the pitch set there.
int CommitTatami(FieldReader& r, AttributeForm& f) {
  if (!r.Texts({{400, &f.text(400), FieldKind::Mm},
                {408, &f.text(408), FieldKind::Mm},
                {420, &f.text(420), FieldKind::SignedCount}}))
    return r.failedField();
  int32_t tatami = 0, pitch = 0;
  int speed = 0;
  if (!r.MmRange(400, f.text(400), MmTatamiPitch, g_MinSewPitch, g_MaxSewPitch, &tatami) ||
      !r.MmRange(408, f.text(408), MmSewingPitch, g_MinSewPitch, g_MaxSewPitch, &pitch) ||
      !r.SpeedRange(420, f.text(420), CurrentModelLargestSpeed(), &speed))
    return r.failedField();
  g_CurrentTatamiPitch = tatami;
  g_CurrentSewingPitch = pitch;
  g_CurrentSewingSpeed = speed;
  return 0;
}

int CommitBackTack(FieldReader& r, AttributeForm& f, const AttributeInputs& in) {
  if (!r.Texts({{400, &f.text(400), FieldKind::SignedCount},
                {408, &f.text(408), FieldKind::SignedCount}}))
    return r.failedField();
  int count = 0, speed = 0;
  // The upper limit follows from the element: with 5 needle points, at most 4 stitches.
  if (!r.IntRange(400, f.text(400), 1, in.needleCount - 1, kMsgBackTackCount, false, &count) ||
      !r.SpeedRange(408, f.text(408), CurrentModelLargestSpeed(), &speed))
    return r.failedField();
  const int position = f.choice(382);
  // Bit 1 of backTackEnds blocks position 0, bit 2 blocks position 1, and either one blocks
  // position 2. With backTackEnds at 2, only position 0 of the three is still accepted.
  const bool taken = (position == 0 && (in.backTackEnds & 1) != 0) ||
                     (position == 1 && (in.backTackEnds & 2) != 0) ||
                     (position == 2 && (in.backTackEnds & 3) != 0);
  if (taken) {
    r.FailWith(382, kMsgBackTackTaken);
    return r.failedField();
  }
  g_CurrentBackTackCount = count;
  g_CurrentBackTackPosition = position;
  g_CurrentBackTackDouble = f.choice(388);
  g_CurrentSewingSpeed = speed;
  return 0;
}

// Handles both offset dialogs. The layer count in 408 and the layer type in 382 are read only for
// `multiple`; for a plain offset the stored layer settings stay as they were.
int CommitOffset(FieldReader& r, AttributeForm& f, bool multiple) {
  if (multiple) {
    if (!r.Texts({{400, &f.text(400), FieldKind::Mm}, {408, &f.text(408), FieldKind::SignedCount}}))
      return r.failedField();
  } else if (!r.Texts({{400, &f.text(400), FieldKind::Mm}})) {
    return r.failedField();
  }
  int32_t offset = 0;
  // From one resolution step up to 256 mm, so an offset of zero is refused.
  if (!r.MmRange(400, f.text(400), multiple ? MmMultipleOffsetAmount : MmOffsetAmount,
                 ResolutionUnits(), kOffsetLimitUnits, &offset))
    return r.failedField();
  int layers = 0;
  if (multiple && !r.IntRange(408, f.text(408), 1, 20, kMsgLayerCount, false, &layers))
    return r.failedField();
  g_CurrentOffsetAmount = offset;
  g_CurrentOffsetDirection = f.choice(414);
  if (multiple) {
    static constexpr int kLayerKinds[] = {3, 4, 10};
    const int type = f.choice(382);
    g_CurrentLayerCount = layers;
    // The list entry is translated to the stored code, entry 2 to 10 for example; an entry outside
    // 0 to 2 falls back to the first code instead of reading past the table.
    g_CurrentLayerType = kLayerKinds[type >= 0 && type <= 2 ? type : 0];
  }
  return 0;
}

int CommitFeed(FieldReader& r, AttributeForm& f) {
  if (!r.Texts({{400, &f.text(400), FieldKind::Mm}})) return r.failedField();
  int32_t pitch = 0;
  if (!r.MmRange(400, f.text(400), MmFeedPitch, g_MinFeedPitch, g_MaxFeedPitch, &pitch))
    return r.failedField();
  // The counterpart of FeedComboIndex, which chose the list entry when the form was opened; the
  // code is kept in one byte.
  g_CurrentFeedSpeed = static_cast<uint8_t>(FeedCodeFromComboIndex(f.choice(414)));
  g_CurrentFeedPitch = pitch;
  return 0;
}

// Takes a repeat count from 1 to 100 and a speed; both are held in locals until the two ranges
// have passed.
int CommitRepeat(FieldReader& r, AttributeForm& f) {
  if (!r.Texts({{400, &f.text(400), FieldKind::SignedCount},
                {408, &f.text(408), FieldKind::SignedCount}}))
    return r.failedField();
  int count = 0, speed = 0;
  if (!r.IntRange(400, f.text(400), 1, 100, kMsgRepeatCount, true, &count) ||
      !r.SpeedRange(408, f.text(408), CurrentModelLargestSpeed(), &speed))
    return r.failedField();
  g_CurrentRepeatCount = count;
  g_CurrentSewingSpeed = speed;
  return 0;
}

int CommitCorner(FieldReader& r, AttributeForm& f) {
  // A reference into the form, so the shortening below also changes the text the form holds, even
  // if the radius is then refused.
  std::string& text = f.text(400);
  if (!r.Texts({{400, &text, FieldKind::Mm}})) return r.failedField();
  if (text.back() == '.') {
    r.FailWith(400, kMsgRealNumber);
    return r.failedField();
  }
  const size_t point = text.find('.');
  // Cuts to three decimals without rounding: "1.23456" has its point at 1, is resized to 5
  // characters and becomes "1.234".
  if (point != std::string::npos && text.size() > point + 4) text.resize(point + 4);
  const float radius = static_cast<float>(std::atof(text.c_str()));
  if (radius < 0.1f || radius > 999.0f) {
    r.FailWith(400, kMsgCornerRadius);
    return r.failedField();
  }
  // Stored in 0.001 mm: a radius of 2.5 becomes 2500.
  g_CornerArcRadius = static_cast<int32_t>(radius * 1000.0f);
  return 0;
}

}  // namespace

AttributeForm OpenAttributeForm(AttributeDialog dialog, const AttributeInputs& in) {
  AttributeForm f;
  // Offered by the dialogs that have a speed field, except back tack, which starts from the speed
  // code in its inputs.
  const std::string speed = std::to_string(OfferedSewingSpeed());
  switch (dialog) {
    case AttributeDialog::Normal:
      // The keys are control ids. CommitNormal reads the same ones, and this dialog's choices and
      // angle come from the very globals it writes, so they carry over to the next opening.
      f.texts = {{400, Mm(g_PitchNormal)}, {408, speed}, {1322, std::to_string(g_NormalJudgeAngle)}};
      f.choices = {{382, g_NormalPitchDivision}, {384, g_NormalShapePointMode}};
      f.optionsEnabled = in.normalOptions;
      break;
    case AttributeDialog::Zigzag:
      f.texts = {{400, Mm(g_PitchZigzag)}, {408, Mm(g_WidthZigzag)}, {420, speed}};
      f.choices = {{382, 0}, {384, 0}};
      break;
    case AttributeDialog::Satin:
      f.texts = {{400, Mm(g_PitchSatin)}, {420, speed}};
      break;
    case AttributeDialog::Tatami:
      f.texts = {{400, Mm(g_PitchTatami)}, {408, Mm(g_PitchNormal)}, {420, speed}};
      break;
    case AttributeDialog::Staggered:
      f.texts = {{400, Mm(g_PitchStaggered)}, {408, Mm(g_WidthStaggered)}, {420, speed}};
      f.choices = {{382, 0}, {384, 0}};
      break;
    case AttributeDialog::HZigzag:
      f.texts = {{1002, Mm(g_PitchHorizontalZigzag)}, {1005, speed}};
      f.choices = {{1007, 0}};
      break;
    case AttributeDialog::BackTack:
      // Offers 4 stitches, or fewer on a short element so that the start value keeps to the
      // commit's upper limit: 4 needle points give 3.
      f.texts = {{400, std::to_string(in.needleCount > 4 ? 4 : in.needleCount - 1)},
                 {408, Speed(in.speedCode)}};
      f.choices = {{382, 1}, {388, 0}};
      break;
    case AttributeDialog::Multiple:
    case AttributeDialog::Offset: {
      // The setting holds the resolution in 0.001 mm: shown in mm.
      char text[48];
      std::snprintf(text, sizeof text, "%.3f", in.offsetDefault / 1000.0);
      f.texts = {{400, text}};
      // The layer count exists only in the multiple dialog, whose commit reads 408.
      if (dialog == AttributeDialog::Multiple) f.texts[408] = "2";
      f.choices = {{414, 0}, {382, 0}};
      break;
    }
    case AttributeDialog::Feed:
      f.texts = {{400, Mm(g_PitchFeed)}};
      f.choices = {{414, FeedComboIndex(g_FeedSpeedDefault)}};
      break;
    case AttributeDialog::Repeat:
      f.texts = {{400, "5"}, {408, speed}};
      break;
    case AttributeDialog::Corner:
      f.texts = {{400, Mm(g_CornerRadius)}};
      break;
  }
  return f;
}

int CommitAttributeForm(void* owner, AttributeDialog dialog, AttributeForm* form,
                        const AttributeInputs& inputs) {
  FieldReader r(owner);
  AttributeForm& f = *form;
  switch (dialog) {
    case AttributeDialog::Normal: return CommitNormal(r, f);
    case AttributeDialog::Zigzag: return CommitZigzagLike(r, f, false);
    case AttributeDialog::Staggered: return CommitZigzagLike(r, f, true);
    case AttributeDialog::Satin:
      return CommitPitchAndSpeed(r, f, 400, 420, MmSatinPitch, &g_CurrentSatinPitch);
    case AttributeDialog::Tatami: return CommitTatami(r, f);
    case AttributeDialog::HZigzag: {
      const int failed =
          CommitPitchAndSpeed(r, f, 1002, 1005, MmHorizontalZigzagPitch, &g_CurrentHZigzagPitch);
      // The option is stored only after pitch and speed have passed, to keep the rule that a
      // refused form changes nothing.
      if (failed == 0) g_CurrentHZigzagOption = f.choice(1007);
      return failed;
    }
    case AttributeDialog::BackTack: return CommitBackTack(r, f, inputs);
    case AttributeDialog::Multiple: return CommitOffset(r, f, true);
    case AttributeDialog::Offset: return CommitOffset(r, f, false);
    case AttributeDialog::Feed: return CommitFeed(r, f);
    case AttributeDialog::Repeat: return CommitRepeat(r, f);
    case AttributeDialog::Corner: return CommitCorner(r, f);
  }
  return 0;
}

// Changes an offset text by one resolution step, downward for delta > 0. Returns false only for a
// text that is not a decimal; an empty text or a step beyond the limits counts as success and
// leaves the text as it is.
bool StepOffsetText(void* owner, std::string* text, int delta, double resolutionMm) {
  if (text->empty()) return true;
  if (!IsDecimalText(text->data(), static_cast<int>(text->size()))) {
    ShowErrorMessage(owner, kMsgPositiveReal);
    return false;
  }
  const double value = std::atof(text->c_str()) + (delta > 0 ? -resolutionMm : resolutionMm);
  // The 0.0001 margins absorb floating-point error at the ends. With a resolution of 0.1, a step
  // down from 0.1 gives 0, below 0.0999, so the text stays.
  if (value >= resolutionMm - 0.0001 && value <= 256.0001) {
    char out[48];
    std::snprintf(out, sizeof out, "%.3f", value);
    *text = out;
  }
  return true;
}

}  // namespace sq5
