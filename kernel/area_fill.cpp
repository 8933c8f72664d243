#include "kernel/area_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "kernel/arcs.h"
#include "kernel/extents.h"
#include "kernel/outline_support.h"
#include "kernel/primitives.h"
#include "kernel/rounding.h"
#include "kernel/sampling.h"

namespace {

using sq5::WorkArray;

// ---------------------------------------------------------------- outlines

bool IsOpenKind(int kind) { return kind == 1 || kind == 3 || kind == 5 || kind == 7; }

// Step for a spline or compound outline so that its samples stay within the
// capacity (the sampled count is about length / step plus twice the points).
double OutlineStep(double length, double step, int count, int capacity) {
  if (std::trunc(length / step) + 2.0 * count < capacity) return step;
  return 1.0 + std::trunc(1.2 * length / (capacity - 2.0 * count));
}

// Sampling capacity of a curved outline: the usual 512 points, more for
// outlines with many points of their own so that the step stays positive.
int OutlineCapacity(int count) {
  int cap = kFillOutlineCapacity;
  if (2 * count + 64 > cap) cap = 4 * count + 64;
  return cap > kFillVertexCapacity ? kFillVertexCapacity : cap;
}

KernelResult SampleClosedCurve(const ShapeDesc* shape, double step, WorkArray<IntPoint>* buf,
                               int* count) {
  double length = 0;
  KernelResult r = shape->kind == kShapeClosedSpline
                       ? GetSplineLength(shape->count, shape->points, step, &length)
                       : GetCompoundLength(shape->count, shape->points, step, shape->segmentCount,
                                           shape->segments, &length);
  if (r != 0) return r;
  int cap = OutlineCapacity(shape->count);
  if (2 * shape->count >= cap) return kKernelTooManyPoints;
  double useStep = OutlineStep(length, step, shape->count, cap);
  if (!buf->Allocate(cap + 1)) return kKernelNoMemory;
  if (shape->kind == kShapeClosedSpline) {
    return SampleSpline(shape->count, shape->points, useStep, cap, buf->get(), count);
  }
  return SampleCompoundAtStep(shape->count, shape->points, useStep, shape->segmentCount,
                              shape->segments, cap, buf->get(), count);
}

// --------------------------------------------------------------- the sweep

struct ScanEdge;

// The edges of a band by their x (the x at the band's lower line), in ring
// order among equal x.
using EdgeIndex = std::multimap<int32_t, ScanEdge*>;

struct ScanEdge {
  ScanEdge* next;
  ScanEdge* prev;
  int32_t octant;
  int32_t state;
  const IntPoint* points;
  int32_t upperIndex;
  int32_t upperX, upperY;
  int64_t error, diagonalStep, straightStep;
  int32_t x, y;
  int32_t side;
  EdgeIndex::iterator slot;  // the edge's entry in its band's index
};

// One band's ring, ordered by x; the head is its own sentinel node. Every
// edge of a band lies at the band's lower line until the band is filled
// between it and its partner, which then leave the band at once, so the
// index finds an edge's place without walking the ring.
//
// A continuing run looks for its pair from the left, carrying a side parity
// over the edges it passes. The ring remembers the last edge it passed that
// lay left of the run's span, with the parity there (cursor, cursorSide), so
// that the next search skips the edges before it; inserting or removing an
// edge at or left of the cursor forgets it.
struct EdgeRing {
  ScanEdge head;
  int32_t finished;
  EdgeIndex byX;
  ScanEdge* cursor = nullptr;
  int cursorSide = 1;
};

// Forgets the ring's cursor when the ring changes at or left of it (x is the
// changed edge's indexed x).
void TouchRing(EdgeRing* ring, const ScanEdge* e, int32_t x) {
  if (ring->cursor != nullptr && (e == ring->cursor || x <= ring->cursor->slot->first)) {
    ring->cursor = nullptr;
  }
}

bool RingEmpty(const EdgeRing& ring) { return ring.head.next == &ring.head; }

void RingInit(EdgeRing* ring) {
  ring->head.next = ring->head.prev = &ring->head;
  ring->finished = 0;
}

void Unlink(ScanEdge* e) {
  e->prev->next = e->next;
  e->next->prev = e->prev;
}

void LinkBefore(ScanEdge* pos, ScanEdge* e) {
  e->next = pos;
  e->prev = pos->prev;
  pos->prev->next = e;
  pos->prev = e;
}

void FreeRing(EdgeRing* ring) {
  ScanEdge* e = ring->head.next;
  while (e != &ring->head) {
    ScanEdge* n = e->next;
    delete e;
    e = n;
  }
  ring->byX.clear();
  ring->cursor = nullptr;
  RingInit(ring);
}

// Takes the edge out of its ring.
void RemoveEdge(EdgeRing* ring, ScanEdge* e) {
  TouchRing(ring, e, e->slot->first);
  Unlink(e);
  ring->byX.erase(e->slot);
}

// Keeps the ring in ascending order of current x; at equal x the turn of the
// new edge and the first edge at that x decides (the new edge goes left of
// an edge it lies left of). The index gives the first edge at or right of
// the new edge's x.
void InsertEdgeSorted(EdgeRing* ring, ScanEdge* n) {
  TouchRing(ring, n, n->x);
  EdgeIndex::iterator at = ring->byX.lower_bound(n->x);
  ScanEdge* before = &ring->head;
  if (at != ring->byX.end()) {
    ScanEdge* e = at->second;
    before = e;
    if (e->x == n->x) {
      int64_t cy = n->y;
      int64_t x = n->x;
      int64_t turn = (static_cast<int64_t>(n->upperY) - cy) * (e->upperX - x) -
                     (static_cast<int64_t>(n->upperX) - x) * (e->upperY - cy);
      if (turn < 0) {
        before = e->next;
        ++at;
      }
    }
  }
  n->slot = ring->byX.emplace_hint(at, n->x, n);
  LinkBefore(before, n);
}

ScanEdge* MakeEdge(const IntPoint* pts, int lower, int upper) {
  ScanEdge* e = new (std::nothrow) ScanEdge{};
  if (!e) return nullptr;
  e->points = pts;
  e->upperIndex = upper;
  e->upperX = pts[upper].x;
  e->upperY = pts[upper].y;
  e->x = pts[lower].x;
  e->y = pts[lower].y;
  int64_t dx = static_cast<int64_t>(e->upperX) - e->x;
  int64_t dy = static_cast<int64_t>(e->upperY) - e->y;
  int64_t adx = dx < 0 ? -dx : dx;
  if (dx > 0) {
    e->octant = dx > dy ? 0 : 1;
  } else {
    e->octant = dy > adx ? 2 : 3;
  }
  int64_t major = std::max(adx, dy);
  int64_t minor = std::min(adx, dy);
  e->error = 2 * minor - major;
  e->straightStep = 2 * minor;
  e->diagonalStep = 2 * (minor - major);
  return e;
}

// Floor of a / b for b > 0.
__int128 FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Moves the edge up by n scan lines (its x only; the caller adds n to y), to
// the x and error that n single-line Bresenham steps leave. A steep edge
// takes one step a line, a shallow one its steps along x up to and
// including the one that climbs a line; no step passes the upper end's x.
// The error lies within (2 minor - 2 major, 2 minor] before every step, so
// the number of climbing steps follows from the sum of the straight ones.
void AdvanceEdgeBy(ScanEdge* e, int64_t n) {
  if (n <= 0) return;
  const __int128 straight = e->straightStep;                     // 2 minor
  const __int128 twoMajor = straight - e->diagonalStep;          // 2 major
  const int s = e->octant <= 1 ? 1 : -1;
  const __int128 err = e->error;
  if (e->octant == 1 || e->octant == 2) {
    // One step along y a line; x moves on a step taken with a positive error.
    __int128 total = err + straight * n;
    __int128 k = -FloorDiv(-(total - straight), twoMajor);  // ceil
    e->error = static_cast<int64_t>(total - twoMajor * k);
    e->x = static_cast<int32_t>(e->x + s * static_cast<int64_t>(k));
    return;
  }
  // Shallow: every line ends on the step taken with a positive error; the
  // steps along x up to the n-th such step.
  __int128 steps = FloorDiv(twoMajor * (n - 1) - err, straight) + 2;
  e->error = static_cast<int64_t>(err + straight * steps - twoMajor * n);
  __int128 nx = e->x + s * steps;
  if ((s > 0 && nx > e->upperX) || (s < 0 && nx < e->upperX)) nx = e->upperX;
  e->x = static_cast<int32_t>(nx);
}

struct Sweep {
  const VertexRef* table;
  int entryCount;
  int keyCount;
  const int* keyStart;
  int yStart, yEnd, xRef, linePitch, stitchPitch;
  EdgeRing* rings;
  WorkArray<IntPoint> run;
  int runCount = 0;
  WorkArray<IntPoint> row;
  int runIndex = 0;
  int64_t totalPoints = 0;
  RunNode* firstRun = nullptr;
  RunNode* lastRun = nullptr;
  int32_t prevLeft = 0, prevRight = 0;
};

int KeyY(const Sweep& s, int key) {
  const VertexRef& v = s.table[s.keyStart[key]];
  return v.polygon->points[v.vertex].y;
}

KernelResult AddVertexEdges(Sweep* s, int h) {
  int end = h + 1 < s->keyCount ? s->keyStart[h + 1] : s->entryCount;
  for (int i = s->keyStart[h]; i < end; ++i) {
    const OutlinePolygon* poly = s->table[i].polygon;
    int v = s->table[i].vertex;
    int c = poly->count;
    int nb[2] = {(v - 1 + c) % c, (v + 1) % c};
    for (int j : nb) {
      if (poly->points[j].y <= poly->points[v].y) continue;
      ScanEdge* e = MakeEdge(poly->points, v, j);
      if (!e) return kKernelNoMemory;
      InsertEdgeSorted(&s->rings[h], e);
    }
  }
  return kKernelOk;
}

// After band m was filled between L and R (both now at y1, the band's upper
// line): frees the one that ends there, moves the other into band m + 1 (L
// before R). 1 when band m is then empty.
int RetireFilledPair(EdgeRing* ring, EdgeRing* above, ScanEdge* L, ScanEdge* R, int y1) {
  ScanEdge* pair[2] = {L, R};
  for (ScanEdge*& e : pair) {
    if (e->y == y1 && e->upperY == y1) {
      RemoveEdge(ring, e);
      delete e;
      e = nullptr;
    }
  }
  if (RingEmpty(*ring)) {
    ring->finished = 1;
    return 1;
  }
  for (ScanEdge* e : pair) {
    if (e == nullptr || e->y < y1) continue;
    RemoveEdge(ring, e);
    e->state = 2;
    InsertEdgeSorted(above, e);
    above->finished = 0;
  }
  if (RingEmpty(*ring)) {
    ring->finished = 1;
    return 1;
  }
  return 0;
}

// The left edge of the pair to fill in band m, or null. A new run takes the
// two leftmost edges; a continuing run looks for the pair that lies over
// the span it filled in the band below.
ScanEdge* ChooseNextRun(Sweep* s, int m, int k, bool newRun) {
  EdgeRing* ring = &s->rings[m];
  if (ring->finished || RingEmpty(*ring)) return nullptr;
  ScanEdge* head = &ring->head;
  if (newRun) return ring->head.next->next == head ? nullptr : ring->head.next;
  int f = 1;
  ScanEdge* e = head->next;
  if (ring->cursor != nullptr && ring->cursor->x < s->prevLeft) {
    // Every edge before the cursor lies left of the span: none of them can
    // be chosen, and only the parity they leave matters.
    e = ring->cursor;
    f = ring->cursorSide;
  }
  for (; e != head; e = e->next) {
    if (e->x < s->prevLeft) {
      ring->cursor = e;
      ring->cursorSide = f;
    }
    int g = e->side;
    if (g == 0) g = e->x == s->prevRight ? -1 : (e->x == s->prevLeft ? 1 : f);
    bool within = s->prevLeft <= e->x && e->x <= s->prevRight;
    if (g == 1) {
      if (e->next == head) return nullptr;
      if (within && (m == k || (e->x == s->prevLeft && s->prevLeft < e->next->x &&
                                e->next->x <= s->prevRight))) {
        return e;
      }
    } else if (m == k && within) {
      return e->prev == head ? nullptr : e->prev;
    }
    f = -g;
  }
  return nullptr;
}

KernelResult StorePoint(Sweep* s, IntPoint p) {
  if (++s->totalPoints > kFillTotalPoints) return kKernelTooManyPoints;
  if (!s->run.Reserve(s->runCount + 1)) return kKernelNoMemory;
  s->run[s->runCount++] = p;
  return kKernelOk;
}

// Points of the row from S to E on the stitch grid with origin O.
KernelResult DivideRow(Sweep* s, IntPoint S, IntPoint E, IntPoint O, int* count) {
  int p = s->stitchPitch;
  IntPoint* row = s->row.get();
  int c = 0;
  row[c++] = S;
  IntPoint P = S;
  if (!(O == S)) {
    int d = GetRoundedDistance(&S, &O);
    int j = d / p;
    IntPoint v{S.x - O.x, S.y - O.y};
    double psi = GetVectorAngle(&v);
    OffsetPointPolar(&O, psi, static_cast<double>(j) * p, &P);
    if (P == E) {
      row[c++] = E;
      *count = c;
      return kKernelOk;
    }
    if (!(P == S)) {
      if (sq5::Dot64(P, S, E) > 0) {
        OffsetPointPolar(&O, psi, static_cast<double>(j + 1) * p, &P);
        if (sq5::Dot64(P, S, E) > 0) {
          row[c++] = E;
          *count = c;
          return kKernelOk;
        }
      }
      row[c++] = P;
    }
  }
  int more = 0;
  KernelResult r = ResampleSegment(&P, &E, p, kFillRowCapacity - c, row + c, &more);
  if (r != 0) return r;
  *count = c + more;
  return kKernelOk;
}

KernelResult EmitRow(Sweep* s, int r, IntPoint left, IntPoint right) {
  static const int kThirds[6] = {1, 0, 2, 0, 1, 2};
  IntPoint S = r % 2 == 0 ? right : left;
  IntPoint E = r % 2 == 0 ? left : right;
  if (s->runCount == 0 || GetRoundedDistance(&s->run[s->runCount - 1], &S) > s->stitchPitch) {
    KernelResult res = StorePoint(s, S);
    if (res != 0) return res;
  }
  int offset = kThirds[(r / 2) % 3 + 3 * ((r % 2) ^ 1)] * (s->stitchPitch / 3);
  IntPoint dir{E.x - S.x, E.y - S.y};
  double phi = GetVectorAngle(&dir);
  IntPoint ref{s->xRef, S.y};
  IntPoint O;
  OffsetPointPolar(&ref, phi, offset, &O);
  int count = 0;
  KernelResult res = DivideRow(s, S, E, O, &count);
  if (res != 0) return res;
  for (int i = 1; i + 1 < count; ++i) {
    res = StorePoint(s, s->row[i]);
    if (res != 0) return res;
  }
  return StorePoint(s, E);
}

// Fills band m between L and R, whose x follow their edges up one scan line
// at a time; only the lines within the fill's stretch on the row grid emit a
// row, so the edges jump from one such line to the next and then to the
// band's upper line.
KernelResult FillBand(Sweep* s, int m, ScanEdge* L, ScanEdge* R) {
  const int64_t y0 = KeyY(*s, m);
  const int64_t y1 = KeyY(*s, m + 1);
  const int64_t pitch = s->linePitch;
  int64_t advanced = 0;  // lines the edges have moved up in this band
  auto moveTo = [&](int64_t lines) {
    if (lines <= advanced) return;
    AdvanceEdgeBy(L, lines - advanced);
    AdvanceEdgeBy(R, lines - advanced);
    L->y += static_cast<int32_t>(lines - advanced);
    R->y += static_cast<int32_t>(lines - advanced);
    advanced = lines;
  };
  // The first line at or above both y0 and the stretch's start on the grid.
  int64_t from = std::max<int64_t>(y0, s->yStart);
  int64_t off = (from - s->yStart) % pitch;
  if (off != 0) from += pitch - off;
  const int64_t last = std::min<int64_t>(y1 - 1, s->yEnd);
  for (int64_t y = from; y <= last; y += pitch) {
    moveTo(y - y0 + 1);
    KernelResult r = EmitRow(s, static_cast<int>((y - s->yStart) / pitch),
                             IntPoint{L->x, static_cast<int32_t>(y)},
                             IntPoint{R->x, static_cast<int32_t>(y)});
    if (r != 0) return r;
  }
  moveTo(y1 - y0);
  return kKernelOk;
}

KernelResult StoreRun(Sweep* s) {
  if (s->runCount == 0) return kKernelOk;
  RunNode* node = static_cast<RunNode*>(std::calloc(1, sizeof(RunNode)));
  IntPoint* pts = static_cast<IntPoint*>(std::malloc(sizeof(IntPoint) * s->runCount));
  if (!node || !pts) {
    std::free(node);
    std::free(pts);
    return kKernelNoMemory;
  }
  std::copy(s->run.get(), s->run.get() + s->runCount, pts);
  node->tag = s->runIndex++;
  node->count = s->runCount;
  node->points = pts;
  if (s->lastRun) {
    s->lastRun->next = node;
  } else {
    s->firstRun = node;
  }
  s->lastRun = node;
  s->runCount = 0;
  return kKernelOk;
}

int LowestOpenBand(const Sweep& s, int from) {
  int k = from;
  while (k < s.keyCount - 1 && s.rings[k].finished) ++k;
  return k;
}

KernelResult RunSweep(Sweep* s) {
  int bands = s->keyCount - 1;
  int h = 0, m = 0, k = 0;
  bool newRun = true;
  for (;;) {
    if (h < bands && h <= m) {
      KernelResult r = AddVertexEdges(s, h);
      if (r != 0) return r;
      ++h;
    }
    ScanEdge* L = m < bands ? ChooseNextRun(s, m, k, newRun) : nullptr;
    if (L) {
      ScanEdge* R = L->next;
      KernelResult r = FillBand(s, m, L, R);
      if (r != 0) return r;
      s->prevLeft = L->x;
      L->side = 1;
      s->prevRight = R->x;
      R->side = -1;
      int emptied = RetireFilledPair(&s->rings[m], &s->rings[m + 1], L, R, KeyY(*s, m + 1));
      if (emptied && m == k) ++k;
      ++m;
      newRun = false;
      continue;
    }
    if (newRun && m < bands && h > m) {
      // The lowest open band holds no usable pair (no edge, or a single
      // one): nothing below can reach it any more, so it is done.
      FreeRing(&s->rings[m]);
      s->rings[m].finished = 1;
    }
    KernelResult r = StoreRun(s);
    if (r != 0) return r;
    k = LowestOpenBand(*s, k);
    m = k;
    if (k >= bands) return s->firstRun ? kKernelOk : kKernelInvalidInput;
    newRun = true;
  }
}

IntPoint RotateRounded(IntPoint p, double c, double sn) {
  return IntPoint{RoundHalfAway(p.x * c - p.y * sn), RoundHalfAway(p.x * sn + p.y * c)};
}

}  // namespace

