// The command handlers of the HPGL interpreter, normal mode and polygon
// mode: what each supported command takes, what it changes in the state
// and which shapes it makes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/hpgl_interpreter.h"
#include "kernel/rounding.h"

namespace sq5 {

namespace {

bool In(const std::string& m, std::initializer_list<const char*> list) {
  for (const char* item : list)
    if (m == item) return true;
  return false;
}

// Dispatch answers 3 for these before reading their parameters, and Run logs only 1 and 2, so
// malformed numbers after them are never reported.
const std::initializer_list<const char*> kNoEffect = {"NR", "PS", "SP", "PW", "LT", "FT", "PT", "SM",
                                                      "TL", "XT", "YT", "CS", "CA", "SS", "SA", "SL"};
const std::initializer_list<const char*> kNormalTable = {
    "IN", "DF", "IP", "SC", "IW", "RO", "PG", "AF", "PU", "PD", "PA", "PR", "AA", "AR", "CI",
    "CT", "EA", "ER", "RA", "RR", "EW", "WG", "PM", "EP", "FP", "LB", "BL", "PB", "CP", "UC",
    "DT", "LO", "SI", "SR", "SU", "ES", "DI", "DR", "DU", "DV"};

double Degrees(double y, double x) { return std::atan2(y, x) * 180.0 / M_PI; }

// NaN fails both comparisons. Callers test with this before a cast to int, which is undefined for
// a double outside the int range.
bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A switch of CT and DV: none 0; one number, truncated, 0 or 1; else 1.
int SetSwitch(const std::vector<double>& v, int* target) {
  if (v.empty()) {
    *target = 0;
    return 0;
  }
  // The range test comes before the cast, which drops the fraction: 1.7 gives 1 and -0.4 gives 0,
  // while 2 and -1 pass here and fail below. On failure the target keeps its value.
  if (v.size() != 1 || !InRange(v[0], -2, 2)) return 1;
  const int value = static_cast<int>(v[0]);
  if (value != 0 && value != 1) return 1;
  *target = value;
  return 0;
}

}  // namespace

int HpglInterpreter::Dispatch(const std::string& m, const std::string& parameters) {
  // The pen moves, nearly every command of a plot: straight to their
  // handler, their numbers in one list kept between commands.
  if (m.size() == 2 && m[0] == 'P' && (m[1] == 'U' || m[1] == 'D' || m[1] == 'A' || m[1] == 'R')) {
    if (!ParseNumbers(parameters, &penNumbers_)) return 1;
    return PenMove(m, penNumbers_);
  }
  if (In(m, kNoEffect)) return 3;
  if (!In(m, kNormalTable)) return 2;
  const bool textual = In(m, {"LB", "BL", "DT"});
  // Stray text after these is no error, since it is not parsed. Label commands skip the parsing
  // too, because their text may hold anything; Label then gets an empty v and works on the raw
  // text.
  const bool ignoring = In(m, {"IN", "DF", "PG", "AF", "EP", "FP", "PB"});
  std::vector<double> v;
  if (!textual && !ignoring && !ParseNumbers(parameters, &v)) return 1;
  if (m == "IN") {
    // Reset(1) clears the open path without making a shape of it, so the path drawn so far has to
    // be ended first.
    EndOpenPolyline();
    Reset(1);
    return 0;
  }
  if (m == "DF") {
    Reset(2);
    return 0;
  }
  if (m == "IP") {
    // Points not given come from the settings, not from the current state: IP with two numbers
    // sets P1 and puts P2 back to its starting value. Working on copies leaves both unchanged on
    // an error.
    IntPoint p1 = settings_.p1, p2 = settings_.p2;
    if (v.size() != 0 && v.size() != 2 && v.size() != 4) return 1;
    if (v.size() >= 2 && !(ToPlotterPoint(v[0], v[1], &p1))) return 1;
    if (v.size() == 4 && !(ToPlotterPoint(v[2], v[3], &p2))) return 1;
    s_.p1 = p1;
    s_.p2 = p2;
    return 0;
  }
  if (m == "SC") {
    if (v.empty()) {
      s_.scalingOn = false;
      std::memset(s_.user, 0, sizeof s_.user);
      return 0;
    }
    // Equal bounds would make the divisor in ScalePoint and ScaleDelta zero.
    if (v.size() != 4 || v[0] == v[1] || v[2] == v[3]) return 1;
    std::copy(v.begin(), v.end(), s_.user);
    s_.scalingOn = true;
    return 0;
  }
  if (m == "IW") {
    if (v.empty()) {
      s_.windowOn = false;
      std::memset(s_.window, 0, sizeof s_.window);
      return 0;
    }
    IntPoint a, b;
    if (v.size() != 4 || !ToPlotterPoint(v[0], v[1], &a) || !ToPlotterPoint(v[2], v[3], &b)) return 1;
    // The corners may come in either order, but clipping needs minimum before maximum:
    // 500,0,100,300 is stored as 100,0,500,300.
    s_.window[0] = std::min(a.x, b.x);
    s_.window[1] = std::min(a.y, b.y);
    s_.window[2] = std::max(a.x, b.x);
    s_.window[3] = std::max(a.y, b.y);
    s_.windowOn = true;
    return 0;
  }
  if (m == "RO") {
    if (v.size() > 1) return 1;
    const double angle = v.empty() ? 0 : v[0];
    if (!InRange(angle, -1e6, 1e6)) return 1;
    const int rounded = RoundHalfAway(angle);
    if (rounded != 0 && rounded != 90) return 1;
    // EndOpen converts points with the rotation in force when it runs, so the open path must be
    // ended under the old angle.
    EndOpenPolyline();
    s_.rotation = rounded;
    return 0;
  }
  if (m == "PG" || m == "AF") {
    // A shape gets its page number when it is ended, hence the order: end, then count up. The pen
    // returns to the origin but stays up or down as it was.
    EndOpenPolyline();
    ++s_.page;
    s_.pen = IntPoint{0, 0};
    return 0;
  }
  if (In(m, {"PU", "PD", "PA", "PR"})) return PenMove(m, v);
  if (In(m, {"AA", "AR", "CI"})) {
    std::vector<IntPoint> points;
    IntPoint penAfter;
    if (const int r = ArcCommand(m, v, &points, &penAfter)) return r;
    // Arcs are drawn whether the pen is up or down, as polylines of their own. The pen then rests
    // at the arc's end after AA or AR and at the centre after CI.
    DrawPointList(points);
    s_.pen = penAfter;
    return 0;
  }
  if (m == "CT") return SetSwitch(v, &s_.chordMode);
  if (In(m, {"EA", "ER", "RA", "RR"})) return Rectangle(m, v);
  if (m == "EW" || m == "WG") return Wedge(v);
  if (m == "PM") return PolygonMode(v, false);
  if (m == "EP" || m == "FP") {
    // Drawing leaves the buffers filled, so the same polygon can be drawn again until PM 0 or a
    // reset replaces them.
    DrawPolygonBuffers();
    return 0;
  }
  return Label(m, parameters, v);
}

int HpglInterpreter::DispatchPolygon(const std::string& m, const std::string& parameters) {
  const bool acting = In(m, {"PU", "PD", "PA", "PR", "AA", "AR", "CI", "CT", "PM"});
  // While a polygon is being defined, the other known commands, even IN and DF, are accepted
  // without effect; PM 2 is what leads back to the normal table.
  if (!acting) return In(m, kNormalTable) || In(m, kNoEffect) ? 3 : 2;
  std::vector<double> v;
  if (!ParseNumbers(parameters, &v)) return 1;
  if (m == "CT") return Dispatch(m, parameters);
  if (m == "PM") return PolygonMode(v, true);
  if (In(m, {"PU", "PD", "PA", "PR"})) return PolygonPenMove(m, v);
  std::vector<IntPoint> points;
  IntPoint penAfter;
  if (const int r = ArcCommand(m, v, &points, &penAfter)) return r;
  if (!s_.buffers.empty())
    s_.buffers.back().points.insert(s_.buffers.back().points.end(), points.begin(), points.end());
  s_.pen = penAfter;
  return 0;
}

bool HpglInterpreter::ToPlotterPoint(double x, double y, IntPoint* out) {
  // Tested before rounding to int. The extra half unit admits values that may still round into
  // range: 2000000.4 becomes 2000000 and passes, 2000000.5 becomes 2000001 and fails below.
  if (!InRange(x, -kPlotterLimit - 0.5, kPlotterLimit + 0.5) ||
      !InRange(y, -kPlotterLimit - 0.5, kPlotterLimit + 0.5))
    return false;
  const IntPoint p{RoundHalfAway(x), RoundHalfAway(y)};
  if (std::abs(p.x) > kPlotterLimit || std::abs(p.y) > kPlotterLimit) return false;
  *out = p;
  return true;
}

// --- pen moves ------------------------------------------------------------------

bool HpglInterpreter::NextPenPosition(double x, double y, IntPoint* next) const {
  if (!s_.relative) return ScalePoint(x, y, next);
  IntPoint d;
  return ScaleDelta(x, y, &d) && Add(s_.pen, d, next);
}

// The pen or mode change comes first and holds even without coordinates. A pair that fails stops
// the command, but the pairs before it stay drawn.
int HpglInterpreter::PenMove(const std::string& m, const std::vector<double>& v) {
  if (m == "PU") {
    EndOpenPolyline();
    s_.penDown = 0;
  } else if (m == "PD") {
    s_.penDown = 1;
  } else if (m == "PA") {
    s_.relative = 0;
  } else {
    s_.relative = 1;
  }
  // An unpaired last number is ignored. In relative mode each pair counts from where the previous
  // one ended: PR 10,0,0,10 from 0,0 visits 10,0 and then 10,10.
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    IntPoint next;
    if (!NextPenPosition(v[i], v[i + 1], &next)) return 1;
    if (s_.penDown) AddSegment(s_.pen, next);
    s_.pen = next;
  }
  return 0;
}

