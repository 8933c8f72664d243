// The outline figure of a template: the button with its holes (button
// sewing) or the overcast rows and ends (buttonhole), in millimetres.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/message_ids.h"
#include "templates/template_state.h"
#include "templates/tool_convert.h"

namespace {

// The table whose numbers and definitions a table's values go by: its own,
// or the control table's when it has none.
const ParamTable& ListsOf(int kind, const ParamTable& t) {
  // This is a reference to the shared control table, not a copy, so its lists must not be changed
  // while the result is in use.
  if (t.sewNumbers.empty() && ControlTable(kind) != nullptr) return *ControlTable(kind);
  return t;
}

// A parameter's displayed value (stored / Bairitu) in row `row` of `values`
// by the lists of `lists`; false when the table does not hold it.
bool RowValue(const ParamTable& lists, const ParamTable& values, int row, int number, int type,
              double* out) {
  const int16_t col = FindParamColumn(number, type, lists);
  if (col < 0) return false;
  const std::vector<ParamDef>& defs = type == 0 ? lists.sewDefs : lists.machineDefs;
  // A missing definition or a zero Bairitu divides by 1. With Bairitu 10, a stored 25 is returned
  // as 2.5.
  const double b = static_cast<size_t>(col) < defs.size() && defs[col].Bairitu != 0 ? defs[col].Bairitu : 1;
  if (type == 0) {
    if (row < 0 || static_cast<size_t>(row) >= values.rows.size() ||
        static_cast<size_t>(col) >= values.rows[row].size())
      return false;
    *out = values.rows[row][col] / b;
    return true;
  }
  // Machine values exist once per table, so `row` plays no part for them.
  if (static_cast<size_t>(col) >= values.machineValues.size()) return false;
  *out = values.machineValues[col] / b;
  return true;
}

// Every sewing parameter of row `row` into `values`, over what it holds.
void Overlay(const ParamTable& lists, const ParamTable& table, int row, TemplateValues& values) {
  // The smaller of the list length and S bounds the loop, so a count larger than the list cannot
  // read past its end.
  const int n = std::min<int>(static_cast<int>(lists.sewNumbers.size()), lists.S);
  for (int i = 0; i < n; ++i) {
    double v = 0;
    // A parameter the table lacks leaves the earlier value standing. This is what lets a template
    // be laid over the pattern's defaults.
    if (RowValue(lists, table, row, lists.sewNumbers[i], 0, &v)) values.sew[lists.sewNumbers[i]] = v;
  }
}

// The pattern number of a table: parameter 1, or the header's for a
// template that the dialog built (its pattern is not among its fields).
int PatternOf(int kind, const ParamTable& t) {
  double v = 0;
  // The value has been through a division, so it is rounded rather than cut off.
  if (RowValue(ListsOf(kind, t), t, 0, 1, 0, &v)) return static_cast<int>(std::lround(v));
  return t.ShapeNumber();
}

// The tolerance keeps a value such as 2.5000001, left by arithmetic, in the step of 2.5.
bool Le(double a, double b) { return a <= b + 1e-6; }

// The hole radius grows in steps with the hole spacing: 2.5 gives 0.7, 3.2 gives 0.9 and anything
// above 3.5 gives 1.0.
double HoleRadius(double s) {
  if (Le(s, 2.5)) return 0.7;
  if (Le(s, 3.0)) return 0.8;
  if (Le(s, 3.5)) return 0.9;
  return 1.0;
}

// A kind 2 record holds its centre in x1, y1 and its radius in x2, which is not a coordinate
// there.
TemplateOutlineRecord Circle(double x, double y, double r) {
  TemplateOutlineRecord c;
  c.kind = 2;
  c.x1 = x;
  c.y1 = y;
  c.x2 = r;
  return c;
}

// The corners may come in either order. A rectangle without width or height turns into a line
// (kind 1), so callers that need a rectangle in that case set kind 5 again afterwards.
TemplateOutlineRecord Rect(int id, double x1, double y1, double x2, double y2) {
  TemplateOutlineRecord c;
  c.kind = 5;
  c.id = id;
  c.x1 = std::min(x1, x2);
  c.y1 = std::min(y1, y2);
  c.x2 = std::max(x1, x2);
  c.y2 = std::max(y1, y2);
  if (std::fabs(c.x2 - c.x1) < 1e-9 || std::fabs(c.y2 - c.y1) < 1e-9) c.kind = 1;
  return c;
}

TemplateOutlineRecord Line(double x1, double y1, double x2, double y2) {
  TemplateOutlineRecord c;
  c.kind = 1;
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  return c;
}

// The points are the centre, the start and the end, in that order.
TemplateOutlineRecord Arc(double cx, double cy, double sx, double sy, double ex, double ey, int join) {
  TemplateOutlineRecord c;
  c.kind = 3;
  c.x1 = cx;
  c.y1 = cy;
  c.x2 = sx;
  c.y2 = sy;
  c.x3 = ex;
  c.y3 = ey;
  c.join = join;
  return c;
}

// Places the holes from the corner (p8, -p9), with p6 as the spacing in x and p7 in y. In datMode
// a single record 100 spanning the hole centres replaces the circles.
int BuildYvk(const TemplateValues& v, int datMode, std::vector<TemplateOutlineRecord>& out) {
  const int pattern = static_cast<int>(std::lround(v.Get(1)));
  const double p6 = v.Get(6), p7 = v.Get(7), p8 = v.Get(8), p9 = v.Get(9), p10 = v.Get(10);
  const double p11 = v.Get(11), p12 = v.Get(12), p13 = v.Get(13), p14 = v.Get(14), p15 = v.Get(15);
  // For patterns 1, 3 and 4 the radius must exceed |p10|. If it does not, the next larger step is
  // taken: r 0.7 with p10 0.8 gives 0.9. From 0.9 upwards the result is 1.0, however large p10 is.
  auto raise = [&](double r) {
    if (pattern != 1 && pattern != 3 && pattern != 4) return r;
    const double a = std::fabs(p10);
    if (a + 1e-6 < r) return r;
    for (double c : {0.7, 0.8, 0.9})
      if (c > a + 1e-6) return c;
    return 1.0;
  };
  // The height of an equilateral triangle with side p6, used by the three-hole patterns: p6 = 3
  // gives about 2.6.
  const double h = p6 * std::sqrt(3.0) / 2;
  if ((pattern == 1 || pattern == 3 || pattern == 4) || (pattern >= 14 && pattern <= 18) ||
      (pattern >= 20 && pattern <= 22)) {
    if (datMode) out.push_back(Rect(100, p8 - p6, -p9, p8, p7 - p9));
    else {
      // The closer of the two spacings decides the size. With p6 = p7 = 3 and p8 = p9 = 1.5, the
      // holes lie at plus and minus 1.5 around the origin with radius 0.8 before raise.
      const double r = raise(HoleRadius(std::min(p6, p7)));
      out = {Circle(p8, -p9, r), Circle(p8 - p6, -p9, r), Circle(p8 - p6, p7 - p9, r),
             Circle(p8, p7 - p9, r), Circle(0, 0, 7.0)};
    }
  } else if (pattern == 6 || pattern == 19) {
    // Both holes share one x, so Rect returns a line here. The same happens for pattern 23, whose
    // holes share one y.
    if (datMode) out.push_back(Rect(100, p8, -p9, p8, p7 - p9));
    else {
      const double r = raise(HoleRadius(p7));
      out = {Circle(p8, -p9, r), Circle(p8, p7 - p9, r), Circle(0, 0, 6.0)};
    }
  } else if (pattern == 23) {
    if (datMode) out.push_back(Rect(100, p8 - p6, -p9, p8, -p9));
    else {
      const double r = HoleRadius(p6);
      out = {Circle(p8, -p9, r), Circle(p8 - p6, -p9, r), Circle(0, 0, 6.0)};
    }
  } else if (pattern == 24) {
    // One hole lies at -p9 and two at -p9 + h. Pattern 25 is the reverse, with two at -p9 and one
    // at -p9 + h.
    if (datMode) out.push_back(Rect(100, p8 - p6 / 2, -p9, p8 + p6 / 2, -p9 + h));
    else {
      const double r = HoleRadius(p6);
      out = {Circle(p8, -p9, r), Circle(p8 - p6 / 2, -p9 + h, r), Circle(p8 + p6 / 2, -p9 + h, r),
             Circle(0, 0, 7.0)};
    }
  } else if (pattern == 25) {
    if (datMode) out.push_back(Rect(100, p8 - p6, -p9, p8, -p9 + h));
    else {
      const double r = HoleRadius(p6);
      out = {Circle(p8, -p9, r), Circle(p8 - p6, -p9, r), Circle(p8 - p6 / 2, -p9 + h, r),
             Circle(0, 0, 7.0)};
    }
  } else if (pattern == 0) {
    if (datMode) out.push_back(Rect(100, -p11 / 2, -std::max(p14, p15), p11 / 2, p12));
    else {
      // The figure has fixed dimensions; p13 and p12 just move it in x and y.
      const double e = p13, d = p12;
      out = {Line(e + 3, d + 0.3, e - 3, d + 0.3),
             Arc(e - 3, d + 0.5, e - 3, d + 0.3, e - 3, d + 0.7, 1),
             Arc(e, d - 12, e - 3, d + 0.7, e + 3, d + 0.7, 1),
             Arc(e + 3, d + 0.5, e + 3, d + 0.7, e + 3, d + 0.3, 0),
             Line(e + 0.3, d + 0.3, e + 0.3, d),
             Arc(e, d, e + 0.3, d, e - 0.3, d, 0),
             Line(e - 0.3, d, e - 0.3, d + 0.3)};
    }
  } else {
    return 0;  // no builder: no records
  }
  // Adds three stacked areas, 101 to 103. Value 4 picks their centre c and base width b so that
  // they sit over the holes: 0 is centred on the origin, 6 and 11 on p8, the rest up to 12 midway
  // between p8 and p8 - p6.
  if (datMode && v.Get(16) != 0 && v.Get(3) != 1) {
    const int type = static_cast<int>(std::lround(v.Get(4)));
    double b = 0, c = 0;
    if (type == 0) {
      b = p11;
      c = 0;
    } else if (type == 6) {
      b = 0;
      c = p8;
    } else if (type == 11) {
      b = p6;
      c = p8;
    } else if (type <= 12) {
      b = p6;
      c = p8 - p6 / 2;
    }
    // p17 is added on both sides: b = 3 and p17 = 1 give a width of 5.
    const double w = b + 2 * v.Get(17);
    double y = v.Get(18);
    const double heights[3] = {v.Get(19), v.Get(21), v.Get(23)};
    for (int i = 0; i < 3; ++i) {
      TemplateOutlineRecord r = Rect(101 + i, c - w / 2, y, c + w / 2, y + heights[i]);
      // An area without height would have become a line in Rect; kind 5 keeps it a rectangle.
      r.kind = 5;
      out.push_back(r);
      // Each area starts where the one before ended: from 5 with heights 2, 3 and 1 they cover 5
      // to 7, 7 to 10 and 10 to 11.
      y += heights[i];
    }
  }
  return 0;
}

// End codes by pattern: (first end, second end); 0 when not a pattern.
bool KfnEnds(int pattern, int* first, int* second) {
  // The row index is the pattern number. The zero pairs at 9, 19, 24 and 29 mark numbers without a
  // figure.
  static const int ends[30][2] = {{3, 3}, {5, 3}, {4, 3}, {3, 4}, {5, 4}, {4, 4}, {7, 3}, {7, 4},
                                  {6, 3}, {0, 0}, {3, 6}, {5, 6}, {4, 6}, {7, 6}, {6, 6}, {3, 7},
                                  {5, 7}, {4, 7}, {7, 7}, {0, 0}, {3, 8}, {5, 8}, {4, 8}, {7, 8},
                                  {0, 0}, {3, 9}, {5, 9}, {4, 9}, {7, 9}, {0, 0}};
  if (pattern < 0 || pattern >= 30 || ends[pattern][0] == 0) return false;
  *first = ends[pattern][0];
  *second = ends[pattern][1];
  return true;
}

// Builds the two rows and the two ends as rectangles, stacked from y = 0: second end, rows, first
// end. An unknown pattern returns 0 with no records.
int BuildKfn(const TemplateValues& v, int datMode, std::vector<TemplateOutlineRecord>& out) {
  const int pattern = static_cast<int>(std::lround(v.Get(1)));
  int first = 0, second = 0;
  if (!KfnEnds(pattern, &first, &second)) return 0;
  double p[65] = {};
  // The index equals the parameter number, so p[6] is parameter 6 and p[0] stays 0.
  for (int n = 1; n <= 64; ++n) p[n] = v.Get(n);
  const double ratio = p[6] / 100.0;
  // L and R are the outer edges of the two rows. With p3 = p4 = 0.2 and p5 = 1.5 they are -1.7 and
  // 1.7, and W is 3.4.
  double L = -(p[4] + p[5]), R = p[3] + p[5];
  const double W = R - L;
  double o = 0;
  if (L > p[3]) {
    o = -(p[5] + p[4]) - p[3];
    L = p[3];
    R = -p[4];
  }
  // Gives an end's width hw and how far g its left edge lies to the left of L. Code 3 widens the
  // end by p11 on the left and p10 on the right: with W = 3.4 and 0.1 each, g is 0.1 and hw 3.6.
  auto placement = [&](int code, bool isFirst, double* g, double* hw) {
    if (code == 3 || (!isFirst && code == 8)) {
      const double t = p[11] + W + p[10];
      if (t > 0) {
        *g = p[11] + o;
        *hw = t;
      } else {
        *g = -(p[5] + p[4]) - (p[10] + R);
        *hw = std::fabs(t);
      }
    } else if (isFirst && code == 5) {
      // This end is centred on x = 0: p4 + p5 = 1.7 and p16 = 2 give f = 5.4 and g = 1, so it runs
      // from -2.7 to 2.7.
      const double f = 2 * (p[4] + p[5]) + p[16];
      if (f > 0.2) {
        *g = p[16] / 2;
        *hw = f;
      } else {
        // The width never falls below 0.2, and g is chosen so that the end stays centred on x = 0.
        const double f2 = std::fabs(f) > 0.2 ? std::fabs(f) : 0.2;
        *g = f2 / 2 - (p[4] + p[5]);
        *hw = f2;
      }
    } else {
      *g = o;
      *hw = W;
    }
  };
  const bool radialFirst = first == 4, radialSecond = second == 4;
  // b is the height of the first end, c that of the second and a the length of the rows between
  // them.
  double b = first == 3 ? p[9] : first == 5 ? p[17] + p[5] + p[4] : p[18];
  double c = second == 4 || second == 6 || second == 7 ? p[18] : p[8];
  double a = p[2] + p[22] + p[23];
  const double roll = std::max(0.0, (p[3] + p[4]) / 2);
  // Each end of code 4 takes `roll` off the rows. With a = 21, p3 = p4 = 0.2 and both ends of code
  // 4, a becomes 20.6.
  if (radialFirst) a -= roll;
  if (radialSecond) a -= roll;
  if (first == 5) a -= p[17];
  double t = p[23] + c - (radialSecond ? roll : 0);
  // Keeps t at 2.2 or more by moving the whole figure: t = 1.5 gives a shift of 0.7, applied to
  // every record in the last loop.
  const double shift = t < 2.2 ? 2.2 - t : 0;
  double g1 = 0, h1 = 0, g2 = 0, h2 = 0;
  placement(first, true, &g1, &h1);
  placement(second, false, &g2, &h2);
  // The order matters, because the code below reads out[0] and out[2] as the rows, out[1] as the
  // first end and out[3] as the second.
  out = {Rect(1, -(p[4] + p[5]), c, -p[4], c + a), Rect(2, L - g1, c + a, L - g1 + h1, c + a + b),
         Rect(3, p[3], c, p[3] + p[5], c + a), Rect(4, L - g2, 0, L - g2 + h2, c)};
  if (datMode && first == 5) {
    // The eyelet's knife and its stitch area.
    const TemplateOutlineRecord end = out[1];
    const double top = end.y1 + p[17];
    // With b from above, k comes to p14 - (p4 + p5). For p14 = 3 and p4 + p5 = 1.7 it is 1.3, so
    // the knife reaches 2.6 below `top`; a negative k leaves it without height.
    const double k = top - (end.y2 - p[14]);
    TemplateOutlineRecord knife = Rect(5, -p[16] / 2, top - 2 * std::max(0.0, k), p[16] / 2, top);
    knife.kind = 5;
    TemplateOutlineRecord area = Rect(6, end.x1, end.y1, end.x2, end.y2 - p[14]);
    area.kind = 5;
    out.push_back(knife);
    out.push_back(area);
  }
  if (datMode && second == 9) {
    // The flowing bar-tack between its two 60-degree legs.
    const double s = std::sqrt(3.0);
    const double y0 = out[3].y1;
    // A 60-degree leg drops by the root of 3 for each unit across. With out[0].y1 = 3 and p12 = 1
    // it ends at about 1.27.
    double xl = L + p[12], hl = out[0].y1 - s * p[12];
    if (!(y0 <= hl)) {
      // The leg would pass the lower edge, so it is cut off there. At height p8 = 3 it then
      // reaches about 1.73 across.
      xl = L + p[8] / s;
      hl = y0;
    }
    double xr = R - p[13], hr = out[2].y1 - s * p[13];
    if (!(y0 <= hr)) {
      xr = R - p[8] / s;
      hr = y0;
    }
    TemplateOutlineRecord bar = Rect(10, std::min({xl, xl + p[5], xr, xr - p[5]}), y0,
                                     std::max({xl, xl + p[5], xr, xr - p[5]}), std::max(hl, hr));
    bar.kind = 5;
    out.push_back(bar);
  }
  // The shift comes last because the steps above work with unshifted positions. The ratio
  // stretches just the positive side: at 110 percent, 1.7 becomes 1.87 while -1.7 stays.
  for (TemplateOutlineRecord& r : out) {
    r.y1 += shift;
    r.y2 += shift;
    if (r.x1 > 0) r.x1 *= ratio;
    if (r.x2 > 0) r.x2 *= ratio;
  }
  return 0;
}

}  // namespace