void ConvertShapeToAbsolute(ShapeDesc* shape) {
  sq5::RelativeToAbsolute(shape->count, shape->points, shape->points);
}

KernelResult ConvertOutlineToPolygon(const ShapeDesc* shape, double step, int* count,
                                     IntPoint** points) {
  WorkArray<IntPoint> buf;
  int c = 0;
  KernelResult r = kKernelOk;
  switch (shape->kind) {
    case kShapeCircle:
      if (!buf.Allocate(kFillOutlineCapacity + 1)) return kKernelNoMemory;
      r = SampleArcChainAtStep(0, shape->count, shape->points, step, kFillOutlineCapacity,
                               buf.get(), &c);
      break;
    case kShapePolygon:
      if (!buf.Allocate(shape->count)) return kKernelNoMemory;
      std::copy(shape->points, shape->points + shape->count, buf.get());
      c = shape->count;
      break;
    case kShapeClosedSpline:
    case kShapeClosedCompound:
      r = SampleClosedCurve(shape, step, &buf, &c);
      break;
    default:
      return kKernelInvalidInput;
  }
  if (r != 0) return r;
  if (c < 1) return kKernelDegenerate;
  IntPoint* out = static_cast<IntPoint*>(std::malloc(sizeof(IntPoint) * c));
  if (!out) return kKernelNoMemory;
  std::copy(buf.get(), buf.get() + c, out);
  *count = c;
  *points = out;
  return kKernelOk;
}