int HpglInterpreter::PolygonPenMove(const std::string& m, const std::vector<double>& v) {
  if (m == "PU") s_.penDown = 0;
  else if (m == "PD") s_.penDown = 1;
  else if (m == "PA") s_.relative = 0;
  else s_.relative = 1;
  if (s_.buffers.empty()) return 1;
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    IntPoint next;
    if (!NextPenPosition(v[i], v[i + 1], &next)) return 1;
    HpglPolygonBuffer& last = s_.buffers.back();
    // In an outline begun by PM 1 the first pair only carries the pen to its start:
    // firstMovePending suppresses the line to it, even with the pen down. The first outline has no
    // such step.
    if (s_.penDown && (s_.buffers.size() == 1 || !last.firstMovePending)) {
      if (s_.open.empty()) last.points.push_back(s_.pen);
      last.points.push_back(next);
    }
    s_.pen = next;
    last.firstMovePending = false;
  }
  return 0;
}

// --- arcs, rectangles, wedges, polygons ---------------------------------------------

int HpglInterpreter::ArcCommand(const std::string& m, const std::vector<double>& v,
                                std::vector<IntPoint>* points, IntPoint* penAfter) {
  if (m == "CI") {
    if (v.size() != 1 && v.size() != 2) return 1;
    IntPoint d;
    // The radius is scaled as an x distance; one that comes out negative or rounds to zero is
    // refused below.
    if (!ScaleDelta(v[0], 0, &d)) return 1;
    const double chord = v.size() == 2 ? v[1] : s_.defaultChord;
    if (!InRange(chord, 0, 360) || d.x <= 0) return 1;
    if (ArcPoints(s_.pen, d.x, 0, 360, chord, points)) return 1;
    *penAfter = s_.pen;
    return 0;
  }
  if (v.size() != 3 && v.size() != 4) return 1;
  IntPoint centre;
  if (m == "AA") {
    if (!ScalePoint(v[0], v[1], &centre)) return 1;
  } else {
    IntPoint d;
    if (!ScaleDelta(v[0], v[1], &d) || !Add(s_.pen, d, &centre)) return 1;
  }
  const double sweep = v[2];
  const double chord = v.size() == 4 ? v[3] : s_.defaultChord;
  if (!InRange(sweep, -360, 360) || !InRange(chord, 0, 360)) return 1;
  // Doubles, because the square of a difference of up to 4000000 overflows an int. The pen lies on
  // the circle: its distance from the centre is the radius, its direction the start angle.
  const double dx = double(s_.pen.x) - centre.x, dy = double(s_.pen.y) - centre.y;
  const double radius = std::sqrt(dx * dx + dy * dy);
  if (!(radius > 0)) return 1;
  // With unscaled coordinates, the pen at 100,0, the centre at 0,0, a sweep of 90 and a chord
  // angle of 5, this gives 18 chords, so 19 points, ending at 0,100.
  if (ArcPoints(centre, radius, Degrees(dy, dx), sweep, chord, points)) return 1;
  *penAfter = points->back();
  return 0;
}

