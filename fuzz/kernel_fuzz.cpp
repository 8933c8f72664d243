// Fuzz target for the outline kernel: needle drops along every shape kind,
// zigzag, sampling, extents and lengths, scaling, rotation, mirroring, arcs,
// splines, the ruler and the text-field helpers. Arbitrary point lists and
// parameters (degenerate, out of range, absurd pitches) must give result
// codes: no crash, no leak, no write past a buffer, no endless loop.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/mirror_join.h"
#include "kernel/needle_drops.h"
#include "kernel/compound_drops.h"
#include "kernel/outline_drops.h"
#include "kernel/spline_drops.h"
#include "kernel/primitives.h"
#include "kernel/ruler.h"
#include "kernel/sampling.h"
#include "kernel/shape_list.h"
#include "kernel/splines.h"
#include "kernel/text_fields.h"
#include "kernel/transform.h"
#include "kernel/zigzag.h"

namespace {

// A relative list: a start, mostly small moves, now and then a wild one.
std::vector<IntPoint> Points(FuzzedDataProvider& in, int maxCount) {
  // An upper bound only: the loop also ends when the input is used up, so the list can be shorter
  // than n.
  const int n = in.ConsumeIntegralInRange<int>(0, maxCount);
  std::vector<IntPoint> pts;
  for (int i = 0; i < n && in.remaining_bytes() > 0; ++i) {
    // Kind 0, one draw in 32, moves anywhere in the 32-bit range. Kind 1 moves by at most one unit
    // on each axis, which produces coincident and nearly coincident points. The rest divide a
    // 16-bit value by 16, giving -2048 to 2047.
    const int kind = in.ConsumeIntegralInRange<int>(0, 31);
    if (kind == 0) {
      pts.push_back({in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()});
    } else if (kind == 1) {
      pts.push_back({in.ConsumeIntegralInRange<int>(-1, 1), in.ConsumeIntegralInRange<int>(-1, 1)});
    } else {
      pts.push_back({in.ConsumeIntegral<int16_t>() / 16, in.ConsumeIntegral<int16_t>() / 16});
    }
  }
  // Callers use pts[0], front() and back() without checking, so the list must never be empty.
  if (pts.empty()) pts.push_back({0, 0});
  return pts;
}

// Turns a start and its moves into positions by summing in 64 bits, where wild moves cannot
// overflow.
std::vector<IntPoint> Absolute(const std::vector<IntPoint>& rel) {
  std::vector<IntPoint> abs(rel.size());
  int64_t x = 0, y = 0;
  for (size_t i = 0; i < rel.size(); ++i) {
    x += rel[i].x;
    y += rel[i].y;
    // The remainder keeps each coordinate within 3,999,999 of zero, so callers can subtract or
    // nudge positions in plain int. The running total itself is not reduced: an x of 3,999,999
    // followed by a move of 5 gives 4,000,004, stored as 4.
    abs[i] = {static_cast<int32_t>(x % 4000000), static_cast<int32_t>(y % 4000000)};
  }
  return abs;
}

// Splits n points into at most six segments, deliberately including lists that do not fit: counts
// may be -1, exceed what is left, or add up to less than n.
std::vector<ShapeSegment> Segments(FuzzedDataProvider& in, int n) {
  std::vector<ShapeSegment> segs;
  const int count = in.ConsumeIntegralInRange<int>(0, 6);
  int left = n;
  for (int s = 0; s < count; ++s) {
    static const int kKinds[] = {1, 3, 5, 2};
    const int kind = kKinds[in.ConsumeIntegralInRange<int>(0, 3)];
    // With 5 points left, the first branch draws from -1 to 6, one step outside the valid range at
    // each end. The other branch stays within 0 to 5, and there the last segment takes exactly the
    // remainder.
    const int c = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-1, left + 1)
                                   : (s == count - 1 ? left : in.ConsumeIntegralInRange<int>(0, left));
    segs.push_back({kind, c});
    // A negative count uses up no points, and an overshoot is clamped to zero. Without the clamp
    // the next draw from 0 to left would have its minimum above its maximum, on which
    // FuzzedDataProvider aborts.
    left -= c > 0 ? c : 0;
    if (left < 0) left = 0;
  }
  return segs;
}

