/*
 * Turns a plot's pages and the option globals into the fields of an import dialog, checks what
 * comes back and draws the page thumbnails. The model's limits fill the initial texts and later
 * bound the same fields on OK. Accepted values go both to the caller's PltChoices and to the
 * globals, so the next dialog opens with the radios last accepted. The previews share one mapping
 * built from the extent of the whole plot, so pages keep their relative size and position.
 */
#include "exchange/plt_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "app/range_checks.h"
#include "dialogs/field_checks.h"
#include "kernel/needle_drops.h"
#include "kernel/rounding.h"

namespace sq5 {

// Empty until a dialog is installed. The callback from ChoosePltInput tests it on each call, so a
// dialog installed after the callback was made is still used.
PltInputDialogFunction g_PltInputDialog;

PltInputLimits ImportInputLimits(const CVRD42KDoc& doc) {
  PltInputLimits limits;
  // These two lines keep 1 <= minPitch <= maxPitch whatever the header holds: 0 and 0 become 1 and
  // 1. std::clamp in ChoosePltInput needs a lower bound that does not exceed the upper one.
  limits.minPitch = std::max(1, doc.header.minSewPitch);
  limits.maxPitch = std::max(limits.minPitch, doc.header.maxSewPitch);
  limits.maxSpeed = doc.header.maxSewSpeed;
  limits.normalPitch = g_PitchNormal > 0 ? g_PitchNormal : 2000;
  return limits;
}

void InitNeedleDropValues(PltInputValues& v, int inputOrigin, int needleDrops, int reorder,
                          const PltInputLimits& limits) {
  v.inputOrigin = inputOrigin;
  v.needleDrops = needleDrops;
  v.pitchDivision = g_PitchDivisionMode;
  v.shapePointNeedle = g_ShapePointNeedleMode;
  v.reorder = reorder;
  char text[32];
  // Thousandths of a millimetre become millimetres: 2540 is shown as 2.540.
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(static_cast<float>(limits.normalPitch / 1000.0)));
  v.pitchText = text;
  v.speedText = std::to_string(limits.maxSpeed);
  v.angleText = std::to_string(g_NeedleJudgementAngle);
}

PltAsk ChoosePltInput(const CVRD42KDoc& doc) {
  // Captured by value, so the callback does not refer to doc and keeps the limits as they are now.
  const PltInputLimits limits = ImportInputLimits(doc);
  return [limits](const PltPlot& plot, PltChoices* choices) {
    if (g_PltInputDialog) return g_PltInputDialog(plot, limits, choices);
    choices->pitch = std::clamp(2000, limits.minPitch, limits.maxPitch);
    choices->speed = 0;
    return true;
  };
}

PltInputValues InitialPltInputValues(const PltPlot& plot, const PltInputLimits& limits) {
  PltInputValues v;
  InitNeedleDropValues(v, g_PltInputOrigin, g_PltNeedleDrops, g_PltReorder, limits);
  v.ticked.assign(static_cast<size_t>(plot.PageCount()), true);
  return v;
}

PltInputEnables EnableNeedleDropControls(int mode, const PltInputValues& values,
                                         PltInputEnables e) {
  // At the start there is no click to go by, so the needle-drop radio picks case 0 or 1. Cases 2
  // and 3 change the angle field alone; the other flags stay as passed in.
  if (mode == 9) mode = values.needleDrops == 1 ? 1 : 0;
  switch (mode) {
    case 0:
      e.pitch = e.speed = e.polylineRadios = true;
      // Derived from the radio, not from the earlier flag, because case 1 has cleared that flag.
      e.angle = values.shapePointNeedle == 1;
      break;
    case 1:
      e.pitch = e.speed = e.angle = e.polylineRadios = false;
      break;
    case 2:
      e.angle = false;
      break;
    case 3:
      e.angle = true;
      break;
    default:
      break;
  }
  return e;
}

