// Counted wide strings of the kernel stand-in (UTF-16, not terminated unless
// the owner says so) and small helpers to make and compare them.
#pragma once

#include "platform/wdm/ntstatus.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sq5::wdm {

struct UnicodeString {
  std::uint16_t Length = 0;         // bytes in use
  std::uint16_t MaximumLength = 0;  // bytes of Buffer
  char16_t* Buffer = nullptr;
};

// A string over a constant (not owned).
UnicodeString ConstString(const char16_t* text);
std::u16string ToU16(const UnicodeString& s);
std::u16string ToU16(const std::string& ascii);
std::string Narrow(const UnicodeString& s);
std::string Narrow(const std::u16string& s);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);
// Appends src to dst within dst's MaximumLength; STATUS_BUFFER_TOO_SMALL
// when it does not fit (dst unchanged).
NTSTATUS AppendString(UnicodeString& dst, const UnicodeString& src);
// Formats prefix + decimal number into a buffer of `capacity` characters
// including the terminating zero; STATUS_BUFFER_OVERFLOW when it does not
// fit (the buffer then holds a terminated, cut text).
NTSTATUS FormatNumbered(char16_t* buffer, std::size_t capacity, const char16_t* prefix,
                        unsigned long number);

}  // namespace sq5::wdm
