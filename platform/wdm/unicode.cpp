/*
 * Converts between counted UTF-16 strings, std::u16string and narrow text, and builds names in
 * fixed buffers. Lengths in UnicodeString are bytes, hence the divisions by two before indexing,
 * while FormatNumbered counts characters.
 */
#include "platform/wdm/unicode.h"

namespace sq5::wdm {

UnicodeString ConstString(const char16_t* text) {
  UnicodeString s;
  std::size_t n = 0;
  while (text[n]) ++n;
  s.Length = static_cast<std::uint16_t>(n * 2);
  // Room for the terminator is counted here but not in Length: "COM" gives 6 and 8.
  s.MaximumLength = static_cast<std::uint16_t>(n * 2 + 2);
  s.Buffer = const_cast<char16_t*>(text);
  return s;
}

std::u16string ToU16(const UnicodeString& s) {
  if (!s.Buffer) return {};
  return std::u16string(s.Buffer, s.Length / 2);
}

std::u16string ToU16(const std::string& ascii) {
  std::u16string out;
  for (unsigned char c : ascii) out.push_back(c);
  return out;
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  // Works per UTF-16 unit, so a surrogate pair becomes two question marks.
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::string Narrow(const UnicodeString& s) { return Narrow(ToU16(s)); }

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Folds ASCII letters only; other characters must match exactly.
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

NTSTATUS AppendString(UnicodeString& dst, const UnicodeString& src) {
  if (std::size_t(dst.Length) + src.Length > dst.MaximumLength) return STATUS_BUFFER_TOO_SMALL;
  for (std::size_t i = 0; i < src.Length / 2u; ++i) dst.Buffer[dst.Length / 2 + i] = src.Buffer[i];
  dst.Length = static_cast<std::uint16_t>(dst.Length + src.Length);
  // An exact fit succeeds but leaves no terminator, so readers must go by Length.
  if (dst.Length + 2u <= dst.MaximumLength) dst.Buffer[dst.Length / 2] = 0;
  return STATUS_SUCCESS;
}

NTSTATUS FormatNumbered(char16_t* buffer, std::size_t capacity, const char16_t* prefix,
                        unsigned long number) {
  if (!buffer || capacity == 0) return STATUS_INVALID_PARAMETER;
  std::u16string text = prefix;
  text += ToU16(std::to_string(number));
  std::size_t n = text.size();
  NTSTATUS status = STATUS_SUCCESS;
  if (n + 1 > capacity) {
    // With capacity 5, "COM12" is cut to "COM1", which looks like a valid name; only the status
    // tells them apart.
    n = capacity - 1;
    status = STATUS_BUFFER_OVERFLOW;
  }
  for (std::size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
  return status;
}

}  // namespace sq5::wdm
