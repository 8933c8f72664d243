// Range checks with the field's own message: millimetre values of the
// dialogs and the corners of an area.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/range_checks.h"
#include "kernel/rounding.h"
#include "app/user_host.h"
#include "platform/message_box.h"

namespace {

// Message table entry of each field code.
constexpr int kFieldMessage[] = {
    sq5::kMsgMinimumPitchOutsideModel,   sq5::kMsgMaximumPitchOutsideModel,
    sq5::kMsgMaximumFeedPitchOutsideModel, sq5::kMsgMaximumSpeedOutsideModel,
    sq5::kMsgSewingPitchOutsideModel,    sq5::kMsgFeedPitchOutsideModel,
    sq5::kMsgZigzagPitchOutsideModel,    sq5::kMsgSatinPitchOutsideModel,
    sq5::kMsgTatamiPitchOutsideModel,    sq5::kMsgNormalPitchOutsideModel,
    sq5::kMsgZigzagWidthOutsideModel,    sq5::kMsgOffsetOutsideModel,
    sq5::kMsgMultipleOffsetOutsideModel, sq5::kMsgStaggeredPitchOutsideModel,
    sq5::kMsgStaggeredWidthOutsideModel, sq5::kMsgCornerRadius,
    sq5::kMsgHorizontalZigzagPitchOutsideModel};
constexpr int kFieldCount =
    static_cast<int>(sizeof kFieldMessage / sizeof kFieldMessage[0]);
constexpr int kCornerArcField = 15;

// Truncation toward zero of value x 1000.0001, saturating.
long long ToMicrons(float value) {
  const double v = static_cast<double>(value) * kMmToMicron;
  if (std::isnan(v)) return 0;
  if (v >= 9.0e18) return 9000000000000000000LL;
  if (v <= -9.0e18) return -9000000000000000000LL;
  return static_cast<long long>(v);
}

// Puts the two limits into the first two "%.3f" of a message text; nothing
// else in the text is taken as a format, so a text with stray '%' signs is
// shown as it stands.
std::string FormatRangeMessage(const char* text, double minimum,
                               double maximum) {
  std::string out;
  const double values[2] = {minimum, maximum};
  int used = 0;
  for (const char* p = text; *p != '\0';) {
    if (used < 2 && std::strncmp(p, "%.3f", 4) == 0) {
      char number[64];
      std::snprintf(number, sizeof number, "%.3f", values[used++]);
      out += number;
      p += 4;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      p += 2;
    } else {
      out += *p++;
    }
  }
  return out;
}

}  // namespace

int ValidateMmValue(void* /*owner*/, int field, float value, float minimum,
                    float maximum, int* result, int* confirmed) {
  *result = 0;
  if (value < minimum || value > maximum || std::isnan(value)) {
    const int message =
        (field >= 0 && field < kFieldCount) ? kFieldMessage[field] : -1;
    const char* text = message >= 0 ? GetMessageText(message) : "";
    const std::string shown =
        field == kCornerArcField
            ? std::string(text)
            : FormatRangeMessage(text, minimum, maximum);
    sq5::UserMessage(message >= 0 ? message : sq5::kMsgOwnText, shown);
    return 1;
  }
  const long long v = ToMicrons(value);
  const long long m = ToMicrons(minimum);
  // A minimum below 0.001 mm has no multiples to round to.
  const long long r = m > 0 ? v % m : 0;
  if (r == 0) {
    *result = static_cast<int>(v);
    return 0;
  }
  *result = static_cast<int>(v - r);
  if (*confirmed != 0) return 2;
  const int answer =
      sq5::UserConfirm(sq5::kConfirmRoundToResolution, GetConfirmText(sq5::kConfirmRoundToResolution),
                       sq5::kMbOkCancel);
  if (answer == sq5::kIdCancel) return 1;
  *confirmed = 1;
  return 2;
}

int CheckAreaCornersInRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                            int modelIndex) {
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) return 1;  // no model: nothing can be in range
  return CheckAreaCornersForResolution(x1, y1, x2, y2, model->resolution);
}

int CheckAreaCornersForResolution(int64_t x1, int64_t y1, int64_t x2,
                                  int64_t y2, float resolutionMm) {
  const float extentMm = resolutionMm * 1048575.0f;
  const int64_t limit = RoundHalfAway(static_cast<double>(extentMm) * 1000.0);
  const auto outside = [limit](int64_t v) { return v > limit || v < -limit; };
  if (outside(x1)) return 1;
  if (outside(y1)) return 2;
  if (outside(x2)) return 3;
  if (outside(y2)) return 4;
  if (x1 >= x2) return 1;
  if (y1 <= y2) return 2;
  if (x2 - x1 > 2 * limit) return 3;
  if (y1 - y2 > 2 * limit) return 2;
  return 0;
}
