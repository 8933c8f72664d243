/*
 * Turns a machine command into its 3-byte record and back. Byte 0 has bit 7 set and lends its low
 * four bits to small values, byte 1 is the code and byte 2 the main value. Both functions switch
 * on the code, so a change to one case has to be mirrored in the other.
 */
#include "exchange/vector_io.h"


namespace sq5::vec {

namespace {

// Takes -512 to 511. For -3 the low bits are 1 and the high byte is -1, which TenBit reads as -1 x
// 4 + 1 = -3.
Record TenBitRecord(int code, int value, int extra) {
  return Record{static_cast<uint8_t>(0x80 | extra | (value & 3)), static_cast<uint8_t>(code),
                static_cast<uint8_t>(static_cast<int8_t>(value >> 2))};
}

}  // namespace

Record CommandRecord(const CMachine& c, int code) {
  const int p1 = c.parameter1;
  auto byte2 = [&](int v) {
    return Record{0x80, static_cast<uint8_t>(code), static_cast<uint8_t>(v)};
  };
  switch (code) {
    case 3:
      return Record{static_cast<uint8_t>(0x80 | (p1 & 3) | (c.parameter2 & 3) << 2), 3, 0};
    case 6: case 7: case 8: case 9: case 14: case 19: case 21: case 25:
      return byte2(p1);
    case 15: case 23: case 24: case 26: case 30:
      return TenBitRecord(code, p1, 0);
    case 18:
      return byte2(c.kind == kCmdKnifeCorner ? 1 : 0);
    case 20:
      // Stored in hundreds: 2550 is written as 25 and comes back as 2500.
      return byte2(p1 / 100);
    case 27:
      return Record{static_cast<uint8_t>(0x80 | (p1 & 3) << 2), 27, 0};
    case 28:
      return byte2(static_cast<int>(c.fourthValue));
    case 29:
      return TenBitRecord(code, p1, static_cast<int>(c.parameter2 & 3) << 2);
    default:
      return byte2(0);
  }
}

void CommandFromRecord(const Record& r, CMachine* c) {
  const int code = r[1];
  switch (code) {
    case 3:
      c->parameter1 = r[0] & 3;
      c->parameter2 = (r[0] >> 2) & 3;
      break;
    case 6: case 7: case 8: case 9: case 14: case 19: case 21:
      c->parameter1 = r[2];
      break;
    case 25:
      // Signed, unlike its neighbours: byte 251 comes back as -5.
      c->parameter1 = static_cast<int8_t>(r[2]);
      break;
    case 15: case 23: case 24: case 26: case 30:
      c->parameter1 = TenBit(r);
      break;
    case 20:
      c->parameter1 = r[2] * 100;
      break;
    case 27:
      c->parameter1 = (r[0] >> 2) & 3;
      break;
    case 28:
      c->fourthValue = r[2];
      break;
    case 29:
      c->parameter1 = TenBit(r);
      c->parameter2 = (r[0] >> 2) & 3;
      break;
    default:
      break;
  }
}

}  // namespace sq5::vec
