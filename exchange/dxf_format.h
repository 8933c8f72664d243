// DXF drawings in their ASCII form: the export of the sewing elements as
// two-dimensional polylines in millimetres, and the general reader that
// turns LINE, ARC, CIRCLE, POINT, SPLINE, POLYLINE/VERTEX, LWPOLYLINE and
// INSERT entities into shapes and point shapes.
//
// Everything works on in-memory texts: the reader cannot run past the end
// of its input, and a file is written whole beside its target and renamed
// over it. See exchange/README.md for the decisions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/document.h"
#include "app/file_formats.h"

namespace sq5 {

// Message numbers of the DXF files.
enum DxfMessage : int {
  kDxfEofError = 121,      // a group 0/EOF before the end of the section
  kDxfSystemIo = 169,      // the file cannot be read or written
  kDxfNotDxf = 428,        // not a CAD-DXF drawing
  kDxfModelUnknown = 447,  // the model is not in the model table
  kDxfPartlyShown = 504,   // data beyond the edit size: shown in part
  kDxfNothingShown = 505,  // all data beyond the edit size
};

// The longest line (without its line end) a DXF file may hold.
inline constexpr size_t kDxfLineLimit = 3000;
// Every imported coordinate stays within +-this many data units.
inline constexpr double kDxfEditLimit = 2000000.0;

// A cursor over the lines of a DXF text, which must outlive it.
class DxfLines {
 public:
  explicit DxfLines(std::string_view text) : text_(text) {}
  // The next line without its line end (LF, CR LF, or a final CR); false
  // at the end of the text or for a line longer than the limit (the
  // destination is empty then).
  bool ReadLine(std::string* line);
  // The same as a view into the text (valid while the text is).
  bool ReadLine(std::string_view* line);
  size_t Tell() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }
  void Rewind() { pos_ = 0; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool DxfReadLine(DxfLines& in, std::string* line);
// A group-code line: read, then trimmed of spaces at both ends.
bool DxfReadCodeLine(DxfLines& in, std::string* line);
void DxfTrimLeft(std::string& text);
void DxfTrimBoth(std::string& text);
std::string_view DxfTrimLeft(std::string_view text);
std::string_view DxfTrimBoth(std::string_view text);
// Positions after the name pair of the ENTITIES section: 1, else 0.
int SeekDxfEntitiesSection(DxfLines& in);
// Positions after the name pair of the BLOCKS section: 0; 1 no BLOCKS
// section; -1 read failure or an unnamed section at the end.
int SeekDxfBlocksSection(DxfLines& in);
// v rounded to n decimals, halves away from zero (non-finite v as it is).
double RoundDecimalsHalfAway(double v, int n);
// A point in millimetres rounded to 0.01 mm and converted to data units
// (halves away from zero); false when it lies beyond the edit range.
bool DxfImportPoint(double xMm, double yMm, double resolutionMm, IntPoint* out);
// The leading decimal number of a value (0 when there is none), read
// independently of the process locale.
double DxfRealValue(std::string_view value);
// The points of the arc through p, m and q (data units) appended to out,
// p and q included; false when there is no usable arc.
bool AddBulgeArcPoints(IntPoint p, IntPoint m, IntPoint q, std::vector<IntPoint>& out);

// One shape as the reader makes it: absolute points in data units.
struct DxfShape {
  int kind = 1;  // 1 polyline, 2 circle, 3 arc, 4 polygon, 5/6 spline, 9 points
  std::vector<IntPoint> points;
  std::string layer;  // at most 255 bytes
  int number = 0;     // import number, from 1
  // Compound curves (kinds 7, 8): (part kind, point count) per part, the
  // first part counting the start point.
  std::vector<ShapeSegment> parts;
  bool bulged = false;  // the points of a run of bulged polyline segments
};

// What a drawing gives: shapes and point shapes in entity order.
struct DxfDrawing {
  std::vector<DxfShape> shapes;
  std::vector<DxfShape> pointShapes;
  std::vector<int> continuations;  // import numbers of pieces of one polyline
  int counter = 0;                 // shapes and point shapes made
  int dropped = 0;                 // entities dropped beyond the edit size
};

// Reads the drawing of a DXF text for a resolution in millimetres per data
// unit. -1 (message set), 0, or 1 when some entity gave no shape of its own.
int ReadDxfText(std::string_view text, double resolutionMm, DxfDrawing* drawing, int* message);

// Message numbers of the apparel DXF files (garment pieces drawn as
// blocks, placed by INSERT, with a role comment on every entity).
enum DxfApparelMessage : int {
  kDxfNotApparel = 426,     // not apparel DXF data
  kDxfSizeMismatch = 501,   // a piece's size is not the master size
  kDxfAskApparel = 105,     // confirmation: read it as apparel DXF?
};

// The two pre-scans that tell an apparel drawing from a general one, each
// on the whole text. 1 with *result -1 (no sign of apparel DXF), 0
// (apparel DXF) or 1 (apparel DXF with other content); 0 when the scan
// failed (*message 173 or 121).
// Blocks: the role comments (group 999) right after the block entities.
int ScanDxfBlocksForApparel(std::string_view text, int* result, int* message);
// Entities: a UNITS text, and entities other than INSERT and TEXT.
int ScanDxfEntitiesForApparel(std::string_view text, int* result, int* message);

// Reads an apparel drawing: the header texts (UNITS, MASTERSIZE,
// VERSION), then every inserted block as a garment piece (fold line,
// boundary, inner lines and points, mirrored about the fold line),
// rotated by its INSERT and placed at its insertion point. -1 (*message
// set), 0, or 1 when some entity was ignored; *warning is 501 when a
// piece's size did not match the master size (or none was given).
int ReadDxfWithHeader(std::string_view text, double resolutionMm, DxfDrawing* drawing, int* message,
                      int* warning);

// The shapes of a drawing into the document's shape lists: relative steps,
// end points, boxes; repeated points removed, closed polylines as polygons.
void AddDxfShapes(const DxfDrawing& drawing, CVRD42KDoc& doc);

// The DXF text of a document's sewing elements (feeds left out), every line
// ending in CR LF; resolution in 0.001 mm per data unit.
std::string WriteDxf(const CVRD42KDoc& doc, int resolution);

int ReadDxfFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options);
int WriteDxfFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options);

}  // namespace sq5

// ".DXF" in the file-format registry (read and write).
void RegisterDxfFormat();
