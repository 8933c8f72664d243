// The drawing and plot imports' ordering, duplicate removal, splitting and
// pre-scans against the plain scans they replace (kept here as the
// reference): the same shapes in the same order, turned alike, on the
// corpus drawings, the hp2xx test plots and drawings of 10,000 small
// entities made to hold many equal distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/dxf_format.h"
#include "exchange/dxf_import.h"
#include "exchange/plt_import.h"
#include "kernel/kernel_types.h"

namespace sq5test {
namespace import_order_test {
namespace {

using namespace sq5;

// ---- The reference: the scans as they were (moving indices where they
// moved shapes) ----

int64_t RoundedDistance(IntPoint a, IntPoint b) {
  return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// Moves the entry at `pick` to `current`, the others keeping their order.
template <class T>
void MoveTo(std::vector<T>& list, size_t pick, size_t current) {
  T moved = list[pick];
  list.erase(list.begin() + static_cast<ptrdiff_t>(pick));
  list.insert(list.begin() + static_cast<ptrdiff_t>(current), moved);
}

template <class T>
std::vector<T> InOrder(std::vector<T>& shapes, const std::vector<size_t>& list) {
  std::vector<T> out;
  for (size_t i : list) out.push_back(std::move(shapes[i]));
  return out;
}

// The remaining shapes' first and last points in list order, moved with
// the list: the scans below read them from plain arrays (the list moves
// indices, not the shapes, to keep the test quick).
struct Ends {
  std::vector<size_t> list;
  std::vector<IntPoint> front, back;

  template <class Shape>
  explicit Ends(const std::vector<Shape>& shapes) {
    for (size_t i = 0; i < shapes.size(); ++i) {
      list.push_back(i);
      front.push_back(shapes[i].points.front());
      back.push_back(shapes[i].points.back());
    }
  }
  template <class Shape>
  void Reread(const std::vector<Shape>& shapes, size_t k) {
    front[k] = shapes[list[k]].points.front();
    back[k] = shapes[list[k]].points.back();
  }
  void MoveTo(size_t pick, size_t current) {
    import_order_test::MoveTo(list, pick, current);
    import_order_test::MoveTo(front, pick, current);
    import_order_test::MoveTo(back, pick, current);
  }
};

// Whether RoundedDistance(a, b) < best: the larger of the two offsets is no
// more than the distance, so a point that far off cannot be nearer, and
// only the others need the rounded distance itself.
bool Nearer(IntPoint a, IntPoint b, int64_t best, int64_t* distance) {
  const double dx = std::fabs(double(a.x) - b.x), dy = std::fabs(double(a.y) - b.y);
  if (std::max(dx, dy) >= double(best) - 0.5) return false;
  *distance = RoundedDistance(a, b);
  return *distance < best;
}

// The scan over the remaining shapes, which stay in their list order.
void ReferenceOrderDxf(DxfDrawing& d) {
  Ends ends(d.shapes);
  const size_t n = ends.list.size();
  IntPoint at{0, 0};
  for (size_t current = 0; current < n; ++current) {
    int64_t best = INT64_MAX;
    size_t pick = current;
    bool turn = false;
    const IntPoint* front = ends.front.data();
    const IntPoint* back = ends.back.data();
    for (size_t k = current; k < n; ++k) {
      // As `ds < best || de < best` with ds and de the rounded distances of
      // the two ends: an end that cannot be nearer than best is also not
      // nearer than the other end when that one is.
      int64_t ds = INT64_MAX, de = INT64_MAX;
      const bool startNearer = Nearer(at, front[k], best, &ds);
      const bool endNearer = Nearer(at, back[k], best, &de);
      if (startNearer || endNearer) {
        pick = k;
        turn = de < ds;
        best = std::min(ds, de);
      }
    }
    if (turn) {
      ReverseDxfShape(d.shapes[ends.list[pick]]);
      ends.Reread(d.shapes, pick);
    }
    if (pick != current) ends.MoveTo(pick, current);
    const DxfShape& s = d.shapes[ends.list[current]];
    at = s.kind == kShapeCircle ? s.points.front() : s.points.back();
  }
  d.shapes = InOrder(d.shapes, ends.list);
}

int64_t Distance2(IntPoint a, IntPoint b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

void ReferenceOrderPlt(PltPlot& plot) {
  std::vector<HpglShape>& shapes = plot.shapes;
  Ends ends(shapes);
  const size_t n = ends.list.size();
  IntPoint from{0, 0};
  for (size_t current = 0; current < n; ++current) {
    size_t best = current;
    bool reverse = false;
    int64_t bestDistance = INT64_MAX;
    const IntPoint* front = ends.front.data();
    const IntPoint* back = ends.back.data();
    for (size_t k = current; k < n; ++k) {
      const int64_t ds = Distance2(from, front[k]);
      const int64_t de = Distance2(from, back[k]);
      if (ds < bestDistance) {
        bestDistance = ds;
        best = k;
        reverse = false;
      }
      if (de < bestDistance) {
        bestDistance = de;
        best = k;
        reverse = true;
      }
    }
    HpglShape& picked = shapes[ends.list[best]];
    if (reverse) {
      std::reverse(picked.points.begin(), picked.points.end());
      ends.Reread(shapes, best);
    }
    if (best != current) ends.MoveTo(best, current);
    from = shapes[ends.list[current]].points.back();
  }
  shapes = InOrder(shapes, ends.list);
}

// Every pair compared; a later equal stroke goes (marked, then dropped).
void ReferenceRemoveDuplicates(PltPlot& plot) {
  std::vector<HpglShape>& list = plot.shapes;
  std::vector<bool> gone(list.size(), false);
  for (size_t i = list.size(); i-- > 1;) {
    for (size_t j = 0; j < i; ++j) {
      if (list[j].page == list[i].page && list[j].points == list[i].points) {
        gone[i] = true;
        break;
      }
    }
  }
  std::vector<HpglShape> kept;
  for (size_t i = 0; i < list.size(); ++i)
    if (!gone[i]) kept.push_back(std::move(list[i]));
  list = std::move(kept);
}

PltPointGroup& ReferenceGroupOfPage(PltPlot& plot, int page) {
  for (PltPointGroup& group : plot.points)
    if (group.page == page) return group;
  plot.points.push_back(PltPointGroup{page, {}});
  return plot.points.back();
}

void ReferenceSplit(PltPlot& plot) {
  constexpr size_t kMax = 512;
  std::vector<HpglShape>& list = plot.shapes;
  for (size_t i = 0; i < list.size();) {
    HpglShape& s = list[i];
    const size_t n = s.points.size();
    if (n > kMax) {
      HpglShape first{1, s.page, std::vector<IntPoint>(s.points.begin(), s.points.begin() + kMax)};
      HpglShape second{1, s.page, std::vector<IntPoint>(s.points.begin() + kMax - 1, s.points.end())};
      list[i] = std::move(first);
      list.insert(list.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(second));
      ++i;
      continue;
    }
    if (s.kind == 4 && n == 3) {
      s.kind = 1;
      s.points.pop_back();
    }
    if ((s.kind == 4 && (n == 1 || n == 2)) || (s.kind == 1 && n == 1)) {
      ReferenceGroupOfPage(plot, s.page).points.push_back(s.points.front());
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (n == 0) {
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  for (size_t i = 0; i < plot.points.size(); ++i) {
    PltPointGroup& g = plot.points[i];
    if (g.points.size() <= kMax) continue;
    PltPointGroup rest{g.page, std::vector<IntPoint>(g.points.begin() + kMax, g.points.end())};
    g.points.resize(kMax);
    plot.points.insert(plot.points.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(rest));
  }
}

struct Group {
  std::string code, value;
};

std::vector<Group> ReferenceGroups(std::string_view text, size_t from) {
  DxfLines in(text);
  in.Seek(from);
  std::vector<Group> out;
  Group g;
  while (DxfReadLine(in, &g.code) && DxfReadLine(in, &g.value)) {
    DxfTrimBoth(g.code);
    DxfTrimLeft(g.value);
    out.push_back(g);
  }
  return out;
}

int ReferenceScanBlocks(std::string_view text, int* result, int* message) {
  *result = -1;
  *message = 0;
  DxfLines in(text);
  if (SeekDxfBlocksSection(in) != 0) return 1;
  const std::vector<Group> g = ReferenceGroups(text, in.Tell());
  bool seen = false, foreign = false, bad = false;
  for (size_t i = 0;; ++i) {
    if (i >= g.size()) {
      *message = 173;
      return 0;
    }
    if (g[i].code != "0") continue;
    if (g[i].value == "ENDSEC") break;
    if (g[i].value == "EOF") {
      *message = kDxfEofError;
      return 0;
    }
    if (i + 1 >= g.size() || g[i + 1].code != "999") continue;
    const std::string& e = g[i].value;
    seen = true;
    ++i;
    if (e == "LINE" || e == "POLYLINE" || e == "POINT" || e == "VERTEX") {
      if (g[i].value.empty()) {
        bad = true;
        break;
      }
    } else {
      foreign = true;
    }
  }
  *result = !seen ? -1 : !foreign ? (bad ? 1 : 0) : (bad ? -1 : 1);
  return 1;
}

int ReferenceScanEntities(std::string_view text, int* result, int* message) {
  *result = -1;
  *message = 0;
  DxfLines in(text);
  if (SeekDxfEntitiesSection(in) != 1) {
    *message = 173;
    return 0;
  }
  const std::vector<Group> g = ReferenceGroups(text, in.Tell());
  bool units = false, foreign = false;
  for (size_t i = 0;; ++i) {
    if (i >= g.size()) {
      *message = 173;
      return 0;
    }
    const Group& x = g[i];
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

// ---- Comparisons ----

std::string Describe(const DxfShape& s) {
  std::string out = std::to_string(s.kind) + " " + s.layer + " #" + std::to_string(s.number) + ":";
  for (const ShapeSegment& p : s.parts) out += " (" + std::to_string(p.kind) + "," + std::to_string(p.count) + ")";
  for (const IntPoint& p : s.points) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

std::vector<std::string> Describe(const std::vector<DxfShape>& list) {
  std::vector<std::string> out;
  for (const DxfShape& s : list) out.push_back(Describe(s));
  return out;
}

std::vector<std::string> Describe(const PltPlot& plot) {
  std::vector<std::string> out;
  for (const HpglShape& s : plot.shapes) {
    std::string line = std::to_string(s.kind) + " p" + std::to_string(s.page) + ":";
    for (const IntPoint& p : s.points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    out.push_back(line);
  }
  for (const PltPointGroup& g : plot.points) {
    std::string line = "points p" + std::to_string(g.page) + ":";
    for (const IntPoint& p : g.points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    out.push_back(line);
  }
  return out;
}

// Both orders of a drawing finished as the import finishes it.
void ExpectSameDxfOrder(const std::string& text, const std::string& name) {
  SCOPED_TRACE(name);
  int blocks = 0, entities = 0, message = 0, want = 0, wantMessage = 0;
  const int scan = ScanDxfBlocksForApparel(text, &blocks, &message);
  EXPECT_EQ(scan, ReferenceScanBlocks(text, &want, &wantMessage));
  EXPECT_EQ(blocks, want);
  EXPECT_EQ(message, wantMessage);
  EXPECT_EQ(ScanDxfEntitiesForApparel(text, &entities, &message), ReferenceScanEntities(text, &want, &wantMessage));
  EXPECT_EQ(entities, want);
  EXPECT_EQ(message, wantMessage);

  DxfDrawing d;
  if (ReadDxfText(text, 0.1, &d, &message) < 0) return;
  JoinDxfSplitPolylines(d);
  MergeDxfNeighbours(d);
  CleanDxfShapes(d, 0, 0);
  SplitLongDxfShapes(d);
  DxfDrawing reference = d;
  OrderDxfShapes(d);
  ReferenceOrderDxf(reference);
  EXPECT_EQ(Describe(d.shapes), Describe(reference.shapes));
}

void ExpectSamePltSteps(const std::string& text, const std::string& name) {
  SCOPED_TRACE(name);
  std::string buffer = text;
  buffer.push_back('\0');
  HpglInterpreter interpreter(HpglSettings{});
  if (interpreter.Run(buffer.data(), buffer.size()) < 0) return;
  PltPlot plot;
  plot.shapes = interpreter.shapes();
  RemoveRepeatedPltPoints(plot);
  PltPlot reference = plot;
  RemoveDuplicatePltShapes(plot);
  ReferenceRemoveDuplicates(reference);
  EXPECT_EQ(Describe(plot), Describe(reference));
  SplitPltShapes(plot);
  ReferenceSplit(reference);
  EXPECT_EQ(Describe(plot), Describe(reference));
  OrderPltShapes(plot);
  ReferenceOrderPlt(reference);
  EXPECT_EQ(Describe(plot), Describe(reference));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A small generator of repeatable numbers.
struct Numbers {
  uint64_t state;
  int Next(int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
  }
};

// Small entities on a coarse grid, so that many ends are equally
// far (ties), many coincide (shared ends, repeated entities), and some
// entities are closed: lines, arcs, circles, polylines with bulges and
// points, on two layers.
std::string SmallEntities(uint64_t seed, int cell, int count) {
  Numbers r{seed};
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  auto at = [&](int range) { return std::to_string((r.Next(range) - range / 2) * cell) ; };
  for (int i = 0; i < count; ++i) {
    const std::string layer = r.Next(2) == 0 ? "A" : "B";
    switch (r.Next(6)) {
      case 0:
      case 1:
        text += "0\nLINE\n8\n" + layer + "\n10\n" + at(40) + "\n20\n" + at(40) + "\n11\n" + at(40) + "\n21\n" +
                at(40) + "\n";
        break;
      case 2:
        text += "0\nARC\n8\n" + layer + "\n10\n" + at(40) + "\n20\n" + at(40) + "\n40\n" +
                std::to_string(1 + r.Next(5)) + "\n50\n" + std::to_string(r.Next(4) * 90) + "\n51\n" +
                std::to_string(45 + r.Next(4) * 90) + "\n";
        break;
      case 3:
        text += "0\nCIRCLE\n8\n" + layer + "\n10\n" + at(40) + "\n20\n" + at(40) + "\n40\n" +
                std::to_string(1 + r.Next(3)) + "\n";
        break;
      case 4: {
        const int n = 2 + r.Next(4);
        text += "0\nLWPOLYLINE\n8\n" + layer + "\n90\n" + std::to_string(n) + "\n70\n" +
                std::to_string(r.Next(3) == 0 ? 1 : 0) + "\n";
        for (int k = 0; k < n; ++k) {
          text += "10\n" + at(40) + "\n20\n" + at(40) + "\n";
          if (r.Next(3) == 0) text += "42\n" + std::string(r.Next(2) == 0 ? "0.5" : "-1") + "\n";
        }
        break;
      }
      default:
        text += "0\nPOINT\n8\n" + layer + "\n10\n" + at(40) + "\n20\n" + at(40) + "\n";
        break;
    }
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

// Strokes of two to six points on a coarse grid, some repeated,
// some single points, on three pages.
std::string SmallStrokes(uint64_t seed, int cell, int count) {
  Numbers r{seed};
  std::string text = "IN;SP1;";
  auto at = [&]() { return std::to_string((r.Next(60) - 30) * cell) + "," + std::to_string((r.Next(60) - 30) * cell); };
  std::string last;
  for (int i = 0; i < count; ++i) {
    if (r.Next(1000) == 0) text += "PG;";
    if (!last.empty() && r.Next(8) == 0) {
      text += last;  // the same stroke again
      continue;
    }
    std::string stroke = "PU" + at() + ";PD";
    const int n = r.Next(6);
    for (int k = 0; k < n; ++k) stroke += (k == 0 ? "" : ",") + at();
    stroke += ";";
    text += stroke;
    last = stroke;
  }
  return text + "PU;";
}

// 10,000 entities on the finest grid (the most ties), and 2,000 on coarser
// ones (the reference scan is quadratic).
TEST(ImportOrderTest, SmallEntitiesInTheSameOrderAsTheScan) {
  struct Case {
    uint64_t seed;
    int cell, count;
  };
  for (const Case& c : {Case{1, 1, 10000}, Case{2, 3, 2000}, Case{3, 10, 2000}})
    ExpectSameDxfOrder(SmallEntities(c.seed, c.cell, c.count), "entities " + std::to_string(c.seed));
  for (const Case& c : {Case{4, 1, 10000}, Case{5, 40, 2000}, Case{6, 400, 2000}})
    ExpectSamePltSteps(SmallStrokes(c.seed, c.cell, c.count), "strokes " + std::to_string(c.seed));
}

// Clusters of short strokes far apart (up to 10^9 units from the origin,
// negative as well), a few strokes from one cluster to another and equal
// strokes: the walk leaves each cluster for the nearest other one as the
// scan does.
TEST(ImportOrderTest, FarApartClustersInTheSameOrderAsTheScan) {
  Numbers r{7};
  std::vector<IntPoint> centres;
  for (int i = 0; i < 12; ++i)
    centres.push_back(IntPoint{(r.Next(2001) - 1000) * 1000000, (r.Next(2001) - 1000) * 1000000});
  centres.push_back(IntPoint{0, 0});
  centres.push_back(IntPoint{1, -1});
  PltPlot plot;
  for (int i = 0; i < 2000; ++i) {
    const IntPoint c = centres[static_cast<size_t>(r.Next(static_cast<int>(centres.size())))];
    const IntPoint a{c.x + r.Next(200) - 100, c.y + r.Next(200) - 100};
    if (r.Next(50) == 0) {
      const IntPoint d = centres[static_cast<size_t>(r.Next(static_cast<int>(centres.size())))];
      plot.shapes.push_back(HpglShape{1, 1, {a, IntPoint{d.x + 3, d.y - 3}}});
    } else if (r.Next(10) == 0 && !plot.shapes.empty()) {
      plot.shapes.push_back(plot.shapes.back());
    } else {
      plot.shapes.push_back(HpglShape{1, 1, {a, IntPoint{a.x + r.Next(9) - 4, a.y + r.Next(9)}, IntPoint{a.x + 5, a.y}}});
    }
  }
  PltPlot reference = plot;
  OrderPltShapes(plot);
  ReferenceOrderPlt(reference);
  EXPECT_EQ(Describe(plot), Describe(reference));
}

// Ties by construction: ends equally far from the origin and from each
// other, shapes whose two ends are equally near, repeated shapes.
TEST(ImportOrderTest, EqualDistancesKeepTheEarlierShape) {
  DxfDrawing d;
  auto add = [&](int kind, std::vector<IntPoint> p) {
    DxfShape s;
    s.kind = kind;
    s.points = std::move(p);
    s.number = static_cast<int>(d.shapes.size()) + 1;
    d.shapes.push_back(s);
  };
  add(1, {{10, 0}, {20, 0}});
  add(1, {{0, 10}, {0, 20}});
  add(1, {{-10, 0}, {10, 0}});
  add(1, {{20, 0}, {10, 0}});
  add(2, {{30, 0}, {40, 10}, {50, 0}});
  add(1, {{10, 0}, {20, 0}});
  add(1, {{7, 7}, {-7, -7}});
  DxfDrawing reference = d;
  OrderDxfShapes(d);
  ReferenceOrderDxf(reference);
  EXPECT_EQ(Describe(d.shapes), Describe(reference.shapes));

  PltPlot plot;
  for (const DxfShape& s : reference.shapes) plot.shapes.push_back(HpglShape{1, 1, s.points});
  PltPlot plotReference = plot;
  PltPlot withPointless = plot;
  OrderPltShapes(plot);
  ReferenceOrderPlt(plotReference);
  EXPECT_EQ(Describe(plot), Describe(plotReference));

  // Shapes without points (told apart by their pages) among them: the
  // others ordered as before, these after them in their own order.
  auto insert = [&](size_t at, int page) {
    withPointless.shapes.insert(withPointless.shapes.begin() + static_cast<ptrdiff_t>(at), HpglShape{1, page, {}});
  };
  insert(0, 7);
  insert(3, 8);
  insert(withPointless.shapes.size(), 9);
  OrderPltShapes(withPointless);
  for (int page : {7, 8, 9}) plotReference.shapes.push_back(HpglShape{1, page, {}});
  EXPECT_EQ(Describe(withPointless), Describe(plotReference));
}

TEST(ImportOrderTest, CorpusDrawingsAndTestPlots) {
  int drawings = 0, plots = 0;
  std::filesystem::path corpus;
  for (const char* up : {"../shared/corpus", "../../shared/corpus"})
    if (corpus.empty() && std::filesystem::exists(std::filesystem::path(SQ5_SOURCE_DIR) / up / "dxf"))
      corpus = std::filesystem::path(SQ5_SOURCE_DIR) / up;
  for (const char* folder : {"dxf", "dxf-parser"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / folder, error)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (ext != ".DXF") continue;
      ExpectSameDxfOrder(ReadFile(entry.path()), entry.path().filename().string());
      ++drawings;
    }
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/doc/hp2xx/hp-tests", error)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || ext == ".gz" || ext == ".eps" || ext.empty()) continue;
    ExpectSamePltSteps(ReadFile(entry.path()), entry.path().filename().string());
    ++plots;
  }
  if (drawings == 0 || plots == 0)
    GTEST_SKIP() << drawings << " corpus drawings at " << corpus << ", " << plots
                 << " hp2xx test plots (scripts/install-deps.sh)";
}

}  // namespace
}  // namespace import_order_test
}  // namespace sq5test
