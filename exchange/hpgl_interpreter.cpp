/*
 * Reads a plot text in one pass and turns it into polylines and polygons, and writes the list of
 * failed commands to a log. Run cuts out a command and passes it to the normal or the polygon
 * dispatcher, whose handlers scale numbers to plotter units and draw through AddSegment. That
 * clips each segment to the input window and collects it in the open path, which EndOpen converts
 * to data steps and stores as a shape. Since page and rotation are applied only there, the open
 * path must be ended before either changes.
 */
#include "exchange/hpgl_interpreter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kernel/arcs.h"
#include "kernel/rounding.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace sq5 {

namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Line ends, tabs, semicolons and letters all end a parameter run, so a number cannot have an
// exponent.
bool IsNumberCharacter(unsigned char c, bool pe) {
  if (c == ' ' || c == '+' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return true;
  return pe && (c == ':' || c == '<' || c == '=' || c == '>');
}

// How a command's parameter text is taken, decided once its two letters
// are there.
enum class Take { kNumbers, kEncoded, kOneCharacter, kLabel, kQuoted };

// The text must be taken whole even for commands that have no handler, such as CO, MG and PE.
// Otherwise the letters inside it would be read as new commands.
Take TakeOf(const std::string& m) {
  if (m == "SM" || m == "DT") return Take::kOneCharacter;
  if (m == "LB" || m == "BL") return Take::kLabel;
  if (m == "CO" || m == "MG") return Take::kQuoted;
  return m == "PE" ? Take::kEncoded : Take::kNumbers;
}

}  // namespace

HpglInterpreter::HpglInterpreter(const HpglSettings& settings) : settings_(settings) {
  // PlotterToSteps divides by the resolution.
  if (settings_.resolution <= 0) settings_.resolution = 100;
  Reset(0);
}

// Scaling, window, rotation, label and polygon settings are reset in every mode. Modes 0 and 1
// also move the pen to the origin and discard the open path without making a shape; only mode 0
// goes back to page 1.
void HpglInterpreter::Reset(int mode) {
  s_.p1 = settings_.p1;
  s_.p2 = settings_.p2;
  s_.windowOn = false;
  std::memset(s_.window, 0, sizeof s_.window);
  s_.scalingOn = false;
  std::memset(s_.user, 0, sizeof s_.user);
  s_.rotation = 0;
  if (mode == 0) s_.page = 1;
  if (mode == 0 || mode == 1) {
    s_.pen = IntPoint{0, 0};
    s_.open.clear();
    s_.penDown = 0;
    s_.relative = 0;
  }
  s_.defaultChord = 5.0;
  s_.chordMode = 0;
  s_.direction = 0;
  s_.terminator = 3;
  s_.vertical = 0;
  s_.labelOrigin = 0;
  // The settings are in 0.001 cm, and a centimetre has 400 plotter units: 185 becomes 74, and 269
  // becomes 107.6, rounded to 108.
  SetCharacterSize(RoundHalfAway(settings_.charWidth / 1000.0 * 400),
                   RoundHalfAway(settings_.charHeight / 1000.0 * 400));
  s_.extraSpaces = s_.extraLines = 0;
  s_.hasLabel = false;
  s_.storedLabel.clear();
  s_.polygonMode = 0;
  s_.buffers.clear();
}

// The advances are derived here, so sizes must be set through this method: 74 by 108 gives 111 per
// character and 216 per line.
void HpglInterpreter::SetCharacterSize(double w, double h) {
  s_.charWidth = w;
  s_.charHeight = h;
  s_.charAdvance = w * 1.5;
  s_.lineAdvance = h * 2;
}

// --- the run -----------------------------------------------------------------------