int HpglInterpreter::Rectangle(const std::string& m, const std::vector<double>& v) {
  if (v.size() != 2) return 1;
  IntPoint corner;
  if (m == "EA" || m == "RA") {
    if (!ScalePoint(v[0], v[1], &corner)) return 1;
  } else {
    IntPoint d;
    // Relative corners are cut to whole numbers before scaling, 10.9 to 10; the absolute ones of
    // EA and RA are not.
    if (!InRange(v[0], -1e9, 1e9) || !InRange(v[1], -1e9, 1e9)) return 1;
    if (!ScaleDelta(std::trunc(v[0]), std::trunc(v[1]), &d) || !Add(s_.pen, d, &corner)) return 1;
  }
  const IntPoint a = s_.pen, b = corner;
  std::vector<IntPoint> points;
  if (a == b) {
    points = {a};
  } else if (a.x == b.x || a.y == b.y) {
    points = {a, b};
  } else if ((b.x - a.x > 0) == (b.y - a.y > 0)) {
    // Going along x first when both differences have the same sign, and along y first otherwise,
    // keeps the corners counter-clockwise from the pen in plotter coordinates. A far corner at
    // 10,-5 from 0,0 gives 0,0, then 0,-5, 10,-5 and 10,0.
    points = {a, {b.x, a.y}, b, {a.x, b.y}};
  } else {
    points = {a, {a.x, b.y}, b, {b.x, a.y}};
  }
  DrawClosedPath(points);
  return 0;
}

