// Point types, shape kinds, point codes, result codes, limits and constants
// shared by every function of the geometry and needle-drop kernel.
//
// Conventions in short:
//  - Points are machine units (resolution steps), int32 on both axes.
//  - A point list in relative form ("RelPointList") holds the absolute start
//    in element 0 and the move from the previous position in every later
//    element.
//  - Needle-drop generators write moves only: output element 0 is the move
//    from the shape's start to the first needle point.
//  - Every fallible function returns a KernelResult (0 on success).
#pragma once

#include <cstdint>

struct IntPoint {
  int32_t x;
  int32_t y;
};

struct RealPoint {
  double x;
  double y;
};

inline bool operator==(const IntPoint& a, const IntPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const IntPoint& a, const IntPoint& b) { return !(a == b); }

// A counted point list in relative form (element 0 absolute, then moves).
// The kernel's functions take the count and the array as two arguments; this
// pair is a convenience for code that carries both together.
struct RelPointList {
  int count;
  IntPoint* points;
};

// One entry of a compound curve's segment list. Segment 0's count includes the
// curve's start point; every later segment's count excludes its first point
// (the previous segment's last point).
struct ShapeSegment {
  int32_t kind;   // ShapeSegmentKind: 1 polyline, 3 chain of three-point arcs, 5 spline
  int32_t count;
};

// Shape kinds the kernel dispatches on (stored by the element as a byte).
enum ShapeKind : int {
  kShapePolyline = 1,
  kShapeCircle = 2,
  kShapeArc = 3,
  kShapePolygon = 4,
  kShapeOpenSpline = 5,
  kShapeClosedSpline = 6,
  kShapeOpenCompound = 7,
  kShapeClosedCompound = 8,
};

// Kinds allowed inside a compound curve's segment list.
enum ShapeSegmentKind : int {
  kSegmentPolyline = 1,
  kSegmentArc = 3,
  kSegmentSpline = 5,
};

// One int per output move of the needle-drop generators:
//   0      the needle point is a vertex of the shape;
//   k >= 1 an intermediate point on source segment k (counted from 1);
//   -k     the same for points of arc segments of a compound curve once marked;
//   10000  a single-needle-point marker set by the machine-data conversion;
//   -1 in element 0 of the code array: the array carries no codes.
using PointCode = int;
constexpr PointCode kPointCodeVertex = 0;
constexpr PointCode kPointCodeSingleNeedle = 10000;
constexpr PointCode kPointCodeNone = -1;

// Return value of every fallible kernel function.
using KernelResult = int;
constexpr KernelResult kKernelOk = 0;
constexpr KernelResult kKernelDegenerate = 2;     // length/radius/determinant below tolerance
constexpr KernelResult kKernelNoMemory = 3;       // a work or result buffer could not be allocated
constexpr KernelResult kKernelTooManyPoints = 4;  // output capacity exceeded
constexpr KernelResult kKernelInvalidInput = 10;  // bad kind, count, segment list or coordinate
constexpr KernelResult kKernelPitchTooLong = 11;  // a stitch longer than the maximum pitch
constexpr KernelResult kKernelOffsetCollapse = 20;  // an offset arc collapses into its centre

// Limits.
constexpr int32_t kCoordLimit = 2000000;   // inclusive, on each axis
constexpr int kMaxListPoints = 8192;       // points of one RelPointList (1..8192)
constexpr int kMaxNeedleMoves = 8192;      // capacity callers pass to the generators
constexpr int kNeedleBufferSize = 8193;    // entries of the caller's output arrays
constexpr int kMaxArcPoints = 8192;        // points of one sampled arc

// Numeric constants: these exact decimal values, not the full double pi.
constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr double kHalfPi = 1.570796326795;

// Tolerances.
constexpr double kKernelEpsilon = 1e-6;      // lengths, radii, angles, determinants
constexpr double kKernelSquareEpsilon = 1e-15;  // squared lengths/discriminants (line-circle)