void RotatePointByAngle(const IntPoint* src, double angle, IntPoint* dst) {
  *dst = RotateRounded(*src, std::cos(angle), std::sin(angle));
}

void RotateOutlineList(OutlinePolygonNode* polygons, double angle) {
  double c = std::cos(angle), sn = std::sin(angle);
  for (OutlinePolygonNode* n = polygons; n; n = n->next) {
    for (int i = 0; i < n->polygon->count; ++i) {
      n->polygon->points[i] = RotateRounded(n->polygon->points[i], c, sn);
    }
  }
}

void RotateRunList(RunNode* runs, double angle) {
  double c = std::cos(angle), sn = std::sin(angle);
  for (RunNode* r = runs; r; r = r->next) {
    for (int i = 0; i < r->count; ++i) r->points[i] = RotateRounded(r->points[i], c, sn);
  }
}

KernelResult SortOutlineVertices(const OutlinePolygonNode* polygons, VertexRef* table,
                                 int* keyStart, int capacity, int* entryCount, int* keyCount) {
  int n = 0;
  for (const OutlinePolygonNode* p = polygons; p; p = p->next) {
    for (int i = 0; i < p->polygon->count; ++i) {
      if (n + 1 >= capacity) return kKernelTooManyPoints;
      table[n++] = VertexRef{p->polygon, i};
    }
  }
  std::stable_sort(table, table + n, [](const VertexRef& a, const VertexRef& b) {
    return a.polygon->points[a.vertex].y < b.polygon->points[b.vertex].y;
  });
  int keys = 0;
  for (int i = 0; i < n; ++i) {
    if (i == 0 || table[i].polygon->points[table[i].vertex].y !=
                      table[i - 1].polygon->points[table[i - 1].vertex].y) {
      keyStart[keys++] = i;
    }
  }
  *entryCount = n;
  *keyCount = keys;
  return kKernelOk;
}

