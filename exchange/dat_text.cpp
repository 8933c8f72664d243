/*
 * Splits a DAT text into word letters, numbers, comments, mark lines and block numbers, working on
 * the caller's DatText cursor. ReadDatWordLetter is the base: it passes over filler and leaves the
 * letter unread, so the caller can pick the reader for it, and ReadDatNumber checks that letter
 * again before taking it. ClassifyDatCode and the two skipping functions build on these. Results
 * that outlast a call go into g_DatState, so its block number must be cleared before a new text,
 * or the first N word is compared with the previous text's last one.
 */
#include "exchange/dat_text.h"

#include <cmath>
#include <cstring>

#include "app/message_ids.h"
#include "machinedata/conversion_state.h"
#include "platform/state_reset.h"

DatState g_DatState;

namespace {
// Unlike ResetDatState, this reset also puts fileFormat back to 410.
const sq5::StateReset kDatStateReset("exchange/dat state", sq5::kStateOrderExchange,
                                     [] { g_DatState = DatState{}; });
}  // namespace

void ResetDatState() {
  ResetConversionState(0);
  const int format = g_DatState.fileFormat;
  g_DatState = DatState{};
  g_DatState.fileFormat = format;
}

void SetDatCode(int cell, const char* code) {
  // Exactly three bytes are copied, so code needs at least three characters; cell must be 0 to 2.
  std::memcpy(g_DatState.elementCode[cell], code, 3);
  g_DatState.elementCode[cell][3] = 0;
}

bool DatCodeIs(int cell, const char* code) {
  return std::memcmp(g_DatState.elementCode[cell], code, 3) == 0;
}

int DatToInt(double value) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. Callers that want rounding add the
  // half themselves.
  return static_cast<int>(value);
}

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// The value of the kept characters: sign, digits, one point; the
// conversion stops at the first character that does not fit ("1-2" is 1).
double ConvertNumber(const std::string& s) {
  size_t i = 0;
  double sign = 1.0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') sign = -1.0;
    ++i;
  }
  double value = 0.0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10.0 + (s[i] - '0');
  // For "-12.5" the whole part is 12, the 5 adds 5 x 0.1, and the sign makes it -12.5. A lone
  // point or sign gives 0.
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      value += (s[i] - '0') * scale;
      scale /= 10.0;
    }
  }
  return sign * value;
}

}  // namespace

int SkipDatComment(DatText& text) {
  if (text.Peek() != '(') return 0;
  text.Get();
  const std::string& s = text.Text();
  size_t lastClose = std::string::npos;
  for (size_t i = text.Tell(); i < s.size(); ++i) {
    const char c = s[i];
    // A comment runs to the last ')' before the CR, or before a '(' that follows a ')'. In
    // "(a)b)X1" and a CR, reading resumes at X. A '(' before the first ')' is part of the comment.
    if (c == '\r' || (c == '(' && lastClose != std::string::npos)) {
      if (lastClose == std::string::npos) return 0;
      text.Seek(lastClose + 1);
      return 1;
    }
    if (c == ')') lastClose = i;
  }
  return 0;  // the comment reaches the end of the text
}

int ReadDatWordLetter(DatText& text, int* letter) {
  for (;;) {
    const int c = text.Peek();
    if (c < 0) return 0;
    if (c == '\r' || IsBlank(c)) {
      text.Get();
      continue;
    }
    if (c == '(') {
      if (!SkipDatComment(text)) return 0;
      continue;
    }
    if ((c >= 'A' && c <= 'Z') || c == '\n' || c == '%') {
      *letter = c;
      return 1;
    }
    return 0;
  }
}

int NextDatGroupLetter(DatText& text, int* letter) {
  if (!ReadDatWordLetter(text, letter)) return -1;
  return *letter == 'G' || *letter == 'M' || *letter == '\n' ? 0 : 1;
}

int ReadDatNumber(DatText& text, DatNumber* number, int letter) {
  int found = 0;
  // On another letter the word stays unread, but the filler before it has been taken.
  if (!ReadDatWordLetter(text, &found) || found != letter) return 0;
  text.Get();
  *number = DatNumber{};
  int signs = 0;
  int length = 0;
  for (;;) {
    const int c = text.Peek();
    if (IsBlank(c)) {
      text.Get();
      continue;
    }
    if (c == '.') {
      if (number->point) break;  // a second point ends the number
      number->point = true;
    } else if (c == '+' || c == '-') {
      // A sign is accepted at any place, but only once.
      if (++signs > 1) return 0;
    } else if (!(c >= '0' && c <= '9')) {
      break;
    }
    text.Get();
    ++length;
    // Characters past the twentieth still count in length but no longer affect the value.
    if (number->text.size() < 20) number->text.push_back(static_cast<char>(c));
  }
  if (length == 0) return 0;
  number->length = length;
  number->value = ConvertNumber(number->text);
  return length;
}

int ReadDatMarkLine(DatText& text) {
  if (text.AtEnd()) return 0;
  const std::string& s = text.Text();
  int marks = 0;
  bool other = false;
  size_t i = text.Tell();
  for (; i < s.size() && s[i] != '\n'; ++i) {
    if (s[i] == '%') ++marks;
    else if (!IsBlank(s[i]) && s[i] != '\r') other = true;
  }
  // Exactly one '%' with only blanks and CR around it makes a mark line; the cursor has not moved
  // yet, so any other line stays unread.
  if (marks != 1 || other) return 2;
  text.Seek(i + 1);
  g_DatState.programMarkRead = 1;
  return 1;
}

