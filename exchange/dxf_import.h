// The DXF import: a drawing read by the general reader is finished (pieces
// of one polyline joined, neighbours merged, unusable arcs repaired, zero
// steps and near-duplicate points removed), cut into shapes of at most 512
// points, checked against the edit range, shown to the user (layers and
// options), then moved to the origin, ordered and sewn.
//
// All steps work on the drawing's in-memory shapes (absolute points); the
// document receives the elements only at the end. See exchange/README.md.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document.h"
#include "exchange/dxf_format.h"

namespace sq5 {

enum DxfImportMessage : int {
  kDxfSewingFailed = 68,   // creating the sewing data failed
  kDxfMemory = 85,         // allocating memory for the computation failed
  kDxfNotDxfData = 173,    // this is not DXF data
  kDxfApparelEmpty = 430,  // the apparel DXF file held no sewing data
  kDxfCadEmpty = 431,      // the CAD DXF file held no sewing data
};

// The import options, kept while the program runs (never stored).
struct DxfOptionsState {
  int position = 0;     // 0 the centre of the data on the origin, 1 the file's coordinates
  int order = 0;        // 0 nearest-neighbour order, 1 the file's order
  int corner = 0;       // 0 doubled spline points stay corners, 1 removed
  int needleDrops = 0;  // 0 normal sewing along every shape, 1 shapes only
};
extern DxfOptionsState g_DxfOptionsState;
inline int& g_DxfPositionChoice = g_DxfOptionsState.position;
inline int& g_DxfOrderChoice = g_DxfOptionsState.order;
inline int& g_DxfCornerChoice = g_DxfOptionsState.corner;
inline int& g_DxfNeedleDropChoice = g_DxfOptionsState.needleDrops;

// Finishing of a freshly read drawing: the runs of a polyline cut at its
// bulges joined into compound curves, then neighbouring shapes that
// continue each other (same layer, consecutive numbers) merged.
void JoinDxfSplitPolylines(DxfDrawing& drawing);
void MergeDxfNeighbours(DxfDrawing& drawing);
// Unusable arcs become polylines, connected shapes of one kind merge,
// zero steps go (doubled spline points stay as corners unless `corner`),
// closed polylines become polygons, collapsed shapes are dropped. 1 when
// a shape or point shape was dropped, else 0.
int TidyDxfShapes(DxfDrawing& drawing, int corner);

// Near-duplicate points (within one unit of the last kept point) of the
// line parts (mode 1) or spline parts (mode 2). 2 nothing marked; else the
// result of RemoveDxfMarkedPoints.
int MarkDxfNearDuplicates(DxfShape& shape, int mode, int corner, std::vector<int>* marks);
// 0 removed; 1 too few points would remain (nothing changed).
int RemoveDxfMarkedPoints(DxfShape& shape, const std::vector<int>& marks);
// Mode 0: TidyDxfShapes; modes 1 and 2: near duplicates of every shape,
// dropping shapes that would collapse. 1 when a shape was dropped.
int CleanDxfShapes(DxfDrawing& drawing, int mode, int corner);

// Cuts a shape's points at index s (512 for the import): 0 cut into
// *first and *second, 1 not cut (circles, point sequences, s out of
// range).
int SplitDxfShape(const DxfShape& shape, int s, DxfShape* first, DxfShape* second);
// Every shape and point shape of more than 512 points in pieces.
void SplitLongDxfShapes(DxfDrawing& drawing);

// Drops what cannot be shown within +-2,000,000 units (a shape whose box
// fails is tried as a polyline first). -1 with *message 505 or 430/431
// when nothing stays; 1 something dropped (*message 504 when it was out
// of range); 0 nothing changed.
int CheckDxfExtents(DxfDrawing& drawing, bool apparel, int* message);
// Moves everything by (dx, dy): 0; 1 some dropped (504); 2 nothing left
// (505 when something was dropped, else no message).
int MoveDxfDrawing(DxfDrawing& drawing, int dx, int dy, int* message);
// The centre of the box of every shape and point shape, halved toward
// zero; false when there is nothing.
bool DxfDrawingCentre(const DxfDrawing& drawing, IntPoint* centre);

// The shape nearest to the origin first, then always the nearest next one,
// each turned round when its far end is nearer.
void OrderDxfShapes(DxfDrawing& drawing);
void ReverseDxfShape(DxfShape& shape);

// The needle points of normal sewing along a shape at a pitch of a
// 200th of its size, for its thumbnail (the centre of its box when none
// can be made); the current sewing pitch is left as it was.
std::vector<IntPoint> DxfThumbnailPoints(const DxfShape& shape, int resolution);

// What the dialog (or the caller) chose.
struct DxfChoices {
  int position = 0;
  int order = 0;
  int corner = 0;
  int needleDrops = 0;
  int pitch = 0;                    // 0.001 mm; 0: the sewing condition's pitch
  int speed = 0;                    // speed code (0 the largest)
  std::vector<std::string> layers;  // layers to keep; empty: all
  // Layers read as a picture under the pattern (those also kept); their
  // elements leave the pattern.
  std::vector<std::string> imageLayers;
};
// Shows the drawing and the choices; false when the user cancels.
using DxfAsk = std::function<bool(const DxfDrawing& drawing, DxfChoices* choices)>;

struct DxfImportReport {
  std::vector<int> messages;  // shown in order
  int needleTotal = 0;
  bool apparel = false;  // read as apparel DXF
};

// An ENTITIES section and, after it, the closing EOF group.
bool CheckDxfSections(std::string_view text);

// Imports a DXF text into doc for the model; the pre-scans choose the
// apparel or the general reader (confirmation 105 asks when they differ).
// -999 not DXF (173) or a pre-scan failed (173, 121); -1 the
// read failed or nothing was left (messages say why); 0 imported; 1
// imported with changes (data dropped or adjusted); 2 cancelled or nothing
// left after the dialog (the document keeps the shapes made so far).
int ImportDxf(std::string_view text, int modelIndex, CVRD42KDoc& doc, const DxfAsk& ask,
              DxfImportReport* report);

}  // namespace sq5
