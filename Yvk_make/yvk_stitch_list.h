// The stitch list of one button: the passes between the holes (or between the
// fabric and the shank) and the optional shank wrap, in millimetres.
#pragma once

#include "yvk_parameters.h"

#include <cstdint>
#include <vector>

// Control codes carried by a point.
constexpr std::uint8_t kCodeExternalOutput = 0x60;
constexpr std::uint8_t kCodeThreadTrim = 0xE0;
constexpr std::uint8_t kCodeFeed = 0x7E;

// Point kinds.
constexpr std::uint8_t kKindButtonPass = 1;
constexpr std::uint8_t kKindSecondPass = 2;
constexpr std::uint8_t kKindShankWrap = 3;

// Result of BuildStitchList when the parameters give a list that cannot be
// built or stored: a connection type without passes, a negative stitch
// count, counts beyond 16 bits, a wrap area that never reaches its top, or a
// wrap on a connection type that has no base points for it.
constexpr int kYvkRefusedParameters = -4;

struct StitchPoint {
    double X = 0.0;
    double Y = 0.0;
    std::uint8_t move = 0;       // 0 sew point, 1 move point
    std::int8_t codeCount = 0;   // 0 to 4
    std::uint8_t codes[4] = {};
    std::uint8_t side = 0;       // swing side of a wrap point: 0 left, 1 right
    std::uint8_t kind = 0;
    std::int16_t speed = 0;      // filled in by the result writer
};

// Builds the list; returns the number of points, -1 when it cannot be
// allocated, kYvkRefusedParameters when the parameters are refused (the list
// is then empty).
int BuildStitchList(const YvkParameters& parameters, const YvkMachineValues& machine,
                    std::vector<StitchPoint>& list);
