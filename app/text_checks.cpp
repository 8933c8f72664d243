// The numeric text checks and the number field parsers.
#include "app/text_checks.h"

#include <climits>
#include <cstring>

#include "platform/c_number.h"

namespace {

// Decides whether typed text is a number, and converts short fields. CheckWhole and CheckDecimal
// scan exactly the given count of bytes for the four thin checks above them in the interface,
// which differ in whether a sign or a point is allowed. IsIntegerText is stricter and works on its
// own, and ParseByteValue runs ParseDecimalText, which only checks, before it converts.
bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Shared state machine of the decimal checks; `signs` lets '+' and '-' lead.
int CheckDecimal(const char* text, int count, bool signs) {
  // The state only moves forward, so a blank, sign or second point after the number has begun is
  // refused: " -4.5" passes with signs allowed, "4.5.1" and "1 2" do not.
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
  // Reaching the end passes in any state, so blanks alone or a single "." are accepted too.
  return 1;
}

// Unsigned and signed whole numbers: blanks, then (sign or) digits.
int CheckWhole(const char* text, int count, bool signs) {
  bool inDigits = false;
  for (int i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (inDigits) {
      // Once a digit or sign has been seen only digits may follow: " 12" passes, "12 " fails.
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
  // A positive length is an upper bound, as strnlen stops at an earlier terminator.
  size_t end = length == 0 ? std::strlen(text)
                           : strnlen(text, static_cast<size_t>(length));
  size_t begin = 0;
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  if (begin == end) return 0;
  // What strtol would consume: leading white space, one sign, digits.
  size_t i = begin;
  while (i < end && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
  if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits = i;
  while (i < end && IsDigit(static_cast<unsigned char>(text[i]))) ++i;
  // Needs at least one digit and nothing left over: " +7 " passes, "+" and "12a" fail.
  return (i > digits && i == end) ? 1 : 0;
}

double ParseFixedNumber(char* buffer, const char* source, int n) {
  // A negative count would turn into a huge size in the memcpy below.
  if (n < 0) n = 0;
  // Copies n bytes without stopping at a terminator, so source must have that many readable.
  std::memcpy(buffer, source, static_cast<size_t>(n));
  buffer[n] = '\0';
  return sq5::AtofC(buffer);
}

int ParseByteValue(const char* text, int defaultValue) {
  if (text == nullptr || text[0] == '\0') return defaultValue;
  const size_t length = std::strlen(text);
  // The length is tested before it is narrowed to int for the check.
  if (length > INT_MAX ||
      !ParseDecimalText(text, static_cast<int>(length))) {
    return 255;
  }
  const long value = sq5::AtolC(text);
  // Malformed and out-of-range text share one result: "1x", "-3" and "300" all give 255, while the
  // default is kept for null or empty text.
  if (value < 0 || value > 255) return 255;
  return static_cast<int>(value);
}
