#include "platform/c_number.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace sq5 {
namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

double AtofC(const char* text) {
  if (text == nullptr) return 0.0;
  while (IsCSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  if (*text == '+' || *text == '-') return 0.0;  // from_chars takes a '-'
  double value = 0.0;
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  // Out of range: from_chars leaves the value alone; atof gives HUGE_VAL
  // or a denormal/zero. Recompute the sign of an overflow.
  if (result.ec == std::errc::result_out_of_range) {
    // Decide overflow versus underflow by the exponent's sign or size.
    const char* e = text;
    while (e < result.ptr && *e != 'e' && *e != 'E') ++e;
    const bool underflow = e < result.ptr && e + 1 < result.ptr && e[1] == '-';
    value = underflow ? 0.0 : __builtin_huge_val();
  }
  return negative ? -value : value;
}

long AtolC(const char* text) {
  if (text == nullptr) return 0;
  while (IsCSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const int digit = *text - '0';
    if (negative) {
      if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
      value = value * 10 - digit;
    } else {
      if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
      value = value * 10 + digit;
    }
  }
  return value;
}

int AtoiC(const char* text) {
  const long value = AtolC(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace sq5