// Mostly whole pitches from 1 to 80. One draw in eight is any finite double, negative and huge
// values included, and one in eight lies between 0 and 2, where a step can be tiny or zero.
double Pitch(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return in.ConsumeFloatingPoint<double>();
    case 1: return in.ConsumeProbability<double>() * 2.0;
    default: return in.ConsumeIntegralInRange<int>(1, 80);
  }
}

// Output buffers of exactly capacity + 1 entries, so that ASan sees any write
// past the one spare entry the steppers may use.
struct Out {
  // The capacity given here must be the same one passed to the generator, or the single spare
  // entry no longer marks the limit. Even a capacity of 0 leaves one entry, so data() points at
  // real storage, and all entries start zeroed.
  explicit Out(int capacity)
      : moves(static_cast<size_t>(capacity) + 1), codes(static_cast<size_t>(capacity) + 1) {}
  std::vector<IntPoint> moves;
  std::vector<int> codes;
  int count = 0;
};

// Half the draws use the full kernel limit. The others use 0 to 300, small enough for even a short
// path to fill the buffer and reach the code that stops at capacity.
int Capacity(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? kMaxNeedleMoves : in.ConsumeIntegralInRange<int>(0, 300);
}

// The shared parameters are drawn before the switch, so every case reads them from the input in
// the same way. Mode and d are passed on without being matched to the chosen generator.
void NeedleDrops(FuzzedDataProvider& in) {
  const int which = in.ConsumeIntegralInRange<int>(0, 6);
  const double pitch = Pitch(in);
  const int mode = in.ConsumeIntegralInRange<int>(0, 3);
  const int d = in.ConsumeIntegralInRange<int>(-1, 10);
  const int capacity = Capacity(in);
  auto pts = Points(in, 48);
  const int n = static_cast<int>(pts.size());
  Out o(capacity);
  switch (which) {
    case 0:
      GenerateNeedleDrops(&pitch, n, pts.data(), capacity, &o.count, o.moves.data(),
                          o.codes.data(), mode, d);
      break;
    case 1:
      GenerateNeedleDropsWithCorners(&pitch, n, pts.data(), capacity, &o.count, o.moves.data(),
                                     in.ConsumeIntegralInRange<int>(0, 1),
                                     in.ConsumeIntegralInRange<int>(0, 1),
                                     in.ConsumeIntegralInRange<int>(0, 180));
      break;
    case 2:
      GenerateArcNeedleDrops(in.ConsumeIntegralInRange<int>(0, 1), &pitch, n, pts.data(),
                             capacity, &o.count, o.moves.data(), o.codes.data(), mode, d);
      break;
    case 3:
      GenerateSplineNeedleDropsEx(&pitch, n, pts.data(), capacity, &o.count, o.moves.data(),
                                  o.codes.data(), mode, d, in.ConsumeIntegralInRange<int>(0, 1));
      break;
    case 4: {
      const auto segs = Segments(in, n);
      // The result code is kept because the flag marking below works on this call's output.
      const int rc = GenerateCompoundNeedleDrops(
          &pitch, n, pts.data(), static_cast<int>(segs.size()), segs.data(), capacity, &o.count,
          o.moves.data(), o.codes.data(), mode, d, in.ConsumeIntegralInRange<int>(0, 1),
          in.ConsumeIntegralInRange<int>(0, 1), in.ConsumeIntegralInRange<int>(0, 1),
          in.ConsumeIntegralInRange<int>(0, 180));
      // MarkArcSegmentFlags edits the codes just produced, so it runs only after success, with at
      // least one move and a first code other than -1. The same segment list must go to both
      // calls.
      if (rc == 0 && o.count > 0 && o.codes[0] != -1) {
        MarkArcSegmentFlags(o.count, o.codes.data(), static_cast<int>(segs.size()), segs.data());
      }
      break;
    }
    case 5: {
      // The path steppers get their own small buffer with one spare entry, so o stays unused in
      // this case.
      const int cap = in.ConsumeIntegralInRange<int>(0, 200);
      std::vector<IntPoint> out(static_cast<size_t>(cap) + 1);
      int k = 0;
      if (in.ConsumeBool()) {
        StepAlongPath(n, pts.data(), &pitch, cap, mode, d, out.data(), &k);
      } else {
        std::vector<RealPoint> real;
        // StepAlongPath takes the relative list, but the real-valued steppers take positions. The
        // factor 0.37 makes most coordinates fractional: a position of 10 becomes 3.7.
        for (const IntPoint& p : Absolute(pts)) real.push_back({p.x * 0.37, p.y * 0.37});
        if (in.ConsumeBool()) {
          StepAlongRealPath(n, real.data(), &pitch, cap, mode, d, out.data(), &k);
        } else {
          StepAlongRealPathCarry(n, real.data(), pitch, cap, mode, d, out.data(), &k);
        }
      }
      break;
    }
    default: {
      int count = n > 8192 ? 8192 : n;
      // One code per point, since the moves and codes are handed over as parallel arrays under a
      // single count.
      std::vector<int> codes(pts.size());
      for (int& c : codes) c = in.ConsumeIntegralInRange<int>(-2, 3);
      NormalizeNeedleMoves(in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>(),
                           in.ConsumeIntegralInRange<int>(-1, 8), &count, pts.data(),
                           in.ConsumeIntegralInRange<int>(0, 1), codes.data());
      break;
    }
  }
}