// Reads row 0 and returns 0 for a parameter that is not found, so a caller cannot tell that from a
// stored 0.
double TemplateTableValue(int kind, ParamTable& t, int number, int type) {
  const ParamTable& lists = ListsOf(kind, t);
  double v = 0;
  if (RowValue(lists, t, 0, number, type, &v)) return v;
  // The pattern number of a template that the dialog built is in its
  // header, not among its fields.
  return number == 1 && type == 0 && FindParamColumn(1, 0, lists) < 0 ? t.ShapeNumber() : 0;
}

// Layers three sources, each over the one before: the pattern's defaults, the template's own
// values and finally the pattern number. Returns 0 or the id of the message to show.
int LoadTemplateValues(int kind, ParamTable& t, TemplateValues* values) {
  *values = TemplateValues{};
  ParamTable* control = ControlTable(kind);
  if (control == nullptr) return sq5::kMsgTemplateForStandardUnread;
  const int pattern = PatternOf(kind, t);
  values->pattern = pattern;
  // The pattern's defaults: its row of the control file, from memory while
  // the control table holds its rows, else read for this alone.
  if (control->Has(kSecValues) && !control->sewNumbers.empty()) {
    // The pattern is used as a row index; a number without a row is reported as a format error.
    if (pattern < 0 || static_cast<size_t>(pattern) >= control->rows.size()) return sq5::kMsgFileFormat;
    Overlay(*control, *control, pattern, *values);
  } else {
    // A local table takes the row, so the control table is left as it was.
    ParamTable row;
    const std::string path = g_TemplateFiles.programFolder + "/" + TemplateControlFileName(kind);
    const int r = ReadParamTableFileRow(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, pattern, row);
    if (r == -1) return sq5::kMsgMemory;
    if (r == -4 || r == -10) return sq5::kMsgOpenError;
    if (r != 1) return sq5::kMsgFileFormat;
    // The row read from the file sits at index 0, whatever the pattern number is.
    Overlay(row, row, 0, *values);
  }
  // Over them what the template holds.
  Overlay(ListsOf(kind, t), t, 0, *values);
  // Set last because a dialog-built template has no such field and the builders pick the figure by
  // value 1.
  values->sew[1] = pattern;
  return 0;
}

// Draws the table currently in use. The records are cleared first, so they are empty after an
// error; a result of 0 may also come with no records, for a pattern without a figure.
int BuildTemplateOutline(int kind, int datMode, std::vector<TemplateOutlineRecord>& records) {
  records.clear();
  if (kind != kTemplateYvk && kind != kTemplateKfn) return sq5::kMsgTemplateForStandardUnread;
  TemplateValues values;
  if (const int r = LoadTemplateValues(kind, TableInUse(), &values)) return r;
  if (kind == kTemplateYvk) return BuildYvk(values, datMode, records);
  return BuildKfn(values, datMode, records);
}