KernelResult ScanFillRuns(const VertexRef* table, int entryCount, int keyCount,
                          const int* keyStart, int yStart, int yEnd, int xRef, int linePitch,
                          int stitchPitch, RunNode** runs) {
  *runs = nullptr;
  if (keyCount < 2) return kKernelDegenerate;
  if (linePitch < 1 || stitchPitch < 1) return kKernelInvalidInput;
  std::vector<EdgeRing> rings;
  try {
    rings.resize(static_cast<size_t>(keyCount - 1));
  } catch (const std::bad_alloc&) {
    return kKernelNoMemory;
  }
  Sweep s;
  s.table = table;
  s.entryCount = entryCount;
  s.keyCount = keyCount;
  s.keyStart = keyStart;
  s.yStart = yStart;
  s.yEnd = yEnd;
  s.xRef = xRef;
  s.linePitch = linePitch;
  s.stitchPitch = stitchPitch;
  if (!s.run.Allocate(kFillRunCapacity) || !s.row.Allocate(kFillRowCapacity)) {
    return kKernelNoMemory;
  }
  s.rings = rings.data();
  for (int i = 0; i < keyCount - 1; ++i) RingInit(&s.rings[i]);
  KernelResult r;
  try {
    r = RunSweep(&s);
  } catch (const std::bad_alloc&) {
    r = kKernelNoMemory;  // an index entry could not be allocated
  }
  for (int i = 0; i < keyCount - 1; ++i) FreeRing(&s.rings[i]);
  if (r != 0) {
    FreeRunList(s.firstRun);
    return r;
  }
  *runs = s.firstRun;
  return kKernelOk;
}