// Runs the scaling and rotation calls. Both factors stay between 5 and 1100, so neither is ever
// zero or negative, and half the draws use the same factor for both axes.
void Scaled(FuzzedDataProvider& in) {
  const double pitch = Pitch(in);
  const double px = in.ConsumeFloatingPointInRange<double>(5.0, 1100.0);
  const double py = in.ConsumeBool() ? px : in.ConsumeFloatingPointInRange<double>(5.0, 1100.0);
  const int capacity = Capacity(in);
  auto pts = Points(in, 24);
  const int n = static_cast<int>(pts.size());
  Out o(capacity);
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      ScaleArcNeedleDrops(in.ConsumeIntegralInRange<int>(0, 1), &pitch, n, pts.data(), capacity,
                          px, py, &o.count, o.moves.data(), o.codes.data(), 1, 0);
      break;
    case 1: {
      const auto segs = Segments(in, n);
      ScaleCompoundNeedleDrops(&pitch, n, pts.data(), static_cast<int>(segs.size()), segs.data(),
                               capacity, px, py, in.ConsumeIntegral<int16_t>(),
                               in.ConsumeIntegral<int16_t>(), &o.count, o.moves.data(),
                               o.codes.data(), 2, 3);
      break;
    }
    case 2: {
      const auto segs = Segments(in, n);
      // Scaling gets no output capacity, so the destination has to hold as many points as the
      // source.
      std::vector<IntPoint> dst(pts.size());
      ScaleShapePoints(n, in.ConsumeIntegralInRange<int>(0, 11), static_cast<int>(segs.size()),
                       px, py, in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>(), pts.data(),
                       segs.data(), dst.data(), in.ConsumeIntegralInRange<int>(0, 1));
      break;
    }
    default: {
      // As with scaling, the destination matches the source in size. The centre is any pair of
      // ints and the angle any finite double, far beyond one turn.
      std::vector<IntPoint> dst(pts.size());
      RotatePointList(n, in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>(),
                      in.ConsumeFloatingPoint<double>(), pts.data(), dst.data());
      break;
    }
  }
}

// The same pitch, width, direction, base and stagger go to whichever path type is drawn. Pitch,
// width and stagger can all be negative, which the generators must answer with a result code or an
// empty list.
void Zigzag(FuzzedDataProvider& in) {
  const int pitch = in.ConsumeIntegralInRange<int>(-2, 80);
  const int width = in.ConsumeIntegralInRange<int>(-10, 200);
  const int dir = in.ConsumeIntegralInRange<int>(0, 1);
  const int base = in.ConsumeIntegralInRange<int>(0, 1);
  const int stagger = in.ConsumeIntegralInRange<int>(-1, 3);
  const int capacity = Capacity(in);
  auto pts = Points(in, 24);
  const int n = static_cast<int>(pts.size());
  // Only the moves and the count are used here, as the zigzag generators produce no codes.
  Out o(capacity);
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      GenerateZigzagOnPolyline(pitch, width, dir, base, stagger, n, pts.data(), capacity, &o.count,
                               o.moves.data());
      break;
    case 1:
      GenerateZigzagOnArcs(in.ConsumeIntegralInRange<int>(0, 1), pitch, width, dir, base, stagger,
                           n, pts.data(), capacity, &o.count, o.moves.data());
      break;
    case 2:
      GenerateZigzagOnSpline(pitch, width, dir, base, stagger, n, pts.data(), capacity, &o.count,
                             o.moves.data());
      break;
    default: {
      const auto segs = Segments(in, n);
      GenerateZigzagOnCompound(pitch, width, dir, base, stagger, n, pts.data(),
                               static_cast<int>(segs.size()), segs.data(), capacity, &o.count,
                               o.moves.data());
      break;
    }
  }
}