int HpglInterpreter::Wedge(const std::vector<double>& v) {
  if (v.size() != 3 && v.size() != 4) return 1;
  for (double x : v)
    if (!InRange(x, -1e9, 1e9)) return 1;
  IntPoint d;
  if (!ScaleDelta(std::trunc(v[0]), 0, &d)) return 1;
  const double start = std::trunc(v[1]), sweep = std::trunc(v[2]);
  // A chord of 0.5 becomes 0 here, which ArcPoints replaces with 5 degrees.
  const double chord = std::trunc(v.size() == 4 ? v[3] : s_.defaultChord);
  if (!InRange(start, -360, 360) || !InRange(sweep, -360, 360) || !InRange(chord, 0, 360)) return 1;
  std::vector<IntPoint> arc;
  if (ArcPoints(s_.pen, d.x, start, sweep, chord, &arc)) return 1;
  // The path runs from the centre to the arc and along it; DrawClosedPath adds the way back. The
  // pen stays at the centre.
  std::vector<IntPoint> points{s_.pen};
  points.insert(points.end(), arc.begin(), arc.end());
  DrawClosedPath(points);
  return 0;
}

int HpglInterpreter::PolygonMode(const std::vector<double>& v, bool inside) {
  if (v.size() > 1) return 1;
  const double n = v.empty() ? 0 : v[0];
  if (!InRange(n, -1, 3)) return 1;
  // The fraction is dropped, so 2.9 acts as 2 and -0.5 as 0; -1 and 3 pass the range test and end
  // in the error at the bottom.
  const int mode = static_cast<int>(n);
  if (mode == 0) {
    s_.polygonMode = 1;
    // PM 0 starts over with one empty outline, also inside polygon mode. PolygonPenMove needs at
    // least one buffer to be there.
    s_.buffers.assign(1, HpglPolygonBuffer{});
    return 0;
  }
  if (mode == 1) {
    if (inside) s_.buffers.push_back(HpglPolygonBuffer{});
    return 0;
  }
  if (mode == 2) {
    // Only the mode ends; the buffers are kept for EP and FP.
    if (inside) s_.polygonMode = 0;
    return 0;
  }
  return 1;
}

void HpglInterpreter::DrawPolygonBuffers() {
  EndOpenPolyline();
  for (const HpglPolygonBuffer& buffer : s_.buffers) {
    if (buffer.points.empty()) continue;
    std::vector<IntPoint> closed = buffer.points;
    closed.push_back(buffer.points.front());
    bool left = false;
    for (size_t i = 1; i < closed.size(); ++i) {
      const int r = AddSegment(closed[i - 1], closed[i]);
      // When an outline leaves the window, AddSegment has already ended the part before it as a
      // polyline. What remains is no closed figure either and is ended as kind 1.
      left |= r == 1 || r == 3;
    }
    EndOpen(left ? 1 : 4);
  }
}