int HpglInterpreter::Run(const char* text, size_t length) {
  errors_.clear();
  shapes_.clear();
  Reset(0);
  std::string mnemonic, parameters;
  int line = 1, commandLine = 0;
  bool quoted = false;  // CO, MG: after the opening double quote
  size_t i = 0;
  auto finish = [&]() {
    // The mode is looked up before the command runs, so PM 0 still goes through the normal table
    // and PM 2 through the polygon one.
    const int result = s_.polygonMode == 1 ? DispatchPolygon(mnemonic, parameters)
                                           : Dispatch(mnemonic, parameters);
    if (result == 1 || result == 2) {
      HpglCommandError e;
      e.line = commandLine;
      e.mnemonic[0] = mnemonic[0];
      e.mnemonic[1] = mnemonic[1];
      e.kind = result;
      errors_.push_back(e);
    }
    mnemonic.clear();
    parameters.clear();
    quoted = false;
  };
  auto consume = [&]() {
    if (text[i] == '\n') ++line;
    ++i;
  };
  Take take = Take::kNumbers;
  while (i < length) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Anything but a letter is skipped until two letters are found, which also passes over the
    // separators between commands.
    if (mnemonic.size() < 2) {
      if (IsLetter(c)) {
        if (mnemonic.empty()) commandLine = line;
        mnemonic.push_back(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
        if (mnemonic.size() == 2) take = TakeOf(mnemonic);
      }
      consume();
      continue;
    }
    switch (take) {
      case Take::kOneCharacter:
        parameters.push_back(static_cast<char>(c));
        consume();
        finish();
        break;
      case Take::kLabel:
        parameters.push_back(static_cast<char>(c));
        consume();
        // The terminator is kept as the last character of the text. It is read from the state each
        // time, since DT may have changed it earlier in the same plot.
        if (static_cast<char>(c) == s_.terminator) finish();
        break;
      case Take::kQuoted:
        if (!quoted) {
          if (c == '"') {
            quoted = true;
            parameters.push_back('"');
          }
          consume();
        } else {
          parameters.push_back(static_cast<char>(c));
          consume();
          if (c == '"') finish();
        }
        break;
      case Take::kNumbers:
      case Take::kEncoded: {
        // The run of number characters at once (none is a line end); the
        // character after it starts over.
        const bool encoded = take == Take::kEncoded;
        size_t j = i;
        while (j < length && IsNumberCharacter(static_cast<unsigned char>(text[j]), encoded)) ++j;
        parameters.append(text + i, j - i);
        i = j;
        // The character that ended the run is left unread, as it may be the first letter of the
        // next command, as in PU0,0PD10,10. A run that reaches the end of the text is not carried
        // out, which is why the caller counts a closing NUL.
        if (i < length) finish();
        break;
      }
    }
  }
  // A command still open at the end is dropped.
  EndOpenPolyline();
  Reset(0);
  // Without a shape the errors are dropped too, so a result of -1 comes with an empty error list.
  if (shapes_.empty()) {
    errors_.clear();
    return -1;
  }
  return errors_.empty() ? 0 : 1;
}

// --- numbers and coordinates ------------------------------------------------------

bool HpglInterpreter::ParseNumbers(const std::string& text, std::vector<double>* out) {
  out->clear();
  const char* const data = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    while (i < size && (data[i] == ' ' || data[i] == ',')) ++i;
    if (i >= size) break;
    // A whole number of up to 15 digits is exact as a double and keeps
    // its value through the rounding to 4 decimals: read directly, in the
    // same pass that finds its end.
    const size_t digits = i + (data[i] == '+' || data[i] == '-' ? 1 : 0);
    size_t k = digits;
    int64_t whole = 0;
    while (k < size && k - digits < 15 && data[k] >= '0' && data[k] <= '9') whole = whole * 10 + (data[k++] - '0');
    // Only a piece made wholly of digits takes this way. A decimal point or a sixteenth digit
    // stops the loop short of a separator, and strtod reads the piece from its start.
    if (k > digits && (k == size || data[k] == ' ' || data[k] == ',')) {
      const double v = static_cast<double>(whole);
      out->push_back(data[i] == '-' ? -v : v);
      i = k;
      continue;
    }
    size_t j = k;
    while (j < size && data[j] != ' ' && data[j] != ',') ++j;
    const std::string piece = text.substr(i, j - i);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(piece.c_str(), &end);
    // The whole piece must be used up: 1-2 stops at the minus sign and fails the command. Pieces
    // already read stay in the list, so callers must not use it on false.
    if (end != piece.c_str() + piece.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out->push_back(RoundToDecimals(v, 4));
    i = j;
  }
  return true;
}

namespace {

// A double within the plotter range, rounded half away from zero.
bool ToPlotter(double v, int* out) {
  // Written as a negation so that NaN is refused as well, before the rounding to int.
  if (!(std::fabs(v) <= kPlotterLimit + 0.5)) return false;
  const int r = RoundHalfAway(v);
  if (r < -kPlotterLimit || r > kPlotterLimit) return false;
  *out = r;
  return true;
}

}  // namespace

