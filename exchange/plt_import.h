// The PLT import: an HPGL plot file into the document as shapes and, on
// request, as normal-sewing elements along them. The interpreter's shapes
// are cleaned (repeated points, duplicate strokes, long strokes split,
// single points gathered per page), the user picks pages and options
// (the PLT input dialog, or fixed choices for the converter tool), and the
// chosen shapes are centred, ordered and sewn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "exchange/hpgl_interpreter.h"

namespace sq5 {

// Message numbers of the PLT import.
enum PltMessage : int {
  kPltSewingFailed = 68,     // creating the sewing data failed
  kPltMemory = 85,           // allocating memory for the computation failed
  kPltPartlyShown = 504,     // data beyond the edit size: shown in part
  kPltNothingShown = 505,    // all data beyond the edit size
  kPltUnsupported = 553,     // unsupported data ignored; see the log (%s)
  kPltNotPlt = 554,          // the data is not in PLT format
};

// The options the dialog leaves for the import, kept until the program
// ends (never stored), and the polyline options of normal sewing that the
// dialog edits.
struct PltOptionsState {
  int inputOrigin = 0;   // 0 centred on the pattern origin, 1 the plot's coordinates
  int reorder = 0;       // 0 shapes reordered, 1 the file's order
  int needleDrops = 0;   // 0 normal sewing on every shape, 1 shapes only
};
extern PltOptionsState g_PltOptionsState;
inline int& g_PltInputOrigin = g_PltOptionsState.inputOrigin;
inline int& g_PltReorder = g_PltOptionsState.reorder;
inline int& g_PltNeedleDrops = g_PltOptionsState.needleDrops;
// The polyline options are those of normal sewing: the normal-sewing
// dialog, the plot and drawing import dialogs and the stitch computation
// share one set.
inline int& g_PitchDivisionMode = g_NormalPitchDivision;
inline int& g_ShapePointNeedleMode = g_NormalShapePointMode;
inline int& g_NeedleJudgementAngle = g_NormalJudgeAngle;

// Single points of one page.
struct PltPointGroup {
  int page = 1;
  std::vector<IntPoint> points;  // absolute data steps
};

// A plot while it is imported: shapes (absolute data steps) and single
// points, each with its page.
struct PltPlot {
  std::vector<HpglShape> shapes;
  std::vector<PltPointGroup> points;
  int resolution = 100;
  // The largest page of the shapes and points, at least 1.
  int PageCount() const;
  // The box of every shape point and single point; false when there is none.
  bool Extent(int64_t* minX, int64_t* minY, int64_t* maxX, int64_t* maxY) const;
};

// What the dialog (or the caller) chose.
struct PltChoices {
  int inputOrigin = 0;
  int reorder = 0;
  int needleDrops = 0;
  int pitch = 2000;        // 0.001 mm
  int speed = 0;           // speed code
  int divisionMode = 0;    // 0 even, 1 pitch priority
  std::vector<int> pages;  // pages to keep; empty: all
};

// Shows the choices to the user; false when the user cancels.
using PltAsk = std::function<bool(const PltPlot& plot, PltChoices* choices)>;

// Cleaning steps, in the import's order.
void RemoveRepeatedPltPoints(PltPlot& plot);
void RemoveDuplicatePltShapes(PltPlot& plot);
void SplitPltShapes(PltPlot& plot);
// Keeps the shapes and points of the given pages (all when empty).
void KeepPltPages(PltPlot& plot, const std::vector<int>& pages);
// Moves everything by minus the centre of its extent; drops what leaves
// -2,000,000..2,000,000 steps (or a shape left with a zero step or one
// point). 0 nothing dropped, 1 some dropped, 2 all dropped or nothing there.
int CentrePltData(PltPlot& plot, bool centre);
// Orders the shapes: the one with an end nearest the origin first, then
// each time the nearest next one, reversed when its end is nearer.
void OrderPltShapes(PltPlot& plot);

struct PltImportReport {
  std::vector<int> messages;  // shown in order (553 with logPath)
  std::string logPath;
  int needleTotal = 0;
};

// Imports the text of a plot file (without its closing NUL) into doc for
// the model. The interpreter's errors are appended to logPath (empty: no
// log). -1 nothing drawable; 0 imported; 1 imported, something ignored or
// dropped; 2 cancelled in the dialog or stopped after it (the document
// keeps the shapes made so far).
int ImportPlt(const std::string& text, const std::string& dataPath, const std::string& logPath,
              int modelIndex, CVRD42KDoc& doc, const PltAsk& ask, PltImportReport* report);

// The interpreter settings from the settings file's values for a model.
HpglSettings PltSettingsForModel(int modelIndex);

}  // namespace sq5