// Works on absolute positions, unlike the needle drop and zigzag groups. The step is 1.0 half of
// the time and otherwise comes from Pitch, so it may also be zero, negative or enormous.
void Sampling(FuzzedDataProvider& in) {
  const double step = in.ConsumeBool() ? 1.0 : Pitch(in);
  const int capacity = in.ConsumeIntegralInRange<int>(0, 9000);
  const auto abs = Absolute(Points(in, 32));
  const int n = static_cast<int>(abs.size());
  // Integer and real samplers share one capacity but write to separate buffers, each with a spare
  // entry.
  std::vector<IntPoint> out(static_cast<size_t>(capacity) + 1);
  std::vector<RealPoint> real(static_cast<size_t>(capacity) + 1);
  int count = 0;
  double extra = 0.0;
  switch (in.ConsumeIntegralInRange<int>(0, 8)) {
    case 0:
      // The fourth argument is a fraction of the step, so it never exceeds the step in size. With
      // a step of 40 and a probability of 0.25 it is 10.
      ResamplePolylineAtStep(n, abs.data(), step, in.ConsumeProbability<double>() * step, capacity,
                             out.data(), &count, &extra);
      break;
    case 1:
      // ResampleSegment is handed two addresses and no point count, so the check for a second
      // point has to be made here.
      if (n >= 2) {
        ResampleSegment(&abs[0], &abs[1], in.ConsumeIntegralInRange<int>(-2, 300), capacity,
                        out.data(), &count);
      }
      break;
    case 2: {
      IntPoint* parts = nullptr;
      // The divided list is allocated by the callee and belongs to the caller on success, so it is
      // freed only when the result is 0.
      if (DividePolylineEqually(n, abs.data(), in.ConsumeIntegralInRange<int>(0, 64), &parts) == 0) {
        std::free(parts);
      }
      break;
    }
    case 3:
      // The single-arc samplers take no point count either, and would read past a list of fewer
      // than three points.
      if (n >= 3) {
        SampleArcAtStep(in.ConsumeIntegralInRange<int>(0, 1), abs.data(), step, capacity,
                        out.data(), &count);
        SampleArcReal(in.ConsumeIntegralInRange<int>(0, 1), abs.data(), step, capacity,
                      real.data(), &count);
      }
      break;
    case 4:
      SampleArcChainAtStep(in.ConsumeIntegralInRange<int>(0, 1), n, abs.data(), step, capacity,
                           out.data(), &count);
      SampleArcChainReal(1, n, abs.data(), step, capacity, real.data(), &count);
      break;
    case 5:
      // Four samplers run over one list, covering the run and whole-spline forms in both integer
      // and real output.
      SampleSplineRun(n, abs.data(), step, capacity, out.data(), &count);
      SampleSplineRunRealAt(n, abs.data(), step, capacity, real.data(), &count);
      SampleSpline(n, abs.data(), step, capacity, out.data(), &count);
      SampleSplineReal(n, abs.data(), step, capacity, real.data(), &count);
      break;
    case 6: {
      const auto segs = Segments(in, n);
      const int sc = static_cast<int>(segs.size());
      SampleCompoundAtStep(n, abs.data(), step, sc, segs.data(), capacity, out.data(), &count);
      SampleCompoundReal(n, abs.data(), step, sc, segs.data(), capacity, real.data(), &count);
      GetCompoundLength(n, abs.data(), step, sc, segs.data(), &extra);
      break;
    }
    case 7:
      GetSplineLength(n, abs.data(), step, &extra);
      ApproximateSpline(n, abs.data(), abs.data(), capacity, 1.0, &count, out.data());
      break;
    default:
      if (n >= 2) {
        // The run functions used here take offsets from the first point rather than moves from
        // point to point. Positions (100,50), (130,40) and (90,90) become (30,-10) and (-10,40).
        // Because Absolute bounds the positions, the subtraction cannot overflow.
        std::vector<IntPoint> offsets(abs.begin() + 1, abs.end());
        for (IntPoint& p : offsets) p = {p.x - abs[0].x, p.y - abs[0].y};
        // This call has to come first: it receives extra by address, and the next call takes that
        // value as an input.
        SampleSplineRunReal(n - 1, offsets.data(), step, &extra);
        SampleSplineRunRealSteps(n - 1, offsets.data(), extra, in.ConsumeIntegralInRange<int>(0, 50),
                                 capacity, real.data(), &count, in.ConsumeIntegralInRange<int>(-1, 40));
        GetSplineRunLength(n - 1, offsets.data(), step, &extra);
      }
      break;
  }
}

