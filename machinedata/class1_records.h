// The record codes of class-1 machine data and the few rules of the machine
// types that its writer and its readers share (machinedata/class1_writer.cpp,
// machinedata/class1_reader.cpp, machinedata/class1.cpp).
#pragma once

#include <cstdint>

#include "app/elements.h"

namespace sq5::class1 {

inline constexpr uint8_t kFn = 0x80;
inline constexpr uint8_t kSectionMark = 0x7D;
inline constexpr uint8_t kFeed = 0x7E;
inline constexpr uint8_t kGroup = 0xE1;
inline constexpr uint8_t kPitch = 0xE2;
inline constexpr uint8_t kClampReverseFlag = 0xE3;
inline constexpr uint8_t kLine = 0xE4;
inline constexpr uint8_t kArc = 0xE5;
inline constexpr uint8_t kPoint = 0xE6;
inline constexpr uint8_t kLeadingOrigin = 0xE7;
inline constexpr uint8_t kPointFlagged = 0xE8;
inline constexpr uint8_t kClampReverseCommand = 0xE9;
inline constexpr uint8_t kOrigin = 0xEB;
inline constexpr uint8_t kCurve = 0xEC;
inline constexpr uint8_t kCurveEnd = 0xED;
inline constexpr uint8_t kEnd = 0xFD;

// The types whose stitch records and coordinates count half units.
inline bool Doubled(int type) { return type >= 9 && type <= 12; }

// Speed codes a reader takes as a speed record after a group: up to 255 for
// type 15; below the first command code (0x20) for the other types.
inline int SpeedCodeBound(int type) { return type == 15 ? 255 : 31; }

inline bool IsFlaggedPoint(const CSewing& e) { return e.kind == kSewPoint && e.noScaleFlag != 0; }

}  // namespace sq5::class1
