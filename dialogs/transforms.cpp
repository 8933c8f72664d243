/*
 * Checks the texts typed for move, scale and rotation and stores the accepted values, with the
 * mirror choices, in the global transform settings. The move and scale commits test both fields
 * completely before the first write, so a refused input leaves the globals as they were. The step
 * functions change only the text. ReadRotationAngle hands back a checked angle, which
 * CommitRotation stores without testing it again. Move, scale and rotation share g_TransformRange,
 * which ScaleReferenceAtOpening also reads.
 */
#include "dialogs/transforms.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "app/text_checks.h"
#include "dialogs/field_checks.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

constexpr int kX = 400;
constexpr int kY = 408;
constexpr double kMoveLimit = 400000.0;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// Clears rounding residue, so that -0.0000001 is shown as 0.000 and not as -0.000.
double SmallToZero(double value) { return std::fabs(value) < 0.000001 ? 0.0 : value; }

// The slack above 1000 lets a value pass that rounding put a hair over the limit.
bool ScaleInRange(double value) { return value >= 10.0 && value <= 1000.00001; }

}  // namespace

// An index outside 0 to 3 keeps the stored axis, but order and tool state are written regardless.
// The codes do not rise with the index: 2 stores 40 and 3 stores 30.
void CommitMirror(int axisIndex, int orderIndex) {
  static const int kAxes[] = {10, 20, 40, 30};
  if (axisIndex >= 0 && axisIndex < 4) g_MirrorAxis = kAxes[axisIndex];
  g_MirrorKeepOrder = orderIndex == 0 ? 1 : 0;
  g_ToolState = kStateMirror;
}

std::string FormatMoveOffset(double mm) { return Format("%.3f", mm); }

bool StepMoveField(void* owner, std::string* text, int delta) {
  FieldReader r(owner);
  if (text->empty() || !ParseDecimalText(text->data(), Length(*text)))
    return r.FailWith(kX, kMsgCoordinateLimit);
  // Stepped in single precision, as the field is shown.
  float value = static_cast<float>(std::atof(text->c_str()));
  // Only the sign of delta counts, and a negative one raises: 12.500 becomes 13.500 with -1 and
  // 11.500 with 1.
  value += delta < 0 ? 1.0f : -1.0f;
  const double result = SmallToZero(value);
  if (result < -kMoveLimit || result > kMoveLimit) return r.FailWith(kX, kMsgCoordinateLimit);
  *text = FormatMoveOffset(result);
  return true;
}

// Emptiness, syntax and range are tested in that order, X before Y within each, and the first
// failure ends the check. The comma expression calls FailWith for its message, drops the result
// and returns the control id.
int CommitMove(void* owner, const std::string& x, const std::string& y, int rangeIndex) {
  FieldReader r(owner);
  if (x.empty()) return r.FailWith(kX, kMsgCoordinateLimit), kX;
  if (y.empty()) return r.FailWith(kY, kMsgCoordinateLimit), kY;
  if (!ParseDecimalText(x.data(), Length(x))) return r.FailWith(kX, kMsgCoordinateLimit), kX;
  if (!ParseDecimalText(y.data(), Length(y))) return r.FailWith(kY, kMsgCoordinateLimit), kY;
  const double mx = SmallToZero(std::atof(x.c_str()));
  const double my = SmallToZero(std::atof(y.c_str()));
  if (mx < -kMoveLimit || mx > kMoveLimit) return r.FailWith(kX, kMsgCoordinateLimit), kX;
  if (my < -kMoveLimit || my > kMoveLimit) return r.FailWith(kY, kMsgCoordinateLimit), kY;
  g_MoveOffsetX = mx;
  g_MoveOffsetY = my;
  // One choice is stored twice in opposite senses: whole pattern gives mode 1 and range 0,
  // selection gives mode 0 and range 1.
  g_MoveMode = rangeIndex == 0 ? 1 : 0;
  g_TransformRange = rangeIndex == 0 ? 0 : 1;
  return 0;
}