// --- labels ----------------------------------------------------------------------

IntPoint HpglInterpreter::LabelOffset(double n, double m) const {
  const int ca = RoundHalfAway(s_.charAdvance), la = RoundHalfAway(s_.lineAdvance);
  // The default width of 185 makes 74 units and an advance of 111, so three characters without
  // extra space move the pen 333 units.
  const int ca2 = RoundHalfAway(ca * s_.extraSpaces + ca);
  const int la2 = RoundHalfAway(la * s_.extraLines + la);
  double dx, dy;
  if (s_.vertical) {
    dx = -(ca2 * m);
    dy = -(la2 * n);
  } else {
    dx = ca2 * n;
    dy = -(la2 * m);
  }
  const int w = RoundHalfAway(s_.charWidth), h = RoundHalfAway(s_.charHeight);
  const int hw = RoundHalfAway(w * 0.5), hh = RoundHalfAway(h * 0.5);
  const int o = s_.labelOrigin;
  if (o == 4 || o == 5 || o == 6) dx = std::trunc(dx / 2);
  else if (o == 7 || o == 8 || o == 9) dx = 0;
  else if (o == 11 || o == 12 || o == 13) dx = dx + hw;
  else if (o == 17 || o == 18 || o == 19) dx = -hw;
  // h / 2 drops the half that hh rounds up: a height of 107 gives 53 here and 54 in the cases that
  // use hh.
  if (o == 2 || o == 5 || o == 8 || o == 12 || o == 15 || o == 18) dy = dy - h / 2;
  else if (o == 3 || o == 6 || o == 9) dy = dy - h;
  else if (o == 11 || o == 14 || o == 17) dy = dy + hh;
  else if (o == 13 || o == 16 || o == 19) dy = dy - (hh + h);
  const double a = s_.direction * M_PI / 180.0;
  const double rx = dx * std::cos(a) - dy * std::sin(a), ry = dx * std::sin(a) + dy * std::cos(a);
  // The value is bounded before it becomes an int. The bound costs nothing, as MoveByLabel stops
  // at the plotter limit long before an offset of four times that limit.
  auto clamp = [](double x) { return RoundHalfAway(std::clamp(x, -4.0 * kPlotterLimit, 4.0 * kPlotterLimit)); };
  return IntPoint{clamp(rx), clamp(ry)};
}

