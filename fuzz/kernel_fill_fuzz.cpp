// Fuzz target for the area fill, the stitches between two outlines, the
// split, the corner arc, the hit test and the offsets: arbitrary shapes
// (self-intersecting, degenerate, out of range) must give result codes,
// never crash, leak or overrun.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/area_fill.h"
#include "kernel/corner_arc.h"
#include "kernel/hit_test.h"
#include "kernel/offset.h"
#include "kernel/offset_compound.h"
#include "kernel/offset_spline.h"
#include "kernel/satin.h"
#include "kernel/split.h"

namespace {

// A relative point list: a start and small moves, with an occasional large
// move so that range limits are reached too.
std::vector<IntPoint> Points(FuzzedDataProvider& in, int maxCount) {
  // The count is only an upper bound, since the loop stops once the input runs dry, so a short
  // input yields a short list instead of padding.
  int n = in.ConsumeIntegralInRange<int>(0, maxCount);
  std::vector<IntPoint> pts;
  for (int i = 0; i < n && in.remaining_bytes() > 0; ++i) {
    // One draw in 64 gives a move over the full 32-bit range. The others divide a 16-bit value by
    // 32, which keeps each coordinate between -1024 and 1023.
    if (in.ConsumeIntegralInRange<int>(0, 63) == 0) {
      pts.push_back({in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>()});
    } else {
      pts.push_back({in.ConsumeIntegral<int16_t>() / 32, in.ConsumeIntegral<int16_t>() / 32});
    }
  }
  // The callers rely on at least one point, so an empty list becomes the origin alone.
  if (pts.empty()) pts.push_back({0, 0});
  return pts;
}

// Cuts n points into segments whose counts never add up to more than n. The first segment takes at
// least one point, while later ones may take none. Three of the four slots hold kinds 1, 3 and 5,
// and the last holds a random kind from 0 to 9.
std::vector<ShapeSegment> Segments(FuzzedDataProvider& in, int n) {
  std::vector<ShapeSegment> segs;
  int left = n;
  while (left > 0 && segs.size() < 16 && in.remaining_bytes() > 0) {
    int kinds[4] = {1, 3, 5, in.ConsumeIntegralInRange<int>(0, 9)};
    int kind = kinds[in.ConsumeIntegralInRange<int>(0, 3)];
    int c = in.ConsumeIntegralInRange<int>(segs.empty() ? 1 : 0, left);
    segs.push_back({kind, c});
    left -= c;
  }
  // Points left over are either closed off with a kind 1 segment or left uncovered, so both full
  // and short totals occur. With n = 10 and counts 4 and 3, the closing segment is {1, 3}.
  if (in.ConsumeBool() && left > 0) segs.push_back({1, left});
  return segs;
}

// Builds a linked list of one to four outlines over local storage and fills it. The vectors own
// everything the descriptors and nodes point to, so they must outlive the GenerateTatamiFill call.
void Fill(FuzzedDataProvider& in) {
  int outlines = in.ConsumeIntegralInRange<int>(1, 4);
  std::vector<std::vector<IntPoint>> pts;
  std::vector<std::vector<ShapeSegment>> segs;
  std::vector<ShapeDesc> descs(outlines);
  std::vector<ShapeListNode> nodes(outlines);
  for (int i = 0; i < outlines; ++i) {
    int kind = in.ConsumeIntegralInRange<int>(1, 9);
    pts.push_back(Points(in, 64));
    segs.push_back(kind == 8 || kind == 7 ? Segments(in, (int)pts.back().size()) : std::vector<ShapeSegment>{});
  }
  // Descriptors are made in a second loop, when pts and segs no longer grow. The kind is drawn
  // afresh here, so a descriptor of kind 7 or 8 can carry a zero segment count and a null segment
  // list.
  for (int i = 0; i < outlines; ++i) {
    descs[i] = ShapeDesc{in.ConsumeIntegralInRange<int>(1, 9), (int)pts[i].size(), pts[i].data(),
                         (int)segs[i].size(), segs[i].empty() ? nullptr : segs[i].data()};
    if (descs[i].kind != 7 && descs[i].kind != 8) descs[i].segmentCount = 0, descs[i].segments = nullptr;
    // The nodes vector already has its final size, so the address of the next node is fixed before
    // that node is filled in. The last node ends the list with null.
    nodes[i] = ShapeListNode{i + 1 < outlines ? &nodes[i + 1] : nullptr, &descs[i]};
  }
  IntPoint a{in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()};
  IntPoint b{in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()};
  // Lower bounds of -1 here and below bring in negative and zero settings as well as ordinary
  // ones.
  int line = in.ConsumeIntegralInRange<int>(-1, 200);
  int stitch = in.ConsumeIntegralInRange<int>(-1, 400);
  int maxPitch = in.ConsumeIntegralInRange<int>(-1, 1000);
  RunNode* runs = nullptr;
  GenerateTatamiFill(&nodes[0], &a, &b, line, stitch, maxPitch, &runs);
  FreeRunList(runs);
}

void TwoOutlines(FuzzedDataProvider& in) {
  std::vector<IntPoint> pa = Points(in, 48), pb = Points(in, 48);
  int ka = in.ConsumeIntegralInRange<int>(0, 9), kb = in.ConsumeIntegralInRange<int>(0, 9);
  std::vector<ShapeSegment> sa = Segments(in, (int)pa.size()), sb = Segments(in, (int)pb.size());
  // Picks run from -1 to 50 while an outline has at most 48 points, so values below and beyond the
  // list both occur.
  OutlinePicks picksA{in.ConsumeIntegralInRange<int>(-1, 50), in.ConsumeIntegralInRange<int>(-1, 50),
                      in.ConsumeIntegralInRange<int>(-1, 50)};
  OutlinePicks picksB{in.ConsumeIntegralInRange<int>(-1, 50), in.ConsumeIntegralInRange<int>(-1, 50),
                      in.ConsumeIntegralInRange<int>(-1, 50)};
  int maxPitch = in.ConsumeIntegralInRange<int>(-1, 2000);
  int minPitch = in.ConsumeIntegralInRange<int>(-1, 50);
  int pitch = in.ConsumeIntegralInRange<int>(-1, 100);
  int count = 0;
  IntPoint* moves = nullptr;
  if (in.ConsumeBool()) {
    GenerateSatinBetweenOutlines(&picksA, ka, (int)pa.size(), pa.data(), (int)sa.size(), sa.data(),
                                 &picksB, kb, (int)pb.size(), pb.data(), (int)sb.size(), sb.data(),
                                 maxPitch, minPitch, pitch, &count, &moves);
  } else {
    IntPoint start;
    int option = in.ConsumeIntegralInRange<int>(0, 3);
    GenerateHorizontalZigzagBetweenOutlines(&picksA, ka, (int)pa.size(), pa.data(), (int)sa.size(),
                                            sa.data(), &picksB, kb, (int)pb.size(), pb.data(),
                                            (int)sb.size(), sb.data(), maxPitch, minPitch, pitch,
                                            option, &start, &count, &moves);
  }
  // Either generator hands its moves over through this pointer, and it starts null, so freeing it
  // is harmless if nothing was allocated.
  std::free(moves);
}

// Half the draws split the element, a quarter round a corner and a quarter run the hit test. Kind
// and segments are drawn separately, so a segment list may accompany any kind.
void SplitAndRound(FuzzedDataProvider& in) {
  int kind = in.ConsumeIntegralInRange<int>(0, 9);
  std::vector<IntPoint> pts = Points(in, 48);
  std::vector<ShapeSegment> segs = Segments(in, (int)pts.size());
  IntPoint pos[2] = {{in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()},
                     {in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()}};
  double zoom = in.ConsumeFloatingPointInRange<double>(0.01, 8.0);
  if (in.ConsumeBool()) {
    int c1, c2, s1, s2;
    IntPoint *l1, *l2;
    ShapeSegment *g1, *g2;
    SplitElementAtPoint(pos, kind, (int)pts.size(), pts.data(), (int)segs.size(), segs.data(), zoom,
                        &c1, &l1, &s1, &g1, &c2, &l2, &s2, &g2);
    std::free(l1);
    std::free(l2);
    std::free(g1);
    std::free(g2);
  } else if (in.ConsumeBool()) {
    int n = 0, sc = 0;
    IntPoint* list = nullptr;
    ShapeSegment* out = nullptr;
    RoundCornerAtIndex(kind, (int)pts.size(), pts.data(), (int)segs.size(), segs.data(),
                       in.ConsumeIntegralInRange<int>(-1, 50), in.ConsumeIntegralInRange<int>(-1, 3000),
                       &n, &list, &sc, &out);
    std::free(list);
    std::free(out);
  } else {
    // The hit test takes absolute view points.
    std::vector<IntPoint> abs(pts.size());
    // Sums are kept in 64 bits because a few full-range moves would overflow a 32-bit total. Moves
    // (3,1) and (2,-4) become the points (3,1) and (5,-3).
    int64_t x = 0, y = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
      x += pts[i].x;
      y += pts[i].y;
      abs[i] = IntPoint{(int32_t)x, (int32_t)y};
    }
    int index = 0;
    HitTestElement(pos[0].x, pos[0].y, kind, (int)abs.size(), abs.data(), (int)segs.size(),
                   segs.data(), zoom, &index);
  }
}