bool AcceptNeedleDropFields(void* owner, const PltInputValues& v, const PltInputEnables& enables,
                            const PltInputLimits& limits, int* pitchOut, int* speedOut, int* failedControl) {
  *failedControl = 0;
  FieldReader r(owner);
  int32_t pitch = 0;
  // The angle starts from the stored value, which stands when the field is not read.
  int speed = 0, angle = g_NeedleJudgementAngle;
  r.Millimetres(kPltPitch, v.pitchText, MmNormalSewingPitch, limits.minPitch, limits.maxPitch, &pitch);
  r.Speed(kPltSpeed, v.speedText, limits.maxSpeed, &speed);
  if (enables.polylineRadios && v.shapePointNeedle == 1 && r.Unsigned(kPltAngle, v.angleText, &angle))
    r.IntRange(kPltAngle, v.angleText, 0, 180, kMsgAngle, true, &angle);
  if (!r.ok()) {
    *failedControl = r.failedField();
    return false;
  }
  // No global is written before this point, so a failing field leaves the earlier options whole.
  // With the polyline radios disabled their options also stay as they were.
  if (enables.polylineRadios) {
    g_PitchDivisionMode = v.pitchDivision;
    g_ShapePointNeedleMode = v.shapePointNeedle;
    if (v.shapePointNeedle == 1) g_NeedleJudgementAngle = angle;
  }
  g_CurrentSewingPitch = pitch;
  g_CurrentSewingSpeed = speed;
  *pitchOut = pitch;
  *speedOut = speed;
  return true;
}

int AcceptPltInput(void* owner, const PltInputValues& v, const PltInputEnables& enables,
                   const PltInputLimits& limits, PltChoices* choices, int* failedControl) {
  *failedControl = 0;
  // Pitch and speed are read only when sewing is to be added. Otherwise their texts cannot block
  // OK, and choices keeps the pitch and speed it came with.
  if (v.needleDrops == 0) {
    if (!AcceptNeedleDropFields(owner, v, enables, limits, &choices->pitch, &choices->speed, failedControl))
      return 1;
    g_PltNeedleDrops = 0;
  } else {
    g_PltNeedleDrops = 1;
  }
  g_PltInputOrigin = v.inputOrigin;
  g_PltReorder = v.reorder;
  choices->inputOrigin = v.inputOrigin;
  choices->reorder = v.reorder;
  choices->needleDrops = v.needleDrops;
  // Read from the global after the fields were accepted, so it is the new division mode, or the
  // earlier one when the radios were not stored.
  choices->divisionMode = g_PitchDivisionMode;
  // Cleared because the same choices may come back after a refused OK. Pages count from 1: ticks
  // {true, false, true} give 1 and 3. An empty list would mean every page to the import, hence the
  // refusal below.
  choices->pages.clear();
  for (size_t p = 0; p < v.ticked.size(); ++p)
    if (v.ticked[p]) choices->pages.push_back(static_cast<int>(p) + 1);
  // No page ticked: the dialog stays open without a message (the options
  // above are stored already).
  return choices->pages.empty() ? 1 : 0;
}