KernelResult ScanFillTatami(OutlinePolygonNode* polygons, const IntPoint ab[2], int linePitch,
                            int stitchPitch, RunNode** runs) {
  *runs = nullptr;
  WorkArray<VertexRef> table(kFillVertexCapacity);
  WorkArray<int> keyStart(kFillVertexCapacity);
  if (!table || !keyStart) return kKernelNoMemory;
  double theta = std::atan2(static_cast<double>(ab[1].x) - ab[0].x,
                            static_cast<double>(ab[1].y) - ab[0].y);
  RotateOutlineList(polygons, theta);
  IntPoint a, b;
  RotatePointByAngle(&ab[0], theta, &a);
  RotatePointByAngle(&ab[1], theta, &b);
  int entries = 0, keys = 0;
  KernelResult r = SortOutlineVertices(polygons, table.get(), keyStart.get(), kFillVertexCapacity,
                                       &entries, &keys);
  if (r != 0) return r;
  r = ScanFillRuns(table.get(), entries, keys, keyStart.get(), a.y, b.y, a.x, linePitch,
                   stitchPitch, runs);
  if (r != 0) return r;
  RotateRunList(*runs, -theta);
  return kKernelOk;
}

KernelResult ConvertRunsToRelative(RunNode* runs) {
  for (RunNode* run = runs; run; run = run->next) {
    if (run->count < 1) continue;
    IntPoint prev = run->points[0];
    if (!sq5::PointInRange(prev)) return kKernelInvalidInput;
    int c = 1;
    for (int i = 1; i < run->count; ++i) {
      IntPoint p = run->points[i];
      if (!sq5::PointInRange(p)) return kKernelInvalidInput;
      IntPoint mv{p.x - prev.x, p.y - prev.y};
      prev = p;
      if (mv.x == 0 && mv.y == 0) continue;
      run->points[c++] = mv;
    }
    run->count = c;
  }
  return kKernelOk;
}

