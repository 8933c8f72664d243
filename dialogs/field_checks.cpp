/*
 * Checks typed dialog fields, converts them to stored values, and holds the speed, feed and
 * message-text helpers that go with them. A FieldReader keeps the first failure in failed_, and
 * each reading method returns false at once when that is set, so a dialog can run its reads in a
 * row and look at ok() at the end. Outputs are written only on success. Texts is meant to run
 * before the range methods, which convert without testing the characters; Millimetres, Speed,
 * Unsigned, Signed and Decimal test their own text.
 */
#include "dialogs/field_checks.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "app/user_host.h"
#include "kernel/rounding.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "platform/message_box.h"

namespace sq5 {
namespace {

// Spaces do not count as blank; such a text goes on to the character test.
bool IsBlank(const std::string& text) { return text.empty(); }

int TextLength(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

bool FieldReader::Fail(int control, const std::string& message) {
  if (failed_ != 0) return false;
  // Control 0 is stored as -1, because 0 in failed_ means that nothing has failed. The result is
  // always false, so callers can return it directly.
  failed_ = control != 0 ? control : -1;
  // The message's own text first, then the field it is about.
  std::string text = message;
  if (control != 0 && owner_ != nullptr)
    if (const std::string label = Provided<FieldLabelProvider>().FieldLabel(owner_, control); !label.empty())
      text += "\n\n" + label;
  ShowErrorText(owner_, text);
  return false;
}

bool FieldReader::FailWith(int control, int message) {
  return Fail(control, GetMessageText(message));
}

bool FieldReader::Texts(std::initializer_list<Typed> fields) {
  if (failed_ != 0) return false;
  const auto message = [](FieldKind kind) {
    switch (kind) {
      case FieldKind::Mm: return kMsgPositiveReal;
      case FieldKind::Signed: return kMsgSignedInteger;
      default: return kMsgPositiveInteger;
    }
  };
  // A full pass for empty texts comes before the pass for wrong characters: with "abc" in the
  // first field and nothing in the second, the second is reported.
  for (const Typed& field : fields)
    if (field.text->empty()) return FailWith(field.control, message(field.kind));
  for (const Typed& field : fields) {
    const char* t = field.text->data();
    const int n = TextLength(*field.text);
    bool ok = false;
    switch (field.kind) {
      case FieldKind::Mm: ok = IsDecimalText(t, n) != 0; break;
      case FieldKind::Count: ok = IsUnsignedText(t, n) != 0; break;
      case FieldKind::SignedCount:
      case FieldKind::Signed: ok = IsSignedText(t, n) != 0; break;
    }
    if (!ok) return FailWith(field.control, message(field.kind));
  }
  return true;
}

bool FieldReader::MmRange(int control, const std::string& text, int fieldCode,
                          double minimumUnits, double maximumUnits, int32_t* out) {
  if (failed_ != 0) return false;
  const float value = static_cast<float>(std::atof(text.c_str()));
  int result = 0;
  // Limits arrive in 0.001 mm and are passed on in mm, so 12500 becomes 12.5. Only the result 1 is
  // a refusal, and its message has already been shown, so failed_ is set here directly; Fail would
  // open a second box.
  if (ValidateMmValue(owner_, fieldCode, value, static_cast<float>(minimumUnits / 1000.0),
                      static_cast<float>(maximumUnits / 1000.0), &result, &rounded_) == 1) {
    failed_ = control != 0 ? control : -1;
    return false;
  }
  *out = result;
  return true;
}

bool FieldReader::SpeedRange(int control, const std::string& text, int largestSpeed, int* code,
                             int rangeMessage) {
  if (failed_ != 0) return false;
  // The lowest speed accepted is 100. With a largest speed of 2500, typing 2500 gives code 0 and
  // 2000 gives 2000; a largest speed below 100 refuses every input.
  const long speed = std::strtol(text.c_str(), nullptr, 10);
  // The refusal gives the range the speed must lie in.
  if (speed <= 99 || speed > largestSpeed)
    return Fail(control, std::string(GetMessageText(rangeMessage)) + "\n(100 - " +
                             std::to_string(largestSpeed) + ")");
  *code = CodeFromSpeed(static_cast<int>(speed), largestSpeed);
  return true;
}

bool FieldReader::IntRange(int control, const std::string& text, int minimum, int maximum,
                           int message, bool withLimits, int* out) {
  if (failed_ != 0) return false;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < minimum || value > maximum) {
    // The limits become doubles because FormatMessage takes only those; its "%d" turns them back
    // into whole numbers.
    return withLimits
               ? Fail(control, FormatMessage(GetMessageText(message),
                                             {double(minimum), double(maximum)}))
               : FailWith(control, message);
  }
  *out = static_cast<int>(value);
  return true;
}

bool FieldReader::Millimetres(int control, const std::string& text, int fieldCode,
                              double minimumUnits, double maximumUnits, int32_t* out) {
  if (failed_ != 0) return false;
  if (IsBlank(text) || !IsDecimalText(text.data(), TextLength(text)))
    return FailWith(control, kMsgPositiveReal);
  const float value = static_cast<float>(std::atof(text.c_str()));
  int result = 0;
  const int check = ValidateMmValue(owner_, fieldCode, value,
                                    static_cast<float>(minimumUnits / 1000.0),
                                    static_cast<float>(maximumUnits / 1000.0), &result, &rounded_);
  if (check == 1) {
    // ValidateMmValue showed its own message.
    failed_ = control != 0 ? control : -1;
    return false;
  }
  *out = result;
  return true;
}

bool FieldReader::Speed(int control, const std::string& text, int largestSpeed, int* code,
                        int classMessage, int rangeMessage) {
  if (failed_ != 0) return false;
  // A signed text is let through here, so "-300" gets the range message and not the one for
  // malformed text.
  if (IsBlank(text) || !IsSignedText(text.data(), TextLength(text)))
    return FailWith(control, classMessage);
  return SpeedRange(control, text, largestSpeed, code, rangeMessage);
}

bool FieldReader::Unsigned(int control, const std::string& text, int* out) {
  if (failed_ != 0) return false;
  if (IsBlank(text) || !IsUnsignedText(text.data(), TextLength(text)))
    return FailWith(control, kMsgPositiveInteger);
  const long value = std::strtol(text.c_str(), nullptr, 10);
  *out = static_cast<int>(value);
  return true;
}

bool FieldReader::Signed(int control, const std::string& text, int* out) {
  if (failed_ != 0) return false;
  if (IsBlank(text) || !IsSignedText(text.data(), TextLength(text)))
    return FailWith(control, kMsgSignedInteger);
  *out = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
  return true;
}

bool FieldReader::Decimal(int control, const std::string& text, int maxDecimals,
                          int decimalsMessage, double* out) {
  if (failed_ != 0) return false;
  // The blank test must stay first, since back() needs at least one character.
  if (IsBlank(text) || !ParseDecimalText(text.data(), TextLength(text)) || text.back() == '.')
    return FailWith(control, kMsgRealNumber);
  // Counts typed digits, trailing zeros included: "12.345" has 6 - 2 - 1 = 3, which fails a limit
  // of 2. A text without a point has nothing to count.
  const size_t point = text.find('.');
  if (point != std::string::npos && static_cast<int>(text.size() - point - 1) > maxDecimals)
    return Fail(control, FormatMessage(GetMessageText(decimalsMessage), {double(maxDecimals)}));
  *out = std::atof(text.c_str());
  return true;
}

std::string FormatMillimetres(int64_t units) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f",
                static_cast<double>(static_cast<float>(static_cast<double>(units) / 1000.0)));
  return text;
}

