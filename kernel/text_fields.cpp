// Blank trimming and fixed-width integer fields for the dialogs' number fields.
#include "kernel/text_fields.h"

#include "platform/c_number.h"

namespace {

// Length of text limited to its first `length` characters (0: all of it).
int LimitedLength(const char* text, int length) {
  int n = 0;
  while (text[n] != '\0' && (length == 0 || n < length)) ++n;
  return n;
}

}  // namespace

int TrimSpaces(char* out, const char* text, int length, int mode) {
  out[0] = '\0';
  if (text == nullptr || text[0] == '\0' || length < 0) return 0;
  const int n = LimitedLength(text, length);
  int first = 0;
  while (first < n && text[first] == ' ') ++first;
  if (first == n) return 0;  // all blanks
  if (mode < 0 || mode > 4) return n;
  int last = n - 1;
  while (last > first && text[last] == ' ') --last;
  int w = 0;
  auto copy = [&](int from, int to, bool dropBlanks) {
    for (int i = from; i < to; ++i) {
      if (dropBlanks && text[i] == ' ') continue;
      out[w++] = text[i];
    }
  };
  switch (mode) {
    case 0: copy(first, last + 1, false); break;
    case 1: copy(first, n, false); break;
    case 2: copy(0, last + 1, false); break;
    case 3:
      copy(0, first, false);
      copy(first, last + 1, true);
      copy(last + 1, n, false);
      break;
    default: copy(0, n, true); break;  // mode 4
  }
  out[w] = '\0';
  return w;
}

int ParseFixedInteger(char* buffer, const char* field, int n) {
  if (n < 0) n = 0;
  // A field that ends early (a terminator inside it) is copied up to there.
  int i = 0;
  for (; i < n && field[i] != '\0'; ++i) buffer[i] = field[i];
  buffer[i] = '\0';
  return sq5::AtoiC(buffer);  // saturates instead of overflowing
}