namespace {

struct Chain {
  RunNode* first = nullptr;
  RunNode* last = nullptr;
  int lastCapacity = 0;  // room in the last run's array (grows up to a full run)
  int tag = 0;
};

constexpr int kChainInitialPoints = 64;

bool OpenChainRun(Chain* ch, IntPoint at) {
  if (ch->last && ch->last->count == 1) {  // reuse a run that holds only its start
    ch->last->points[0] = at;
    return true;
  }
  RunNode* node = static_cast<RunNode*>(std::calloc(1, sizeof(RunNode)));
  IntPoint* pts = static_cast<IntPoint*>(std::malloc(sizeof(IntPoint) * kChainInitialPoints));
  if (!node || !pts) {
    std::free(node);
    std::free(pts);
    return false;
  }
  node->tag = ch->tag++;
  node->count = 1;
  node->points = pts;
  pts[0] = at;
  if (ch->last) {
    ch->last->next = node;
  } else {
    ch->first = node;
  }
  ch->last = node;
  ch->lastCapacity = kChainInitialPoints;
  return true;
}

bool AppendChainMove(Chain* ch, IntPoint* pos, IntPoint mv, int maxLen) {
  IntPoint next{pos->x + mv.x, pos->y + mv.y};
  *pos = next;
  if (mv.x == 0 && mv.y == 0) return true;
  bool fits = std::abs(mv.x) <= maxLen && std::abs(mv.y) <= maxLen &&
              ch->last->count < kFillRunCapacity;
  if (!fits) return OpenChainRun(ch, next);
  if (ch->last->count >= ch->lastCapacity) {
    int want = std::min(ch->lastCapacity * 2, kFillRunCapacity);
    IntPoint* grown = static_cast<IntPoint*>(std::realloc(ch->last->points, sizeof(IntPoint) * want));
    if (!grown) return false;
    ch->last->points = grown;
    ch->lastCapacity = want;
  }
  ch->last->points[ch->last->count++] = mv;
  return true;
}

}  // namespace

