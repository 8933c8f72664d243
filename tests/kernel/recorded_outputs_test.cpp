// Outputs of the spline, compound-curve and area-fill functions on fixed
// fixtures, compared with digests recorded from the implementation before
// their sampling loops, segment walks and band walk were shared or replaced.
// Every point, code, count and result code goes into the digest, so any
// change of a single needle drop or sample shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/area_fill.h"
#include "kernel/compound_drops.h"
#include "kernel/extents.h"
#include "kernel/hit_test.h"
#include "kernel/offset_spline.h"
#include "kernel/sampling.h"
#include "kernel/shape_list.h"
#include "kernel/spline_drops.h"
#include "kernel/splines.h"
#include "kernel/split.h"
#include "kernel/zigzag.h"
#include "kernel_test_util.h"

namespace {

using sq5::test::Rel;

// FNV-1a over everything a function hands back.
struct Digest {
  // The recorded digests depend on this start value and on the multiplier below; changing either
  // invalidates all of them.
  uint64_t h = 1469598103934665603ull;
  // Each byte is mixed in before the multiplication, so the order of the data matters as well as
  // its content. Bytes are taken as they lie in memory, which ties the digests to the byte order
  // of the machine.
  void Bytes(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  // Widening to 64 bits gives each integer the same eight bytes, with the sign kept.
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  // Hashes the bit pattern, so a change in the last bit shows, and 0.0 differs from -0.0.
  void Real(double v) { Bytes(&v, sizeof v); }
  // The count goes in first, so moving a point from one list to the next changes the digest even
  // if the joined bytes stay equal. For an empty list only the count is hashed and the pointer is
  // not read.
  void Points(const IntPoint* p, int n) {
    Int(n);
    if (n > 0) Bytes(p, sizeof(IntPoint) * static_cast<size_t>(n));
  }
  void Points(const RealPoint* p, int n) {
    Int(n);
    for (int i = 0; i < n; ++i) {
      Real(p[i].x);
      Real(p[i].y);
    }
  }
  void Ints(const int* p, int n) {
    Int(n);
    if (n > 0) Bytes(p, sizeof(int) * static_cast<size_t>(n));
  }
};

// Part of the fixtures: coordinates computed from it are truncated to int, so a longer constant
// could move a point by one unit and change a digest.
constexpr double kPi = 3.14159265358979;

// Absolute spline fixtures: smooth, with corner marks, closed, short, sharp.
std::vector<std::vector<IntPoint>> Splines() {
  std::vector<std::vector<IntPoint>> out;
  std::vector<IntPoint> wave;
  for (int i = 0; i < 12; ++i) {
    // The cast truncates toward zero: for i = 1, 2000 * sin(0.7) is about 1288.4 and gives 1288.
    wave.push_back({i * 1500, static_cast<int>(2000 * std::sin(i * 0.7))});
  }
  out.push_back(wave);
  // Two pairs lie one unit apart and act as corner marks: (6000, 0) with (6001, 1), and (12000, 0)
  // with (12001, 0).
  out.push_back({{0, 0},
                 {3000, 2000},
                 {6000, 0},
                 {6001, 1},
                 {9000, -2500},
                 {12000, 0},
                 {12001, 0},
                 {15000, 3000},
                 {18000, 1000}});
  std::vector<IntPoint> loop;
  for (int i = 0; i <= 16; ++i) {
    // i % 16 sends the last step back to angle 0, so the closing point equals the first one
    // exactly and does not rely on rounding at a full turn.
    const double a = (i % 16) * 2 * kPi / 16;
    loop.push_back({static_cast<int>(5000 * std::cos(a)), static_cast<int>(3000 * std::sin(a))});
  }
  out.push_back(loop);
  // The shortest spline possible, a single chord.
  out.push_back({{100, 100}, {4100, 2100}});
  out.push_back({{0, 0}, {500, 4000}, {1000, 0}, {1500, 4000}, {2000, 0}, {2500, 4000}});
  return out;
}

struct Compound {
  std::vector<IntPoint> points;  // absolute
  // The counts add up to the number of points, and the first one includes the start point. The
  // first fixture has 3 + 2 + 3 + 1 = 9 points.
  std::vector<ShapeSegment> segments;
};

// Absolute compound fixtures: every segment kind, in several orders.
std::vector<Compound> Compounds() {
  std::vector<Compound> out;
  out.push_back(
      {{{0, 0},
        {3000, 0},
        {4000, 2000},
        {5000, 4000},
        {7000, 4000},
        {9000, 2000},
        {11000, 5000},
        {13000, 3000},
        {14000, 0}},
       {{kSegmentPolyline, 3}, {kSegmentArc, 2}, {kSegmentSpline, 3}, {kSegmentPolyline, 1}}});
  out.push_back({{{0, 0},
                  {2000, 3000},
                  {4000, 1000},
                  {6000, 4000},
                  {8000, 0},
                  {8000, -3000},
                  {4000, -5000},
                  {0, -3000}},
                 {{kSegmentSpline, 5}, {kSegmentPolyline, 1}, {kSegmentArc, 2}}});
  // Closed, with two chained arcs in its first segment: a start point and two more for each arc.
  // The fill test takes this fixture by its index, so the order of the list matters.
  out.push_back({{{0, 0},
                  {1000, 1000},
                  {2000, 0},
                  {3000, 1000},
                  {4000, 0},
                  {4000, 3000},
                  {2000, 5000},
                  {0, 3000},
                  {0, 0}},
                 {{kSegmentArc, 5}, {kSegmentPolyline, 1}, {kSegmentSpline, 3}}});
  return out;
}

// ------------------------------------------------------------- splines

uint64_t SplineDigest() {
  // Feeds every spline fixture through the extent, length, sampling, offset, stitch and hit-test
  // functions and adds the results in call order. Swapping two calls changes the digest even if
  // each result stays the same.
  Digest d;
  for (const auto& s : Splines()) {
    const int n = static_cast<int>(s.size());
    const std::vector<IntPoint> rel = Rel(s);
    // Zeroed so that a call that fails without writing its outputs still adds defined values.
    int ax = 0, ix = 0, ay = 0, iy = 0;
    d.Int(GetSplineExtent(n, rel.data(), &ax, &ix, &ay, &iy));
    d.Int(ax), d.Int(ix), d.Int(ay), d.Int(iy);
    for (double step : {1.0, 7.5, 300.0}) {
      double length = 0;
      d.Int(GetSplineLength(n, s.data(), step, &length));
      d.Real(length);
      std::vector<IntPoint> out(kNeedleBufferSize);
      int last = 0;
      d.Int(SampleSpline(n, s.data(), step, kNeedleBufferSize, out.data(), &last));
      // last is the index of the final sample, not a count, hence the + 1. The buffer is new for
      // each step, so no points from an earlier step can slip in.
      d.Points(out.data(), last + 1);
      std::vector<RealPoint> real(kNeedleBufferSize);
      last = 0;
      d.Int(SampleSplineReal(n, s.data(), step, kNeedleBufferSize, real.data(), &last));
      d.Points(real.data(), last + 1);
    }
    std::vector<IntPoint> drawn(4096);
    int count = 0;
    d.Int(ApproximateSpline(n, s.data(), s.data(), 4096, 1.0, &count, drawn.data()));
    d.Points(drawn.data(), count);
    // The shifted copy makes the two point arguments differ; in the call above both are the same
    // list.
    std::vector<IntPoint> moved = s;
    for (auto& p : moved) p = IntPoint{p.x + 37, p.y - 11};
    count = 0;
    d.Int(ApproximateSplineOnPoints(n, moved.data(), s.data(), 4096, 1.0, &count, drawn.data()));
    d.Points(drawn.data(), count);
    count = 0;
    // Repeats the first call with room for 64 points instead of 4096, so the behaviour at a small
    // limit is recorded too.
    d.Int(ApproximateSpline(n, s.data(), s.data(), 64, 1.0, &count, drawn.data()));
    d.Points(drawn.data(), count);

    // One run: the first run of corner marks (the whole list when none).
    int runCount = 0;
    // Both index arrays come from the callee and are released with free after the loop. They start
    // as null, which free accepts, so the release also holds when the search fails.
    int* firsts = nullptr;
    int* lasts = nullptr;
    if (FindSplineRunsAbs(n, s.data(), &runCount, &firsts, &lasts) == kKernelOk) {
      // Goes through all the runs found, not only the first.
      for (int r = 0; r < runCount; ++r) {
        const int f = firsts[r], l = lasts[r];
        // A run of a single point has no chord and would leave the offsets empty.
        if (l <= f) continue;
        std::vector<IntPoint> offsets;
        // Offsets are measured from the first point of the run, which is itself left out. In the
        // second fixture, f = 3 and l = 5 give (2999, -2501) and (5999, -1).
        for (int k = f + 1; k <= l; ++k) offsets.push_back({s[k].x - s[f].x, s[k].y - s[f].y});
        // The functions that take offsets get m, the number of chords. Those that take absolute
        // points get m + 1 and a pointer to the first point of the run.
        const int m = l - f;
        double length = 0;
        d.Int(GetSplineRunLength(m, offsets.data(), 2.0, &length));
        d.Real(length);
        d.Int(GetSplineRunExtent(m, offsets.data(), &ax, &ix, &ay, &iy));
        d.Int(ax), d.Int(ix), d.Int(ay), d.Int(iy);
        length = 0;
        // This length is passed on to the step sampler below, so the two calls must stay in this
        // order.
        d.Int(SampleSplineRunReal(m, offsets.data(), 1.0, &length));
        d.Real(length);
        std::vector<RealPoint> steps(8192);
        count = 0;
        d.Int(SampleSplineRunRealSteps(m, offsets.data(), length, 40, 8192, steps.data(), &count,
                                       200));
        // count is a last index here, while the two samplers that follow return a true number of
        // points.
        d.Points(steps.data(), count + 1);
        std::vector<IntPoint> out(kNeedleBufferSize);
        count = 0;
        d.Int(SampleSplineRun(m + 1, s.data() + f, 3.0, kNeedleBufferSize, out.data(), &count));
        d.Points(out.data(), count);
        std::vector<RealPoint> real(kNeedleBufferSize);
        count = 0;
        d.Int(SampleSplineRunRealAt(m + 1, s.data() + f, 3.0, kNeedleBufferSize, real.data(),
                                    &count));
        d.Points(real.data(), count);
        for (int dense : {0, 1}) {
          // Room for twice the points of the run plus one: 7 entries for a run of three points.
          std::vector<IntPoint> off(2 * (m + 1) + 1);
          count = 0;
          d.Int(OffsetSplineRun(1, 250, m + 1, dense, s.data() + f, off.data(), &count));
          d.Points(off.data(), count);
        }
      }
    }
    std::free(firsts);
    std::free(lasts);

    for (double pitch : {2.0, 120.0, 300.0}) {
      sq5::test::NeedleBuffers b;
      d.Int(GenerateSplineNeedleDrops(&pitch, n, rel.data(), kMaxNeedleMoves, &b.count,
                                      b.out.data(), b.codes.data(), 0, 0));
      d.Points(b.out.data(), b.count);
      d.Ints(b.codes.data(), b.count);
      // Resets the count before the buffers are used again, so a call that fails without setting
      // it adds an empty list and not the previous result.
      b.count = 0;
      d.Int(GenerateSplineNeedleDropsEx(&pitch, n, rel.data(), kMaxNeedleMoves, &b.count,
                                        b.out.data(), b.codes.data(), 2, 3, 1));
      d.Points(b.out.data(), b.count);
      d.Ints(b.codes.data(), b.count);
    }
    for (int base : {0, 1}) {
      sq5::test::NeedleBuffers b;
      d.Int(GenerateZigzagOnSpline(200, 300, 0, base, 1, n, rel.data(), kMaxNeedleMoves, &b.count,
                                   b.out.data()));
      d.Points(b.out.data(), b.count);
    }
    for (IntPoint probe : {IntPoint{2000, 500}, IntPoint{9000, -1000}, IntPoint{0, 2900}}) {
      // Set before each probe, so a miss that writes nothing does not carry over the answer of the
      // previous probe.
      int segment = 0;
      IntPoint at{0, 0};
      d.Int(LocateOnSpline(probe.x, probe.y, n, s.data(), &segment, &at));
      d.Int(segment), d.Int(at.x), d.Int(at.y);
    }
    for (double zoom : {1.0, 0.25}) {
      std::vector<IntPoint> outline(20000);
      count = 0;
      d.Int(SampleSplineOutline(n, s.data(), zoom, 20000, &count, outline.data()));
      d.Points(outline.data(), count);
    }
  }
  return d.h;
}

// ------------------------------------------------------------ compounds

uint64_t CompoundDigest() {
  // Does for the compound fixtures what the spline digest does for splines: relative points go to
  // the extent, stitch and zigzag functions, absolute points to the length, sampling and hit-test
  // functions.
  Digest d;
  for (const Compound& c : Compounds()) {
    const int n = static_cast<int>(c.points.size());
    const int sc = static_cast<int>(c.segments.size());
    const std::vector<IntPoint> rel = Rel(c.points);
    int ax = 0, ix = 0, ay = 0, iy = 0;
    d.Int(GetCompoundExtent(n, rel.data(), sc, c.segments.data(), &ax, &ix, &ay, &iy));
    d.Int(ax), d.Int(ix), d.Int(ay), d.Int(iy);
    for (double step : {1.0, 25.0, 400.0}) {
      double length = 0;
      d.Int(GetCompoundLength(n, c.points.data(), step, sc, c.segments.data(), &length));
      d.Real(length);
      std::vector<IntPoint> out(kNeedleBufferSize);
      int count = 0;
      d.Int(SampleCompoundAtStep(n, c.points.data(), step, sc, c.segments.data(), kNeedleBufferSize,
                                 out.data(), &count));
      d.Points(out.data(), count);
      std::vector<RealPoint> real(kNeedleBufferSize);
      count = 0;
      d.Int(SampleCompoundReal(n, c.points.data(), step, sc, c.segments.data(), kNeedleBufferSize,
                               real.data(), &count));
      d.Points(real.data(), count);
      count = 0;
      // The same sampling with room for only 40 points, which records the result code and count at
      // a small limit. The vector still holds the longer result, but only the first count points
      // are hashed.
      d.Int(SampleCompoundAtStep(n, c.points.data(), step, sc, c.segments.data(), 40, out.data(),
                                 &count));
      d.Points(out.data(), count);
    }
    for (double pitch : {150.0, 300.0}) {
      // Runs each pitch with the corner argument off and on, into new buffers each time.
      for (int corners : {0, 1}) {
        sq5::test::NeedleBuffers b;
        d.Int(GenerateCompoundNeedleDrops(&pitch, n, rel.data(), sc, c.segments.data(),
                                          kMaxNeedleMoves, &b.count, b.out.data(), b.codes.data(),
                                          0, 0, corners, 0, 0, 90));
        d.Points(b.out.data(), b.count);
        d.Ints(b.codes.data(), b.count);
      }
    }
    sq5::test::NeedleBuffers b;
    d.Int(GenerateZigzagOnCompound(200, 300, 0, 0, 0, n, rel.data(), sc, c.segments.data(),
                                   kMaxNeedleMoves, &b.count, b.out.data()));
    d.Points(b.out.data(), b.count);
    int vertex = 0;
    // The probe is exactly the third point of the first fixture; in the other two it is not a
    // listed point.
    d.Int(HitTestCompound(4000, 2000, n, c.points.data(), sc, c.segments.data(), 1.0, &vertex));
    d.Int(vertex);
  }
  return d.h;
}

// ------------------------------------------------------------ area fill

struct FillOutline {
  int kind;
  std::vector<IntPoint> points;  // absolute, closed kinds store their closing point
  std::vector<ShapeSegment> segments;
};

// Works on its own copy, so the caller's list stays open. The list must not be empty, because
// front() needs an element.
std::vector<IntPoint> Closed(std::vector<IntPoint> v) {
  v.push_back(v.front());
  return v;
}

// A square of `side` whose sides are saw-toothed (vertices in all, teeth of
// depth side / 100).
std::vector<IntPoint> Saw(int vertices, int side) {
  std::vector<IntPoint> pts;
  // Integer division: vertices should be a multiple of 4 to get exactly that many. Closing the
  // outline adds one more, so 500 vertices give 501 points.
  const int perSide = vertices / 4;
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < perSide; ++i) {
      // i / perSide stays below 1, so a side never reaches its far corner; the next side adds that
      // corner as its first point. Point 125 of 500 on a side of 20000 lies at 5000.
      const int along = static_cast<int>(static_cast<double>(i) / perSide * side);
      // Odd points step inward by a hundredth of the side, 200 for a side of 20000, so the outline
      // never leaves the square.
      const int across = i % 2 == 0 ? 0 : side / 100;
      switch (s) {
        case 0:
          pts.push_back({along, across});
          break;
        case 1:
          pts.push_back({side - across, along});
          break;
        case 2:
          pts.push_back({side - along, side - across});
          break;
        default:
          pts.push_back({across, side - along});
          break;
      }
    }
  }
  return Closed(pts);
}