void Offsets(FuzzedDataProvider& in) {
  int which = in.ConsumeIntegralInRange<int>(0, 3);
  int side = in.ConsumeIntegralInRange<int>(0, 2);
  int distance = in.ConsumeIntegralInRange<int>(-1, 500);
  int open = in.ConsumeIntegralInRange<int>(0, 1);
  std::vector<IntPoint> pts = Points(in, 64);
  std::vector<ShapeSegment> segs = Segments(in, (int)pts.size());
  // The functions are told 512, so the array keeps one entry beyond the stated capacity.
  IntPoint out[513];
  int count = 0, compound = 0, sc = 0;
  ShapeSegment* s = nullptr;
  int n = (int)pts.size();
  switch (which) {
    case 0: OffsetPolyline(side, distance, open, n, pts.data(), 512, &count, out); break;
    case 1: OffsetArcChain(side, distance, open, n, pts.data(), 512, &count, out, &compound, &sc, &s); break;
    case 2: OffsetSpline(side, distance, open, n, pts.data(), 512, &count, out, &compound, &sc, &s); break;
    default:
      OffsetCompound(side, distance, open, n, pts.data(), (int)segs.size(), segs.data(), 512, &count,
                     out, &compound, &sc, &s);
      break;
  }
  // OffsetPolyline never receives s, which is then still null, and freeing null does nothing.
  std::free(s);
}

}  // namespace

// The first draw picks the group and the rest of the input feeds it. An exhausted provider returns
// the lowest value of a range, so an empty input runs Fill with one outline holding only the
// origin.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: Fill(in); break;
    case 1: TwoOutlines(in); break;
    case 2: SplitAndRound(in); break;
    default: Offsets(in); break;
  }
  return 0;
}