std::string FormatScale(double percent) { return Format("%.2f", percent); }

bool StepScaleField(void* owner, std::string* text, int delta) {
  FieldReader r(owner);
  if (text->empty() || !IsDecimalText(text->data(), Length(*text)))
    return r.FailWith(kX, kMsgPositiveReal);
  const double value = std::atof(text->c_str()) + (delta < 0 ? 1.0 : -1.0);
  // Tested before the text is rewritten: 1000.00 raised gives 1001, which is refused, and the
  // field keeps 1000.00.
  if (!ScaleInRange(value)) return r.FailWith(kX, kMsgScaleRange);
  *text = FormatScale(value);
  return true;
}

ScaleReferenceStart ScaleReferenceAtOpening() {
  ScaleReferenceStart start;
  const IntPoint offset = GetLayerOffset(nullptr, 0);
  if (g_PatternOrigin.x == offset.x && g_PatternOrigin.y == offset.y) {
    // The data has no reference point of its own.
    start.dataReferenceEnabled = false;
    // Radio 2 is disabled in this case, so a remembered 2 falls back to 0.
    start.checked = g_ScaleReference == 1 ? 1 : 0;
  } else if (g_TransformRange != 0) {
    // Only a selection brings back the remembered radio; for the whole pattern the data's own
    // reference is preselected.
    start.checked = g_ScaleReference >= 0 && g_ScaleReference <= 2 ? g_ScaleReference : 0;
  } else {
    start.checked = 2;
  }
  return start;
}

int CommitScale(void* owner, const std::string& x, const std::string& y, int modeIndex,
                int referenceIndex, int rangeIndex) {
  FieldReader r(owner);
  if (x.empty()) return r.FailWith(kX, kMsgPositiveReal), kX;
  if (y.empty()) return r.FailWith(kY, kMsgPositiveReal), kY;
  if (!IsDecimalText(x.data(), Length(x))) return r.FailWith(kX, kMsgPositiveReal), kX;
  if (!IsDecimalText(y.data(), Length(y))) return r.FailWith(kY, kMsgPositiveReal), kY;
  const double sx = std::atof(x.c_str());
  const double sy = std::atof(y.c_str());
  if (!ScaleInRange(sx)) return r.FailWith(kX, kMsgScaleRange), kX;
  if (!ScaleInRange(sy)) return r.FailWith(kY, kMsgScaleRange), kY;
  // A negative index, no radio checked, is stored as 0.
  g_ScaleReference = referenceIndex < 0 ? 0 : referenceIndex;
  g_TransformRange = rangeIndex != 0 ? 1 : 0;
  g_ScaleX = static_cast<float>(sx);
  g_ScaleY = static_cast<float>(sy);
  g_ScaleMode = modeIndex != 0 ? 1 : 0;
  return 0;
}

std::string FormatAngle(double degrees) { return Format("%.3f", degrees); }

// Only the first eight characters count. An empty text yields the stored angle, ignoring step and
// leaving *text empty. Otherwise *text and *angle change only on success: 180.000 with step 1
// gives 181, which is refused, and both stay as they were.
bool ReadRotationAngle(void* owner, std::string* text, int step, double* angle) {
  FieldReader r(owner);
  const std::string typed = text->substr(0, 8);
  if (typed.empty()) {
    *angle = g_RotateAngle;
    return true;
  }
  if (!ParseDecimalText(typed.data(), Length(typed))) return r.FailWith(kX, kMsgPositiveReal);
  const double value = std::atof(typed.c_str()) + step;
  if (value < -180.0 || value > 180.0) return r.FailWith(kX, kMsgAngleRange);
  *text = FormatAngle(value);
  *angle = value;
  return true;
}

void CommitRotation(double angle, int referenceIndex, int rangeIndex) {
  g_RotateAngle = angle;
  g_RotateReference = referenceIndex == 0 ? 1 : 0;
  g_TransformRange = rangeIndex != 0 ? 1 : 0;
}

}  // namespace sq5