std::vector<IntPoint> Star(int n, int side) {
  std::vector<IntPoint> star;
  for (int i = 0; i < n; ++i) {
    // The radius alternates between a quarter and half of the side, 2500 and 5000 for a side of
    // 10000. n must be even for the alternation to hold across the closing edge.
    const double a = i * 2 * kPi / n, r = (i % 2 ? 0.5 : 0.25) * side;
    star.push_back({side / 2 + static_cast<int>(r * std::cos(a)),
                    side / 2 + static_cast<int>(r * std::sin(a))});
  }
  return Closed(star);
}

std::vector<IntPoint> Octagon(int cx, int cy, int r) {
  std::vector<IntPoint> pts;
  for (int i = 0; i < 8; ++i) {
    // The turn of 0.1 radians keeps the edges from running parallel to the axes.
    const double a = i * kPi / 4 + 0.1;
    pts.push_back({cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * std::sin(a))});
  }
  return Closed(pts);
}

uint64_t FillDigest(const std::vector<FillOutline>& outlines, IntPoint a, IntPoint b, int linePitch,
                    int stitchPitch) {
  std::vector<std::vector<IntPoint>> rel;
  // Sized in advance, because the nodes point to each other and to the descriptors; growing either
  // vector later would leave those pointers dangling.
  std::vector<ShapeDesc> descs(outlines.size());
  std::vector<ShapeListNode> nodes(outlines.size());
  for (const FillOutline& o : outlines) rel.push_back(Rel(o.points));
  for (size_t i = 0; i < outlines.size(); ++i) {
    // The descriptor takes a pointer to non-const segments, while the outlines are const here. The
    // segments are passed in place, not copied.
    auto& segs = const_cast<std::vector<ShapeSegment>&>(outlines[i].segments);
    descs[i] = ShapeDesc{outlines[i].kind, static_cast<int>(rel[i].size()), rel[i].data(),
                         static_cast<int>(segs.size()), segs.empty() ? nullptr : segs.data()};
    // The address of the next node can be taken before that node is filled, since its storage
    // already exists. The last node ends the list with null, and outlines must hold at least one
    // entry.
    nodes[i] = ShapeListNode{i + 1 < outlines.size() ? &nodes[i + 1] : nullptr, &descs[i]};
  }
  RunNode* runs = nullptr;
  Digest d;
  d.Int(GenerateTatamiFill(&nodes[0], &a, &b, linePitch, stitchPitch, 1270, &runs));
  // Runs are hashed in list order with their tags, so the same runs in another order count as a
  // change. The list is freed only after its points are hashed.
  for (RunNode* r = runs; r; r = r->next) {
    d.Int(r->tag);
    d.Points(r->points, r->count);
  }
  FreeRunList(runs);
  return d.h;
}

