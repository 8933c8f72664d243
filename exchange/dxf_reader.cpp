// The general DXF reader: the line reader and section scanners, the entity
// walk with block expansion, and the conversion of arcs, circles and
// polylines with bulges into point lists.
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "exchange/dxf_format.h"
#include "kernel/arcs.h"

namespace sq5 {

// Hands out the next line as a view into the text itself, so the view lives only as long as the
// text. False means the end was reached or the line was too long (it is passed all the same), with
// an empty view either way; an empty line gives true.
bool DxfLines::ReadLine(std::string_view* line) {
  *line = {};
  if (pos_ >= text_.size()) return false;
  const char* const begin = text_.data() + pos_;
  const size_t rest = text_.size() - pos_;
  const void* found = std::memchr(begin, '\n', rest);
  const bool lf = found != nullptr;
  size_t length = lf ? static_cast<size_t>(static_cast<const char*>(found) - begin) : rest;
  const size_t next = pos_ + length + (lf ? 1 : 0);
  // A CR before the LF (or ending the text) belongs to the line end.
  if (length > 0 && begin[length - 1] == '\r') --length;
  pos_ = next;
  if (length > kDxfLineLimit) return false;
  *line = std::string_view(begin, length);
  return true;
}

bool DxfLines::ReadLine(std::string* line) {
  std::string_view view;
  const bool read = ReadLine(&view);
  line->assign(view);
  return read;
}

bool DxfReadLine(DxfLines& in, std::string* line) { return in.ReadLine(line); }

void DxfTrimLeft(std::string& text) {
  size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') ++blanks;
  if (blanks > 0) text.erase(0, blanks);
}

void DxfTrimBoth(std::string& text) {
  DxfTrimLeft(text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

std::string_view DxfTrimLeft(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string_view DxfTrimBoth(std::string_view text) {
  text = DxfTrimLeft(text);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool DxfReadCodeLine(DxfLines& in, std::string* line) {
  if (!in.ReadLine(line)) return false;
  DxfTrimBoth(*line);
  return true;
}

namespace {

// A pair: the code trimmed at both ends, the value at the front.
bool ReadPair(DxfLines& in, std::string_view* code, std::string_view* value) {
  if (!in.ReadLine(code) || !in.ReadLine(value)) return false;
  *code = DxfTrimBoth(*code);
  *value = DxfTrimLeft(*value);
  return true;
}

// 0 positioned after the name pair; 1 not found ("EOF" before it); -1 the
// lines ran out or "EOF" came after an unnamed "SECTION".
int SeekSection(DxfLines& in, std::string_view name) {
  bool afterSection = false;
  std::string_view code, value;
  while (ReadPair(in, &code, &value)) {
    if (code == "0" && value == "EOF") return afterSection ? -1 : 1;
    if (code == "0" && value == "SECTION") {
      afterSection = true;
    } else if (code == "2" && afterSection) {
      if (value == name) return 0;
      // Another section's name ends the wait, so a later group 2 inside that section is not taken
      // for a section name.
      afterSection = false;
    }
  }
  return -1;
}

}  // namespace

// The two seekers report success differently: 1 means found here, 0 means found for BLOCKS. Both
// search from the current position on.
int SeekDxfEntitiesSection(DxfLines& in) { return SeekSection(in, "ENTITIES") == 0 ? 1 : 0; }
int SeekDxfBlocksSection(DxfLines& in) { return SeekSection(in, "BLOCKS"); }

namespace {

// 10^k as std::pow gives it, for the decimals a reader rounds to; made
// once, the same values as calling it.
double PowerOfTen(int k) {
  constexpr int kLow = -8, kHigh = 8;
  static const auto table = [] {
    std::array<double, kHigh - kLow + 1> t{};
    for (int i = kLow; i <= kHigh; ++i) t[size_t(i - kLow)] = std::pow(10.0, i);
    return t;
  }();
  return k >= kLow && k <= kHigh ? table[size_t(k - kLow)] : std::pow(10.0, k);
}

}  // namespace

// Adds half a unit of the last wanted decimal, scales and cuts off: 1.234 to two decimals becomes
// 1.239, then 123.9, then 123, giving 1.23. The sign is put back at the end, so -1.236 gives
// -1.24. Values that are not finite or exceed 1e15 come back unchanged.
double RoundDecimalsHalfAway(double v, int n) {
  if (!std::isfinite(v) || std::fabs(v) > 1e15) return v;
  const double sign = v >= 0 ? 1.0 : -1.0;
  const double a = std::fabs(v);
  const double t = (a + 5.0 * PowerOfTen(-(n + 1))) * PowerOfTen(n);
  // The whole part of t printed to six decimals: the whole part of t
  // itself unless its fraction would round up to the next whole number
  // (t - floor(t) is exact below 2^52). Only then is t printed.
  if (t < 1e9) {
    const double whole = std::floor(t);
    if (t - whole < 0.9999994) return sign * whole * PowerOfTen(-n);
  }
  // Here a product a hair under a whole number, such as 123.99999999, prints as 124.000000 and so
  // rounds up as its decimal value demands.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", t);
  double printed = t;
  std::from_chars(buf, buf + std::char_traits<char>::length(buf), printed);
  return sign * std::floor(printed) * PowerOfTen(-n);
}

// Rounds to hundredths of a millimetre first and to whole data units second: at a resolution of
// 0.1, 12.344 mm becomes 12.34, then 123.4, then 123. On failure *out is left as it was.
bool DxfImportPoint(double xMm, double yMm, double resolutionMm, IntPoint* out) {
  double v[2] = {RoundDecimalsHalfAway(xMm, 2) / resolutionMm, RoundDecimalsHalfAway(yMm, 2) / resolutionMm};
  for (double& c : v) {
    if (!std::isfinite(c) || std::fabs(c) > kDxfEditLimit + 0.5) return false;
    c = c >= 0 ? std::floor(c + 0.5) : -std::floor(-c + 0.5);
  }
  *out = IntPoint{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
  return true;
}

namespace {

constexpr double kDegree = 0.017453292519944444;
constexpr double kTwoPi = 6.28318530718;
constexpr double kHalfPi = 1.570796326795;

}  // namespace

// Reads the leading number and ignores what follows it: "12.5abc" gives 12.5. The plus sign is
// skipped by hand because from_chars does not accept one. Text without a number, or with one out
// of range for a double, gives 0.
double DxfRealValue(std::string_view s) {
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0.0;
  if (s[i] == '+') ++i;
  double v = 0.0;
  if (std::from_chars(s.data() + i, s.data() + s.size(), v).ec != std::errc()) return 0.0;
  return v;
}

namespace {

double ParseReal(std::string_view s) { return DxfRealValue(s); }

// Leading whole number, kept within the int range.
int ParseInt(std::string_view s) {
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  if (s[i] == '+') ++i;
  long long v = 0;
  const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) return s[i] == '-' ? INT_MIN : INT_MAX;
  if (r.ec != std::errc()) return 0;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The code as a number, or -1 for anything but one to four digits. The length limit also keeps
// std::stoi from throwing.
int CodeNumber(const std::string& code) {
  if (code.empty() || code.size() > 4 || code.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoi(code);
}

// A layer name cut to 255 bytes, never in the middle of a double-byte
// character (lead bytes 0x81-0x9F and 0xE0-0xFC).
std::string CutLayer(const std::string& name) {
  if (name.size() <= 255) return name;
  std::string cut = name.substr(0, 255);
  // Walks from the front because a second byte can have the value of a lead byte, so the last byte
  // alone does not tell. A lead byte at index 254 has lost its partner and goes, leaving 254
  // bytes.
  for (size_t i = 0; i < cut.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(cut[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      if (i == cut.size() - 1) {
        cut.pop_back();
        break;
      }
      ++i;
    }
  }
  return cut;
}

struct MmPoint {
  double x = 0, y = 0;
};

// A point list in data units; bad once a point left the edit range.
struct PointList {
  std::vector<IntPoint> points;
  bool bad = false;
  void clear() {
    points.clear();
    bad = false;
  }
};

// Walks the text with one group of look-ahead: code_ and value_ hold the group to be handled next,
// and reading an entity's groups stops with the following group 0 in them. Run drives the ENTITIES
// section, Entity collects points and stores shapes through Add, and an INSERT jumps to BLOCKS and
// back. Results are -1 for a failed read, 1 for something that could not be used, and 0 otherwise.
class DxfReader {
 public:
  DxfReader(std::string_view text, double resolutionMm, DxfDrawing& drawing)
      : in_(text), resolution_(resolutionMm), d_(drawing) {}

  int Run();
  int message = 0;

 private:
  bool Fail(int m) {
    if (message == 0) message = m;
    return false;
  }
  // The next group; the value loses its leading blanks unless the code is
  // 0 and trimZero is clear.
  bool Next(bool trimZero) {
    if (!DxfReadCodeLine(in_, &code_) || !DxfReadLine(in_, &value_)) return Fail(kDxfNotDxf);
    if (trimZero || code_ != "0") DxfTrimLeft(value_);
    return true;
  }
  // Reads the groups of an entity up to its next group 0.
  template <class F>
  bool Groups(F f) {
    for (;;) {
      if (!Next(false)) return false;
      if (code_ == "0") return true;
      f(CodeNumber(code_), value_);
    }
  }
  IntPoint Transform(MmPoint p, MmPoint offset, PointList& list) const;
  void Add(int kind, PointList& list, const std::string& layer);
  void AddArc(MmPoint offset, double start, double end, MmPoint c, double r, PointList& list);
  void AddCircle(MmPoint offset, MmPoint c, double r, PointList& list);
  int ConvertBulgeRun(MmPoint offset, const std::vector<MmPoint>& raw, const std::vector<double>& bulges,
                      PointList& list);
  int PolylineVertices(bool lw, MmPoint offset, const std::string& layer, int flags, PointList& list,
                       int* kind, bool inBlock, const std::string& insertLayer);
  int Entity(const std::string& name, MmPoint offset, bool inBlock, const std::string& insertLayer);
  int ExpandBlock(MmPoint at, const std::string& name, const std::string& insertLayer);

  DxfLines in_;
  double resolution_;
  DxfDrawing& d_;
  std::string code_, value_;
  bool bulgedRun_ = false;  // the next shape stored is a bulged run
};

// Adds the offset before rounding, so an insertion point and a block's point are rounded once,
// together: 0.004 and 0.004 give 0.01, not 0. A point out of range comes back as (0, 0) and marks
// the list, which Add then drops.
IntPoint DxfReader::Transform(MmPoint p, MmPoint offset, PointList& list) const {
  IntPoint out{0, 0};
  if (!DxfImportPoint(offset.x + p.x, offset.y + p.y, resolution_, &out)) list.bad = true;
  return out;
}

void DxfReader::Add(int kind, PointList& list, const std::string& layer) {
  // Read and cleared before any return, so that a run that is not stored cannot pass its mark to
  // the next shape.
  const bool bulged = bulgedRun_;
  bulgedRun_ = false;
  // A list with a point beyond the edit range is dropped and counted, also
  // when the conversion stopped before it had points enough.
  if (list.bad) {
    ++d_.dropped;
    return;
  }
  if (list.points.size() < (kind == 9 ? 1u : 2u)) return;
  DxfShape s;
  s.kind = kind;
  s.points = std::move(list.points);  // the caller empties the list after it
  s.layer = CutLayer(layer);
  // Goes up only for a stored shape, so callers compare the counter before and after to learn
  // whether Add stored one.
  s.number = ++d_.counter;
  s.bulged = kind == 3 && bulged;
  (kind == 9 ? d_.pointShapes : d_.shapes).push_back(std::move(s));
}

// Turns the file's angles (counterclockwise from the x axis) into clockwise angles from the y axis
// and stores end, middle and start in that order. From 0 to 90 degrees, a is 90, b is 0 and the
// middle 45, so a radius of 10 about the origin starts the list at (0, 10) and ends it at (10, 0),
// in millimetres.
void DxfReader::AddArc(MmPoint offset, double start, double end, MmPoint c, double r, PointList& list) {
  double a = 360 - start + 90, b = 360 - end + 90;
  if (a >= 360) a -= 360;
  if (b >= 360) b -= 360;
  const double rho = std::hypot(0.0, r), phi0 = std::atan2(0.0, r);
  const double d = a - b;
  // A negative d means the arc crosses the point where the angles wrap. From 90 to 0 degrees, a is
  // 0 and b is 90, so the middle is 90 + 135 - 360 = -135, the lower left of the circle.
  const double middle = d >= 0 ? b + d * 0.5 : b + (d + 360) * 0.5 - 360;
  for (double angle : {b, middle, a}) {
    const double phi = angle * kDegree + phi0;
    list.points.push_back(Transform({c.x + rho * std::sin(phi), c.y + rho * std::cos(phi)}, offset, list));
  }
}

// The left, top and right points stand for the whole circle: radius 5 about (10, 10) gives (5,
// 10), (10, 15) and (15, 10).
void DxfReader::AddCircle(MmPoint offset, MmPoint c, double r, PointList& list) {
  for (MmPoint p : {MmPoint{c.x - r, c.y}, MmPoint{c.x, c.y + r}, MmPoint{c.x + r, c.y}})
    list.points.push_back(Transform(p, offset, list));
}

}  // namespace

// Adds the arc from p through m to q to out, or returns false with out untouched, so the caller
// can put a straight segment in its place.
bool AddBulgeArcPoints(IntPoint p, IntPoint m, IntPoint q, std::vector<IntPoint>& out) {
  double cx = 0, cy = 0;
  if (CircleFrom3Points(p.x, p.y, m.x, m.y, q.x, q.y, &cx, &cy) != 0) return false;
  const double r = std::hypot(p.x - cx, p.y - cy);
  if (!(r > 1.0)) return false;
  double a1 = std::atan2(p.y - cy, p.x - cx), a2 = std::atan2(q.y - cy, q.x - cx);
  if (a1 < 0) a1 += kTwoPi;
  if (a2 < 0) a2 += kTwoPi;
  double sweep = 0;
  // The side decides the direction: case 1 gives a sweep of zero or more, case 2 a negative one.
  // From 270 to 90 degrees case 1 gives 360 - 180 = 180; from 90 to 270 case 2 gives 180 - 360 =
  // -180.
  switch (GetPointSideOfLine(p.x, p.y, m.x, m.y, q.x, q.y)) {
    case 1: sweep = a1 <= a2 ? a2 - a1 : kTwoPi - (a1 - a2); break;
    case 2: sweep = a1 > a2 ? a2 - a1 : a2 - a1 - kTwoPi; break;
    default: return false;
  }
  IntPoint buffer[9];
  GenerateArcPoints(r, cx, cy, a1, sweep, 8, buffer);
  if (RemoveDuplicatePoints(9, buffer) < 2) return false;
  // The given ends are added as they are, so that neighbouring segments meet in exactly the same
  // point whatever rounding the computed points had.
  out.push_back(p);
  out.insert(out.end(), buffer, buffer + 8);
  out.push_back(q);
  return true;
}

namespace {

// Replaces the vertices in list with the points of the arcs through raw, where bulges[i] bends the
// segment from raw[i] to raw[i + 1]. Fewer than two vertices give 1 and leave list alone.
int DxfReader::ConvertBulgeRun(MmPoint offset, const std::vector<MmPoint>& raw,
                               const std::vector<double>& bulges, PointList& list) {
  if (raw.size() < 2) return 1;
  PointList out;
  for (size_t i = 0; i + 1 < raw.size(); ++i) {
    const MmPoint p = raw[i], q = raw[i + 1];
    const double b = i < bulges.size() ? bulges[i] : 0.0;
    const MmPoint mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
    MmPoint arcMiddle = mid;
    // A bulge is the tangent of a quarter of the arc's angle. From (0, 0) to (10, 0) with bulge 1,
    // theta is pi, h and rho are 5, and s is -5, so the arc's middle is (5, -5).
    const double theta = 4 * std::atan(b);
    const double h = std::hypot(mid.x - p.x, mid.y - p.y);
    // A bulge of 0 (or a zero chord) is a straight segment.
    if (b != 0.0 && h > 0.0 && std::isfinite(theta)) {
      const double rho = h / std::sin(theta / 2);
      const double s = rho * std::sin(kHalfPi - theta / 2) - rho;
      // (0, s) carried from the frame (-h, 0)->(0, 0) onto P->M: s along
      // the left normal of P->Q (negative for a positive bulge).
      const double ux = (q.x - p.x) / (2 * h), uy = (q.y - p.y) / (2 * h);
      arcMiddle = MmPoint{mid.x - s * uy, mid.y + s * ux};
    }
    const IntPoint ip = Transform(p, offset, out), im = Transform(arcMiddle, offset, out),
                   iq = Transform(q, offset, out);
    if (out.bad) break;
    if (!AddBulgeArcPoints(ip, im, iq, out.points)) {
      out.points.push_back(ip);
      out.points.push_back(iq);
    }
  }
  list.points = std::move(out.points);
  list.bad = list.bad || out.bad;
  return 0;
}

// Collects the vertices and cuts the polyline wherever vertices with a bulge group and vertices
// without one meet. Finished runs are stored here; the last one is left in list, with its kind in
// *kind, for Entity to store. The LWPOLYLINE form expects the first group 10 in the buffers.
int DxfReader::PolylineVertices(bool lw, MmPoint offset, const std::string& layer, int flags,
                                PointList& list, int* kind, bool inBlock, const std::string& insertLayer) {
  list.clear();
  std::vector<MmPoint> raw;
  std::vector<double> bulges;
  bool previousBulge = false;
  int n = 0;
  MmPoint first;
  auto runLayer = [&](const std::string& own) { return inBlock && own == "0" ? insertLayer : own; };
  // The vertex at a cut closes the old run and opens the new one. With A and B plain, C bulged and
  // D plain, the runs are A-B-C as a polyline, C-D as an arc run, and D begins a third.
  auto vertex = [&](MmPoint v, bool hasBulge, double bulge, const std::string& vertexLayer) -> int {
    if (++n == 1) first = v;
    if (hasBulge != previousBulge && !list.points.empty()) {
      int runKind = 1;
      if (!bulges.empty()) {
        raw.push_back(v);
        if (ConvertBulgeRun(offset, raw, bulges, list) == 1) return 1;
        runKind = 3;
        bulgedRun_ = true;
      } else {
        list.points.push_back(Transform(v, offset, list));
        if (list.points.front() == list.points.back()) {
          list.points.push_back(list.points.front());
          runKind = 4;
        }
      }
      // A run that made no shape (dropped beyond the edit range) lists
      // nothing: the number before it belongs to another shape.
      const int before = d_.counter;
      Add(runKind, list, runLayer(vertexLayer));
      list.clear();
      raw.clear();
      bulges.clear();
      if (d_.counter != before) d_.continuations.push_back(d_.counter);
    }
    if (hasBulge) bulges.push_back(bulge);
    previousBulge = hasBulge;
    list.points.push_back(Transform(v, offset, list));
    if (!bulges.empty()) raw.push_back(v);
    return 0;
  };
  if (!lw) {
    for (;;) {
      if (code_ != "0") {
        if (!Next(false)) return -1;
        continue;
      }
      if (value_ == "SEQEND") break;
      if (value_ == "ENDSEC") return Fail(kDxfNotDxf), -1;
      if (value_ == "EOF") return Fail(kDxfEofError), -1;
      if (value_ != "VERTEX") {
        if (!Next(false)) return -1;
        continue;
      }
      MmPoint v;
      bool hasBulge = false;
      double bulge = 0;
      std::string vertexLayer;
      const bool ok = Groups([&](int c, const std::string& val) {
        if (c == 8) vertexLayer = val;
        else if (c == 10) v.x = ParseReal(val);
        else if (c == 20) v.y = ParseReal(val);
        else if (c == 42) hasBulge = true, bulge = ParseReal(val);
      });
      if (!ok) return -1;
      if (vertex(v, hasBulge, bulge, vertexLayer) == 1) return 1;
    }
  } else {
    if (code_ != "10") return 1;
    for (;;) {
      MmPoint v{ParseReal(value_), 0};
      bool hasBulge = false;
      double bulge = 0;
      for (;;) {
        if (!Next(false)) return -1;
        if (code_ == "0" || code_ == "10") break;
        const int c = CodeNumber(code_);
        if (c == 20) v.y = ParseReal(value_);
        else if (c == 42) hasBulge = true, bulge = ParseReal(value_);
      }
      if (vertex(v, hasBulge, bulge, layer) == 1) return 1;
      if (code_ == "0") break;
    }
  }
  if (list.points.empty()) return 1;
  // Flag value 1 closes the polyline. The first vertex of the whole polyline is added, not that of
  // the last run; in a bulged run the last vertex's bulge then shapes the closing segment.
  if ((flags & 1) && n != 1) {
    if (!bulges.empty()) raw.push_back(first);
    else list.points.push_back(Transform(first, offset, list));
  }
  if (n == 1) {
    *kind = 9;
    return 0;
  }
  if (!bulges.empty()) {
    if (ConvertBulgeRun(offset, raw, bulges, list) == 1) return 1;
    *kind = 3;
    bulgedRun_ = true;
    return 0;
  }
  *kind = list.points.front() == list.points.back() ? 4 : 1;
  return 0;
}

// One entity whose group 0 is in the buffers: -1, 0 or 1; afterwards the
// group 0 that ended it is in the buffers.
int DxfReader::Entity(const std::string& name, MmPoint offset, bool inBlock, const std::string& insertLayer) {
  PointList list;
  std::string layer;
  int kind = 1;
  // Runs a polyline stored itself (it was cut at its bulges): its last
  // run, stored below, continues them.
  const size_t runsBefore = d_.continuations.size();
  auto ownLayer = [&]() { return inBlock && layer == "0" ? insertLayer : layer; };
  if (name == "LINE" || name == "POINT") {
    MmPoint a, b;
    if (!Groups([&](int c, const std::string& v) {
          if (c == 8) layer = v;
          else if (c == 10) a.x = ParseReal(v);
          else if (c == 20) a.y = ParseReal(v);
          else if (c == 11) b.x = ParseReal(v);
          else if (c == 21) b.y = ParseReal(v);
        }))
      return -1;
    list.points.push_back(Transform(a, offset, list));
    if (name == "LINE") list.points.push_back(Transform(b, offset, list));
    kind = name == "LINE" ? 1 : 9;
  } else if (name == "ARC" || name == "CIRCLE") {
    MmPoint c;
    double r = 0, start = 0, end = 0;
    if (!Groups([&](int g, const std::string& v) {
          if (g == 8) layer = v;
          else if (g == 10) c.x = ParseReal(v);
          else if (g == 20) c.y = ParseReal(v);
          else if (g == 40) r = ParseReal(v);
          else if (g == 50) start = ParseReal(v);
          else if (g == 51) end = ParseReal(v);
        }))
      return -1;
    if (name == "CIRCLE") {
      AddCircle(offset, c, r, list);
      kind = 2;
    } else {
      AddArc(offset, start, end, c, r, list);
      int arc[6];
      for (int i = 0; i < 3; ++i) arc[2 * i] = list.points[i].x, arc[2 * i + 1] = list.points[i].y;
      int hx, lx, hy, ly;
      kind = !list.bad && GetThreePointArcExtent(arc, 1, &hx, &lx, &hy, &ly) == 0 ? 3 : 1;
    }
  } else if (name == "SPLINE") {
    // Every point is kept, however many the entity holds.
    std::vector<MmPoint> fit, control;
    int flags = 0, fitCount = 0, controlCount = 0;
    if (!Groups([&](int g, const std::string& v) {
          if (g == 8) layer = v;
          else if (g == 70) flags = ParseInt(v);
          else if (g == 73) controlCount = ParseInt(v);
          else if (g == 74) fitCount = ParseInt(v);
          else if (g == 10) control.push_back({ParseReal(v), 0});
          else if (g == 20 && !control.empty()) control.back().y = ParseReal(v);
          else if (g == 11) fit.push_back({ParseReal(v), 0});
          else if (g == 21 && !fit.empty()) fit.back().y = ParseReal(v);
        }))
      return -1;
    // The stated counts are cut to the points found, so the index below stays in range: 5 stated
    // and 3 read gives 3. Fit points win over control points whenever their count is above 0.
    fitCount = std::clamp(fitCount, 0, static_cast<int>(fit.size()));
    controlCount = std::clamp(controlCount, 0, static_cast<int>(control.size()));
    const std::vector<MmPoint>& used = fitCount > 0 ? fit : control;
    const int count = fitCount > 0 ? fitCount : controlCount;
    for (int i = 0; i < count; ++i) list.points.push_back(Transform(used[i], offset, list));
    if (count > 0 && (flags & 1)) list.points.push_back(Transform(used[0], offset, list));
    kind = (flags & 1) ? 6 : 5;
  } else if (name == "POLYLINE" || (name == "LWPOLYLINE" && !inBlock)) {
    int flags = 0;
    const bool lw = name == "LWPOLYLINE";
    for (;;) {
      if (!Next(false)) return -1;
      if (code_ == "0" || (lw && code_ == "10")) break;
      const int c = CodeNumber(code_);
      if (c == 8) layer = value_;
      else if (c == 70) flags = ParseInt(value_);
    }
    const int r = PolylineVertices(lw, offset, layer, flags, list, &kind, inBlock, insertLayer);
    if (r != 0) return r;
  } else if (name == "LWPOLYLINE") {
    // Inside a block: straight segments only.
    std::vector<MmPoint> points;
    int flags = 0, count = 0;
    if (!Groups([&](int g, const std::string& v) {
          if (g == 8) layer = v;
          else if (g == 70) flags = ParseInt(v);
          else if (g == 90) count = ParseInt(v);
          else if (g == 10) points.push_back({ParseReal(v), 0});
          else if (g == 20 && !points.empty()) points.back().y = ParseReal(v);
        }))
      return -1;
    count = std::clamp(count, 0, static_cast<int>(points.size()));
    for (int i = 0; i < count; ++i) list.points.push_back(Transform(points[i], offset, list));
    if (count > 0 && (flags & 1)) list.points.push_back(Transform(points[0], offset, list));
    kind = (flags & 1) ? 4 : 1;
  } else if (name == "INSERT" && !inBlock) {
    std::string block;
    MmPoint at;
    if (!Groups([&](int g, const std::string& v) {
          if (g == 2) block = v;
          else if (g == 8) layer = v;
          else if (g == 10) at.x = ParseReal(v);
          else if (g == 20) at.y = ParseReal(v);
        }))
      return -1;
    // The next group 0 has already been read, so the position alone is not enough: the buffers are
    // saved as well and put back after the walk through BLOCKS.
    const size_t pos = in_.Tell();
    const std::string code = code_, value = value_;
    in_.Rewind();
    const int r = ExpandBlock(at, block, layer);
    in_.Seek(pos);
    code_ = code;
    value_ = value;
    return r;
  } else {
    // One group is read here; the loops of the callers skip the others until the next group 0. A
    // nested INSERT ends up here as well, so blocks are expanded one level deep.
    return Next(!inBlock) ? 0 : -1;  // passed over with its groups
  }
  // With runs 7 and 8 stored and listed, before is 8; if the last run becomes 9, it is listed too.
  const int before = d_.counter;
  Add(kind, list, ownLayer());
  // The last run of a polyline cut into runs is listed with its other runs
  // so that they are joined. Only that run: the entities after the
  // polyline are shapes of their own.
  if (d_.counter != before && d_.continuations.size() > runsBefore && d_.continuations.back() == before)
    d_.continuations.push_back(d_.counter);
  return 0;
}

// Stores the entities of the named block, shifted by the insertion point. 1 means the section or
// the block was not there, or an entity could not be used; text that breaks off or ends inside a
// block gives -1.
int DxfReader::ExpandBlock(MmPoint at, const std::string& name, const std::string& insertLayer) {
  if (SeekDxfBlocksSection(in_) != 0) return 1;
  bool found = false, remark = false;
  if (!Next(true)) return -1;
  for (;;) {
    if (code_ != "0") {
      if (!Next(true)) return -1;
      continue;
    }
    // The walk runs on to the end of the section even after a match, so a second block of the same
    // name is expanded too.
    if (value_ == "ENDSEC") return found && !remark ? 0 : 1;
    if (value_ == "EOF") return Fail(kDxfEofError), -1;
    if (value_ != "BLOCK") {
      if (!Next(true)) return -1;
      continue;
    }
    // The block head, up to its name or its end.
    bool ours = false;
    for (;;) {
      if (!Next(true)) return -1;
      if (code_ == "0") {
        if (value_ == "ENDBLK") break;
        if (value_ == "ENDSEC") return Fail(kDxfNotDxf), -1;
        if (value_ == "EOF") return Fail(kDxfEofError), -1;
      } else if (code_ == "2" && value_ == name) {
        ours = true;
        break;
      }
    }
    if (!ours) {
      if (!Next(true)) return -1;
      continue;
    }
    found = true;
    if (!Next(true)) return -1;
    for (;;) {
      // A POLYLINE stops with its SEQEND still in the buffers; it is passed over here.
      if (code_ != "0" || value_ == "VERTEX" || value_ == "SEQEND") {
        if (!Next(true)) return -1;
        continue;
      }
      if (value_ == "ENDBLK") break;
      if (value_ == "ENDSEC") return Fail(kDxfNotDxf), -1;
      if (value_ == "EOF") return Fail(kDxfEofError), -1;
      // A copy, because Entity takes the name by reference and compares it after value_ has been
      // overwritten by the groups.
      const std::string entity = value_;
      const int r = Entity(entity, at, true, insertLayer);
      if (r < 0) return -1;
      if (r == 1) remark = true;
      // Entity reads its closing group without trimming, so the name loses its blanks here before
      // the tests above.
      DxfTrimLeft(value_);
    }
    if (!Next(true)) return -1;
  }
}

// Only ENDSEC ends the section properly; running into EOF first fails the read. Shapes stored
// until then stay in the drawing.
int DxfReader::Run() {
  if (SeekDxfEntitiesSection(in_) != 1) return Fail(kDxfNotDxf), -1;
  if (!Next(true)) return -1;
  bool remark = false;
  for (;;) {
    if (code_ != "0" || value_ == "SEQEND" || value_ == "VERTEX") {
      if (!Next(true)) return -1;
      continue;
    }
    if (value_ == "ENDSEC") return remark ? 1 : 0;
    if (value_ == "EOF") return Fail(kDxfEofError), -1;
    const std::string entity = value_;
    const int r = Entity(entity, MmPoint{}, false, "");
    if (r < 0) return -1;
    if (r == 1) remark = true;
  }
}

}  // namespace

// Starts from an empty drawing. Shapes dropped for their range do not change the result of 0 or 1;
// they show only in the drawing's dropped count. The resolution is checked first because every
// coordinate is divided by it.
int ReadDxfText(std::string_view text, double resolutionMm, DxfDrawing* drawing, int* message) {
  *drawing = DxfDrawing{};
  *message = 0;
  if (!(resolutionMm > 0) || !std::isfinite(resolutionMm)) {
    *message = kDxfNotDxf;
    return -1;
  }
  DxfReader reader(text, resolutionMm, *drawing);
  const int r = reader.Run();
  if (r < 0) *message = reader.message != 0 ? reader.message : kDxfNotDxf;
  return r;
}

}  // namespace sq5