// Results are dropped, because only the behaviour of the calls matters. Most cases pass the
// relative list straight on.
void ExtentsAndGeometry(FuzzedDataProvider& in) {
  auto pts = Points(in, 24);
  const int n = static_cast<int>(pts.size());
  int a = 0, b = 0, c = 0, d = 0;
  switch (in.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
      GetPolylineExtent(n, pts.data(), &a, &b, &c, &d);
      GetArcChainExtent(in.ConsumeIntegralInRange<int>(0, 1), n, pts.data(), &a, &b, &c, &d);
      GetSplineExtent(n, pts.data(), &a, &b, &c, &d);
      GetNeedleListExtent(n, pts.data(), &a, &b, &c, &d);
      break;
    case 1: {
      const auto segs = Segments(in, n);
      GetCompoundExtent(n, pts.data(), static_cast<int>(segs.size()), segs.data(), &a, &b, &c, &d);
      break;
    }
    case 2: {
      // All six values of the arc are arbitrary ints, so coincident and collinear points and
      // extreme coordinates can all occur. The arc built into made later serves as one of the two
      // lines to intersect.
      int arc[6], made[6];
      for (int& v : arc) v = in.ConsumeIntegral<int>();
      double length = 0;
      GetArcLength3P(arc, in.ConsumeIntegralInRange<int>(0, 1), &length);
      GetThreePointArcExtent(arc, in.ConsumeIntegralInRange<int>(0, 1), &a, &b, &c, &d);
      MakeArcFromCentre(in.ConsumeIntegralInRange<int>(0, 2), arc, made);
      const double bulge[4] = {in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
                               in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>()};
      MakeArcFromBulge(in.ConsumeFloatingPoint<double>(), bulge, made);
      IntPoint x{};
      IntersectLines(arc, made, &x);
      break;
    }
    case 3: {
      // The mirror axis runs from the first point to the last. For a one-point list both ends
      // coincide and the axis has no length.
      const IntPoint A = pts.front(), B = pts.back();
      std::vector<IntPoint> out(pts.size());
      // The second argument takes the values 0, 10, 20, 30, 40 and 50.
      MirrorPointList(n, in.ConsumeIntegralInRange<int>(0, 5) * 10, in.ConsumeIntegralInRange<int>(0, 2),
                      &A, &B, pts.data(), out.data());
      break;
    }
    case 4: {
      // Every field starts at zero. The client size stays between 0 and 5000, while offsets,
      // canvas size, zoom and resolution are unbounded and may be negative or zero.
      RulerLayout l{};
      l.clientWidth = in.ConsumeIntegralInRange<int>(0, 5000);
      l.clientHeight = in.ConsumeIntegralInRange<int>(0, 5000);
      l.viewOffsetX = in.ConsumeIntegral<int>();
      l.viewOffsetY = in.ConsumeIntegral<int>();
      l.canvasWidth = in.ConsumeIntegral<int>();
      l.canvasHeight = in.ConsumeIntegral<int>();
      l.zoom = in.ConsumeFloatingPoint<double>();
      l.resolution = in.ConsumeIntegral<int>();
      ComputeRulerTicks(&l);
      break;
    }
    case 5: {
      const std::string text = in.ConsumeRandomLengthString(64);
      // The extra byte leaves room for the terminating zero. The length passed to TrimSpaces runs
      // from -1 to 70 and can therefore exceed the text, which has at most 64 characters.
      std::vector<char> out(text.size() + 1);
      TrimSpaces(out.data(), text.c_str(), in.ConsumeIntegralInRange<int>(-1, 70),
                 in.ConsumeIntegralInRange<int>(-1, 6));
      std::vector<char> buf(text.size() + 1);
      ParseFixedInteger(buf.data(), text.c_str(), static_cast<int>(text.size()));
      break;
    }
    default: {
      // The spline functions below skip the first point and work on the n - 1 that follow, so
      // there must be at least two.
      if (n < 2) break;
      std::vector<RealPoint> t(pts.size());
      ComputeSplineTangents(n - 1, pts.data() + 1, t.data());
      GetSplineRunExtent(n - 1, pts.data() + 1, &a, &b, &c, &d);
      int runs = 0;
      int* f = nullptr;
      int* l = nullptr;
      // The two index lists are allocated by the callee and become the caller's to free only on
      // success.
      if (FindSplineRuns(n, pts.data(), &runs, &f, &l) == 0) {
        std::free(f);
        std::free(l);
      }
      break;
    }
  }
}

