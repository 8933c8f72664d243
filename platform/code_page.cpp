// The tables are built once from the C library's CP932 converter, one
// character at a time, and the conversions themselves run over them.
#include "platform/code_page.h"

#include <array>
#include <map>
#include <mutex>
#include <vector>

#include <iconv.h>

namespace sq5 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Shares its value with U+0000, so code that tests for kNone has to let byte 0 through separately.
constexpr char32_t kNone = 0;
// No code: beyond every code of the code page (0xFCFC the highest).
constexpr uint16_t kNoCode = 0xFFFF;

// Decoding indexes single or pair directly by byte; encoding goes through Encode. Several codes
// may decode to one character, but each character keeps a single code, the first one given to
// AddCode.
struct Tables {
  // Single bytes; kNone for lead bytes and bytes that are no character.
  std::array<char32_t, 256> single{};
  // Two-byte characters by (lead, trail), trail 0x40..0xFC.
  std::array<std::array<char32_t, 0xFD - 0x40>, 256> pair{};
  // The code of each character of the basic plane (where the code page's
  // characters are), kNoCode where it has none; characters beyond it in a
  // map.
  std::vector<uint16_t> encode = std::vector<uint16_t>(0x10000, kNoCode);
  std::map<char32_t, uint16_t> encodeBeyond;

  // The code of c, or kNoCode.
  uint16_t Encode(char32_t c) const {
    if (c < encode.size()) return encode[c];
    const auto it = encodeBeyond.find(c);
    return it == encodeBeyond.end() ? kNoCode : it->second;
  }
  // Gives c the code when it has none yet.
  void AddCode(char32_t c, uint16_t code) {
    if (c >= encode.size()) {
      // emplace leaves an existing entry alone, so the first code wins here as it does in the
      // array.
      encodeBeyond.emplace(c, code);
    } else if (encode[c] == kNoCode) {
      encode[c] = code;
    }
  }
};

char32_t DecodeUtf8(std::string_view s, size_t* used);

// Decodes a byte sequence through iconv; kNone when it is no character.
char32_t IconvDecode(iconv_t cd, const unsigned char* bytes, size_t n) {
  // Resets the converter, so that a sequence that failed before cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(bytes[0]),
                static_cast<char>(n > 1 ? bytes[1] : 0)};
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = n;
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)
      || inLeft != 0) {
    return kNone;
  }
  size_t used = 0;
  const std::string_view utf8(out, sizeof out - outLeft);
  const char32_t c = DecodeUtf8(utf8, &used);
  // Accepts exactly one code point: output that is empty or holds a second character does not
  // match the length used.
  return used == utf8.size() ? c : kNone;
}

// The CP932 form that the encoder gives a code point, or 0.
uint16_t IconvEncode(iconv_t cd, char32_t c) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string utf8;
  AppendUtf8(c, &utf8);
  char out[4];
  char* inPtr = utf8.data();
  char* outPtr = out;
  size_t inLeft = utf8.size();
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)
      || inLeft != 0) {
    return 0;
  }
  const size_t n = sizeof out - outLeft;
  if (n == 1) return static_cast<unsigned char>(out[0]);
  if (n == 2) {
    // The lead byte goes into the high half: bytes 0x82 0xA0 become code 0x82A0, the layout
    // Utf8ToCp932 takes apart again.
    return static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                 static_cast<unsigned char>(out[1]));
  }
  return 0;
}

// Single bytes are entered before pairs, so a character that has both forms keeps its one-byte
// code.
void BuildTables(Tables* t) {
  iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
  iconv_t fromUtf8 = iconv_open("CP932", "UTF-8");
  const bool haveIconv = toUtf8 != reinterpret_cast<iconv_t>(-1) &&
                         fromUtf8 != reinterpret_cast<iconv_t>(-1);
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    if (IsCp932LeadByte(byte)) continue;
    if (b < 0x80) {
      t->single[b] = static_cast<char32_t>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      // For example, byte 0xB1 becomes U+FF71.
      t->single[b] = 0xFF61 + (b - 0xA1);  // half-width katakana
    }
  }
  t->single[0x80] = 0x0080;
  t->single[0xA0] = 0xF8F0;
  t->single[0xFD] = 0xF8F1;
  t->single[0xFE] = 0xF8F2;
  t->single[0xFF] = 0xF8F3;
  for (int b = 0; b < 256; ++b) {
    // Byte 0 is a real character although its entry equals kNone.
    if (t->single[b] != kNone || b == 0) {
      t->AddCode(t->single[b], static_cast<uint16_t>(b));
    }
  }
  // Without a converter the pair table stays empty: two-byte characters then decode to U+FFFD,
  // while the single bytes still work.
  if (!haveIconv) return;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      char32_t c = kNone;
      // Computed without iconv. Trail 0x7F is skipped, so later trails move down by one: 0xF07E
      // gives U+E03E and 0xF080 gives U+E03F. The last, 0xF9FC, gives 0xE000 + 9 * 188 + 187 =
      // U+E757.
      if (lead >= 0xF0 && lead <= 0xF9) {
        // User-defined area: 188 code points per lead byte.
        c = 0xE000 + (lead - 0xF0) * 188 + (trail - 0x40 - (trail > 0x7F));
      } else {
        const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                        static_cast<unsigned char>(trail)};
        c = IconvDecode(toUtf8, bytes, 2);
      }
      // Stored before the duplicate test below, so every duplicate code still decodes even though
      // only one is used for encoding.
      t->pair[lead][trail - 0x40] = c;
      if (c == kNone) continue;
      const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      if (t->Encode(c) != kNoCode) continue;
      // The encoder's own choice among duplicates.
      const uint16_t preferred =
          (lead >= 0xF0 && lead <= 0xF9) ? code : IconvEncode(fromUtf8, c);
      // When the encoder has no form for the character, the code it was decoded from is used, so
      // it can still be converted back.
      t->AddCode(c, preferred != 0 ? preferred : code);
    }
  }
  iconv_close(toUtf8);
  iconv_close(fromUtf8);
}

