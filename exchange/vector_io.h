// Byte-level helpers of the vector files: little-endian fields, the 3-byte
// needle and command records and a bounded reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/elements.h"

namespace sq5::vec {

struct P {
  int64_t x = 0, y = 0;
  bool operator==(const P&) const = default;
};

using Record = std::array<uint8_t, 3>;

struct Bytes {
  std::string bytes;
  void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void I32(int64_t v) { U32(static_cast<uint32_t>(static_cast<int32_t>(v))); }
  void Text(const char* t) { bytes += t; }
};

// Little-endian fields of a byte span; reads outside give false.
class Span {
 public:
  explicit Span(const std::string& bytes) : bytes_(bytes) {}
  bool Has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  uint8_t U8(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }
  uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  const std::string& bytes_;
};

// A move of (dx, dy) in 0.025 mm, each within -512..511.
inline Record MoveRecord(int dx, int dy, bool drop, bool vertex) {
  return Record{static_cast<uint8_t>((drop ? 0x20 : 0) | (vertex ? 0x10 : 0) | (dx & 3) << 2 | (dy & 3)),
                static_cast<uint8_t>(static_cast<int8_t>(dx >> 2)),
                static_cast<uint8_t>(static_cast<int8_t>(dy >> 2))};
}

// The signed 10-bit value of a record: byte 2 x 4 + bits 0-1 of byte 0.
inline int TenBit(const Record& r) { return static_cast<int8_t>(r[2]) * 4 + (r[0] & 3); }

// The command record of a command kind with its code.
Record CommandRecord(const CMachine& c, int code);
// Fills a command from a record of its code (kind already set).
void CommandFromRecord(const Record& r, CMachine* c);

}  // namespace sq5::vec