namespace {

// No range check here: row and column must be 0..199, which Mapping::Pixel ensures by clamping.
void SetPixel(PltPreview& preview, int column, int row) {
  preview.black[static_cast<size_t>(row * PltPreview::kSize + column)] = 1;
}

// Every pixel of the integer line from one end to the other.
void DrawThumbnailLine(PltPreview& preview, int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Bresenham's method with dy held negative. Both tests below use the same e2, so one pass can
  // step diagonally: from (0,0) to (3,1) the pixels are (0,0), (1,0), (2,1), (3,1).
  int error = dx + dy;
  for (;;) {
    SetPixel(preview, x0, y0);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// Maps data steps to pixels with a margin of 5: the longer side spans 5..195, and rows are flipped
// because y grows upwards. The defaults serve an extent of a single point, which lands on
// (100,100): -95 + 100 + 95.
struct Mapping {
  int64_t minX = 0, minY = 0;
  double scale = 1;
  int offsetX = 95, offsetY = 95;
  void Pixel(IntPoint p, int* column, int* row) const {
    // The inner clamp below keeps the value within int before rounding; the outer one keeps the
    // pixel inside the image.
    const double x = (p.x - minX) * scale - 95, y = (p.y - minY) * scale - 95;
    *column = std::clamp(RoundHalfAway(std::clamp(x, -1e6, 1e6)) + 100 + offsetX, 0, 199);
    *row = std::clamp(100 - RoundHalfAway(std::clamp(y, -1e6, 1e6)) - offsetY, 0, 199);
  }
};

// The needle points of normal sewing along a shape at its preview pitch;
// the centre of its box when they cannot be made.
std::vector<IntPoint> PreviewPoints(const HpglShape& shape) {
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (const IntPoint& p : shape.points) {
    minX = std::min<int64_t>(minX, p.x);
    maxX = std::max<int64_t>(maxX, p.x);
    minY = std::min<int64_t>(minY, p.y);
    maxY = std::max<int64_t>(maxY, p.y);
  }
  // A 200th of the longer side, at least 1 step: a shape 4000 steps wide gets a pitch of 20.
  const double pitch = static_cast<double>(std::max<int64_t>(1, std::max(maxX - minX, maxY - minY) / 200));
  std::vector<IntPoint> relative;
  for (size_t i = 0; i < shape.points.size(); ++i)
    relative.push_back(i == 0 ? shape.points[0]
                              : IntPoint{shape.points[i].x - shape.points[i - 1].x,
                                         shape.points[i].y - shape.points[i - 1].y});
  std::vector<IntPoint> moves(8193);
  std::vector<int> codes(8193);
  int count = 0;
  const KernelResult r = GenerateNeedleDrops(&pitch, static_cast<int>(relative.size()), relative.data(),
                                             8191, &count, moves.data(), codes.data(), 1, 0);
  // Running out of room is accepted: the points made so far are drawn.
  if (r != kKernelOk && r != kKernelTooManyPoints) {
    return {IntPoint{static_cast<int32_t>((minX + maxX) / 2), static_cast<int32_t>((minY + maxY) / 2)}};
  }
  std::vector<IntPoint> out{shape.points.front()};
  // The moves are relative, so each is added to the point before it, starting at the shape's first
  // point.
  for (int i = 0; i < count; ++i) out.push_back(IntPoint{out.back().x + moves[i].x, out.back().y + moves[i].y});
  return out;
}

}  // namespace

std::vector<PltPreview> MakePltPreviews(const PltPlot& plot) {
  std::vector<PltPreview> previews;
  if (plot.shapes.empty() && plot.points.empty()) return previews;
  const int pages = plot.PageCount();
  previews.resize(static_cast<size_t>(pages));
  int64_t minX, minY, maxX, maxY;
  plot.Extent(&minX, &minY, &maxX, &maxY);
  Mapping map;
  map.minX = minX;
  map.minY = minY;
  const int64_t w = maxX - minX, h = maxY - minY;
  if (w != 0 || h != 0) {
    // A side of zero counts as 1 to avoid dividing by zero; the other side then sets the scale.
    const double wd = w == 0 ? 1 : double(w), hd = h == 0 ? 1 : double(h);
    map.scale = std::min(190 / wd, 190 / hd);
    map.offsetX = map.offsetY = 0;
    // Centres the shorter side. For w = 100 and h = 200 the scale is 0.95, the width covers 95
    // pixels and the offset is 47.5, rounded to 48.
    if (w < h) map.offsetX = RoundHalfAway((190 - w * map.scale) * 0.5);
    else if (h < w) map.offsetY = RoundHalfAway((190 - h * map.scale) * 0.5);
  }
  for (const HpglShape& s : plot.shapes) {
    if (s.page < 1 || s.page > pages || s.points.empty()) continue;
    PltPreview& preview = previews[static_cast<size_t>(s.page - 1)];
    bool first = true;
    int lastColumn = 0, lastRow = 0;
    for (const IntPoint& p : PreviewPoints(s)) {
      int column, row;
      map.Pixel(p, &column, &row);
      SetPixel(preview, column, row);
      // Neighbouring pixels already touch, so only a gap of more than one pixel needs a line.
      if (!first && (std::abs(column - lastColumn) > 1 || std::abs(row - lastRow) > 1))
        DrawThumbnailLine(preview, lastColumn, lastRow, column, row);
      first = false;
      lastColumn = column;
      lastRow = row;
    }
  }
  for (const PltPointGroup& g : plot.points) {
    if (g.page < 1 || g.page > pages) continue;
    for (const IntPoint& p : g.points) {
      int column, row;
      map.Pixel(p, &column, &row);
      SetPixel(previews[static_cast<size_t>(g.page - 1)], column, row);
    }
  }
  return previews;
}

}  // namespace sq5