// Maps the user range onto P1 to P2: with a user range of 0 to 100 and P1 and P2 at -2000000 and
// 2000000, 25 becomes -1000000. On false, x may already be written, so the result must not be
// used.
bool HpglInterpreter::ScalePoint(double x, double y, IntPoint* out) const {
  const double* u = s_.user;
  if (s_.scalingOn && u[0] != u[1] && u[2] != u[3]) {
    x = (x - u[0]) / (u[1] - u[0]) * (double(s_.p2.x) - s_.p1.x) + s_.p1.x;
    y = (y - u[2]) / (u[3] - u[2]) * (double(s_.p2.y) - s_.p1.y) + s_.p1.y;
  }
  return ToPlotter(x, &out->x) && ToPlotter(y, &out->y);
}

// A distance takes the scale but not the offset of P1: in the same setting 25 becomes 1000000.
bool HpglInterpreter::ScaleDelta(double dx, double dy, IntPoint* out) const {
  const double* u = s_.user;
  if (s_.scalingOn && u[0] != u[1] && u[2] != u[3]) {
    dx = dx / (u[1] - u[0]) * (double(s_.p2.x) - s_.p1.x);
    dy = dy / (u[3] - u[2]) * (double(s_.p2.y) - s_.p1.y);
  }
  return ToPlotter(dx, &out->x) && ToPlotter(dy, &out->y);
}

bool HpglInterpreter::Add(IntPoint a, IntPoint d, IntPoint* out) const {
  const int64_t x = int64_t{a.x} + d.x, y = int64_t{a.y} + d.y;
  if (x < -kPlotterLimit || x > kPlotterLimit || y < -kPlotterLimit || y > kPlotterLimit) return false;
  *out = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
}

IntPoint HpglInterpreter::PlotterToSteps(IntPoint p) const {
  // 25 um per plotter unit, over the model's resolution.
  const double r = settings_.resolution;
  // At a resolution of 100, 400 units, or 1 cm, make 100 steps. Rotation by 90 then turns the
  // point 100,0 into 0,-100.
  const double x = p.x * 25.0 / r, y = p.y * 25.0 / r;
  return s_.rotation == 90 ? IntPoint{RoundHalfAway(y), RoundHalfAway(-x)}
                           : IntPoint{RoundHalfAway(x), RoundHalfAway(y)};
}

// --- drawing ------------------------------------------------------------------------

int HpglInterpreter::ClipToInputWindow(IntPoint a, IntPoint b, IntPoint* ca, IntPoint* cb) const {
  *ca = a;
  *cb = b;
  const int* w = s_.window;
  auto inside = [&](IntPoint p) { return p.x >= w[0] && p.x <= w[2] && p.y >= w[1] && p.y <= w[3]; };
  const bool ia = inside(a), ib = inside(b);
  if (!s_.windowOn || (ia && ib)) return 0;
  const int segment[4] = {a.x, a.y, b.x, b.y};
  const int edges[4][4] = {{w[0], w[1], w[0], w[3]},
                           {w[0], w[1], w[2], w[1]},
                           {w[2], w[1], w[2], w[3]},
                           {w[0], w[3], w[2], w[3]}};
  bool hit = false;
  for (int e = 0; e < 4; ++e) {
    IntPoint x;
    if (IntersectLines(segment, edges[e], &x) != 0) continue;
    // A crossing counts only when it lies on both the segment and the window edge, not on their
    // extensions.
    if (!IsPointInSegmentBox(segment, &x) || !IsPointInSegmentBox(edges[e], &x)) continue;
    hit = true;
    for (IntPoint* p : {ca, cb}) {
      // The edges come as left, bottom, right, top; an end at or beyond the edge moves to the
      // crossing. With a window from 0 to 100, a line from -50,50 to 150,50 becomes 0,50 to 100,50
      // and counts as crossing.
      const bool replace = e == 0 ? p->x <= x.x : e == 1 ? p->y <= x.y : e == 2 ? p->x >= x.x : p->y >= x.y;
      if (replace) *p = x;
    }
  }
  if (!ia && ib) return 2;
  if (ia && !ib) return 1;
  return hit ? 3 : 4;
}

int HpglInterpreter::AddSegment(IntPoint a, IntPoint b) {
  IntPoint ca, cb;
  const int r = ClipToInputWindow(a, b, &ca, &cb);
  if (r == 4) return r;
  // The start is stored only for a new path; after that each segment is taken to begin where the
  // last one ended.
  if (s_.open.empty()) s_.open.push_back(ca);
  s_.open.push_back(cb);
  // After leaving the window the path cannot continue from its last point, so it becomes a shape
  // at once. Callers drawing closed figures learn of it from the result.
  if (r == 1 || r == 3) EndOpenPolyline();
  return r;
}

