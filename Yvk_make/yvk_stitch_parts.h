// The steps of the stitch-list generation: geometry, pass descriptors and the
// emitters that turn them into list entries.
#pragma once

#include "yvk_stitch_list.h"

#include <cstdint>
#include <vector>

struct YvkPoint {
    double X = 0.0;
    double Y = 0.0;
};

struct PassDescriptor {
    YvkPoint P[3];
    int holeCount = 0;        // 2 or 3; anything else: the pass is absent
    int stitchCount = 0;      // stitches of a two-point pass, rounds of a three-point one
    int pointCount = 0;       // list entries the pass needs
    int leadingCount = 0;
    int trailingFlag = 0;     // 2: one trailing point on the end point
    int startIndex = 0;
    int endIndex = 0;
    int startCodeCount = 0;
    std::uint8_t startCodes[4] = {};
    int endCodeCount = 0;
    std::uint8_t endCodes[4] = {};
    std::uint8_t kind = 0;
};

struct WrapDescriptor {
    bool on = false;
    YvkPoint L0, L1;
    double startHeight = 0.0;
    double swingX[2] = {};
    double height[3] = {};
    double pitch[3] = {};
    int pointCount = 0;
    int leadInCount = 0;
    int leadOutCount = 0;
    std::uint8_t endCode = 0;
    std::uint8_t kind = 0;
};

// One row per connection type: A0, A1, A2, B0, B1, oddA, oddB, joined.
struct ConnectionRow {
    std::int8_t A0, A1, A2, B0, B1, oddA, oddB, joined;
};
const ConnectionRow& ConnectionTable(int type, bool shankWidthZero);

// The list being filled; writes beyond its end are dropped and noted.
struct StitchListWriter {
    std::vector<StitchPoint>& points;
    bool overflowed = false;
};

constexpr int kMaxListCount = 32767;  // the 16-bit counts of the descriptors

bool IsNonZero(double value);
int CompareTolerant(double a, double b);
int AdjustStitchParity(std::int16_t n, bool odd);

void ComputeFourHoles(const YvkParameters& s, YvkPoint hole[4]);
void ComputeTwoHoles(const YvkParameters& s, YvkPoint point[2]);
void ComputeThreeHoles(const YvkParameters& s, YvkPoint point[3]);
// Returns the number of points (2 when the shank width is 0, else 3).
int ComputeShankPoints(const YvkParameters& s, YvkPoint point[3]);
// False for connection types that have no base points for the wrap.
bool ComputeWrapBase(const YvkParameters& s, YvkPoint& L0, YvkPoint& L1);

// Builders return 1, or kYvkRefusedParameters.
int BuildFourHolePasses(const YvkParameters& s, bool wrapOn, PassDescriptor& a, PassDescriptor& b);
int BuildTwoHolePass(const YvkParameters& s, PassDescriptor& a);
int BuildThreeHolePass(const YvkParameters& s, PassDescriptor& a);
int BuildShankPasses(const YvkParameters& s, bool wrapOn, PassDescriptor& a, PassDescriptor& b);
int BuildWrapDescriptor(const YvkParameters& s, bool wrapOn, WrapDescriptor& wrap);
// Points of the zigzag and its lead-out, or -1 when an area is refused.
int CountWrapPoints(const WrapDescriptor& wrap);
int BuildDescriptors(const YvkParameters& s, PassDescriptor& a, PassDescriptor& b,
                     WrapDescriptor& wrap);

int EmitPass(const PassDescriptor& pass, StitchListWriter& list, int index);
int EmitTwoHoleStitches(const PassDescriptor& pass, StitchListWriter& list, int index);
int EmitThreeHoleStitches(const PassDescriptor& pass, StitchListWriter& list, int index);
int EmitWrap(const WrapDescriptor& wrap, StitchListWriter& list, int index);
int EmitWrapStitches(const WrapDescriptor& wrap, StitchListWriter& list, int index);
