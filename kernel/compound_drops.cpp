// Needle drops along compound curves, segment by segment.
#include "kernel/compound_drops.h"

#include "kernel/kernel_work.h"
#include "kernel/needle_drops.h"
#include "kernel/outline_drops.h"
#include "kernel/primitives.h"
#include "kernel/spline_drops.h"

using sq5::outline::Buffer;

namespace {

// Checks a compound curve's segment list against its point count: every
// count positive and the spans within the list. Returns 0 or 10.
KernelResult CheckSegments(int count, int segmentCount, const ShapeSegment* segments) {
  // A null segment list is accepted only together with a segment count of 0.
  if (segmentCount < 0 || (segmentCount > 0 && segments == nullptr)) return kKernelInvalidInput;
  int64_t used = 0;
  for (int s = 0; s < segmentCount; ++s) {
    // Segment 0 counts the curve's start point, so it needs at least 1. A later segment may count
    // 0 and then adds no moves.
    if (segments[s].count < (s == 0 ? 1 : 0)) return kKernelInvalidInput;
    // The running sum is 64-bit, so large counts cannot wrap before the comparison. A sum below
    // count passes, and the points past the last segment are then not read by the generator.
    used += segments[s].count;
    if (used > count) return kKernelInvalidInput;
  }
  return kKernelOk;
}

// Source segments a piece of m points of the given kind adds to the codes.
int SourceSegments(int kind, int m) {
  if (kind == kSegmentPolyline) return m - 1;
  // An arc takes two moves, so a piece of 5 points holds (5 - 1) / 2 = 2 arcs.
  if (kind == kSegmentArc) return (m - 1) / 2;
  return 1;
}

}  // namespace

KernelResult GenerateCompoundNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                         int segmentCount, const ShapeSegment* segments,
                                         int capacity, int* outCount, IntPoint* out,
                                         int* codes, int divisionMode, int divisionCount,
                                         int useCorners, int pitchPriority,
                                         int skipShapePoints, int judgementAngle) {
  // Splits the curve into one piece per segment, hands each piece to the generator of its kind and
  // gathers the drops and codes in out and codes. The start point points[0] comes in only at the
  // final list check.
  if (count < 1 || CheckSegments(count, segmentCount, segments) != kKernelOk) {
    return kKernelInvalidInput;
  }
  Buffer<IntPoint> piece, pieceOut;
  Buffer<int> pieceCodes;
  if (!piece.Allocate(static_cast<int64_t>(count) + 1) || !pieceOut.Allocate(kNeedleBufferSize) ||
      !pieceCodes.Allocate(kNeedleBufferSize)) {
    return kKernelNoMemory;
  }
  bool anyCorners = false;
  int written = 0;
  int sourceSegments = 0;
  int next = 1;  // index of the next move of the shared list
  for (int s = 0; s < segmentCount; ++s) {
    // Only segment 0 counts the start point. With counts 3 and 2, segment 0 takes moves
    // points[1..2] and segment 1 takes points[3..4].
    const int moves = s == 0 ? segments[s].count - 1 : segments[s].count;
    const int m = moves + 1;
    // Each piece starts at the origin. Its moves are relative, so the piece needs no knowledge of
    // where the previous one ended.
    piece[0] = IntPoint{0, 0};
    for (int j = 0; j < moves; ++j) piece[1 + j] = points[next + j];
    next += moves;
    int k = 0;
    KernelResult r;
    const int kind = segments[s].kind;
    if (kind == kSegmentPolyline && useCorners == 1) {
      r = GenerateNeedleDropsWithCorners(pitch, m, piece.get(), kMaxNeedleMoves, &k,
                                         pieceOut.get(), pitchPriority, skipShapePoints,
                                         judgementAngle);
      // The corner generator returns no codes. Vertex codes are filled in because the copy loop
      // below leaves them unshifted.
      for (int j = 0; j < k && j < kNeedleBufferSize; ++j) pieceCodes[j] = kPointCodeVertex;
      anyCorners = true;
    } else if (kind == kSegmentPolyline) {
      r = GenerateNeedleDrops(pitch, m, piece.get(), kMaxNeedleMoves, &k, pieceOut.get(),
                              pieceCodes.get(), divisionMode, divisionCount);
    } else if (kind == kSegmentArc) {
      r = GenerateArcNeedleDrops(1, pitch, m, piece.get(), kMaxNeedleMoves, &k, pieceOut.get(),
                                 pieceCodes.get(), divisionMode, divisionCount);
    } else if (kind == kSegmentSpline) {
      r = GenerateSplineNeedleDrops(pitch, m, piece.get(), kMaxNeedleMoves, &k, pieceOut.get(),
                                    pieceCodes.get(), divisionMode, divisionCount);
    } else {
      r = kKernelInvalidInput;
    }
    // On failure the caller still gets the number of drops gathered from the earlier segments.
    if (r != kKernelOk) {
      *outCount = written;
      return r;
    }
    // The limit is strict, so one slot stays free: capacity 100 with 60 written and 40 new drops
    // is refused.
    if (written + k >= capacity) {
      *outCount = written;
      return kKernelTooManyPoints;
    }
    for (int j = 0; j < k; ++j) {
      const int c = pieceCodes[j];
      out[written + j] = pieceOut[j];
      // Generators number source segments from the start of their own piece. Adding those already
      // passed makes the code count along the whole curve: after a 4-point polyline, code 1
      // becomes 4. The vertex and single-needle codes are markers, not numbers, and stay as they
      // are.
      codes[written + j] = (c == kPointCodeVertex || c == kPointCodeSingleNeedle)
                               ? c
                               : c + sourceSegments;
    }
    written += k;
    sourceSegments += SourceSegments(kind, m);
  }
  *outCount = written;
  // One polyline piece with corner handling is enough to skip the normalizing step and drop the
  // codes of the whole result.
  if (!anyCorners) {
    return NormalizeNeedleMoves(points[0].x, points[0].y, sq5::TruncatedPitch(*pitch), outCount,
                                out, 1, codes);
  }
  codes[0] = kPointCodeNone;
  return CheckRelPointList(points[0].x, points[0].y, written, out);
}

KernelResult MarkArcSegmentFlags(int codeCount, int* codes, int segmentCount,
                                 const ShapeSegment* segments) {
  // Counts the source segments passed so far, by the same rule that numbered the codes in
  // GenerateCompoundNeedleDrops. The two must change together.
  int64_t s = 0;
  for (int g = 0; g < segmentCount; ++g) {
    const int64_t moves = g == 0 ? int64_t{segments[g].count} - 1 : segments[g].count;
    switch (segments[g].kind) {
      case kSegmentPolyline:
        s += moves;
        break;
      case kSegmentArc: {
        // After a polyline of 3 moves, an arc segment of 4 moves covers codes 4 and 5, which
        // become -4 and -5.
        const int64_t first = s + 1;
        s += moves / 2;
        for (int j = 0; j < codeCount; ++j) {
          if (codes[j] >= first && codes[j] <= s) codes[j] = -codes[j];
        }
        break;
      }
      case kSegmentSpline:
        s += 1;
        break;
      default:
        return kKernelInvalidInput;
    }
  }
  return kKernelOk;
}