void HpglInterpreter::EndOpen(int kind) {
  // Lets callers end a path without checking for one, and keeps empty shapes out of the result.
  if (s_.open.empty()) return;
  HpglShape shape;
  shape.kind = kind;
  shape.page = s_.page;
  shape.points.reserve(s_.open.size());
  for (const IntPoint& p : s_.open) shape.points.push_back(PlotterToSteps(p));
  shapes_.push_back(std::move(shape));
  s_.open.clear();
}

void HpglInterpreter::DrawPointList(const std::vector<IntPoint>& points) {
  EndOpenPolyline();
  for (size_t i = 1; i < points.size(); ++i) AddSegment(points[i - 1], points[i]);
  EndOpenPolyline();
}

void HpglInterpreter::DrawClosedPath(const std::vector<IntPoint>& points) {
  EndOpenPolyline();
  if (points.empty()) return;
  std::vector<IntPoint> closed = points;
  // The first point is repeated at the end, so a rectangle becomes a polygon of five points.
  closed.push_back(points.front());
  bool left = false;
  for (size_t i = 1; i < closed.size(); ++i) {
    const int r = AddSegment(closed[i - 1], closed[i]);
    left |= r == 1 || r == 3;
  }
  EndOpen(left ? 1 : 4);
}

int HpglInterpreter::ArcPoints(IntPoint centre, double r, double a0, double sweep, double chord,
                               std::vector<IntPoint>* out) const {
  out->clear();
  if (!(r > 0) || a0 < -360 || a0 > 360 || sweep < -360 || sweep > 360) return 1;
  double angle = chord;
  bool oneChord = false;
  if (s_.chordMode == 1) {
    IntPoint d;
    if (!ScaleDelta(chord, 0, &d)) return 1;
    // In this mode the chord is a distance, the gap between chord and arc. With radius 100 and gap
    // 1, q is 0.99 and the angle about 16.2 degrees, so a full circle gets 22 chords. A gap beyond
    // the diameter leaves a single chord.
    const double q = (r - d.x) / r;
    if (q < -1 || q > 1) oneChord = true;
    else angle = 2 * std::acos(q) * 180.0 / M_PI;
  }
  if (!(angle > 0)) angle = 5.0;
  double count = oneChord ? 1 : std::fabs(sweep) / angle;
  // Capped before the rounding, since a tiny angle could give a count too large for an int.
  if (count > 511) count = 511;
  const int n = std::max(1, std::min(511, RoundHalfAway(count)));
  // One point more than there are chords, so both ends of the arc are included, even for a sweep
  // of 0.
  for (int i = 0; i <= n; ++i) {
    const double a = (a0 + i * (sweep / n)) * M_PI / 180.0;
    out->push_back(IntPoint{RoundHalfAway(std::cos(a) * r) + centre.x,
                            RoundHalfAway(std::sin(a) * r) + centre.y});
  }
  return 0;
}

// --- the error log -------------------------------------------------------------------

int WriteHpglErrorLog(const std::string& logPath, const std::string& dataPath,
                      const std::vector<HpglCommandError>& errors) {
  if (errors.empty()) return 1;
  FILE* file = std::fopen(logPath.c_str(), "a");
  if (file == nullptr) return -1;
  char stamp[32] = "";
  const std::tm local = LocalTime(std::time(nullptr));
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  bool ok = std::fprintf(file, "%s %s\n", stamp, dataPath.c_str()) > 0;
  for (size_t i = 0; ok && i < errors.size(); ++i)
    ok = std::fprintf(file, "%d : %s\n", errors[i].line, errors[i].mnemonic) > 0;
  ok = ok && std::fprintf(file, "\n") > 0;
  // fclose comes first in the expression so that the file is closed even after a failed write; it
  // also reports data that could not be flushed.
  ok = std::fclose(file) == 0 && ok;
  return ok ? 0 : -2;
}

// 1 means a file was deleted; 0 covers both no file and a failed deletion.
int DeletePltErrorLog(const std::string& logPath) {
  if (!PathExists(logPath)) return 0;
  return RemoveFile(logPath) ? 1 : 0;
}

}  // namespace sq5