KernelResult ChainTatamiRuns(RunNode* runs, RunNode** out, int maxLen) {
  *out = nullptr;
  Chain ch;
  IntPoint pos{0, 0};
  bool ok = true;
  for (RunNode* run = runs; run && ok; run = run->next) {
    if (run->count < 1) continue;
    if (!ch.first) {
      pos = run->points[0];
      ok = OpenChainRun(&ch, pos);
    } else {
      IntPoint mv{run->points[0].x - pos.x, run->points[0].y - pos.y};
      ok = AppendChainMove(&ch, &pos, mv, maxLen);
    }
    for (int i = 1; i < run->count && ok; ++i) ok = AppendChainMove(&ch, &pos, run->points[i], maxLen);
  }
  FreeRunList(runs);
  if (!ok) {
    FreeRunList(ch.first);
    return kKernelNoMemory;
  }
  for (RunNode* r = ch.first; r; r = r->next) {
    if (r->count == 1) r->count = 0;
  }
  *out = ch.first;
  return kKernelOk;
}

void FreeRunList(RunNode* runs) {
  while (runs) {
    RunNode* n = runs->next;
    std::free(runs->points);
    std::free(runs);
    runs = n;
  }
}

KernelResult FreeOutlineList(KernelResult result, OutlinePolygonNode* polygons) {
  while (polygons) {
    OutlinePolygonNode* n = polygons->next;
    if (polygons->polygon) std::free(polygons->polygon->points);
    std::free(polygons->polygon);
    std::free(polygons);
    polygons = n;
  }
  return result;
}

