// Area tatami fill: parallel rows of stitches across a fill direction, one
// row every line pitch, over a region given by closed outlines (the first
// one the boundary, the others holes). Needle points along each row lie on a
// grid of the stitch pitch that shifts by a third of a stitch from row to
// row. The fill works in a frame rotated so that the fill direction points
// along +y and sweeps up through the bands between vertex heights.
#pragma once

#include "kernel/kernel_types.h"
#include "kernel/shape_list.h"

// One outline as absolute vertices, without the closing point and without
// consecutive repeats.
struct OutlinePolygon {
  int32_t count;
  IntPoint* points;
};

struct OutlinePolygonNode {
  OutlinePolygonNode* next;
  int32_t index;  // position of the outline in the list, from 0
  OutlinePolygon* polygon;
};

// One vertex of the sorted vertex table.
struct VertexRef {
  OutlinePolygon* polygon;
  int32_t vertex;
};

// A run of stitch points. Sweep runs hold absolute points; final runs a
// relative list (first point absolute, then moves).
struct RunNode {
  RunNode* next;
  int32_t tag;
  int32_t count;
  IntPoint* points;
};

// Capacity of the vertex table: the outlines together may hold at most
// kFillVertexCapacity - 1 vertices.
constexpr int kFillVertexCapacity = 8192;
// Points of one row; points of one output run (one sewing element).
constexpr int kFillRowCapacity = 4096;
constexpr int kFillRunCapacity = 8192;
// Needle points of a whole fill (it is cut into elements of
// kFillRunCapacity points each).
constexpr int64_t kFillTotalPoints = int64_t{1} << 22;
// Points of a sampled circle, spline or compound outline.
constexpr int kFillOutlineCapacity = 512;

// Fills the region between a and b (the rows advance from a towards b).
// linePitch, stitchPitch and maxPitch are machine units. On success *out is
// the run list (the caller frees it with FreeRunList; runs of count 0 are to
// be skipped). The outline shapes are turned into absolute positions in
// place. Results: 10 open outline, bad pitch or no row met the outlines;
// 2 fewer than two vertex heights; 3 no memory; 4 too many vertices or too
// many points in one row; sampler results.
KernelResult GenerateTatamiFill(const ShapeListNode* outlines, const IntPoint* a,
                                const IntPoint* b, int linePitch, int stitchPitch, int maxPitch,
                                RunNode** out);

// Relative list of the shape to absolute positions, in place.
void ConvertShapeToAbsolute(ShapeDesc* shape);

// Absolute polygon vertices of a closed outline (kinds 2, 4, 6, 8) whose
// points are already absolute; *points is allocated with malloc.
KernelResult ConvertOutlineToPolygon(const ShapeDesc* shape, double step, int* count,
                                     IntPoint** points);

// Rotation, sweep and rotation back.
KernelResult ScanFillTatami(OutlinePolygonNode* polygons, const IntPoint ab[2], int linePitch,
                            int stitchPitch, RunNode** runs);

// Sorted vertex table (ascending y, stable). 4 when the vertices reach
// capacity.
KernelResult SortOutlineVertices(const OutlinePolygonNode* polygons, VertexRef* table,
                                 int* keyStart, int capacity, int* entryCount, int* keyCount);

// The sweep over the bands of the sorted table.
KernelResult ScanFillRuns(const VertexRef* table, int entryCount, int keyCount,
                          const int* keyStart, int yStart, int yEnd, int xRef, int linePitch,
                          int stitchPitch, RunNode** runs);

void RotatePointByAngle(const IntPoint* src, double angle, IntPoint* dst);
void RotateOutlineList(OutlinePolygonNode* polygons, double angle);
void RotateRunList(RunNode* runs, double angle);

// Every run becomes its first point followed by its non-zero moves. 10 for a
// point out of range.
KernelResult ConvertRunsToRelative(RunNode* runs);

// Chains relative runs into output runs of at most kFillRunCapacity points
// (arrays sized to their contents),
// starting a new one at every move longer than maxLen on either axis.
// Consumes the input runs. 3 (with *out null) when memory fails.
KernelResult ChainTatamiRuns(RunNode* runs, RunNode** out, int maxLen);

void FreeRunList(RunNode* runs);
KernelResult FreeOutlineList(KernelResult result, OutlinePolygonNode* polygons);