// call_once makes concurrent first callers wait until the tables are complete; after that they are
// only read, so no lock is needed.
const Tables& GetTables() {
  static Tables* tables = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    tables = new Tables();  // lives for the whole process
    BuildTables(tables);
  });
  return *tables;
}

// On failure `used` stays 1, so a caller always moves on and tries again at the next byte. The
// bytes E3 81 82 build up as 0x3, 0xC1 and 0x3042.
char32_t DecodeUtf8(std::string_view s, size_t* used) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  *used = 1;
  if (s.empty()) return kReplacement;
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t c = 0;
  // The smallest value that needs this length; it rejects overlong forms such as C0 80, which
  // would otherwise yield U+0000.
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1; c = b0 & 0x1F; minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2; c = b0 & 0x0F; minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3; c = b0 & 0x07; minimum = 0x10000;
  } else {
    return kReplacement;
  }
  if (s.size() < static_cast<size_t>(extra) + 1) return kReplacement;
  for (int i = 1; i <= extra; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return kReplacement;
  }
  *used = static_cast<size_t>(extra) + 1;
  return c;
}

}  // namespace

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A failed pair uses up only its first byte, so the second is decoded afresh: 0x81 0x20 gives
// U+FFFD and then a space.
char32_t DecodeCp932Char(std::string_view in, size_t* length) {
  const Tables& t = GetTables();
  *length = 1;
  if (in.empty()) return kReplacement;
  const unsigned char b0 = static_cast<unsigned char>(in[0]);
  if (!IsCp932LeadByte(b0)) {
    return (t.single[b0] != kNone || b0 == 0) ? t.single[b0] : kReplacement;
  }
  if (in.size() < 2) return kReplacement;
  const unsigned char b1 = static_cast<unsigned char>(in[1]);
  if (b1 < 0x40 || b1 > 0xFC) return kReplacement;
  const char32_t c = t.pair[b0][b1 - 0x40];
  if (c == kNone) return kReplacement;
  *length = 2;
  return c;
}

bool Cp932ToUtf8(std::string_view in, std::string* out) {
  out->clear();
  // Only an estimate: a two-byte character takes up to three bytes of UTF-8, but a half-width
  // katakana byte also takes three, and then the string grows.
  out->reserve(in.size() * 3 / 2);
  bool exact = true;
  while (!in.empty()) {
    size_t used = 0;
    const char32_t c = DecodeCp932Char(in, &used);
    if (c == kReplacement) exact = false;
    AppendUtf8(c, out);
    in.remove_prefix(used);
  }
  return exact;
}

std::string Cp932ToUtf8(std::string_view in) {
  std::string out;
  Cp932ToUtf8(in, &out);
  return out;
}

bool Utf8ToCp932(std::string_view in, std::string* out) {
  const Tables& t = GetTables();
  out->clear();
  out->reserve(in.size());
  bool exact = true;
  while (!in.empty()) {
    // A run of ASCII characters, each its own code, in one piece.
    size_t ascii = 0;
    while (ascii < in.size() && static_cast<unsigned char>(in[ascii]) < 0x80) ++ascii;
    if (ascii != 0) {
      out->append(in.data(), ascii);
      in.remove_prefix(ascii);
      continue;
    }
    size_t used = 0;
    const char32_t c = DecodeUtf8(in, &used);
    in.remove_prefix(used);
    // Invalid UTF-8 arrives here as U+FFFD, one rejected byte at a time, so a cut-off E3 81 gives
    // two question marks.
    const uint16_t code = t.Encode(c);
    if (code == kNoCode) {
      out->push_back('?');
      exact = false;
      continue;
    }
    if (code > 0xFF) out->push_back(static_cast<char>(code >> 8));
    out->push_back(static_cast<char>(code & 0xFF));
  }
  return exact;
}

std::string Utf8ToCp932(std::string_view in) {
  std::string out;
  Utf8ToCp932(in, &out);
  return out;
}

// Walks from the front because a trail byte can have the value of a lead byte, so the bytes at the
// cut alone do not show where a character starts. With 82 A0 82 A2 and a limit of 3, the second
// character would end at 4, so 2 bytes are kept.
std::string_view TruncateCp932(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t i = 0;
  while (i < maxBytes) {
    const size_t step =
        IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return text.substr(0, i);
}

}  // namespace sq5
