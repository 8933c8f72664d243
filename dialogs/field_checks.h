// The checks every parameter dialog applies to its typed fields, in the
// common order: empty, character class, then range. A FieldReader is used
// for one OK press: the first failing field shows its error-table message
// (through the application's message box) and is remembered so that the
// dialog can focus it; later reads of the same press do nothing. Millimetre
// fields share one rounding flag, so the "multiple of the resolution"
// confirmation is asked at most once per press.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/message_ids.h"
#include "platform/providers.h"

namespace sq5 {

// Number of entries of a feed-speed combo box (50 down to 1).
inline constexpr int kFeedSpeedEntries = 50;

// Character classes of typed fields, with the message of an empty or
// malformed text: Mm IsDecimalText (4), Count IsUnsignedText (5),
// SignedCount IsSignedText (5: speeds and counts whose sign fails the range
// later), Signed IsSignedText (273).
enum class FieldKind { Mm, Count, SignedCount, Signed };

class FieldReader {
 public:
  // `owner` is the window that owns the message boxes (may be null).
  explicit FieldReader(void* owner = nullptr) : owner_(owner) {}

  // A millimetre field: empty or not IsDecimalText gives message 4; then
  // the range check of ValidateMmValue with the field code and the limits
  // (0.001 mm, passed in mm). *out receives 0.001 mm.
  bool Millimetres(int control, const std::string& text, int fieldCode,
                   double minimumUnits, double maximumUnits, int32_t* out);
  // A sewing speed typed in stitches per minute: empty or not IsSignedText
  // gives `classMessage`; it must be above 99 and not above the model's
  // largest speed (`rangeMessage`). *code receives the speed code (the
  // largest speed as 0).
  bool Speed(int control, const std::string& text, int largestSpeed,
             int* code, int classMessage = kMsgPositiveInteger,
             int rangeMessage = kMsgSpeedRange);
  // A whole unsigned number (message 5 when empty or malformed).
  bool Unsigned(int control, const std::string& text, int* out);
  // A whole signed number (message 273 when empty or malformed).
  bool Signed(int control, const std::string& text, int* out);
  // A signed decimal number (message 235 when empty, malformed or ending
  // in "."); `maxDecimals` digits after the point at most, else
  // `decimalsMessage` with `maxDecimals` put in its "%d".
  bool Decimal(int control, const std::string& text, int maxDecimals,
               int decimalsMessage, double* out);
  // The first two steps for a list of fields: every text present, then
  // every text of its class, in the order given.
  struct Typed {
    int control;
    const std::string* text;
    FieldKind kind;
  };
  bool Texts(std::initializer_list<Typed> fields);
  // Range steps of fields whose class was checked: a millimetre value
  // through ValidateMmValue, a speed (above 99, at most the largest),
  // a whole number within [minimum, maximum] (else `message` formatted
  // with the two limits when `withLimits`).
  bool MmRange(int control, const std::string& text, int fieldCode, double minimumUnits,
               double maximumUnits, int32_t* out);
  bool SpeedRange(int control, const std::string& text, int largestSpeed, int* code,
                  int rangeMessage = kMsgSpeedRange);
  bool IntRange(int control, const std::string& text, int minimum, int maximum, int message,
                bool withLimits, int* out);
  // An own failure: shows `message` (already formatted), followed by the
  // field's label where the dialog gives one, and remembers the field.
  bool Fail(int control, const std::string& message);
  bool FailWith(int control, int message);

  bool ok() const { return failed_ == 0; }
  // Control id of the failing field, 0 while none failed.
  int failedField() const { return failed_; }
  void* owner() const { return owner_; }

 private:
  void* owner_;
  int failed_ = 0;
  int rounded_ = 0;  // the confirmation was answered in this press
};

// "%.3f" of a value in 0.001 mm (computed in double, shown in single
// precision as every dialog shows lengths).
std::string FormatMillimetres(int64_t units);
// A speed code shown as stitches per minute (0 shows the largest speed).
int SpeedFromCode(int code, int largestSpeed);
// The code of a speed (the largest speed gives 0).
int CodeFromSpeed(int speed, int largestSpeed);
// The feed-speed combo: entry i shows 50 - i; code 0 and code 50 select
// entry 0.
int FeedComboIndex(int code);
int FeedCodeFromComboIndex(int index);

// Puts numbers into the "%d" (ints) or "%.Nf" (reals) conversions of a
// message text, in order; nothing else is taken as a format, so a bundle
// text is never handed to printf.
std::string FormatMessage(const char* text, std::initializer_list<double> values);
// Shows error-table message n (plain) through the user host and returns
// the box's answer. The owner is the dialog asking; the host stands the box
// over the active window, which is that dialog.
int ShowErrorMessage(void* owner, int message);
int ShowErrorText(void* owner, const std::string& text);
// Shows confirmation n with the given buttons and returns the answer.
int ShowConfirmation(void* owner, int confirmation, int buttons);

// The largest sewing speed of the current model (stitches per minute).
int CurrentModelLargestSpeed();
// The sewing speed a dialog offers: the pattern's, but no more than the
// current model's largest (a pattern made for a faster model).
int OfferedSewingSpeed();

// The label of a dialog's field as the dialog shows it (UI code page), so
// that a refusal names the field it refuses: the dialogs' windows provide
// it (`owner` is the dialog a FieldReader was made for, `control` the
// field's id); empty when the field has no label.
class FieldLabelProvider : public Provider {
 public:
  virtual std::string FieldLabel(void* owner, int control) = 0;
};

class PlaceholderFieldLabelProvider final : public FieldLabelProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  std::string FieldLabel(void*, int) override { return {}; }
};
// The current model's resolution in mm (0.1 when no model is set).
float CurrentModelResolution();

SQ5_PROVIDER(FieldLabelProvider, PlaceholderFieldLabelProvider, "field labels");

}  // namespace sq5