void HpglInterpreter::MoveByLabel(IntPoint offset) {
  // The pen jumps without drawing, so the open path ends here. A label running past the plotter
  // limit stops the pen there instead of failing.
  EndOpenPolyline();
  const int64_t x = std::clamp<int64_t>(int64_t{s_.pen.x} + offset.x, -kPlotterLimit, kPlotterLimit);
  const int64_t y = std::clamp<int64_t>(int64_t{s_.pen.y} + offset.y, -kPlotterLimit, kPlotterLimit);
  s_.pen = IntPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

int HpglInterpreter::Label(const std::string& m, const std::string& text, const std::vector<double>& v) {
  auto measure = [](const std::string& label, double* characters, double* lines) {
    int n = 0, l = 0;
    // Each line end restarts the count, so n is the length of the last line: ABC, a line end and
    // DE give 2 characters and 1 line. Other control codes, the default terminator among them,
    // take no room.
    for (unsigned char c : label) {
      if (c == '\n') {
        ++l;
        n = 0;
      } else if (c >= 32) {
        ++n;
      }
    }
    *characters = n;
    *lines = l;
  };
  double n = 0, l = 0;
  if (m == "LB") {
    s_.storedLabel = text;
    s_.hasLabel = true;
    measure(text, &n, &l);
    MoveByLabel(LabelOffset(n, l));
    return 0;
  }
  if (m == "BL") {
    // The text still carries its terminator, so a terminator alone counts as empty and erases the
    // stored label.
    const bool empty = text.empty() || (text.size() == 1 && text[0] == s_.terminator);
    s_.hasLabel = !empty;
    s_.storedLabel = empty ? std::string() : text;
    return 0;
  }
  if (m == "PB") {
    // Nothing stored: nothing to measure, the command is ignored.
    if (!s_.hasLabel) return 0;
    measure(s_.storedLabel, &n, &l);
    MoveByLabel(LabelOffset(n, l));
    return 0;
  }
  if (m == "CP") {
    if (v.empty()) {
      MoveByLabel(LabelOffset(0, 1));
      return 0;
    }
    if (v.size() != 2 || !InRange(v[0], -1e6, 1e6) || !InRange(v[1], -1e6, 1e6)) return 1;
    MoveByLabel(LabelOffset(std::trunc(v[0]), std::trunc(v[1])));
    return 0;
  }
  if (m == "UC") {
    for (double x : v)
      if (!InRange(x, -128, 127.9999)) return 1;
    // Whatever the numbers describe is not drawn; the pen just advances by one character.
    MoveByLabel(LabelOffset(1, 0));
    return 0;
  }
  if (m == "DT") {
    if (text.empty()) return 1;
    // A semicolon directly after DT restores the default terminator, code 3.
    s_.terminator = text[0] == ';' ? 3 : text[0];
    return 0;
  }
  return LabelSetting(m, v);
}

int HpglInterpreter::LabelSetting(const std::string& m, const std::vector<double>& v) {
  if (m == "LO") {
    if (v.size() != 1 || !InRange(v[0], -100, 100)) return 1;
    const int o = static_cast<int>(v[0]);
    // The cast has dropped the fraction, so 4.9 selects 4. 10 and 0 are refused, though 0 is the
    // value after a reset.
    if (!((o >= 1 && o <= 9) || (o >= 11 && o <= 19))) return 1;
    s_.labelOrigin = o;
    return 0;
  }
  if (m == "DI" || m == "DR" || m == "DU") {
    if (v.empty()) {
      s_.direction = 0;
      return 0;
    }
    if (v.size() != 2) return 1;
    if (m == "DI") {
      s_.direction = Degrees(v[1], v[0]);
    } else if (m == "DR") {
      // Only the ratio of rise to run matters, so the percentages need no division by 100: with P1
      // to P2 2000 wide and 1000 high, DR 50,100 gives 45 degrees.
      s_.direction = Degrees((double(s_.p2.y) - s_.p1.y) * v[1], (double(s_.p2.x) - s_.p1.x) * v[0]);
    } else {
      IntPoint d;
      if (!ScaleDelta(v[0], v[1], &d)) return 1;
      s_.direction = Degrees(d.y, d.x);
    }
    return 0;
  }
  if (m == "DV") return SetSwitch(v, &s_.vertical);
  if (m == "ES") {
    if (v.empty()) {
      s_.extraSpaces = s_.extraLines = 0;
      return 0;
    }
    if (v.size() != 2 || !InRange(v[0], -1e6, 1e6) || !InRange(v[1], -1e6, 1e6)) return 1;
    s_.extraSpaces = v[0];
    s_.extraLines = v[1];
    return 0;
  }
  // SI, SR, SU.
  if (v.empty()) {
    SetCharacterSize(RoundHalfAway(settings_.charWidth / 1000.0 * 400),
                     RoundHalfAway(settings_.charHeight / 1000.0 * 400));
    return 0;
  }
  if (v.size() != 2) return 1;
  double w, h;
  if (m == "SI") {
    IntPoint p;
    // Centimetres to plotter units of 0.025 mm, 400 to the centimetre: 0.2 by 0.3 becomes 80 by
    // 120.
    if (!ToPlotterPoint(v[0] * 400, v[1] * 400, &p)) return 1;
    w = p.x;
    h = p.y;
  } else if (m == "SR") {
    w = std::fabs(double(s_.p2.x) - s_.p1.x) * v[0] / 100;
    h = std::fabs(double(s_.p2.y) - s_.p1.y) * v[1] / 100;
  } else {
    IntPoint d;
    if (!ScaleDelta(v[0], v[1], &d)) return 1;
    w = d.x;
    h = d.y;
  }
  // Negative sizes are allowed and keep their sign, which turns the direction of the label
  // advance.
  if (!InRange(w, -kPlotterLimit, kPlotterLimit) || !InRange(h, -kPlotterLimit, kPlotterLimit)) return 1;
  SetCharacterSize(w, h);
  return 0;
}

}  // namespace sq5