namespace {

// Builds the polygon list from the outlines (made absolute in place).
KernelResult BuildPolygons(const ShapeListNode* outlines, OutlinePolygonNode** list) {
  OutlinePolygonNode* last = nullptr;
  int index = 0;
  for (const ShapeListNode* n = outlines; n; n = n->next, ++index) {
    ShapeDesc* shape = n->shape;
    if (shape->count < 1 || !shape->points) return kKernelInvalidInput;
    if (!sq5::RelativeListInRange(shape->count, shape->points)) return kKernelInvalidInput;
    ConvertShapeToAbsolute(shape);
    int count = 0;
    IntPoint* pts = nullptr;
    KernelResult r = ConvertOutlineToPolygon(shape, 1.0, &count, &pts);
    if (r != 0) return r;
    count = count > 1 ? RemoveDuplicatePoints(count - 1, pts) : 1;
    OutlinePolygonNode* node = static_cast<OutlinePolygonNode*>(std::calloc(1, sizeof(OutlinePolygonNode)));
    OutlinePolygon* poly = static_cast<OutlinePolygon*>(std::calloc(1, sizeof(OutlinePolygon)));
    if (!node || !poly) {
      std::free(node);
      std::free(poly);
      std::free(pts);
      return kKernelNoMemory;
    }
    poly->count = count;
    poly->points = pts;
    node->index = index;
    node->polygon = poly;
    if (last) {
      last->next = node;
    } else {
      *list = node;
    }
    last = node;
  }
  return kKernelOk;
}

}  // namespace

KernelResult GenerateTatamiFill(const ShapeListNode* outlines, const IntPoint* a,
                                const IntPoint* b, int linePitch, int stitchPitch, int maxPitch,
                                RunNode** out) {
  *out = nullptr;
  if (!outlines || !a || !b) return kKernelInvalidInput;
  for (const ShapeListNode* n = outlines; n; n = n->next) {
    if (!n->shape || IsOpenKind(n->shape->kind)) return kKernelInvalidInput;
  }
  if (linePitch < 1 || stitchPitch < 1 || IsCoordOutOfRange(a->x, a->y) ||
      IsCoordOutOfRange(b->x, b->y)) {
    return kKernelInvalidInput;
  }
  OutlinePolygonNode* polygons = nullptr;
  KernelResult r = BuildPolygons(outlines, &polygons);
  if (r != 0) return FreeOutlineList(r, polygons);
  IntPoint ab[2] = {*a, *b};
  RunNode* runs = nullptr;
  r = ScanFillTatami(polygons, ab, linePitch, stitchPitch, &runs);
  if (r != 0) return FreeOutlineList(r, polygons);
  if (ConvertRunsToRelative(runs) != 0) {
    FreeRunList(runs);
    return FreeOutlineList(kKernelInvalidInput, polygons);
  }
  int maxLen = static_cast<int>(std::min<int64_t>(2LL * stitchPitch, maxPitch));
  return FreeOutlineList(ChainTatamiRuns(runs, out, maxLen), polygons);
}