// Code 0 means "as fast as the model allows", so what it shows depends on the largest speed passed
// in. Other codes are returned unchanged, even above that speed.
int SpeedFromCode(int code, int largestSpeed) { return code == 0 ? largestSpeed : code; }

int CodeFromSpeed(int speed, int largestSpeed) { return speed == largestSpeed ? 0 : speed; }

// Code 49 gives entry 1 and code 1 gives entry 49. Codes outside 1 to 49 select entry 0.
int FeedComboIndex(int code) {
  if (code <= 0 || code >= kFeedSpeedEntries) return 0;
  return kFeedSpeedEntries - code;
}

// Entry 0 gives code 0, so a stored code 50 comes back as 0 after a round trip. A negative index,
// as for no selection, also gives 0.
int FeedCodeFromComboIndex(int index) {
  if (index <= 0 || index >= kFeedSpeedEntries) return 0;
  return kFeedSpeedEntries - index;
}

std::string FormatMessage(const char* text, std::initializer_list<double> values) {
  std::string out;
  const double* next = values.begin();
  // Null text gives an empty result. "%d - %d" with 100 and 2500 becomes "100 - 2500"; values left
  // over are ignored, and a conversion that is unknown or has no value left is copied as it
  // stands.
  for (const char* p = text != nullptr ? text : ""; *p != '\0';) {
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    if (p[0] == '%' && next != values.end()) {
      // "%d" or "%.Nf".
      char number[64] = "";
      if (p[1] == 'd') {
        std::snprintf(number, sizeof number, "%d", static_cast<int>(*next++));
        out += number;
        p += 2;
        continue;
      }
      // The tests run left to right and stop at the first mismatch, so a text ending in "%" or
      // "%." is not read past its final zero.
      if (p[1] == '.' && std::isdigit(static_cast<unsigned char>(p[2])) && p[3] == 'f') {
        std::snprintf(number, sizeof number, "%.*f", p[2] - '0', *next++);
        out += number;
        p += 4;
        continue;
      }
    }
    out += *p++;
  }
  return out;
}

// The boxes go to the user host, which stands them over the active window.
int ShowErrorText(void* /*owner*/, const std::string& text) { return UserMessage(kMsgOwnText, text); }

int ShowErrorMessage(void* /*owner*/, int message) {
  return UserMessage(message, GetMessageText(message));
}

int ShowConfirmation(void* /*owner*/, int confirmation, int buttons) {
  return UserConfirm(confirmation, GetConfirmText(confirmation), buttons);
}

// Gives 0 when there is no model record; callers have to allow for that.
int CurrentModelLargestSpeed() {
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  return model != nullptr ? model->maxSewSpeed : 0;
}

int OfferedSewingSpeed() {
  const int largest = CurrentModelLargestSpeed();
  const int speed = static_cast<int>(g_MaxSewSpeed);
  // The test for 100 keeps the pattern's speed when no model is set, as its largest speed is then
  // 0. A pattern at 3000 on a model limited to 2500 offers 2500.
  return largest >= 100 && speed > largest ? largest : speed;
}

float CurrentModelResolution() {
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  // A record whose resolution is zero or negative also gets 0.1, so the result is always above
  // zero.
  return model != nullptr && model->resolution > 0 ? model->resolution : 0.1f;
}

}  // namespace sq5