TEST(RecordedOutputs, SplineSamplingMatchesTheRecordedDigest) {
  EXPECT_EQ(SplineDigest(), 10020142257244157854ull);
}

TEST(RecordedOutputs, CompoundWalksMatchTheRecordedDigest) {
  EXPECT_EQ(CompoundDigest(), 10665936976396188739ull);
}

TEST(RecordedOutputs, TatamiFillDropsMatchTheRecordedDigests) {
  const int side = 20000;
  std::vector<FillOutline> holes{{kShapePolygon, Saw(1000, 10000), {}}};
  for (int h = 0; h < 10; ++h) {
    // The centres form two rows of five, at x = 1666, 3332, 4999, 6666 and 8332 and y = 3333 and
    // 6666. The smallest spacing of 1666 exceeds the diameter of 1000, so the octagons neither
    // touch each other nor reach the teeth of the outer square.
    holes.push_back({kShapePolygon,
                     Octagon(10000 / 6 + (h % 5) * 10000 / 6, 10000 / 3 + (h / 5) * 10000 / 3, 500),
                     {}});
  }
  std::vector<IntPoint> loop;
  for (int i = 0; i < 12; ++i) {
    const double t = i * 2 * kPi / 12;
    loop.push_back({static_cast<int>(4000 * std::cos(t)), static_cast<int>(2500 * std::sin(t))});
  }
  // Its point list already ends on its start, so it is used without Closed.
  const Compound shield = Compounds()[2];
  struct Case {
    std::vector<FillOutline> outlines;
    // The two points handed to the fill. The upright pairs start and end outside the outline, such
    // as y = -10 and 10010 around a side of 10000; the larger saws and the star are also filled
    // with a slanted pair.
    IntPoint a, b;
    int linePitch, stitchPitch;
    // Belongs to exactly this outline, pair of points and pitches; changing one of them requires a
    // newly recorded value.
    uint64_t digest;
  };
  const std::vector<Case> cases = {
      {holes, {5000, -10}, {5000, 10010}, 30, 300, 5952947951827360765ull},
      {{{kShapePolygon, Saw(500, side), {}}},
       {side / 2, -10},
       {side / 2, side + 10},
       30,
       300,
       3928906644173120708ull},
      {{{kShapePolygon, Saw(2000, side), {}}},
       {side / 2, -10},
       {side / 2, side + 10},
       30,
       300,
       13694379862932472716ull},
      {{{kShapePolygon, Saw(2000, side), {}}},
       {0, 0},
       {side, side / 3},
       45,
       250,
       4039931229371057547ull},
      // The 8,000-vertex saw of the fill benchmark, recorded from the walk
      // over each band's edge ring that the index by x replaced.
      {{{kShapePolygon, Saw(8000, side), {}}},
       {side / 2, -10},
       {side / 2, side + 10},
       30,
       300,
       2189128501256715000ull},
      {{{kShapePolygon, Saw(8000, side), {}}},
       {0, 0},
       {side, side / 3},
       45,
       250,
       8775379159040913576ull},
      {{{kShapePolygon, Star(1000, 10000), {}}},
       {5000, -10},
       {5000, 10010},
       30,
       300,
       3202963704090880995ull},
      {{{kShapePolygon, Star(1000, 10000), {}}},
       {-100, 2000},
       {10100, 7000},
       40,
       280,
       14177568110628728242ull},
      {{{kShapeClosedSpline, Closed(loop), {}}},
       {0, -3000},
       {0, 3000},
       30,
       300,
       16122209330642859368ull},
      {{{kShapeClosedCompound, shield.points, shield.segments}},
       {2000, -10},
       {2000, 5010},
       25,
       200,
       14116860286410127975ull},
      {{{kShapeClosedCompound,
         {{0, 0}, {6000, 0}, {8000, 2000}, {6000, 4000}, {4000, 6000}, {0, 5000}, {0, 0}},
         {{kSegmentPolyline, 2}, {kSegmentArc, 2}, {kSegmentSpline, 2}, {kSegmentPolyline, 1}}}},
       {2000, -10},
       {2000, 6010},
       25,
       200,
       15497551825226252850ull},
      {{{kShapeCircle, {{0, 0}, {3000, 3000}, {6000, 0}}, {}}},
       {3000, -3100},
       {3000, 3100},
       30,
       300,
       3054171720626732689ull},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A digest mismatch says nothing about which stitch moved, so the message names the case by
    // its index in the table.
    EXPECT_EQ(FillDigest(c.outlines, c.a, c.b, c.linePitch, c.stitchPitch), c.digest)
        << "case " << i;
  }
}

}  // namespace
