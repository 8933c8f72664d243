// Rounding, tolerant comparisons and the numeric text checks.
#include "app/helpers.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/c_number.h"

namespace {

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
int TruncateToInt(double x) {
  // NaN fails both range comparisons below, so without this line it would reach the cast, where
  // its conversion is undefined.
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Shared state machine of the decimal checks; `signs` lets '+' and '-' lead.
int CheckDecimal(const char* text, int count, bool signs) {
  // Blanks are accepted only in the lead state, so " 1.5" passes while "1.5 " and "1.2.3" fail. No
  // digit is required: blanks alone, "." and, with signs allowed, "+" pass too.
  enum { kLead, kInteger, kFraction } state = kLead;
  for (int i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (state) {
      case kLead:
        if (IsBlank(c)) break;
        if (c == '.') { state = kFraction; break; }
        if (IsDigit(c) || (signs && (c == '+' || c == '-'))) {
          state = kInteger;
          break;
        }
        return 0;
      case kInteger:
        if (IsDigit(c)) break;
        if (c == '.') { state = kFraction; break; }
        return 0;
      case kFraction:
        if (!IsDigit(c)) return 0;
        break;
    }
  }
  return 1;
}

// Unsigned and signed whole numbers: blanks, then (sign or) digits.
int CheckWhole(const char* text, int count, bool signs) {
  // A sign switches to the digit state like a digit does, so "-5" passes, "--5" fails and a lone
  // "-" passes when signs are allowed.
  bool inDigits = false;
  for (int i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (inDigits) {
      if (!IsDigit(c)) return 0;
    } else if (IsBlank(c)) {
      continue;
    } else if (IsDigit(c) || (signs && (c == '+' || c == '-'))) {
      inDigits = true;
    } else {
      return 0;
    }
  }
  return 1;
}

}  // namespace

int RoundHalfAway(double x) {
  // The half is added away from zero before truncation: 2.5 gives 3, -2.5 gives -3, and 0 becomes
  // -0.5, which truncates to 0.
  return x > 0 ? TruncateToInt(x + 0.5) : TruncateToInt(x - 0.5);
}

int TruncateTolerant(double x) {
  // The tolerance lifts a value that fell just short of a whole number: 2.9999999 gives 3, while
  // 2.9 still gives 2.
  if (x > 0) return TruncateToInt(x + kHelperTolerance);
  if (x < 0) return TruncateToInt(x - kHelperTolerance);
  return 0;
}

int TruncateTolerant2(double x) { return TruncateTolerant(x); }

int CompareWithTolerance(double a, double b) {
  const double d = a - b;
  // The comparison is strict, so a difference equal to the tolerance already counts as unequal.
  if (std::fabs(d) < kHelperTolerance) return 0;
  return d > 0 ? 1 : -1;
}

int IsNearZero(double x) { return std::fabs(x) < kHelperTolerance ? 1 : 0; }

int IsUnsignedText(const char* text, int count) {
  return CheckWhole(text, count, false);
}

int IsSignedText(const char* text, int count) {
  return CheckWhole(text, count, true);
}

int IsDecimalText(const char* text, int count) {
  return CheckDecimal(text, count, false);
}

int ParseDecimalText(const char* text, int count) {
  return CheckDecimal(text, count, true);
}

int IsIntegerText(const char* text, int length) {
  if (text == nullptr || length < 0) return 0;
  // A given length is only an upper bound, because strnlen stops earlier at a terminator.
  size_t end = length == 0 ? std::strlen(text)
                           : strnlen(text, static_cast<size_t>(length));
  size_t begin = 0;
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  // Empty or all-blank text is refused here, unlike in the count-based checks above.
  if (begin == end) return 0;
  // What strtol would consume: leading white space, one sign, digits.
  size_t i = begin;
  while (i < end && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
  if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits = i;
  while (i < end && IsDigit(static_cast<unsigned char>(text[i]))) ++i;
  // Needs at least one digit and nothing after the digits, so "+" and "12 3" both give 0.
  return (i > digits && i == end) ? 1 : 0;
}

double ParseFixedNumber(char* buffer, const char* source, int n) {
  if (n < 0) n = 0;
  // The copy doesn't stop at a terminator, so source must have n readable bytes.
  std::memcpy(buffer, source, static_cast<size_t>(n));
  buffer[n] = '\0';
  return sq5::AtofC(buffer);
}

int ParseByteValue(const char* text, int defaultValue) {
  if (text == nullptr || text[0] == '\0') return defaultValue;
  const size_t length = std::strlen(text);
  // The length is tested first, so the cast to int cannot overflow.
  if (length > INT_MAX ||
      !ParseDecimalText(text, static_cast<int>(length))) {
    return 255;
  }
  const long value = sq5::AtolC(text);
  // Values on either side of the range give 255, so a negative one does not become 0.
  if (value < 0 || value > 255) return 255;
  return static_cast<int>(value);
}

int CheckAreaCornersForResolution(int64_t x1, int64_t y1, int64_t x2,
                                  int64_t y2, float resolutionMm) {
  const float extentMm = resolutionMm * 1048575.0f;
  // For a resolution of 0.001 mm the limit is 1048575; RoundHalfAway caps it at INT_MAX.
  const int64_t limit = RoundHalfAway(static_cast<double>(extentMm) * 1000.0);
  const auto outside = [limit](int64_t v) { return v > limit || v < -limit; };
  // The first failing value decides the result. Passing all four tests also bounds the
  // coordinates, so the subtractions below cannot overflow.
  if (outside(x1)) return 1;
  if (outside(y1)) return 2;
  if (outside(x2)) return 3;
  if (outside(y2)) return 4;
  // The first corner must lie strictly left of and above the second, with y growing upward; an
  // area of zero width or height is refused.
  if (x1 >= x2) return 1;
  if (y1 <= y2) return 2;
  if (x2 - x1 > 2 * limit) return 3;
  if (y1 - y2 > 2 * limit) return 2;
  return 0;
}
