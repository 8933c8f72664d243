// The HPGL interpreter: the text of a plot file (HP-GL/2) read once,
// character by character, cut into two-letter commands with their
// parameter text, each command carried out on the interpreter state. Pen-
// down paths become polyline shapes (kind 1), closed figures polygon shapes
// (kind 4), in data steps of the target model; every shape carries the page
// it was drawn on. Pen numbers, line types, fills and glyphs are not
// imported: a label only moves the pen by the room it would take.
//
// Positions are plotter units (0.025 mm) inside the interpreter and data
// steps (the model's resolution) in the shapes it hands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel_types.h"

namespace sq5 {

// The settings an interpreter run starts from ([NUI_DLG] PLT_* keys).
struct HpglSettings {
  IntPoint p1{-2000000, -2000000};  // scaling points, plotter units
  IntPoint p2{2000000, 2000000};
  int charWidth = 185;   // 0.001 cm
  int charHeight = 269;  // 0.001 cm
  int resolution = 100;  // 0.001 mm per data step of the target model
};

// One command that failed: the line of its first letter, its mnemonic and
// 1 (wrong parameters) or 2 (not supported).
struct HpglCommandError {
  int line = 0;
  char mnemonic[3] = {};
  int kind = 0;
};

// A shape the interpreter made: absolute data steps.
struct HpglShape {
  int kind = 1;  // 1 polyline, 4 polygon
  int page = 1;
  std::vector<IntPoint> points;
};

struct HpglPolygonBuffer {
  bool firstMovePending = true;
  std::vector<IntPoint> points;  // plotter units
};

// The interpreter state between commands.
struct HpglState {
  IntPoint p1{}, p2{};
  bool windowOn = false;
  int window[4] = {};  // xmin, ymin, xmax, ymax
  bool scalingOn = false;
  double user[4] = {};  // xmin, xmax, ymin, ymax
  int rotation = 0;
  int page = 1;
  IntPoint pen{};
  std::vector<IntPoint> open;
  int penDown = 0;
  int relative = 0;
  int chordMode = 0;
  double defaultChord = 5.0;
  char terminator = 3;
  int vertical = 0;
  double direction = 0;
  int labelOrigin = 0;
  double charWidth = 0, charHeight = 0, charAdvance = 0, lineAdvance = 0;
  double extraSpaces = 0, extraLines = 0;
  bool hasLabel = false;
  std::string storedLabel;
  int polygonMode = 0;
  std::vector<HpglPolygonBuffer> buffers;
};

// Plotter limit of every position and size.
inline constexpr int kPlotterLimit = 2000000;

class HpglInterpreter {
 public:
  explicit HpglInterpreter(const HpglSettings& settings);

  // Interprets length characters of text (the caller appends one NUL and
  // counts it). -1: no shape was made; 0: done; 1: done, some commands
  // failed (errors()).
  int Run(const char* text, size_t length);

  // One command of the normal or the polygon table: 0 done, 1 parameter
  // error, 2 not supported, 3 accepted without effect.
  int Dispatch(const std::string& mnemonic, const std::string& parameters);
  int DispatchPolygon(const std::string& mnemonic, const std::string& parameters);

  // mode 0 full reset, 1 the reset of IN, 2 the reset of DF.
  void Reset(int mode);

  // The numbers of a parameter text (cut at blanks and commas, 4
  // decimals); false when a piece is not wholly a number.
  static bool ParseNumbers(const std::string& text, std::vector<double>* out);

  const std::vector<HpglShape>& shapes() const { return shapes_; }
  // The shapes, handed over: the interpreter keeps none.
  std::vector<HpglShape> TakeShapes() {
    std::vector<HpglShape> out = std::move(shapes_);
    shapes_.clear();
    return out;
  }
  const std::vector<HpglCommandError>& errors() const { return errors_; }
  HpglState& state() { return s_; }

  // 0..4: unclipped, leaving, entering, crossing, outside.
  int ClipToInputWindow(IntPoint a, IntPoint b, IntPoint* ca, IntPoint* cb) const;
  IntPoint PlotterToSteps(IntPoint p) const;

 private:
  // Numbers and coordinates.
  // Rounded numbers within the plotter range.
  static bool ToPlotterPoint(double x, double y, IntPoint* out);
  bool ScalePoint(double x, double y, IntPoint* out) const;
  bool ScaleDelta(double dx, double dy, IntPoint* out) const;
  bool Add(IntPoint a, IntPoint d, IntPoint* out) const;
  // The position of a coordinate pair in the current mode (absolute or
  // relative to the pen); false outside the plotter range.
  bool NextPenPosition(double x, double y, IntPoint* next) const;

  // Drawing.
  int AddSegment(IntPoint a, IntPoint b);
  void EndOpen(int kind);
  void EndOpenPolyline() { EndOpen(1); }
  void DrawPointList(const std::vector<IntPoint>& points);
  void DrawClosedPath(const std::vector<IntPoint>& points);
  int ArcPoints(IntPoint centre, double radius, double a0, double sweep, double chord,
                std::vector<IntPoint>* out) const;
  int ArcCommand(const std::string& m, const std::vector<double>& v, std::vector<IntPoint>* points,
                 IntPoint* penAfter);

  // Handlers.
  int PenMove(const std::string& m, const std::vector<double>& v);
  int PolygonPenMove(const std::string& m, const std::vector<double>& v);
  int Rectangle(const std::string& m, const std::vector<double>& v);
  int Wedge(const std::vector<double>& v);
  int PolygonMode(const std::vector<double>& v, bool inside);
  void DrawPolygonBuffers();
  int Label(const std::string& m, const std::string& text, const std::vector<double>& v);
  int LabelSetting(const std::string& m, const std::vector<double>& v);
  IntPoint LabelOffset(double characters, double lines) const;
  void MoveByLabel(IntPoint offset);
  void SetCharacterSize(double w, double h);

  HpglSettings settings_;
  HpglState s_;
  std::vector<HpglShape> shapes_;
  std::vector<HpglCommandError> errors_;
  std::vector<double> penNumbers_;  // the numbers of the pen move in hand
};

// Appends the errors of a run to the log file: a heading with the date
// and time and the data file, one line per error, an empty line. 1 with
// no error (nothing written), -1 when the file cannot be opened, -2 when a
// write fails, else 0.
int WriteHpglErrorLog(const std::string& logPath, const std::string& dataPath,
                      const std::vector<HpglCommandError>& errors);
// Deletes the log file when it exists.
int DeletePltErrorLog(const std::string& logPath);

}  // namespace sq5
