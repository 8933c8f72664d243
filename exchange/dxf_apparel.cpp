// The apparel DXF reader: garment pieces drawn as block definitions and
// placed by INSERT entities, with header texts (UNITS, MASTERSIZE,
// VERSION) and a role comment (group 999) on every geometric entity.
// Also the two pre-scans that tell such a drawing from a general one.
//
// The text is split into groups once; the passes over a block walk the
// group list by index instead of seeking in the file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/dxf_format.h"
#include "kernel/arcs.h"
#include "kernel/mirror_join.h"

namespace sq5 {
namespace {

constexpr int kNotDxfData = 173;  // the pre-scans: the lines ran out
constexpr double kDegree = 0.017453292519943295;
constexpr double kMmPerInch = 25.4;

struct Group {
  std::string raw;    // the code line as written
  std::string code;   // the code line trimmed at both ends
  std::string value;  // the value line without its leading blanks
};

// The groups of a text from offset `from` up to the first line that
// cannot be read (end of text, a line over the limit).
std::vector<Group> SplitGroups(std::string_view text, size_t from) {
  DxfLines in(text);
  in.Seek(from);
  std::vector<Group> out;
  Group g;
  while (DxfReadLine(in, &g.raw) && DxfReadLine(in, &g.value)) {
    g.code = g.raw;
    DxfTrimBoth(g.code);
    DxfTrimLeft(g.value);
    out.push_back(g);
  }
  return out;
}

// The groups of a text read one at a time from an offset, for the
// pre-scans: they stop at the end of their section and keep no list.
// A group as views into the text.
struct GroupView {
  std::string_view code;   // the code line trimmed at both ends
  std::string_view value;  // the value line without its leading blanks
};

class GroupStream {
 public:
  GroupStream(std::string_view text, size_t from) : in_(text) { in_.Seek(from); }
  // The next group; false at a line that cannot be read (end of text, a
  // line over the limit).
  bool Next(GroupView* g) {
    if (!in_.ReadLine(&g->code) || !in_.ReadLine(&g->value)) return false;
    g->code = DxfTrimBoth(g->code);
    g->value = DxfTrimLeft(g->value);
    return true;
  }

