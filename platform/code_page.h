// Conversion between the Windows Japanese code page 932 (Shift-JIS with the
// NEC and IBM extensions and the user-defined area) and UTF-8.
//
// Decoding follows the Windows table: 0x5C is the backslash and 0x7E the
// tilde; 0x80 and 0xA0 and 0xFD to 0xFF decode to U+0080, U+F8F0 and U+F8F1
// to U+F8F3; 0xF040 to 0xF9FC is the private-use area U+E000 to U+E757.
// Encoding prefers, as Windows does, the NEC row 13 form over the IBM form
// of a duplicated character and the IBM form over the NEC-selected IBM form.
#pragma once

#include <string>
#include <string_view>

namespace sq5 {

// First byte of a two-byte character.
inline bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Converts CP932 bytes to UTF-8. Bytes that form no character become
// U+FFFD; the result is false when that happened.
bool Cp932ToUtf8(std::string_view in, std::string* out);
std::string Cp932ToUtf8(std::string_view in);

// Converts UTF-8 to CP932. Characters without a CP932 form and invalid UTF-8
// become '?'; the result is false when that happened.
bool Utf8ToCp932(std::string_view in, std::string* out);
std::string Utf8ToCp932(std::string_view in);

// Cuts a CP932 text to at most `maxBytes` bytes without splitting a
// two-byte character.
std::string_view TruncateCp932(std::string_view text, size_t maxBytes);

// Decodes one CP932 character at the front of `in`; returns its code point
// (U+FFFD for a byte that forms none) and sets `length` to the bytes used.
char32_t DecodeCp932Char(std::string_view in, size_t* length);

// Appends the UTF-8 form of code point c.
void AppendUtf8(char32_t c, std::string* out);

}  // namespace sq5
