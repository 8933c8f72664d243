#include "exchange/plt_import.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "exchange/import_model.h"
#include "exchange/nearest_order.h"
#include "kernel/needle_drops.h"
#include "kernel/outline_drops.h"
#include "machinedata/conversion_state.h"
#include "platform/state_reset.h"

namespace sq5 {

PltOptionsState g_PltOptionsState;

namespace {
const StateReset kPltOptionsReset("exchange/plt options", kStateOrderExchange,
                                  [] { g_PltOptionsState = PltOptionsState{}; });
}  // namespace

namespace {

constexpr int kMaxPoints = 512;
constexpr int kEditLimit = 2000000;

bool OutOfRange(IntPoint p) {
  return p.x < -kEditLimit || p.x > kEditLimit || p.y < -kEditLimit || p.y > kEditLimit;
}

int64_t Distance2(IntPoint a, IntPoint b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

PltPointGroup& PointGroupOfPage(PltPlot& plot, int page) {
  for (PltPointGroup& group : plot.points)
    if (group.page == page) return group;
  plot.points.push_back(PltPointGroup{page, {}});
  return plot.points.back();
}

}  // namespace

int PltPlot::PageCount() const {
  // Pages that hold only single points count too.
  int pages = 1;
  for (const HpglShape& s : shapes) pages = std::max(pages, s.page);
  for (const PltPointGroup& g : points) pages = std::max(pages, g.page);
  return pages;
}

bool PltPlot::Extent(int64_t* minX, int64_t* minY, int64_t* maxX, int64_t* maxY) const {
  *minX = *minY = INT64_MAX;
  *maxX = *maxY = INT64_MIN;
  bool any = false;
  auto widen = [&](const std::vector<IntPoint>& list) {
    for (const IntPoint& p : list) {
      any = true;
      *minX = std::min<int64_t>(*minX, p.x);
      *maxX = std::max<int64_t>(*maxX, p.x);
      *minY = std::min<int64_t>(*minY, p.y);
      *maxY = std::max<int64_t>(*maxY, p.y);
    }
  };
  for (const HpglShape& s : shapes) widen(s.points);
  for (const PltPointGroup& g : points) widen(g.points);
  return any;
}

void RemoveRepeatedPltPoints(PltPlot& plot) {
  for (HpglShape& s : plot.shapes) {
    if (s.points.size() < 2) continue;
    s.points.erase(std::unique(s.points.begin(), s.points.end()), s.points.end());
  }
}

void RemoveDuplicatePltShapes(PltPlot& plot) {
  // A stroke goes when an earlier one of its page has the same points: the
  // first of equal strokes stays, found through a hash of page and points
  // in an open table of shape numbers (one slot array, no node per shape).
  std::vector<HpglShape>& list = plot.shapes;
  auto hash = [](const HpglShape& s) {
    uint64_t h = 1469598103934665603ull ^ static_cast<uint32_t>(s.page);
    for (const IntPoint& p : s.points) {
      h = (h ^ static_cast<uint32_t>(p.x)) * 1099511628211ull;
      h = (h ^ static_cast<uint32_t>(p.y)) * 1099511628211ull;
    }
    return h ^ (h >> 29);
  };
  size_t slots = 16;
  while (slots < list.size() * 2) slots *= 2;
  // The kept shapes move to the front as they are found: each slot holds
  // the new number + 1 of one (0 a free slot) beside the high half of its
  // hash, so that a probe reads one place.
  std::vector<uint64_t> table(slots, 0);
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const uint64_t h = hash(list[i]);
    const uint64_t tag = h >> 32 << 32;
    bool duplicate = false;
    size_t at = h & (slots - 1);
    for (; table[at] != 0; at = (at + 1) & (slots - 1)) {
      if ((table[at] & ~uint64_t{0xFFFFFFFF}) != tag) continue;
      const size_t other = static_cast<uint32_t>(table[at]) - 1;
      if (list[other].page == list[i].page && list[other].points == list[i].points) {
        duplicate = true;
        break;
      }
    }
    if (duplicate) continue;
    table[at] = tag | static_cast<uint32_t>(kept + 1);
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

void SplitPltShapes(PltPlot& plot) {
  std::vector<HpglShape> out;
  out.reserve(plot.shapes.size());
  for (HpglShape& shape : plot.shapes) {
    HpglShape s = std::move(shape);
    // Two polylines: points 1 to 512 and 512 to the end, so that the
    // segment between points 512 and 513 stays in the second piece (which
    // is looked at in turn).
    while (s.points.size() > kMaxPoints) {
      out.push_back(HpglShape{1, s.page, std::vector<IntPoint>(s.points.begin(), s.points.begin() + kMaxPoints)});
      s = HpglShape{1, s.page, std::vector<IntPoint>(s.points.begin() + kMaxPoints - 1, s.points.end())};
    }
    const size_t n = s.points.size();
    if (s.kind == 4 && n == 3) {
      s.kind = 1;
      s.points.pop_back();
    }
    if ((s.kind == 4 && (n == 1 || n == 2)) || (s.kind == 1 && n == 1)) {
      // A single point: into the point group of its page.
      PointGroupOfPage(plot, s.page).points.push_back(s.points.front());
      continue;
    }
    if (n == 0) continue;
    out.push_back(std::move(s));
  }
  plot.shapes = std::move(out);
  // Point groups of more than 512 points are split the same way.
  std::vector<PltPointGroup> groups;
  groups.reserve(plot.points.size());
  for (PltPointGroup& g : plot.points) {
    size_t from = 0;
    while (g.points.size() - from > kMaxPoints) {
      groups.push_back(PltPointGroup{g.page, std::vector<IntPoint>(g.points.begin() + static_cast<ptrdiff_t>(from),
                                                                   g.points.begin() + static_cast<ptrdiff_t>(from + kMaxPoints))});
      from += kMaxPoints;
    }
    if (from == 0) {
      groups.push_back(std::move(g));
    } else {
      groups.push_back(PltPointGroup{g.page, std::vector<IntPoint>(g.points.begin() + static_cast<ptrdiff_t>(from), g.points.end())});
    }
  }
  plot.points = std::move(groups);
}

void KeepPltPages(PltPlot& plot, const std::vector<int>& pages) {
  if (pages.empty()) return;
  auto dropped = [&](int page) { return std::find(pages.begin(), pages.end(), page) == pages.end(); };
  std::erase_if(plot.shapes, [&](const HpglShape& s) { return dropped(s.page); });
  std::erase_if(plot.points, [&](const PltPointGroup& g) { return dropped(g.page); });
}

int CentrePltData(PltPlot& plot, bool centre) {
  if (plot.shapes.empty() && plot.points.empty()) return 2;
  IntPoint shift{0, 0};
  int64_t minX, minY, maxX, maxY;
  if (centre && plot.Extent(&minX, &minY, &maxX, &maxY)) {
    shift = IntPoint{static_cast<int32_t>(-((minX + maxX) / 2)), static_cast<int32_t>(-((minY + maxY) / 2))};
  }
  bool dropped = false;
  auto move = [&](std::vector<IntPoint>& points) {
    for (IntPoint& p : points) p = IntPoint{p.x + shift.x, p.y + shift.y};
  };
  std::erase_if(plot.shapes, [&](HpglShape& s) {
    move(s.points);
    bool bad = s.points.size() < 2;
    for (size_t i = 0; i < s.points.size() && !bad; ++i)
      bad = OutOfRange(s.points[i]) || (i > 0 && s.points[i] == s.points[i - 1]);
    dropped |= bad;
    return bad;
  });
  std::erase_if(plot.points, [&](PltPointGroup& g) {
    move(g.points);
    const bool bad = std::any_of(g.points.begin(), g.points.end(), OutOfRange);
    dropped |= bad;
    return bad;
  });
  if (!dropped) return 0;
  return plot.shapes.empty() && plot.points.empty() ? 2 : 1;
}

void OrderPltShapes(PltPlot& plot) {
  std::vector<HpglShape>& list = plot.shapes;
  // Exact squared distances: the strictly nearest end wins, the earlier
  // shape among equally near ones, turned when its end is strictly nearer.
  // Shapes without points have nothing to order by: they stay at the end.
  std::vector<std::pair<IntPoint, IntPoint>> ends;
  ends.reserve(list.size());
  bool gaps = false;
  for (const HpglShape& s : list) {
    if (s.points.empty())
      gaps = true;
    else
      ends.emplace_back(s.points.front(), s.points.back());
  }
  // When some have none: the numbers of the shapes with points, and of
  // those without.
  std::vector<uint32_t> numbers, pointless;
  if (gaps)
    for (size_t i = 0; i < list.size(); ++i)
      (list[i].points.empty() ? pointless : numbers).push_back(static_cast<uint32_t>(i));
  // The walk reads only the tree, which holds both ends of each shape
  // beside each other in space: the shapes themselves are far apart in
  // memory and are moved in one pass after it, in its order (the top bit
  // of each number: turned).
  constexpr uint32_t kTurned = 0x80000000u;
  std::vector<uint32_t> order;
  order.reserve(ends.size());
  {
    NearestEnds finder(ends, Distance2, [](int64_t gx, int64_t gy) { return gx * gx + gy * gy; });
    std::vector<std::pair<IntPoint, IntPoint>>().swap(ends);
    IntPoint from{0, 0}, front{}, back{};
    size_t pick = 0;
    while (finder.Take(from, &pick, &front, &back)) {
      const bool turned = Distance2(from, back) < Distance2(from, front);
      from = turned ? front : back;
      order.push_back(static_cast<uint32_t>(numbers.empty() ? pick : numbers[pick]) | (turned ? kTurned : 0));
    }
  }
  std::vector<HpglShape> ordered;
  ordered.reserve(list.size());
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + 8 < order.size()) __builtin_prefetch(&list[order[k + 8] & ~kTurned]);
    HpglShape& s = list[order[k] & ~kTurned];
    if (order[k] & kTurned) std::reverse(s.points.begin(), s.points.end());
    ordered.push_back(std::move(s));
  }
  for (const uint32_t i : pointless) ordered.push_back(std::move(list[i]));
  list = std::move(ordered);
}

HpglSettings PltSettingsForModel(int modelIndex) {
  HpglSettings s;
  s.p1 = g_PltP1;
  s.p2 = g_PltP2;
  s.charWidth = g_PltCharWidth;
  s.charHeight = g_PltCharHeight;
  if (const MachineModelRecord* m = GetModelRecord(modelIndex))
    s.resolution = std::max(1, static_cast<int>(std::lround(m->resolution * 1000.0)));
  return s;
}

namespace {

void Widen(IntPoint& hi, IntPoint& lo, IntPoint p) {
  hi = IntPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
  lo = IntPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
}

// The shapes and point groups as document elements; display point 0 holds
// the page while tagged is set. The plot's point lists become the display
// points (the plot keeps none).
bool BuildPltElements(PltPlot& plot, CVRD42KDoc& doc, bool tagged) {
  for (size_t k = 0; k < plot.shapes.size(); ++k) {
    // The ordered shapes' points lie where the plot drew them, far apart:
    // fetched a few shapes ahead.
    if (k + 4 < plot.shapes.size()) __builtin_prefetch(plot.shapes[k + 4].points.data());
    HpglShape& s = plot.shapes[k];
    CShape* shape = NewShape();
    if (shape == nullptr) return false;
    doc.shapeList.AddTail(shape);
    shape->flag = 1;
    shape->kind = static_cast<uint8_t>(s.kind == 4 ? kShapePolygon : kShapePolyline);
    shape->pointCount = static_cast<int32_t>(s.points.size());
    IntPoint hi = s.points.front(), lo = s.points.front();
    shape->points.reserve(s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i) {
      const IntPoint p = s.points[i];
      shape->points.push_back(i == 0 ? p : IntPoint{p.x - s.points[i - 1].x, p.y - s.points[i - 1].y});
      Widen(hi, lo, p);
    }
    shape->maxPoint = hi;
    shape->minPoint = lo;
    shape->startPoint = s.points.front();
    shape->endPoint = s.points.back();
    shape->displayPoints = std::move(s.points);
    if (tagged) shape->displayPoints[0] = IntPoint{s.page, 0};
  }
  for (PltPointGroup& g : plot.points) {
    if (g.points.empty()) continue;
    CPntShape* points = NewPntShape();
    if (points == nullptr) return false;
    doc.pointShapeList.AddTail(points);
    points->flag = 1;
    points->pointCount = static_cast<int32_t>(g.points.size());
    IntPoint hi = g.points.front(), lo = g.points.front();
    for (const IntPoint& p : g.points) Widen(hi, lo, p);
    points->maxPoint = hi;
    points->minPoint = lo;
    points->points = g.points;
    points->displayPoints = std::move(g.points);
    if (tagged) points->displayPoints[0] = IntPoint{g.page, 0};
  }
  return true;
}

// Normal sewing along every shape, in list order. 0; 1 when some shape
// could not be sewn (it stays a shape); -1 out of memory.
int AddPltNeedleDrops(CVRD42KDoc& doc, const PltChoices& choices, int modelIndex, int* total) {
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  const int resolution = std::max(1, doc.header.resolution);
  const double pitch = double(choices.pitch) / resolution;
  const int divisionMode = choices.divisionMode == 1 ? 2 : 1;
  const int divisionCount = model != nullptr ? model->pitchDivisionCount : 0;
  IntPoint end{0, 0};
  bool failed = false;
  std::vector<IntPoint> moves(8193);
  std::vector<int> codes(8193);
  // The polyline options of normal sewing (pitch priority, needle points
  // only at the corners the judgement angle picks): such a run no longer
  // follows every shape point, so it is point sewing on no shape.
  const bool corners = g_PitchDivisionMode != 0 || g_ShapePointNeedleMode != 0;
  for (CShape* shape : doc.shapeList) {
    int count = 0;
    const bool byCorners =
        corners && (shape->kind == kShapePolyline || shape->kind == kShapePolygon);
    const KernelResult r =
        byCorners ? GenerateNeedleDropsWithCorners(&pitch, shape->pointCount, shape->points.data(),
                                                   8191, &count, moves.data(), g_PitchDivisionMode,
                                                   g_ShapePointNeedleMode, g_NeedleJudgementAngle)
                  : GenerateNeedleDrops(&pitch, shape->pointCount, shape->points.data(), 8191,
                                        &count, moves.data(), codes.data(), divisionMode,
                                        divisionCount);
    if (r == kKernelNoMemory) return -1;
    if (r != kKernelOk || count < 1) {
      failed = true;
      continue;
    }
    const int needles = AppendImportedSewing(doc, shape, byCorners, choices.pitch, choices.speed, moves.data(),
                                             codes.data(), count, &end);
    if (needles < 0) return -1;
    *total += needles;
  }
  return failed ? 1 : 0;
}

}  // namespace

int ImportPlt(const std::string& text, const std::string& dataPath, const std::string& logPath,
              int modelIndex, CVRD42KDoc& doc, const PltAsk& ask, PltImportReport* report) {
  PltImportReport local;
  if (report == nullptr) report = &local;
  *report = PltImportReport{};
  BeginImport(doc, modelIndex);

  // The whole text and the NUL behind it, which ends a last numeric
  // command.
  HpglInterpreter interpreter(PltSettingsForModel(modelIndex));
  const int run = interpreter.Run(text.c_str(), text.size() + 1);
  if (run < 0) {
    report->messages.push_back(kPltNotPlt);
    return -1;
  }
  bool partly = false;
  if (run == 1) {
    if (!logPath.empty()) WriteHpglErrorLog(logPath, dataPath, interpreter.errors());
    report->messages.push_back(kPltUnsupported);
    report->logPath = logPath;
    partly = true;
  }
  PltPlot plot;
  plot.shapes = interpreter.TakeShapes();
  plot.resolution = doc.header.resolution;
  RemoveRepeatedPltPoints(plot);
  RemoveDuplicatePltShapes(plot);
  SplitPltShapes(plot);

  PltChoices choices;
  choices.inputOrigin = g_PltInputOrigin;
  choices.reorder = g_PltReorder;
  choices.needleDrops = g_PltNeedleDrops;
  choices.divisionMode = g_PitchDivisionMode;
  if (ask && !ask(plot, &choices)) {
    BuildPltElements(plot, doc, true);
    return 2;
  }
  KeepPltPages(plot, choices.pages);
  if (plot.shapes.empty() && plot.points.empty()) return 2;
  // Everything stays within the edit range, also with the plot's own
  // coordinates.
  const int moved = CentrePltData(plot, choices.inputOrigin == 0);
  if (moved == 2) {
    report->messages.push_back(kPltNothingShown);
    return 2;
  }
  if (moved == 1) {
    report->messages.push_back(kPltPartlyShown);
    partly = true;
  }
  if (choices.reorder == 0) OrderPltShapes(plot);
  if (!BuildPltElements(plot, doc, false)) {
    report->messages.push_back(kPltMemory);
    return 2;
  }
  // The plot's lists, emptied into the document, go before the sewing,
  // which takes their memory.
  plot = PltPlot{};
  ImportSewing sew;
  if (choices.needleDrops == 0) sew = [&](int* total) { return AddPltNeedleDrops(doc, choices, modelIndex, total); };
  if (FinishImport(doc, sew, report->messages, &report->needleTotal) < 0) return 2;
  return partly ? 1 : 0;
}

}  // namespace sq5