 private:
  DxfLines in_;
};

bool IsZeroGroup(const Group& g, std::string_view value) { return g.code == "0" && g.value == value; }

// Index after the name pair of a section, or npos.
size_t FindSection(const std::vector<Group>& g, std::string_view name) {
  for (size_t i = 0; i + 1 < g.size(); ++i)
    if (IsZeroGroup(g[i], "SECTION") && g[i + 1].code == "2" && g[i + 1].value == name) return i + 2;
  return std::string::npos;
}

// The text without blanks, cut at its first ':' into key and value.
void SplitItem(const std::string& text, std::string* key, std::string* value) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  const size_t colon = s.find(':');
  *key = s.substr(0, colon);
  *value = colon == std::string::npos ? std::string() : s.substr(colon + 1);
}

// Up to four comma-separated whole numbers; missing ones are 0.
void ParseCommaInts(const std::string& text, int out[4]) {
  std::fill(out, out + 4, 0);
  size_t at = 0;
  for (int k = 0; k < 4 && at <= text.size(); ++k) {
    const size_t comma = text.find(',', at);
    out[k] = std::atoi(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at).c_str());
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

// Absolute points to a first point and relative steps, and back.
std::vector<IntPoint> ToSteps(const std::vector<IntPoint>& p) {
  std::vector<IntPoint> out(p.size());
  for (size_t i = 0; i < p.size(); ++i)
    out[i] = i == 0 ? p[0] : IntPoint{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y};
  return out;
}
std::vector<IntPoint> FromSteps(const IntPoint* steps, int n) {
  std::vector<IntPoint> out;
  for (int i = 0; i < n; ++i)
    out.push_back(i == 0 ? steps[0] : IntPoint{out.back().x + steps[i].x, out.back().y + steps[i].y});
  return out;
}

bool IsCompoundKind(int kind) { return kind == kShapeOpenCompound || kind == kShapeClosedCompound; }

class ApparelReader {
 public:
  ApparelReader(std::string_view text, double resolution, DxfDrawing& d)
      : g_(SplitGroups(text, 0)), resolution_(resolution), d_(d) {}

  int Run(int* message, int* warning);

 private:
  // One vertex or coordinate set of an entity.
  struct Vertex {
    double x = 0, y = 0, bulge = 0;
    int flags = 0;
    bool hasX = false, hasY = false;
  };
  struct Comment {
    bool present = false, empty = false;
    int role = 0, mode = 0;
  };

  int Fail(int m) {
    if (message_ == 0) message_ = m;
    return -1;
  }
  // Index of the next group whose code line is exactly "  0" after i.
  size_t EntityEnd(size_t i) const {
    for (++i; i < g_.size(); ++i)
      if (g_[i].raw == "  0") return i;
    return g_.size();
  }
  static Comment ReadComment(const std::string& text) {
    Comment c;
    c.present = true;
    c.empty = text.empty();
    int v[4];
    ParseCommaInts(text, v);
    c.role = v[0];
    c.mode = v[2];
    return c;
  }
  // Millimetres of the block (already in mm by the units factor) rotated
  // and placed by the INSERT, in data units; false beyond the edit range.
  bool Place(double x, double y, IntPoint* out) const {
    const double c = std::cos(rotation_), s = std::sin(rotation_);
    return DxfImportPoint(x * c - y * s + at_.x, x * s + y * c + at_.y, resolution_, out);
  }

  int Header();
  int Entities();
  int CheckSize(size_t start, bool* match);
  int Block(size_t start);
  int Line(size_t i, int pass);
  int Point(size_t i);
  int Polyline(size_t i, int passRole);
  int BuildCurve(const std::vector<Vertex>& vertices, int role, bool closed, DxfShape* shape);
  void Store(DxfShape shape, bool points = false);
  int MirrorShape(bool copy);
  int MirrorPoint(int mode);
  int MirrorJoin();

  std::vector<Group> g_;
  double resolution_;
  DxfDrawing& d_;
  int message_ = 0;

  double factor_ = 0;  // mm per drawing unit; 0 while no UNITS text
  bool hasMaster_ = false;
  std::string master_;
  bool skipped_ = false;

  // The INSERT being read.
  struct {
    double x = 0, y = 0;
  } at_;
  double rotation_ = 0;  // radians
  // The block being read.
  bool fold_ = false;
  IntPoint foldA_{0, 0}, foldB_{0, 0};
  bool boundary_ = false;
};

int ApparelReader::Header() {
  const size_t start = FindSection(g_, "ENTITIES");
  if (start == std::string::npos) return Fail(kDxfNotApparel);
  bool units = false, version = false;
  for (size_t i = start;; ++i) {
    if (i >= g_.size()) return Fail(kDxfNotApparel);
    const Group& x = g_[i];
    if (x.code == "0" && x.value == "EOF") return Fail(kDxfEofError);
    if (x.raw == "  0" && x.value == "ENDSEC") break;
    if (x.raw != "  1") continue;
    std::string key, value;
    SplitItem(x.value, &key, &value);
    if (key == "UNITS") {
      if (units) return Fail(kDxfNotApparel);
      units = true;
      // Any other unit than METRIC is inches.
      factor_ = value == "METRIC" ? 1.0 : kMmPerInch;
    } else if (key == "MASTERSIZE") {
      if (hasMaster_) return Fail(kDxfNotApparel);
      hasMaster_ = true;
      master_ = value;
    } else if (key == "VERSION") {
      if (version) return Fail(kDxfNotApparel);
      version = true;
      if (value.compare(0, 2, "1.") != 0 && value.compare(0, 2, "2.") != 0) return Fail(kDxfNotApparel);
    }
  }
  if (factor_ == 0) return Fail(kDxfNotApparel);
  return 0;
}

int ApparelReader::CheckSize(size_t start, bool* match) {
  bool sized = false;
  for (size_t i = start; i < g_.size(); ++i) {
    const Group& x = g_[i];
    if (x.raw == "  0" && x.value == "ENDBLK") {
      *match = !sized;
      return 0;
    }
    if (IsZeroGroup(x, "ENDSEC")) return Fail(kDxfNotApparel);
    if (IsZeroGroup(x, "EOF")) return Fail(kDxfEofError);
    if (x.raw != "  1") continue;
    std::string key, value;
    SplitItem(x.value, &key, &value);
    if (key != "SIZE") continue;
    sized = true;
    if (value == master_) {
      *match = true;
      return 0;
    }
  }
  return Fail(kDxfNotApparel);
}

int ApparelReader::Entities() {
  const size_t start = FindSection(g_, "ENTITIES");
  if (start == std::string::npos) return Fail(kDxfNotApparel);
  bool mismatch = false;
  size_t i = start;
  for (;;) {
    if (i >= g_.size()) return Fail(kDxfNotApparel);
    const Group& x = g_[i];
    if (x.code != "0" || (x.value != "INSERT" && x.value != "ENDSEC" && x.value != "EOF")) {
      ++i;
      continue;
    }
    if (x.value == "ENDSEC") break;
    if (x.value == "EOF") return Fail(kDxfEofError);
    // The INSERT's groups up to the next group 0.
    std::string name;
    double x0 = 0, y0 = 0, rotation = 0;
    for (++i; i < g_.size() && g_[i].code != "0"; ++i) {
      const Group& y = g_[i];
      if (y.code == "2") name = y.value;
      else if (y.code == "10") x0 = DxfRealValue(y.value) * factor_;
      else if (y.code == "20") y0 = DxfRealValue(y.value) * factor_;
      else if (y.code == "50") rotation = DxfRealValue(y.value);
    }
    // The block of that name.
    const size_t blocks = FindSection(g_, "BLOCKS");
    size_t body = std::string::npos;
    for (size_t k = blocks; blocks != std::string::npos && k < g_.size(); ++k) {
      if (IsZeroGroup(g_[k], "ENDSEC") || IsZeroGroup(g_[k], "EOF")) break;
      if (!IsZeroGroup(g_[k], "BLOCK")) continue;
      for (size_t h = k + 1; h < g_.size() && g_[h].code != "0"; ++h) {
        if (g_[h].code == "2" && g_[h].value == name) {
          body = k + 1;
          break;
        }
      }
      if (body != std::string::npos) break;
    }
    if (body == std::string::npos) continue;
    bool match = false;
    if (hasMaster_) {
      if (CheckSize(body, &match) < 0) return -1;
    }
    mismatch |= !match;
    at_.x = x0;
    at_.y = y0;
    rotation_ = rotation * kDegree;
    if (Block(body) < 0) return -1;
  }
  return mismatch ? 1 : 0;
}

int ApparelReader::Block(size_t start) {
  fold_ = false;
  boundary_ = false;
  // One pass over the block's entities; f handles an entity starting at
  // index i: -1 ends the read, 2 ends the pass.
  auto pass = [&](auto f) -> int {
    for (size_t i = start;; ++i) {
      if (i >= g_.size()) return Fail(kDxfNotApparel);
      const Group& x = g_[i];
      if (x.code == "0" && x.value == "EOF") return Fail(kDxfEofError);
      if (x.raw != "  0") continue;
      if (x.value == "ENDBLK") return 0;
      if (x.value == "ENDSEC" || x.value == "BLOCK") return Fail(kDxfNotApparel);
      const int r = f(i, x.value);
      if (r < 0) return -1;
      if (r == 2) return 0;
    }
  };
  // The fold line.
  if (pass([&](size_t i, const std::string& e) {
        if (e != "LINE") return 0;
        const int r = Line(i, 1);
        return r < 0 ? -1 : fold_ ? 2 : 0;
      }) < 0)
    return -1;
  // The boundary, else the role-2 outlines; joined to their mirror image.
  for (int role : {1, 2}) {
    if (role == 2 && boundary_) break;
    if (pass([&](size_t i, const std::string& e) { return e == "POLYLINE" ? Polyline(i, role) : 0; }) < 0) return -1;
    if (fold_ && (role == 2 || boundary_) && !d_.shapes.empty()) {
      if (MirrorJoin() < 0) return -1;
    }
  }
  // Inner lines, outlines and points.
  return pass([&](size_t i, const std::string& e) {
    if (e == "LINE") return Line(i, 4);
    if (e == "POLYLINE") return Polyline(i, 0);
    if (e == "POINT") return Point(i);
    return 0;
  });
}

void ApparelReader::Store(DxfShape shape, bool points) {
  shape.layer = "0";
  shape.number = ++d_.counter;
  (points ? d_.pointShapes : d_.shapes).push_back(std::move(shape));
}

int ApparelReader::Line(size_t i, int pass) {
  const size_t end = EntityEnd(i);
  Comment c;
  Vertex a, b;
  for (size_t k = i + 1; k < end; ++k) {
    const Group& x = g_[k];
    const double v = DxfRealValue(x.value) * factor_;
    if (x.raw == "999") c = ReadComment(x.value);
    else if (x.raw == " 10") a.x = v, a.hasX = true;
    else if (x.raw == " 20") a.y = v, a.hasY = true;
    else if (x.raw == " 11") b.x = v, b.hasX = true;
    else if (x.raw == " 21") b.y = v, b.hasY = true;
  }
  if (c.empty) {
    skipped_ = true;
    return 1;
  }
  const bool wanted = pass == 1 ? c.role == 4 && !fold_
                                : c.role == 5 || c.role == 6 || c.role == 9 || c.role == 11;
  if (!wanted) return 0;
  IntPoint p, q;
  if (!(a.hasX && a.hasY && b.hasX && b.hasY)) {
    skipped_ = true;
    return 1;
  }
  if (!Place(a.x, a.y, &p) || !Place(b.x, b.y, &q)) {
    ++d_.dropped;
    return 0;
  }
  if (pass == 1) {
    fold_ = true;
    foldA_ = p;
    foldB_ = q;
    return 0;
  }
  DxfShape s;
  s.kind = kShapePolyline;
  s.points = {p, q};
  Store(std::move(s));
  if (fold_ && (c.mode == 0 || c.mode == 2)) return MirrorShape(c.mode == 0);
  return 0;
}

int ApparelReader::Point(size_t i) {
  const size_t end = EntityEnd(i);
  Comment c;
  Vertex a;
  for (size_t k = i + 1; k < end; ++k) {
    const Group& x = g_[k];
    if (x.raw == "999") c = ReadComment(x.value);
    else if (x.raw == " 10") a.x = DxfRealValue(x.value) * factor_, a.hasX = true;
    else if (x.raw == " 20") a.y = DxfRealValue(x.value) * factor_, a.hasY = true;
  }
  if (!a.hasX || !a.hasY) return Fail(kDxfNotApparel);
  if (c.empty) {
    skipped_ = true;
    return 1;
  }
  if (c.role != 9 && c.role != 11) return 0;
  DxfShape s;
  s.kind = 9;
  IntPoint p;
  if (!Place(a.x, a.y, &p)) {
    ++d_.dropped;
    return 0;
  }
  s.points = {p};
  Store(std::move(s), true);
  if (fold_ && (c.mode == 0 || c.mode == 2)) return MirrorPoint(c.mode);
  return 0;
}

int ApparelReader::Polyline(size_t i, int passRole) {
  const size_t end = EntityEnd(i);
  Comment c;
  int follow = 0, flags = 0;
  for (size_t k = i + 1; k < end; ++k) {
    const Group& x = g_[k];
    if (x.raw == "999") {
      c = ReadComment(x.value);
      if (c.empty) {
        skipped_ = true;
        return 1;
      }
    } else if (x.raw == " 66") {
      follow = std::atoi(x.value.c_str());
    } else if (x.raw == " 70") {
      flags = std::atoi(x.value.c_str());
    }
    // The outline passes take a polyline only by its leading comment.
    if (passRole != 0 && c.role != passRole) return 0;
  }
  if (passRole == 0 && !((c.role == 2 && boundary_) || c.role == 5 || c.role == 6)) return 0;
  if (passRole != 0 && c.role != passRole) return 0;
  if (follow != 1) {
    skipped_ = true;
    return 1;
  }
  // The VERTEX entities up to SEQEND.
  std::vector<Vertex> vertices;
  int mode = 0;
  bool first = true;
  for (size_t k = end;;) {
    if (k >= g_.size()) return Fail(kDxfNotApparel);
    const Group& x = g_[k];
    if (x.code == "0" && x.value == "EOF") return Fail(kDxfEofError);
    if (x.value == "ENDBLK" || x.value == "ENDSEC" || x.value == "SECTION") return Fail(kDxfNotApparel);
    if (x.value == "SEQEND") break;
    if (x.value != "VERTEX") {
      skipped_ = true;  // another entity before SEQEND: no curve
      return 1;
    }
    const size_t next = EntityEnd(k);
    Vertex v;
    Comment vc;
    for (size_t m = k + 1; m < next; ++m) {
      const Group& y = g_[m];
      const double val = DxfRealValue(y.value);
      if (y.raw == "999") vc = ReadComment(y.value);
      else if (y.raw == " 10") v.x = val * factor_, v.hasX = true;
      else if (y.raw == " 20") v.y = val * factor_, v.hasY = true;
      else if (y.raw == " 42") v.bulge = val;
      else if (y.raw == " 70") v.flags = std::atoi(y.value.c_str());
    }
    if (first) mode = vc.mode;
    first = false;
    if (vc.empty || !v.hasX || !v.hasY) {
      skipped_ = true;  // this vertex is ignored
    } else {
      vertices.push_back(v);
    }
    k = next;
  }
  if (vertices.empty()) {
    skipped_ = true;
    return 1;
  }
  DxfShape s;
  const int built = BuildCurve(vertices, c.role, (flags & 1) != 0, &s);
  if (built != 0) return built;
  Store(std::move(s));
  if (c.role == 1) boundary_ = true;
  if (!fold_) return 0;
  if (c.role == 2 && boundary_ && passRole == 0) {
    const int joined = d_.shapes.back().kind == kShapeClosedCompound ? MirrorJoin() : 1;
    if (joined < 0) return -1;
    if (joined == 1) return MirrorShape(true);
  } else if ((c.role == 5 || c.role == 6) && (mode == 0 || mode == 2)) {
    return MirrorShape(mode == 0);
  }
  return 0;
}

int ApparelReader::BuildCurve(const std::vector<Vertex>& vertices, int role, bool closed, DxfShape* shape) {
  DxfShape& s = *shape;
  s.kind = role == 1 || (role == 2 && !boundary_) || closed ? kShapeClosedCompound : kShapeOpenCompound;
  std::vector<IntPoint>& p = s.points;
  int runKind = 1, runCount = 0;
  double pending = 0;
  IntPoint previous{0, 0};
  auto closeRun = [&](int next) {
    if (runCount > 0) s.parts.push_back(ShapeSegment{runKind == 3 ? kShapeOpenSpline : runKind, runCount});
    runKind = next;
    runCount = 0;
  };
  for (size_t k = 0; k < vertices.size(); ++k) {
    const Vertex& v = vertices[k];
    IntPoint at;
    if (!Place(v.x, v.y, &at)) {
      ++d_.dropped;
      return 1;
    }
    if (k == 0) {
      p.push_back(at);
      runCount = 1;
      runKind = v.bulge != 0 ? 3 : 1;
      pending = v.bulge;
      previous = at;
      continue;
    }
    const int segment = pending != 0 || v.flags == 1 ? 3 : v.flags == 8 ? 5 : 1;
    if (k == 1 && (v.flags == 1 || v.flags == 8)) runKind = v.flags == 1 ? 3 : 5;
    if (segment != runKind) closeRun(segment);
    bool taken = false;
    if (pending != 0) {
      // The points along the arc of the bulge, without its two ends.
      const double chord[4] = {double(previous.x), double(previous.y), double(at.x), double(at.y)};
      int arc[6];
      std::vector<IntPoint> along;
      if (MakeArcFromBulge(pending, chord, arc) == 0 &&
          AddBulgeArcPoints(previous, IntPoint{arc[2], arc[3]}, at, along)) {
        for (size_t m = 1; m + 1 < along.size(); ++m) {
          if (along[m] == p.back()) continue;
          p.push_back(along[m]);
          ++runCount;
        }
      }
      pending = v.bulge;
      taken = true;
    }
    p.push_back(at);
    ++runCount;
    previous = at;
    if (!taken && v.bulge != 0) pending = v.bulge;
  }
  const int lastKind = runKind;
  closeRun(1);
  if (closed) {
    if (!(p.size() > 2 && p.back() == p.front())) {
      p.push_back(p.front());
      if (lastKind == 1 && !s.parts.empty()) ++s.parts.back().count;
      else s.parts.push_back(ShapeSegment{kShapePolyline, 1});
    }
  } else if (p.size() > 2 && p.back() == p.front()) {
    s.kind = kShapeClosedCompound;
  }
  if (p.size() < 2) {
    skipped_ = true;
    return 1;
  }
  return 0;
}

int ApparelReader::MirrorShape(bool copy) {
  if (d_.shapes.empty()) return 0;
  DxfShape& s = d_.shapes.back();
  const std::vector<IntPoint> steps = ToSteps(s.points);
  std::vector<IntPoint> out(steps.size());
  if (MirrorPointList(static_cast<int>(steps.size()), kMirrorLine, kMirrorKeepOrder, &foldA_, &foldB_,
                      steps.data(), out.data()) != 0) {
    skipped_ = true;  // the shape stays as it was, without its mirror image
    return 1;
  }
  std::vector<IntPoint> mirrored = FromSteps(out.data(), static_cast<int>(out.size()));
  if (!copy) {
    s.points = std::move(mirrored);
    return 0;
  }
  DxfShape m = s;
  m.points = std::move(mirrored);
  Store(std::move(m));
  return 0;
}

int ApparelReader::MirrorPoint(int mode) {
  DxfShape& s = d_.pointShapes.back();
  IntPoint out;
  if (MirrorPointList(1, kMirrorLine, kMirrorKeepOrder, &foldA_, &foldB_, &s.points[0], &out) != 0) {
    skipped_ = true;
    return 1;
  }
  if (mode == 2) {
    s.points[0] = out;
    return 0;
  }
  DxfShape m = s;
  m.points = {out};
  Store(std::move(m), true);
  return 0;
}

int ApparelReader::MirrorJoin() {
  DxfShape& s = d_.shapes.back();
  if (!IsCompoundKind(s.kind) || s.parts.empty()) return 1;
  std::vector<IntPoint> steps = ToSteps(s.points);
  std::vector<ShapeSegment> parts = s.parts;
  int count = 0, segments = 0;
  IntPoint* points = nullptr;
  ShapeSegment* joined = nullptr;
  const int r = MirrorJoinCompoundCurve(&foldA_, &foldB_, static_cast<int>(steps.size()), steps.data(),
                                        static_cast<int>(parts.size()), parts.data(), &count, &points,
                                        &segments, &joined);
  if (r == 0 && points != nullptr && joined != nullptr) {
    DxfShape out;
    out.kind = kShapeClosedCompound;
    out.points = FromSteps(points, count);
    out.parts.assign(joined, joined + segments);
    out.number = s.number;
    out.layer = "0";
    s = std::move(out);
  }
  std::free(points);
  std::free(joined);
  if (r == 3) return Fail(3);  // out of working memory
  if (r != 0) {
    skipped_ = true;
    return 1;
  }
  return 0;
}

int ApparelReader::Run(int* message, int* warning) {
  int mismatch = 0;
  if (Header() < 0 || (mismatch = Entities()) < 0) {
    *message = message_;
    return -1;
  }
  // The read counts as done; the mismatch is a warning.
  if (mismatch > 0) *warning = kDxfSizeMismatch;
  // Compound curves of straight segments only: polylines and polygons.
  for (DxfShape& s : d_.shapes) {
    if (!IsCompoundKind(s.kind)) continue;
    if (std::all_of(s.parts.begin(), s.parts.end(), [](const ShapeSegment& p) { return p.kind == kShapePolyline; })) {
      s.kind = s.kind == kShapeOpenCompound ? kShapePolyline : kShapePolygon;
      s.parts.clear();
    }
  }
  return skipped_ ? 1 : 0;
}

}  // namespace

int ScanDxfBlocksForApparel(std::string_view text, int* result, int* message) {
  *result = -1;
  *message = 0;
  DxfLines in(text);
  if (SeekDxfBlocksSection(in) != 0) return 1;
  GroupStream groups(text, in.Tell());
  bool seen = false, foreign = false, bad = false;
  GroupView x, next;
  bool have = groups.Next(&x);
  for (;;) {
    if (!have) {
      *message = kNotDxfData;
      return 0;
    }
    if (x.code != "0") {
      have = groups.Next(&x);
      continue;
    }
    if (x.value == "ENDSEC") break;
    if (x.value == "EOF") {
      *message = kDxfEofError;
      return 0;
    }
    // The role comment right after the entity's own group.
    if (!groups.Next(&next)) {
      have = false;
      continue;
    }
    if (next.code != "999") {
      std::swap(x, next);
      continue;
    }
    seen = true;
    if (x.value == "LINE" || x.value == "POLYLINE" || x.value == "POINT" || x.value == "VERTEX") {
      if (next.value.empty()) {
        bad = true;
        break;
      }
    } else {
      foreign = true;
    }
    have = groups.Next(&x);
  }
  *result = !seen ? -1 : !foreign ? (bad ? 1 : 0) : (bad ? -1 : 1);
  return 1;
}

int ScanDxfEntitiesForApparel(std::string_view text, int* result, int* message) {
  *result = -1;
  *message = 0;
  DxfLines in(text);
  if (SeekDxfEntitiesSection(in) != 1) {
    *message = kNotDxfData;
    return 0;
  }
  GroupStream groups(text, in.Tell());
  bool units = false, foreign = false;
  GroupView x;
  for (;;) {
    if (!groups.Next(&x)) {
      *message = kNotDxfData;
      return 0;
    }
    if (x.code == "0") {
      if (x.value == "ENDSEC") break;
      if (x.value == "EOF") {
        *message = kDxfEofError;
        return 0;
      }
      if (x.value != "INSERT" && x.value != "TEXT") foreign = true;
    } else if (x.code == "1" && x.value.substr(0, x.value.find(':')) == "UNITS") {
      units = true;
    }
  }
  *result = !units ? -1 : foreign ? 1 : 0;
  return 1;
}

int ReadDxfWithHeader(std::string_view text, double resolutionMm, DxfDrawing* drawing, int* message,
                      int* warning) {
  *drawing = DxfDrawing{};
  *message = 0;
  *warning = 0;
  if (!(resolutionMm > 0) || !std::isfinite(resolutionMm)) {
    *message = kDxfNotApparel;
    return -1;
  }
  ApparelReader reader(text, resolutionMm, *drawing);
  return reader.Run(message, warning);
}

}  // namespace sq5