void SkipDatLine(DatText& text) {
  for (int c = text.Get(); c >= 0 && c != '\n'; c = text.Get()) {
  }
}

int CheckDatBlockNumber(DatText& text) {
  g_DatState.sameBlock = g_DatState.motionInLine = g_DatState.commandInLine = 0;
  g_DatState.pitchInLine = g_DatState.unitInLine = g_DatState.modeInLine = 0;
  while (IsBlank(text.Peek())) text.Get();
  // Only blanks may stand before the N; a comment there fails, since the byte is tested directly.
  if (text.Peek() != 'N') {
    g_DataErrorCode = sq5::kMsgNotStandardFormat;
    return 0;
  }
  DatNumber n;
  const int length = ReadDatNumber(text, &n, 'N');
  // Length counts characters, so leading zeros, a sign or a point use up the five as well.
  if (length < 1 || length > 5) {
    g_DataErrorCode = sq5::kMsgNWordDigits;
    return 0;
  }
  const int value = DatToInt(n.value > 0 ? n.value + 0.5 : n.value - 0.5);
  // Numbers must rise strictly but may leave gaps: after N00010, N00020 passes and a second N00010
  // fails. Starting from 0, N00000 fails too.
  if (value <= g_DatState.lastBlockNumber) {
    g_DataErrorCode = sq5::kMsgNWord;
    return 0;
  }
  g_DatState.lastBlockNumber = value;
  return 1;
}

int DatCodeClassOf(int letter, int n) {
  if (letter == 'G') {
    switch (n) {
      case 0: return kDatKnown | kDatMovement | kDatFeedLike;
      case 1: case 2: case 3: case 26: return kDatKnown | kDatMovement;
      case 4: case 36: case 38: case 39: return kDatKnown | kDatCommand | kDatXParameter;
      case 68: case 69: return kDatKnown | kDatXParameter;
      case 70: case 71: case 90: case 91: return kDatKnown;
      default: return 0;
    }
  }
  // Any letter other than G is looked up as an M code.
  switch (n) {
    case 2: case 20: case 24: return kDatKnown | kDatCommand;
    case 22: return kDatKnown;
    case 25: case 26: return kDatKnown | kDatMovement;
    case 27: case 28: return kDatKnown | kDatMovement | kDatFeedLike;
    case 60: case 65: case 70: return kDatKnown | kDatXParameter;
    case 61: case 75: return kDatKnown | kDatCommand | kDatXParameter;
    case 64: return kDatKnown | kDatCommand;
    case 66: case 67: case 68: case 69: case 71: case 72: case 73: case 74:
      return kDatKnown | kDatCommand | kDatXParameter;
    default: return 0;
  }
}

int ClassifyDatCode(DatText& text, int letter) {
  DatNumber n;
  const int length = ReadDatNumber(text, &n, letter);
  if (length < 1 || length > 2) return -1;
  const int number = DatToInt(n.value);
  g_DatState.lastCodeNumber = number;
  // Set as soon as the code is classified, even if the caller then seeks back and leaves M24
  // unread.
  if (letter == 'M' && number == 24) g_DatState.tableSectionSeen = 1;
  return DatCodeClassOf(letter, number);
}

int SkipToKnownDatCode(DatText& text, int stopAtBlockEnd, bool* crossedBlock, bool* crossedMark) {
  for (;;) {
    int letter = 0;
    if (!ReadDatWordLetter(text, &letter)) return 0;
    if (letter == '\n') {
      if (stopAtBlockEnd) return 1;
      text.Get();
      g_DatState.sameBlock = 0;
      // The flags are only ever set to true here, so the caller must clear them beforehand.
      if (crossedBlock != nullptr) *crossedBlock = true;
      // Several mark lines may follow one another; the first other line must open with a valid N
      // word.
      for (;;) {
        const int line = ReadDatMarkLine(text);
        if (line == 0) return 0;
        if (line == 1) {
          if (crossedMark != nullptr) *crossedMark = true;
          continue;
        }
        break;
      }
      if (!CheckDatBlockNumber(text)) return 0;
      continue;
    }
    if (letter == '%') return 0;
    if (letter == 'G' || letter == 'M') {
      // Classifying takes the code word, so the position is kept to hand a known code back unread.
      const size_t at = text.Tell();
      const int cls = ClassifyDatCode(text, letter);
      if (cls < 0) return 0;
      if (cls & kDatKnown) {
        text.Seek(at);
        return 1;
      }
      // Only the unknown code itself has been taken; its words are passed over by the number read
      // below.
      continue;
    }
    DatNumber n;
    if (!ReadDatNumber(text, &n, letter)) return 0;
  }
}

int SkipDatParameterWords(DatText& text, int stopAtLineEnd) {
  for (;;) {
    int letter = 0;
    if (!ReadDatWordLetter(text, &letter)) return -1;
    if (letter == 'G' || letter == 'M') return 0;
    if (letter == '\n') {
      if (stopAtLineEnd) return 0;
      text.Get();
      // The next block's N word is then passed over like any other word, so its number is not
      // checked and the per-line flags stay as they were.
      continue;
    }
    if (letter == '%') return -1;
    DatNumber n;
    if (!ReadDatNumber(text, &n, letter)) return -1;
  }
}
