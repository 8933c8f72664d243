/*
 * Checks the texts of three small dialogs and commits them to the editor's globals. Each Commit
 * function works on local copies and writes the globals only after its last check has passed, so a
 * refused field leaves the former settings whole. StepAlignmentField changes only the text it is
 * given; its value reaches the globals through CommitLayerAlignment.
 */
#include "dialogs/operation_fields.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "dialogs/field_checks.h"
#include "platform/message_box.h"

namespace sq5 {
namespace {

constexpr int kControlAlignX = 1047;
constexpr int kControlAlignY = 1048;

// A closing point is refused here in addition to what ParseDecimalText checks; the test for an
// empty text comes first because back() needs a character.
bool ParsesAsDecimal(const std::string& text) {
  return !text.empty() && ParseDecimalText(text.data(), static_cast<int>(text.size())) != 0 &&
         text.back() != '.';
}

void CopyText(char* target, size_t size, const std::string& text) {
  std::snprintf(target, size, "%s", text.c_str());
}

}  // namespace

int CommitEditArea(void* owner, const std::array<std::string, 4>& texts) {
  std::array<int64_t, 4> values{};
  // One field goes through all its checks before the next is looked at, so the message belongs to
  // the first bad field in control order.
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const int control = kEditAreaControls[i];
    if (text.empty()) {
      ShowErrorMessage(owner, kMsgPositiveReal);
      return control;
    }
    if (!ParsesAsDecimal(text)) {
      ShowErrorMessage(owner, kMsgRealNumber);
      return control;
    }
    const size_t point = text.find('.');
    // Counts the characters after the point: "12.345" has 3 and passes, "12.3456" has 4 and is
    // refused.
    if (point != std::string::npos && text.size() - point - 1 >= 4) {
      ShowErrorMessage(owner, kMsgThreeDecimals);
      return control;
    }
    // The factor just above 1 keeps the cast from losing a unit: 1.005 mm becomes 1005, where the
    // plain product 1004.999... would give 1004.
    values[i] = static_cast<int64_t>(std::atof(text.c_str()) * 1.000000000000001 * 1000.0);
  }
  // Needs all four corners, hence after the loop. The result numbers the failing corner from 1, so
  // 3 focuses control 411.
  const int failing =
      CheckAreaCornersInRange(values[0], values[1], values[2], values[3], g_ModelIndex);
  if (failing >= 1 && failing <= 4) {
    ShowErrorMessage(owner, kMsgEditSizeOutsideSewable);
    return kEditAreaControls[static_cast<size_t>(failing - 1)];
  }
  for (size_t i = 0; i < values.size(); ++i) g_EditArea[i] = static_cast<int32_t>(values[i]);
  return 0;
}

int CommitManagementInfo(void* owner, const std::string& comment, const std::string& creator,
                         const std::string& updater) {
  const std::array<std::pair<const std::string*, int>, 3> fields = {
      {{&comment, 400}, {&creator, 408}, {&updater, 420}}};
  // Looks at the whole texts, before they are cut to 256 bytes, so a comma further back is refused
  // too.
  for (const auto& [text, control] : fields) {
    if (text->find(',') != std::string::npos) {
      ShowErrorMessage(owner, kMsgNoComma);
      return control;
    }
  }
  CopyText(g_PatternComment, sizeof g_PatternComment, comment.substr(0, 256));
  CopyText(g_CreatedBy, sizeof g_CreatedBy, creator.substr(0, 256));
  CopyText(g_UpdatedBy, sizeof g_UpdatedBy, updater.substr(0, 256));
  g_PatternModified = 1;
  return 0;
}

int CommitLayerAlignment(void* owner, const std::string& x, const std::string& y, int stepUnits,
                         double limitX, double limitY) {
  if (!ParsesAsDecimal(x)) {
    ShowErrorMessage(owner, kMsgRealNumber);
    return kControlAlignX;
  }
  if (!ParsesAsDecimal(y)) {
    ShowErrorMessage(owner, kMsgRealNumber);
    return kControlAlignY;
  }
  // A resolution of 0 or less counts as 1, since `step` divides below.
  const int step = stepUnits > 0 ? stepUnits : 1;
  int steps[2] = {0, 0};
  const std::string* texts[2] = {&x, &y};
  const double limits[2] = {limitX, limitY};
  const int controls[2] = {kControlAlignX, kControlAlignY};
  for (int i = 0; i < 2; ++i) {
    int64_t units = static_cast<int64_t>(std::atof(texts[i]->c_str()) * kMmToMicron);
    // Asked for each axis that is off the resolution grid. With a step of 50, -0.125 mm is -125
    // units; after OK it becomes -100, which is -2 steps.
    if (units % step != 0) {
      if (ShowConfirmation(owner, kConfirmRoundToResolution, kMbOkCancel) == kIdCancel)
        return controls[i];
      units -= units % step;  // toward zero
    }
    // Tested after the rounding and on the absolute value, so one limit serves both directions.
    if (static_cast<double>(std::llabs(units)) > limits[i]) {
      ShowErrorMessage(owner, kMsgLayerMoveTooLarge);
      return controls[i];
    }
    steps[i] = static_cast<int>(units / step);
  }
  g_Layer2OffsetRequest = IntPoint{steps[0], steps[1]};
  return 0;
}

bool StepAlignmentField(void* owner, std::string* text, int delta) {
  if (text->empty()) return true;
  const bool parses = ParseDecimalText(text->data(), static_cast<int>(text->size())) != 0;
  // The 0.0 only gives `value` a defined content; a text that does not parse is refused by the
  // next test in any case.
  const double value = parses ? std::atof(text->c_str()) : 0.0;
  if (!parses || value < -16383.0 || value > 16383.00001) {
    ShowErrorMessage(owner, kMsgCoordinateLimit);
    return false;
  }
  char out[48];
  // The arrow's sign is reversed: delta 1 turns "1.5" into "0.500".
  std::snprintf(out, sizeof out, "%.3f", delta > 0 ? value - 1.0 : value + 1.0);
  *text = out;
  return true;
}

}  // namespace sq5