// Either joins a chain of up to four shapes into one compound, or mirrors a single compound and
// joins it to its image. Both calls allocate their results, which are freed here.
void Joins(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) {
    // Up to four shapes, each continuing roughly where the previous ended.
    const int shapeCount = in.ConsumeIntegralInRange<int>(0, 4);
    std::vector<std::vector<IntPoint>> lists;
    std::vector<std::vector<ShapeSegment>> segLists;
    std::vector<ShapeDesc> descs;
    std::vector<ShapeListNode> nodes;
    IntPoint at{0, 0};
    for (int i = 0; i < shapeCount; ++i) {
      auto pts = Points(in, 12);
      if (in.ConsumeBool()) {
        // Half of the shapes start within 6 units of the previous end, so joins with no gap and
        // with small gaps both occur. If the last shape was (100,0) then a move of (20,5), it
        // ended at (120,5), and the next starts with x from 114 to 126 and y from -1 to 11.
        pts[0] = {at.x + in.ConsumeIntegralInRange<int>(-6, 6),
                  at.y + in.ConsumeIntegralInRange<int>(-6, 6)};
      }
      const auto abs = Absolute(pts);
      // Taken after the start may have been replaced, since a new start shifts the whole shape and
      // its end with it.
      at = abs.back();
      lists.push_back(pts);
      segLists.push_back(Segments(in, static_cast<int>(pts.size())));
    }
    // Descriptors point into lists and segLists, so they are built once both are complete. Each
    // shape gets its segment list whatever kind is drawn.
    for (int i = 0; i < shapeCount; ++i) {
      static const int kKinds[] = {1, 3, 5, 7, 4};
      descs.push_back({kKinds[in.ConsumeIntegralInRange<int>(0, 4)],
                       static_cast<int32_t>(lists[i].size()), lists[i].data(),
                       static_cast<int32_t>(segLists[i].size()), segLists[i].data()});
    }
    // Resized once before any address is taken, because growing the vector later would move the
    // nodes and break the links between them.
    nodes.resize(descs.size());
    for (size_t i = 0; i < descs.size(); ++i) {
      nodes[i] = {i + 1 < descs.size() ? &nodes[i + 1] : nullptr, &descs[i]};
    }
    int count = 0, segCount = 0;
    IntPoint* pts = nullptr;
    ShapeSegment* segs = nullptr;
    // With no shapes the list head is null and the count is 0, which the join must accept.
    JoinShapesToCompound(in.ConsumeIntegralInRange<int>(6, 8), shapeCount,
                         nodes.empty() ? nullptr : nodes.data(), &count, &pts, &segCount, &segs);
    std::free(pts);
    std::free(segs);
  } else {
    auto pts = Points(in, 16);
    auto segs = Segments(in, static_cast<int>(pts.size()));
    // The axis ends are drawn separately from the points, so the axis may cross the curve, miss it
    // or shrink to a single point.
    const IntPoint A{in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()};
    const IntPoint B{in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()};
    int count = 0, segCount = 0;
    IntPoint* out = nullptr;
    ShapeSegment* outSegs = nullptr;
    MirrorJoinCompoundCurve(&A, &B, static_cast<int>(pts.size()), pts.data(),
                            static_cast<int>(segs.size()), segs.empty() ? nullptr : segs.data(),
                            &count, &out, &segCount, &outSegs);
    std::free(out);
    std::free(outSegs);
  }
}

}  // namespace

// Each input exercises one group. Changing a range or the order of draws changes what a saved
// input decodes to. An exhausted provider returns the lowest value of a range, so an empty input
// reaches GenerateNeedleDrops with the origin as its only point and a capacity of 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: NeedleDrops(in); break;
    case 1: Scaled(in); break;
    case 2: Zigzag(in); break;
    case 3: Sampling(in); break;
    case 4: ExtentsAndGeometry(in); break;
    default: Joins(in); break;
  }
  return 0;
}
