#include "exchange/plt_import.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "exchange/import_model.h"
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
  std::vector<HpglShape>& list = plot.shapes;
  for (size_t i = list.size(); i-- > 1;) {
    for (size_t j = 0; j < i; ++j) {
      if (list[j].page == list[i].page && list[j].points == list[i].points) {
        list.erase(list.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
    }
  }
}

void SplitPltShapes(PltPlot& plot) {
  std::vector<HpglShape> out;
  std::vector<HpglShape>& list = plot.shapes;
  for (size_t i = 0; i < list.size();) {
    HpglShape& s = list[i];
    const size_t n = s.points.size();
    if (n > kMaxPoints) {
      // Two polylines: points 1 to 512 and 512 to the end, so that the
      // segment between points 512 and 513 stays in the second piece.
      HpglShape first{1, s.page, std::vector<IntPoint>(s.points.begin(), s.points.begin() + kMaxPoints)};
      HpglShape second{1, s.page, std::vector<IntPoint>(s.points.begin() + kMaxPoints - 1, s.points.end())};
      list[i] = std::move(first);
      list.insert(list.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(second));
      ++i;  // the second piece is looked at next
      continue;
    }
    if (s.kind == 4 && n == 3) {
      s.kind = 1;
      s.points.pop_back();
    }
    if ((s.kind == 4 && (n == 1 || n == 2)) || (s.kind == 1 && n == 1)) {
      // A single point: into the point group of its page.
      PointGroupOfPage(plot, s.page).points.push_back(s.points.front());
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (n == 0) {
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  // Point groups of more than 512 points are split the same way.
  for (size_t i = 0; i < plot.points.size(); ++i) {
    PltPointGroup& g = plot.points[i];
    if (g.points.size() <= kMaxPoints) continue;
    PltPointGroup rest{g.page, std::vector<IntPoint>(g.points.begin() + kMaxPoints, g.points.end())};
    g.points.resize(kMaxPoints);
    plot.points.insert(plot.points.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(rest));
  }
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
  IntPoint from{0, 0};
  for (size_t current = 0; current < list.size(); ++current) {
    size_t best = current;
    bool reverse = false;
    int64_t bestDistance = INT64_MAX;
    for (size_t k = current; k < list.size(); ++k) {
      const int64_t ds = Distance2(from, list[k].points.front());
      const int64_t de = Distance2(from, list[k].points.back());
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
    if (reverse) std::reverse(list[best].points.begin(), list[best].points.end());
    if (best != current) {
      HpglShape moved = std::move(list[best]);
      list.erase(list.begin() + static_cast<ptrdiff_t>(best));
      list.insert(list.begin() + static_cast<ptrdiff_t>(current), std::move(moved));
    }
    from = list[current].points.back();
  }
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
// the page while tagged is set.
bool BuildPltElements(const PltPlot& plot, CVRD42KDoc& doc, bool tagged) {
  for (const HpglShape& s : plot.shapes) {
    CShape* shape = NewShape();
    if (shape == nullptr) return false;
    doc.shapeList.AddTail(shape);
    shape->flag = 1;
    shape->kind = static_cast<uint8_t>(s.kind == 4 ? kShapePolygon : kShapePolyline);
    shape->pointCount = static_cast<int32_t>(s.points.size());
    IntPoint hi = s.points.front(), lo = s.points.front();
    for (size_t i = 0; i < s.points.size(); ++i) {
      const IntPoint p = s.points[i];
      shape->points.push_back(i == 0 ? p : IntPoint{p.x - s.points[i - 1].x, p.y - s.points[i - 1].y});
      Widen(hi, lo, p);
    }
    shape->displayPoints = s.points;
    if (tagged) shape->displayPoints[0] = IntPoint{s.page, 0};
    shape->maxPoint = hi;
    shape->minPoint = lo;
    shape->startPoint = s.points.front();
    shape->endPoint = s.points.back();
  }
  for (const PltPointGroup& g : plot.points) {
    if (g.points.empty()) continue;
    CPntShape* points = NewPntShape();
    if (points == nullptr) return false;
    doc.pointShapeList.AddTail(points);
    points->flag = 1;
    points->pointCount = static_cast<int32_t>(g.points.size());
    points->points = g.points;
    points->displayPoints = g.points;
    if (tagged) points->displayPoints[0] = IntPoint{g.page, 0};
    IntPoint hi = g.points.front(), lo = g.points.front();
    for (const IntPoint& p : g.points) Widen(hi, lo, p);
    points->maxPoint = hi;
    points->minPoint = lo;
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

  // The whole text and one NUL, which ends a last numeric command.
  std::string buffer = text;
  buffer.push_back('\0');
  HpglInterpreter interpreter(PltSettingsForModel(modelIndex));
  const int run = interpreter.Run(buffer.data(), buffer.size());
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
  plot.shapes = interpreter.shapes();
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
  ImportSewing sew;
  if (choices.needleDrops == 0) sew = [&](int* total) { return AddPltNeedleDrops(doc, choices, modelIndex, total); };
  if (FinishImport(doc, sew, report->messages, &report->needleTotal) < 0) return 2;
  return partly ? 1 : 0;
}

}  // namespace sq5
