/*
 * Translates button and buttonhole patterns between parameter records and numbered template
 * parameters, in both directions. On reading, RunTemplateFromRecords picks the shape from the
 * records, loads the control file for the model and shape, computes a parameter set, stores it in
 * the standard table and then generates stitches and document elements. That order is fixed,
 * because the computation starts from the defaults in the loaded table. On writing, the Fill
 * functions rebuild the records from the current template's outline and values. The steps share
 * g_TemplateState, the record globals and g_TemplateAdjustFlags, whose bits collect the
 * corrections made on the way.
 */
#include "templates/template_dat.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "exchange/dat_interpret.h"
#include "exchange/dat_records.h"
#include "kernel/rounding.h"
#include "machinedata/conversion_state.h"
#include "templates/template_files.h"
#include "templates/template_run.h"
#include "templates/template_shapes.h"
#include "templates/template_state.h"
#include "templates/tool_convert.h"
#include "platform/state_reset.h"

TemplateDatState g_TemplateDatState;

namespace {
// The reset assigns a newly built TemplateDatState, so a member added to that struct is reset too,
// without a change here.
const sq5::StateReset kTemplateDatReset("templates/template dat", sq5::kStateOrderTemplates,
                                        [] { g_TemplateDatState = TemplateDatState{}; });
}  // namespace

// On false the output is left untouched, so the caller must test the result before it uses the
// value.
bool GetYvkParameterValue(int number, int type, const TemplateParameterSet& set, double* value) {
  // The 26 parameters of the set: 3 to 28 but 1 and 2.
  if (type != 0 || number < 3 || number > 28) return false;
  *value = set.value[number];
  return true;
}

// Type 1 knows a single number, 13, which lives in set.knife and not in the value array. Type 0
// reads the array directly.
bool GetKfnParameterValue(int number, int type, const TemplateParameterSet& set, double* value) {
  if (type == 1) {
    if (number != 13) return false;
    *value = set.knife;
    return true;
  }
  // Number 6 is kept in the set as a plain ratio but handed out in hundredths, the unit of the
  // table: 1.5 in the set is returned as 150. UnpackRow and StoreSet apply the same factor, so the
  // three must change together.
  if (type != 0 || number < 1 || number > 64 || number == 20 || (number >= 49 && number <= 51)) return false;
  *value = number == 6 ? set.value[6] * 100.0 : set.value[number];
  return true;
}

namespace {

// Shared tolerance for comparing record coordinates, so that rounding noise from reading or
// dividing does not raise an adjustment flag.
constexpr double kTol = 1e-6;
bool Zero(double x) { return std::fabs(x) < kTol; }
bool Differ(double a, double b) { return std::fabs(a - b) > kTol; }
bool Present(const ParameterRecord& r) { return r.k >= 0; }
// A negative k is what Present tests. The speed goes negative as well, which the speed searches
// treat as not given.
void MarkAbsent(ParameterRecord& r) {
  r.k = -1;
  r.s = -1;
}

// The limits are inclusive and widened by the tolerance. An unknown model counts as out of range,
// so the caller then keeps the control file's tension and raises its flag.
bool InTensionRange(int modelIndex, double v) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  return m != nullptr && v >= m->activeTensionMin - kTol && v <= m->activeTensionMax + kTol;
}

// Row 0 of the standard-format table into the set (the control defaults).
void UnpackRow(int kind, TemplateParameterSet& set) {
  ParamTable& t = g_TemplateState.standard;
  // Values are written to the array without being marked present. StoreSet therefore skips them
  // unless a Compute function sets the same number later, and they serve as defaults for the
  // computation. Numbers outside 1 to 64 are ignored.
  for (size_t i = 0; i < t.sewNumbers.size() && i < t.sewDefs.size(); ++i) {
    const int n = t.sewNumbers[i];
    if (n <= 0 || n > 64 || t.rows.empty()) continue;
    const ParamDef& d = t.sewDefs[i];
    double v = ParameterValueToReal(t.rows[0][i], d);
    if (d.Bairitu == 1) v = ParameterValueToInt(t.rows[0][i], d);
    // The table holds number 6 in hundredths, so 150 becomes a ratio of 1.5.
    if (kind == kTemplateKfn && n == 6) v /= 100.0;
    set.value[n] = v;
  }
  for (size_t i = 0; i < t.machineNumbers.size() && i < t.machineDefs.size(); ++i)
    if (t.machineNumbers[i] == 13 && i < t.machineValues.size())
      set.knife = ParameterValueToReal(t.machineValues[i], t.machineDefs[i]);
}

// When no range is known, both limits become the current value, so a clamp with them yields
// exactly that value. Callers that need a different fallback have to check for equal limits
// themselves.
bool Range(int number, int type, double* lo, double* hi, double current) {
  if (GetParameterRange(number, type, 0, g_TemplateState.standard, lo, hi) >= 0) return true;
  *lo = *hi = current;
  return false;
}

// Stores the flagged values into the standard-format table (clamping);
// a clamp or failure raises 0x200000.
void StoreSet(const TemplateParameterSet& set, const std::vector<int>& order, int kind) {
  ParamTable& t = g_TemplateState.standard;
  // The caller's order decides the order in which values reach the table. Numbers the computation
  // did not set keep what the control file loaded.
  for (int n : order) {
    if (!set.present[n]) continue;
    const int factor = kind == kTemplateKfn && n == 6 ? 100 : 1;
    // The factor 100 brings the ratio of number 6 back to hundredths. A result of 0 marks a value
    // the table did not take as given.
    if (SetParameterFromReal(n, 0, 0, 1, 2, set.value[n], factor, t) == 0) g_TemplateAdjustFlags |= 0x200000;
    // A stored value is sent, also when it equals the control file's.
    const int16_t column = FindParamColumn(n, 0, t);
    if (column >= 0 && static_cast<size_t>(column) < t.sewFlags.size() && t.sewFlags[column].mode == 0)
      t.sewFlags[column].mode = 1;
  }
}

// Beside the values the records gave, a parameter-data run sends every
// parameter the template dialog sends for the pattern (the fields of its
// layout, but those its switch greys: the buttonhole's under-sewing, the
// button's shank wrapping), with the control file's value where the
// records gave none: left unsent, a parameter takes the generator's own
// value, which need not be the control file's, and the pattern read would
// not be the one the dialog makes of the same values.
void SendTheDialogsParameters(int kind, int pattern, const TemplateParameterSet& set) {
  const TemplateFieldDef* layout = nullptr;
  const TemplateShapeDef* row = kind == kTemplateKfn ? FindKfnShapeDefByPattern(pattern, &layout)
                                                     : FindYvkShapeDefByPattern(pattern, &layout);
  if (row == nullptr || layout == nullptr) return;
  ParamTable& t = g_TemplateState.standard;
  const auto flagOf = [&t](int number, int type) -> ParamFlag* {
    // A parameter can lack a column in this control file, so the lookup may yield null, and both
    // users of the lambda test for it before writing.
    const int16_t column = FindParamColumn(number, type, t);
    std::vector<ParamFlag>& flags = type == 0 ? t.sewFlags : t.machineFlags;
    return column >= 0 && static_cast<size_t>(column) < flags.size() ? &flags[static_cast<size_t>(column)]
                                                                     : nullptr;
  };
  const auto send = [&flagOf](int number, int type) {
    // A flag with a mode other than 0 is left alone, so marks made earlier by StoreSet survive
    // this pass.
    if (ParamFlag* flag = flagOf(number, type); flag != nullptr && flag->mode == 0) flag->mode = 1;
  };
  // The switch as the dialog shows it for the values read.
  const bool switchOn = kind == kTemplateKfn ? !Zero(set.value[27]) || !Zero(set.value[38])
                                             : !Zero(set.value[16]);
  // The layout has a fixed slot count per kind, and unused slots carry kind 255. Kinds 0 and 3
  // address sewing parameters, the remaining ones machine parameters.
  for (int i = 0; i < TemplateSlotCount(kind); ++i) {
    const TemplateFieldDef& f = layout[i];
    if (f.kind == 255) continue;
    if (f.kind == 2) {
      // The buttonhole's single or double sewing (its under-sewing switch
      // lives in the table's header only).
      if (f.number == 2) {
        send(24, 0);
        send(25, 0);
      }
      continue;
    }
    const int type = f.kind == 0 || f.kind == 3 ? 0 : 1;
    // This overwrites the whole flag, including a mark StoreSet has just set for 27 or 38. The
    // function must therefore run after the store, or the mark would come back.
    if (kind == kTemplateKfn && type == 0 && (f.number == 27 || f.number == 38) && !switchOn) {
      // Without under-sewing the dialog sends none of it.
      if (ParamFlag* flag = flagOf(f.number, 0)) *flag = ParamFlag{0, 2};
      continue;
    }
    if (f.switchDependent && !switchOn) continue;
    send(f.number, type);
  }
}

// Compares addresses, not contents: the pointer must point into g_ModelTable itself. A null
// pointer or a pointer to a copy gives -1, which SelectDatContext then has to turn down through
// GetModelRecord.
int ModelIndexOf(const MachineModelRecord* m) {
  for (int i = 0; i < g_ModelCount; ++i)
    if (&g_ModelTable[i] == m) return i;
  return -1;
}

// The template slot of a parameter-data run: the file's model, its
// reference value as the base.
bool SelectDatContext(int modelIndex, int reference) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  // The check comes before the first write, so a refused model leaves slot 1 and the current
  // context as they were.
  if (m == nullptr || (m->modelCode != 101 && m->modelCode != 201)) return false;
  TemplateState& s = g_TemplateState;
  TemplateSlot& slot = s.templateSlots[1];
  slot.modelIndex = modelIndex;
  slot.kind = m->modelCode == 101 ? kTemplateKfn : kTemplateYvk;
  slot.resultUnit = slot.kind == kTemplateKfn ? 0.025 : 0.05;
  slot.tensionBase = reference;
  slot.relativeTension = 1;
  s.context = 3;
  return true;
}

}  // namespace

// ---- Button sewing --------------------------------------------------------------

int FindYvkShapeDef() {
  YvkParameterSlots& r = g_YvkRecords;
  // The result -2 means there is no base record, -1 a shape that cannot be used, and other values
  // are the pattern number. The caller treats both negatives as unsupported.
  if (!Present(r.shapes[0])) return -2;
  const int wraps = Present(r.shapes[1]) + Present(r.shapes[2]) + Present(r.shapes[3]);
  bool wrapping = wraps > 0;
  // An incomplete set of wrapping areas still counts as wrapping. ComputeYvkParameters fills in
  // the absent ones from those present.
  if (wraps > 0 && wraps < 3) g_TemplateAdjustFlags |= 0x1;
  const int code = r.shapes[0].p;
  int shape = -1, series = wrapping ? 0 : 1;
  // Codes 100 to 111 map to shapes 1 to 12, so 105 gives shape 6. Code 112 is shape 0 and exists
  // here in series 0 alone, with or without wrapping areas.
  if (code >= 100 && code <= 111) shape = code - 99;
  else if (code == 112) {
    shape = 0;
    series = 0;
  } else {
    return -1;
  }
  const TemplateShapeDef* row = GetYvkShapeDef(series, shape, nullptr);
  if (row == nullptr) return -1;
  if (!row->enabled) {
    // If the wrapped form is disabled, the plain form of the same shape is tried. Code 112 has no
    // such fallback, since it has no series 1 row to turn to here.
    if (series == 0 && code != 112) {
      row = GetYvkShapeDef(1, shape, nullptr);
      if (row == nullptr || !row->enabled) return -1;
      g_TemplateAdjustFlags |= 0x2;
      // The areas must be dropped from the records themselves, because ComputeYvkParameters
      // decides from their presence whether to switch wrapping on.
      for (int i = 1; i <= 3; ++i) MarkAbsent(r.shapes[i]);
    } else {
      return -1;
    }
  }
  return row->pattern;
}

int ComputeYvkParameters(int modelIndex, int reference, TemplateParameterSet& set) {
  // The table's values come first and the records overwrite them one by one, so whatever the
  // records lack keeps its default.
  set = TemplateParameterSet{};
  UnpackRow(kTemplateYvk, set);
  YvkParameterSlots& rec = g_YvkRecords;
  ParameterRecord& b = rec.shapes[0];
  const int code = b.p;
  // Code 105 allows no width and code 109 no height. The extent is folded into its midpoint: x =
  // -1 with i = 2 becomes x = 0 with i = 0, so the centre stays in place.
  if (code == 105 && !Zero(b.i)) {
    b.x += b.i / 2;
    b.i = 0;
    g_TemplateAdjustFlags |= 0x20000;
  }
  if (code == 109 && !Zero(b.j)) {
    b.y += b.j / 2;
    b.j = 0;
    g_TemplateAdjustFlags |= 0x20000;
  }
  // Code 112 has to lie centred on x = 0. A width of 10 forces x to -5 whatever the record said.
  if (code == 112 && !Zero(b.i + 2 * b.x)) {
    b.x = -b.i / 2;
    g_TemplateAdjustFlags |= 0x40000;
  }
  ParameterRecord* area[3] = {&rec.shapes[1], &rec.shapes[2], &rec.shapes[3]};
  bool present[3] = {Present(*area[0]), Present(*area[1]), Present(*area[2])};
  const bool anyArea = present[0] || present[1] || present[2];
  // From here the three areas are made into one regular stack: equal widths, a common left edge,
  // each starting where the one below ends. The present array keeps the state from before the
  // filling, so flags and speeds still refer to real records.
  if (anyArea) {
    int g = 0;
    while (!present[g]) ++g;
    // The widest area that was given sets the width for all three, and narrower ones are flagged
    // as changed.
    double m = 0;
    for (int k = 0; k < 3; ++k)
      if (present[k]) m = std::max(m, area[k]->i);
    for (int k = 0; k < 3; ++k) {
      if (!present[k]) area[k]->i = m;
      else if (Differ(area[k]->i, m)) {
        area[k]->i = m;
        g_TemplateAdjustFlags |= 0x20000;
      }
    }
    // A missing middle area gets the gap between its neighbours as its height. With the first at y
    // = 2 and height 3 and the third at y = 9, the gap is 4. Overlapping neighbours give 0 instead
    // of a negative height.
    if (present[0] && present[2] && !present[1]) {
      const double j2 = area[2]->y - (area[0]->y + area[0]->j);
      area[1]->j = j2 > kTol ? j2 : 0;
    }
    // Areas absent before the first given one take its corner, so the offsets read from area[0]
    // further down are defined.
    for (int k = 0; k < g; ++k) {
      area[k]->x = area[g]->x;
      area[k]->y = area[g]->y;
    }
    // Starts at the first given area, which is the anchor and is not moved. An absent area being
    // placed raises no flag, since nothing that was read has changed.
    for (int k = g; k < 2; ++k) {
      if (Differ(area[k + 1]->x, area[k]->x) || Differ(area[k + 1]->y, area[k]->y + area[k]->j)) {
        area[k + 1]->x = area[k]->x;
        area[k + 1]->y = area[k]->y + area[k]->j;
        if (present[k + 1]) g_TemplateAdjustFlags |= 0x40000;
      }
    }
    // This raises the flag only. The areas are not moved onto the base shape, and the horizontal
    // offset is lost because parameter 17 holds just half the width difference.
    const double centre = code == 112 ? 0.0 : b.x + b.i / 2;
    if (!Zero(centre - (area[0]->x + area[0]->i / 2))) g_TemplateAdjustFlags |= 0x40000;
  }
  if (b.s >= 0) set.Set(27, b.s);
  // Records carry tension as an offset from the reference: reference 30 with a record of -5 sets
  // 25. Outside the model's range the control file's tension stays.
  if (InTensionRange(modelIndex, reference + b.tension)) set.Set(25, reference + b.tension);
  else g_TemplateAdjustFlags |= 0x100000;
  // Code 112 measures from the origin: y = -4 with height 10 gives 6 for number 12 and 4 for both
  // 14 and 15. StoreYvk picks the matching group of numbers from the table's type.
  if (code == 112) {
    set.Set(11, b.i);
    set.Set(12, b.y + b.j);
    set.Set(13, 0);
    set.Set(14, -b.y);
    set.Set(15, -b.y);
  } else {
    set.Set(6, b.i);
    set.Set(7, b.j);
    // Code 110 is placed by its centre, the other codes here by their right edge: x = -3 with
    // width 4 gives -1 for code 110 and 1 otherwise.
    set.Set(8, code == 110 ? b.x + b.i / 2 : b.x + b.i);
    set.Set(9, -b.y);
    set.Set(10, 0);
  }
  if (Present(rec.m67) && rec.m67.x >= 1) set.Set(5, rec.m67.x);
  else g_TemplateAdjustFlags |= 0x80000;
  if (!anyArea) {
    set.Set(16, 0);
  } else {
    set.Set(16, 1);
    // The slowest speed among the given areas wins, because there is one parameter for all three.
    // With no speed given, number 28 keeps its default and is not marked as set.
    int speed = -1;
    for (int k = 0; k < 3; ++k)
      if (present[k] && area[k]->s >= 0) speed = speed < 0 ? area[k]->s : std::min(speed, area[k]->s);
    if (speed >= 0) set.Set(28, speed);
    int first = 0;
    while (!present[first]) ++first;
    if (InTensionRange(modelIndex, reference + area[first]->tension)) set.Set(26, reference + area[first]->tension);
    else g_TemplateAdjustFlags |= 0x100000;
    const int pitch[3] = {20, 22, 24};
    for (int k = 0; k < 3; ++k) {
      // An absent pitch record silently leaves the default, while a present one that is not
      // positive is flagged as well.
      if (!Present(rec.reals[k])) continue;
      if (rec.reals[k].x > 0) set.Set(pitch[k], rec.reals[k].x);
      else g_TemplateAdjustFlags |= 0x80000;
    }
    // Half the difference in widths is the overhang on each side: areas 14 wide over a shape 10
    // wide give 2.
    set.Set(17, (area[0]->i - b.i) / 2);
    set.Set(18, area[0]->y);
    set.Set(19, area[0]->j);
    set.Set(21, area[1]->j);
    set.Set(23, area[2]->j);
  }
  // The flags also hold what FindYvkShapeDef raised before, so 1 means the pattern as a whole was
  // adjusted, not just in this function.
  return g_TemplateAdjustFlags != 0 ? 1 : 0;
}

namespace {

void StoreYvk(const TemplateParameterSet& set) {
  std::vector<int> order = {3, 4, 16, 5};
  // The type is read from the table loaded for the pattern, before anything is stored. Numbers 3
  // and 4 stand in the order list but are not set by ComputeYvkParameters, so StoreSet passes over
  // them.
  const int type = static_cast<int>(std::lround(TemplateTableValue(kTemplateYvk, g_TemplateState.standard, 4)));
  if (type == 0) {
    for (int n = 11; n <= 15; ++n) order.push_back(n);
  } else {
    // Type 6 stores 7 to 10 without 6, while a type above 9 stores 6 and 8 to 10 without 7.
    if (type != 6) order.push_back(6);
    if (type >= 1 && type <= 9) order.push_back(7);
    for (int n : {8, 9, 10}) order.push_back(n);
  }
  for (int n = 17; n <= 28; ++n) order.push_back(n);
  StoreSet(set, order, kTemplateYvk);
}

void StoreKfn(const TemplateParameterSet& set) {
  std::vector<int> order;
  for (int n = 1; n <= 64; ++n)
    if (n != 20 && (n < 49 || n > 51)) order.push_back(n);
  StoreSet(set, order, kTemplateKfn);
  // The knife is never longer than the cut.
  double lo = 0, hi = 0;
  // StoreSet clamps the cut when it enters the table, so the same clamp is repeated here.
  // Otherwise a knife of 12 could pass against a computed cut of 12 that was stored as 10.
  double cut = set.value[2];
  if (Range(2, 0, &lo, &hi, cut)) cut = std::clamp(cut, lo, hi);
  const double knife = std::min(set.knife, cut);
  ParamTable& t = g_TemplateState.standard;
  if (SetParameterFromReal(13, 1, 0, 1, 2, knife, 1, t) == 0) g_TemplateAdjustFlags |= 0x200000;
  // Always sent, also when it equals the control file's value.
  const int16_t column = FindParamColumn(13, 1, t);
  if (column >= 0 && static_cast<size_t>(column) < t.machineFlags.size() && t.machineFlags[column].mode == 0)
    t.machineFlags[column].mode = 1;
}

// Position in this list, not the code, indexes the 7 by 7 shape table. Note that 7 stands before
// 6. Second end 7 with first end 4 is row 3, column 1, hence index 22. KfnCodes reverses this with
// division and remainder, so the order must not be touched in one place alone.
const int kEndOrder[7] = {3, 4, 5, 7, 6, 8, 9};
int EndPosition(int code) {
  for (int i = 0; i < 7; ++i)
    if (kEndOrder[i] == code) return i;
  return -1;
}
// Ends of these codes share one length parameter, number 18, which is why ComputeKfnParameters
// forces two of them to equal lengths.
bool RoundType(int code) { return code == 4 || code == 6 || code == 7; }

}  // namespace

// ---- Buttonhole -----------------------------------------------------------------

int FindKfnShapeDef() {
  KfnParameterSlots& r = g_KfnRecords;
  // The slot numbers are fixed by the record layout, and FillKfnParameterRecords writes the same
  // slots.
  ParameterRecord &second = r.shapes[0], &b1 = r.shapes[1], &b2 = r.shapes[2], &left = r.shapes[3],
                  &first = r.shapes[4], &a1 = r.shapes[5], &a2 = r.shapes[6], &right = r.shapes[7];
  // Both ends are indispensable, since together they choose the shape. Absent rows or auxiliary
  // rectangles only raise a flag and are rebuilt or defaulted by ComputeKfnParameters.
  if (!Present(first) || !Present(second)) return -2;
  if (!Present(left) || !Present(right)) g_TemplateAdjustFlags |= 0x1;
  if (first.p == 5 && !(Present(a1) && a1.p == 5 && Present(a2) && a2.p == 5)) g_TemplateAdjustFlags |= 0x10;
  if (first.p == 9 && !(Present(a1) && a1.p == 9)) g_TemplateAdjustFlags |= 0x40;
  if (second.p == 5 && !(Present(b1) && b1.p == 5 && Present(b2) && b2.p == 5)) g_TemplateAdjustFlags |= 0x20;
  if (second.p == 9 && !(Present(b1) && b1.p == 9)) g_TemplateAdjustFlags |= 0x80;
  const int row = EndPosition(second.p), column = EndPosition(first.p);
  if (row < 0 || column < 0) return -1;
  const TemplateShapeDef* d = FindKfnShapeDefByIndex(7 * row + column, nullptr);
  if (d == nullptr || !d->enabled) return -1;
  return d->pattern;
}

int ComputeKfnParameters(int modelIndex, int reference, TemplateParameterSet& set) {
  (void)modelIndex;
  set = TemplateParameterSet{};
  // Set before UnpackRow, so that a column for number 24 in the control file replaces this
  // default.
  set.value[24] = 1;
  UnpackRow(kTemplateKfn, set);
  // p aliases the array in the set, so what set.Set stores is visible through p at once. Later
  // blocks rely on that, for example when they use p[3] to p[5] after the rows are set.
  double* p = set.value;
  KfnParameterSlots& rec = g_KfnRecords;
  ParameterRecord &second = rec.shapes[0], &b1 = rec.shapes[1], &b2 = rec.shapes[2], &left = rec.shapes[3],
                  &first = rec.shapes[4], &a1 = rec.shapes[5], &a2 = rec.shapes[6], &right = rec.shapes[7];
  // Auxiliary rectangles belong to ends of code 5 or 9. Left in place for another code, they would
  // be scaled, shifted and counted in the speed search.
  if (second.p != 5 && second.p != 9) {
    MarkAbsent(b1);
    MarkAbsent(b2);
  }
  if (first.p != 5 && first.p != 9) {
    MarkAbsent(a1);
    MarkAbsent(a2);
  }
  // Remembers which rows were really read. Both get coordinates below, and flags, tensions and
  // speeds must still depend on the original state.
  const bool leftPresent = Present(left), rightPresent = Present(right);
  double lo = 0, hi = 0;
  if (Zero(set.knife)) set.knife = 3.0;
  // Taken before the records are moved, because the gap between the ends is the row length used
  // when both rows are absent.
  const double gapY = first.y - (second.y + second.j);
  Range(5, 0, &lo, &hi, p[5]);
  double d = std::min(first.i, second.i);
  // Width for rows that were not given: the narrower end, raised to the lower limit of number 5
  // but never above its default. If no range is known, the result is that default itself.
  d = std::min(std::max(d, lo), p[5]);
  // Shape ratio from the two rows.
  double ratio = 0;
  bool ok = leftPresent && rightPresent && left.i > 0 && right.i > 0;
  if (ok) {
    const double xl = left.x, il = left.i, xr = right.x, ir = right.i;
    const int lc = xl + il <= 0 ? 0 : (xl < 0 ? 1 : 2);  // left, across, right
    const int rc = xr >= 0 ? 2 : (xr + ir > 0 ? 1 : 0);
    ok = false;
    // The ratio is how much the side right of x = 0 is stretched against the left. With rows on
    // opposite sides it is the quotient of the widths: left 2 and right 3 give 1.5.
    if (lc == 0 && rc == 2) ratio = ir / il, ok = true;
    else if (lc == 0 && rc == 1 && xr + il > 0) ratio = (ir + xr) / (xr + il), ok = true;
    else if (lc == 1 && rc == 2 && (xl + il) - ir < 0) ratio = ((xl + il) - ir) / xl, ok = true;
    else if (lc == 1 && rc == 1) {
      // Both rows cross zero and had equal widths before stretching. Left from -1 to 2 and right
      // from -2 to 0.5 give n = 1.5 and dd = 1, so the ratio is 1.5. Equal signs keep it positive,
      // and coinciding rows give none.
      const double n = (xl + il) - xr - ir, dd = xl - xr;
      if ((n > 0 && dd > 0) || (n < 0 && dd < 0)) ratio = n / dd, ok = true;
    } else if (lc == 1 && rc == 0 && ir + xl > 0) ratio = (xl + il) / (ir + xl), ok = true;
    else if (lc == 2 && rc == 1 && ir + xr - xl < 0) ratio = (ir + xr - xl) / xr, ok = true;
    else if (lc == 2 && rc == 0) ratio = il / ir, ok = true;
    // In hundredths the ratio has to fit a signed 16-bit number.
    if (ok && std::fabs(ratio * 100) > 32767) ok = false;
  }
  const bool hasSix = FindParamColumn(6, 0, g_TemplateState.standard) >= 0;
  if (ok) {
    // Rounded to whole hundredths, as the table stores it, so the division below uses the same
    // ratio: 1.2345 becomes 1.23.
    ratio = std::trunc(RoundHalfAwayTolerant(ratio * 100)) / 100;
    set.Set(6, ratio);
  } else if (!hasSix) {
    ratio = 1.0;
    set.Set(6, ratio);
  } else {
    ratio = p[6];
  }
  // A zero or negative default would break the division below.
  if (ratio <= 0) ratio = 1.0;
  // Takes the stretch out of the records again, so that all later steps work on symmetric
  // coordinates. It must come before the positions are compared.
  for (ParameterRecord& r : rec.shapes) {
    if (!Present(r) || r.i < 0) continue;
    if (r.x + r.i <= 0) continue;
    // Only the part right of zero shrinks. From x = -1 with width 4 and ratio 1.5, the right edge
    // moves from 3 to 2 and the width becomes 3.
    if (r.x < 0) r.i = (r.x + r.i) / ratio - r.x;
    else {
      r.x /= ratio;
      r.i /= ratio;
    }
  }
  if (RoundType(first.p) && RoundType(second.p) && Differ(first.j, second.j)) {
    first.j = second.j = std::max(first.j, second.j);
    g_TemplateAdjustFlags |= 0x20000;
  }
  // The left row is the model for the right one in length, start and width. Their x positions stay
  // independent, since those give numbers 3 and 4.
  if (leftPresent && rightPresent) {
    if (Differ(right.j, left.j)) right.j = left.j, g_TemplateAdjustFlags |= 0x20000;
    if (Differ(right.y, left.y)) right.y = left.y, g_TemplateAdjustFlags |= 0x40000;
    if (Differ(right.i, left.i)) right.i = left.i, g_TemplateAdjustFlags |= 0x20000;
  } else if (leftPresent) {
    // The absent right row copies the left one's size and is laid flush with the right edge of the
    // second end, starting at its top.
    right.i = left.i;
    right.j = left.j;
    right.y = second.y + second.j;
    right.x = second.x + second.i - left.i;
  } else if (rightPresent) {
    left.i = right.i;
    left.j = right.j;
    left.x = second.x;
    left.y = second.y + second.j;
  } else {
    // Both rows follow from the ends, flush with the outer edges of the second end. No flag is
    // needed, as FindKfnShapeDef raised 0x1 for this.
    left.i = right.i = d;
    left.j = right.j = gapY;
    left.y = right.y = second.y + second.j;
    left.x = second.x;
    right.x = second.x + second.i - d;
  }
  // The cut length subtracts numbers 22 and 23 from the row length, so a shorter row would make it
  // negative for plain ends.
  if (left.j < p[22] + p[23] - kTol) {
    left.j = right.j = p[22] + p[23];
    if (leftPresent || rightPresent) g_TemplateAdjustFlags |= 0x20000;
  }
  double r = 0;
  // For code 4, half the gap between the rows is taken off the end's length before its position is
  // worked out.
  if (second.p == 4) r = std::max(0.0, (right.x - (left.x + left.i)) / 2);
  const double t = p[23] + second.j - r;
  // The second end is raised until y plus t reaches 2.2. With p[23] = 0.5, a length of 1 and r =
  // 0.3, t is 1.2 and y becomes 1; from t = 2.2 on, y is 0.
  const double y2 = t < 2.2 ? 2.2 - t : 0;
  if (Differ(second.y, y2)) {
    const double delta = y2 - second.y;
    // The auxiliaries move with their end, or their offsets to it would change.
    if (Present(b1)) b1.y += delta;
    if (Present(b2)) b2.y += delta;
    second.y = y2;
    g_TemplateAdjustFlags |= 0x40000;
  }
  if (Differ(second.y + second.j, left.y)) {
    left.y = right.y = second.y + second.j;
    if (leftPresent || rightPresent) g_TemplateAdjustFlags |= 0x40000;
  }
  // Completes the stack from bottom to top: second end, rows, first end. The rows must have their
  // final place before this.
  if (Differ(left.y + left.j, first.y)) {
    const double delta = left.y + left.j - first.y;
    first.y += delta;
    if (Present(a1)) a1.y += delta;
    if (Present(a2)) a2.y += delta;
  }
  auto centre = [&](ParameterRecord& end, ParameterRecord& aux) {
    // Ends of code 5 sit centred on x = 0: x = -2 with width 5 has its centre at 0.5 and moves to
    // -2.5. The auxiliary is centred on its own and raises no flag.
    const double c = end.i / 2 + end.x;
    if (!Zero(c)) {
      end.x -= c;
      g_TemplateAdjustFlags |= 0x40000;
    }
    if (Present(aux)) aux.x -= aux.i / 2 + aux.x;
  };
  if (first.p == 5) centre(first, a1);
  if (second.p == 5) centre(second, b1);

  // a. rows
  set.Set(3, right.x);
  // Numbers 3 and 4 are the distances of the inner row edges from x = 0: a left row at -2 with
  // width 1.5 gives 0.5 for number 4.
  set.Set(5, left.i);
  set.Set(4, -(left.x + left.i));
  // b. end lengths
  if (RoundType(first.p) && RoundType(second.p)) {
    // Either length serves, as both were made equal above.
    set.Set(18, first.j);
  } else {
    if (RoundType(first.p)) set.Set(18, first.j);
    else if (first.p == 5) {
      double lo16 = 1.0, hi16 = 10.0;
      Range(16, 0, &lo16, &hi16, p[16]);
      // Equal limits without a column mean that Range found nothing, so the built-in limits 1 to
      // 10 return. A column with a truly fixed value keeps its limits.
      if (lo16 == hi16 && FindParamColumn(16, 0, g_TemplateState.standard) < 0) lo16 = 1.0, hi16 = 10.0;
      double top = 0;
      if (!Present(a1)) {
        // Without the auxiliary, the inner width is the outer one less both side widths: 9 with
        // p[4] + p[5] = 2.5 leaves 4.
        const double w = first.i - 2 * (p[4] + p[5]);
        const double c = std::clamp(w, lo16, hi16);
        if (Differ(c, w)) g_TemplateAdjustFlags |= 0x20000;
        set.Set(16, c);
        top = first.y + first.j - (p[4] + p[5]);
      } else {
        set.Set(16, a1.i);
        top = a1.y + a1.j;
      }
      if (Differ(first.x, -(p[4] + p[5]) - p[16] / 2)) g_TemplateAdjustFlags |= 0x60000;
      set.Set(17, top - first.y);
      // Without a2 the value is kept at least 0.1 above the side width. With it, the distance
      // between the two top edges counts.
      if (!Present(a2)) set.Set(14, std::max(p[14], p[4] + p[5] + 0.1));
      else set.Set(14, first.y + first.j - (a2.y + a2.j));
    } else {
      set.Set(9, first.j);
    }
    if (RoundType(second.p)) set.Set(18, second.j);
    else set.Set(8, second.j);
  }
  // c. cut length
  auto extra = [&](int code) {
    // The cut reaches into the ends: by half the row gap for code 4, by number 17 for code 5.
    // Number 17 must have been set in block b by then.
    if (code == 4) return std::max(0.0, (p[3] + p[4]) / 2);
    if (code == 5) return p[17];
    return 0.0;
  };
  // Rows of 20, a first end of code 4 with p[3] = p[4] = 0.3, a second end of code 3 and 1 each
  // for numbers 22 and 23 give 18.3.
  set.Set(2, left.j + extra(first.p) + extra(second.p) - (p[22] + p[23]));
  // d. bar-tack corrections
  double L = -(p[4] + p[5]), R = p[3] + p[5];
  // L and R are the outer edges of the row pair. If L lies beyond the right row's inner edge, the
  // rows have changed sides and the edges are taken the other way round.
  if (L > p[3]) {
    L = p[3];
    R = -p[4];
  }
  const bool sq1 = first.p == 3 || first.p == 8, sq2 = second.p == 3 || second.p == 8;
  if (sq1 && sq2) {
    if (Differ(L - first.x, L - second.x) || Differ(first.x + first.i, second.x + second.i))
      g_TemplateAdjustFlags |= 0x20000;
    // One pair of overhangs serves both ends, so the larger counts on each side. With L = -2 and
    // an end starting at -2.5 the overhang is 0.5.
    set.Set(11, std::max(L - first.x, L - second.x));
    set.Set(10, std::max(first.x + first.i - R, second.x + second.i - R));
  } else if (sq1 || sq2) {
    const ParameterRecord& e = sq1 ? first : second;
    set.Set(11, L - e.x);
    set.Set(10, e.x + e.i - R);
  }
  if (second.p == 9) {
    set.Set(8, second.j);
    if (!Present(b1)) {
      g_TemplateAdjustFlags |= 0x20000;
    } else {
      // Normally these are the insets of b1 from the outer edges. If b1 sticks out on a side, both
      // are measured from the opposite inner edge: p[3] = p[4] = 0.5, p[5] = 2 and b1 from -3 to 3
      // give 3.5 each.
      double f = b1.x - L, e = R - (b1.x + b1.i);
      if (f < 0 || e < 0) {
        const double g = b1.i + b1.x - p[5] - L, m = R - (p[5] + b1.x);
        const double a = g - p[4], bb = p[3] - m;
        if (Differ(std::min(a, bb), b1.x) || Differ(std::max(a, bb), b1.x + b1.i)) {
          f = std::fabs(b1.i + b1.x + p[4]);
          e = std::fabs(p[3] - b1.x);
        } else {
          f = g;
          e = m;
        }
      }
      set.Set(12, f);
      set.Set(13, e);
    }
  }
  // e. alignment of the spanning ends
  for (const ParameterRecord* e : {&first, &second})
    if ((RoundType(e->p) || e->p == 9) && (Differ(e->x, L) || Differ(e->x + e->i, R)))
      g_TemplateAdjustFlags |= 0x60000;
  // f. the member's pitches and counts
  const int pattern = static_cast<int>(std::lround(p[1]));
  const ParameterRecord &k1 = rec.reals[0], &k2 = rec.reals[1], &k6 = rec.reals[2], &k3 = rec.reals[3],
                        &k4 = rec.reals[4];
  const bool eyeletFirst = first.p == 5;
  std::vector<const ParameterRecord*> parallel = {&k1, &k3};
  if (eyeletFirst) parallel.push_back(&k6);
  std::vector<const ParameterRecord*> bar;
  const int fc = first.p, sc = second.p;
  auto barTackEnd = [](int code) { return code == 3 || code == 6 || code == 7 || code == 8 || code == 9; };
  if (barTackEnd(fc)) bar.push_back(&k2);
  if (barTackEnd(sc)) bar.push_back(&k4);
  auto firstPositive = [&](const std::vector<const ParameterRecord*>& list, int number) {
    // An empty list means the pattern has no such stitching, which is no error. Otherwise the
    // first positive value in list order wins, and the flag is raised if there is none.
    if (list.empty()) return;
    for (const ParameterRecord* x : list)
      if (Present(*x) && x->x > 0) {
        set.Set(number, x->x);
        return;
      }
    g_TemplateAdjustFlags |= 0x80000;
  };
  firstPositive(parallel, 7);
  firstPositive(bar, 21);
  auto count = [&](int number, std::initializer_list<const ParameterRecord*> sources) {
    double n = -1;
    for (const ParameterRecord* x : sources)
      if (Present(*x) && x->x > 0) n = std::max(n, x->x);
    if (n < 0) {
      g_TemplateAdjustFlags |= 0x80000;
      return;
    }
    const int whole = static_cast<int>(std::lround(n));
    // Five is the smallest count the formula can express, so fewer becomes 0 with a flag.
    if (whole < 5) {
      set.Set(number, 0);
      g_TemplateAdjustFlags |= 0x80000;
      return;
    }
    // Reverses the writer's count of 4 times the value plus 5: 13 gives 2 exactly, while 15 gives
    // 2.5, is rounded to 3 and flagged because it does not fit the pattern.
    set.Set(number, std::trunc(RoundHalfAwayTolerant((whole - 5) / 4.0 + 1e-6)));
    if ((whole - 5) % 4 != 0) g_TemplateAdjustFlags |= 0x80000;
  };
  const ParameterRecord &c2 = rec.integers[0], &c4 = rec.integers[1];
  if (fc == 5) count(15, {&c2});
  // Two ends of code 4 share number 19, so the larger count is used. Two separate calls would let
  // the second overwrite the first.
  if (fc == 4 && sc == 4) count(19, {&c2, &c4});
  else {
    if (fc == 4) count(19, {&c2});
    if (sc == 4) count(19, {&c4});
  }
  (void)pattern;
  // Active tension, speed, passes and switches.
  set.Set(45, reference + first.tension);
  set.Set(46, reference + second.tension);
  // Tensions of absent rows stay at the control file's value, since the offset in an unread record
  // means nothing.
  if (leftPresent) set.Set(41, reference + left.tension);
  if (rightPresent) set.Set(42, reference + right.tension);
  int speed = -1;
  for (const ParameterRecord* x : {&first, &second, &a1, &a2, &b1, &b2, &left, &right}) {
    const bool isRow = x == &left || x == &right;
    if (isRow && !(x == &left ? leftPresent : rightPresent)) continue;
    if (!Present(*x) || x->s < 0) continue;
    speed = speed < 0 ? x->s : std::min(speed, x->s);
  }
  if (speed >= 0) set.Set(64, speed);
  const int passes = DatToInt(rec.m71.x);
  // The record counts all passes and the parameter the additional ones: 3 becomes 2, and both 1
  // and 0 become 0.
  set.Set(27, passes > 0 ? passes - 1 : 0);
  const bool doubleSewing = DatToInt(rec.m72.x) == 2;
  set.Set(24, doubleSewing ? 2 : 1);
  set.Set(62, rec.options[0] ? 1 : 0);
  if (doubleSewing) {
    // The second option slot changes its parameter with the sewing mode: number 63 for double, 61
    // for single sewing. FillKfnParameterRecords writes by the same rule.
    set.Set(61, rec.options[2] ? 1 : 0);
    set.Set(63, rec.options[1] ? 1 : 0);
  } else {
    set.Set(61, rec.options[1] ? 1 : 0);
    set.Set(63, 0);
  }
  return g_TemplateAdjustFlags != 0 ? 1 : 0;
}

// ---- The writer's records -----------------------------------------------------------

namespace {

int TemplateBase() {
  // Records store tension relative to this base. Without a current slot the global active base
  // applies.
  const TemplateSlot* slot = CurrentTemplateSlot();
  return slot != nullptr ? slot->tensionBase : g_ActiveTensionBase;
}

// The outline of the current template in DAT mode; 0, or 394 / 167.
int DatOutline(int kind, std::vector<TemplateOutlineRecord>& records) {
  TemplateState& s = g_TemplateState;
  // The engine's FillRecords turns this -2 into success, so a document without a template is not
  // an error.
  if (s.templatePresent == 0) return -2;
  const int saved = s.runMode;
  s.runMode = 0;
  const int r = BuildTemplateOutline(kind, 1, records);
  // An empty outline counts as a failure, and codes other than the memory error are merged into
  // one message.
  if (r != 0 || records.empty()) {
    s.runMode = saved;
    return r == sq5::kMsgMemory ? sq5::kMsgMemory : sq5::kMsgTemplateForStandardUnread;
  }
  return 0;
}

const TemplateOutlineRecord* FindRecord(const std::vector<TemplateOutlineRecord>& records, int id) {
  // The pointer refers into the caller's vector and is valid only as long as that is neither
  // changed nor destroyed.
  for (const TemplateOutlineRecord& r : records)
    if (r.id == id) return &r;
  return nullptr;
}

void FromRect(ParameterRecord& out, const TemplateOutlineRecord& r, int k, int p, int tension, int speed) {
  // Clears the target first, so nothing from an earlier pattern remains. Corners become origin and
  // size: x from -2 to 3 gives x = -2 and i = 5. Tension is already the offset, as the caller
  // subtracts the base.
  out = ParameterRecord{};
  out.k = k;
  out.p = p;
  out.x = r.x1;
  out.y = r.y1;
  out.i = r.x2 - r.x1;
  out.j = r.y2 - r.y1;
  out.s = speed;
  out.tension = tension;
  out.flags = 1;
}


// The codes of a buttonhole pattern: (first end, second end); false when none.
bool KfnCodes(int pattern, int* first, int* second) {
  for (int i = 0; i < kKfnRows; ++i) {
    // The first enabled row with the pattern number decides, so a number used twice yields the
    // codes of the lower index.
    const TemplateShapeDef* d = FindKfnShapeDefByIndex(i, nullptr);
    if (d->enabled && d->pattern == pattern) {
      *second = kEndOrder[i / 7];
      *first = kEndOrder[i % 7];
      return true;
    }
  }
  return false;
}

}  // namespace

int FillYvkParameterRecords() {
  std::vector<TemplateOutlineRecord> records;
  const int r = DatOutline(kTemplateYvk, records);
  if (r != 0) return r;
  const TemplateOutlineRecord* button = FindRecord(records, 100);
  // Never read a rectangle that the pattern's figure does not have.
  if (button == nullptr) return sq5::kMsgTemplateForStandardUnread;
  // The values the outline was built from: the pattern's defaults with the
  // template over them.
  TemplateValues values;
  if (LoadTemplateValues(kTemplateYvk, g_TemplateState.current, &values) != 0) return sq5::kMsgTemplateForStandardUnread;
  const int pattern = values.pattern;
  int code = -1;
  // Tells which patterns can have wrapping areas. Numbers 14 to 25 are the forms without them and
  // map straight to codes 100 to 111, so 19 gives 105.
  bool wrapCodes = false;
  if (pattern == 0) code = 112, wrapCodes = true;
  else if (pattern == 1) code = 100, wrapCodes = true;
  else if (pattern == 3) code = 102, wrapCodes = true;
  else if (pattern == 4) code = 103, wrapCodes = true;
  else if (pattern == 6) code = 105, wrapCodes = true;
  else if (pattern >= 14 && pattern <= 25) code = 100 + pattern - 14;
  if (code < 0) return sq5::kMsgTemplateForStandardUnread;
  const int base = TemplateBase();
  YvkParameterSlots& y = g_YvkRecords;
  FromRect(y.shapes[0], *button, 100, code, static_cast<int>(std::lround(values.Get(25))) - base,
           static_cast<int>(std::lround(values.Get(27))));
  // The switch alone is not enough: a template may carry 16 = 1 for a pattern without areas, and
  // the outline would then lack the rectangles asked for.
  const bool wrapping = std::lround(values.Get(16)) == 1 && wrapCodes;
  if (wrapping) {
    for (int k = 0; k < 3; ++k) {
      const TemplateOutlineRecord* area = FindRecord(records, 101 + k);
      if (area == nullptr) return sq5::kMsgTemplateForStandardUnread;
      FromRect(y.shapes[1 + k], *area, 101 + k, 200 + k,
               static_cast<int>(std::lround(values.Get(26))) - base,
               static_cast<int>(std::lround(values.Get(28))));
      // Only the first of the three areas keeps the flag that FromRect set.
      if (k > 0) y.shapes[1 + k].flags = 0;
    }
  }
  y.m67 = ParameterRecord{};
  y.m67.k = 100;
  y.m67.x = values.Get(5);
  if (wrapping) {
    const int pitch[3] = {20, 22, 24};
    for (int k = 0; k < 3; ++k) {
      y.reals[k] = ParameterRecord{};
      y.reals[k].k = 101 + k;
      y.reals[k].x = values.Get(pitch[k]);
    }
  }
  return 0;
}

int FillKfnParameterRecords() {
  std::vector<TemplateOutlineRecord> records;
  const int r = DatOutline(kTemplateKfn, records);
  if (r != 0) return r;
  TemplateValues values;
  if (LoadTemplateValues(kTemplateKfn, g_TemplateState.current, &values) != 0) return sq5::kMsgTemplateForStandardUnread;
  const int pattern = values.pattern;
  int fc = 0, sc = 0;
  if (!KfnCodes(pattern, &fc, &sc)) return sq5::kMsgTemplateForStandardUnread;
  const TemplateOutlineRecord *r1 = FindRecord(records, 1), *r2 = FindRecord(records, 2),
                              *r3 = FindRecord(records, 3), *r4 = FindRecord(records, 4);
  if (r1 == nullptr || r2 == nullptr || r3 == nullptr || r4 == nullptr) return sq5::kMsgTemplateForStandardUnread;
  const int base = TemplateBase();
  auto value = [&](int n) { return static_cast<int>(std::lround(values.Get(n))); };
  const int speed = value(64);
  KfnParameterSlots& k = g_KfnRecords;
  // Outline ids 1 to 4 do not follow the slot order: left row, first end, right row, second end go
  // to slots 3, 4, 7 and 0, where the reader looks for them.
  FromRect(k.shapes[3], *r1, 1, 1, value(41) - base, speed);
  FromRect(k.shapes[4], *r2, 2, fc, value(45) - base, speed);
  FromRect(k.shapes[7], *r3, 3, 2, value(42) - base, speed);
  FromRect(k.shapes[0], *r4, 4, sc, value(46) - base, speed);
  auto real = [&](int slot, int kk, double x) {
    k.reals[slot] = ParameterRecord{};
    k.reals[slot].k = kk;
    k.reals[slot].x = x;
  };
  if (fc == 5) {
    const TemplateOutlineRecord *r5 = FindRecord(records, 5), *r6 = FindRecord(records, 6);
    if (r5 == nullptr || r6 == nullptr) return sq5::kMsgTemplateForStandardUnread;
    FromRect(k.shapes[5], *r5, 5, 5, value(45) - base, speed);
    FromRect(k.shapes[6], *r6, 6, 5, value(45) - base, speed);
    real(2, 6, values.Get(7));
  }
  if (sc == 9) {
    const TemplateOutlineRecord* r10 = FindRecord(records, 10);
    if (r10 == nullptr) return sq5::kMsgTemplateForStandardUnread;
    FromRect(k.shapes[1], *r10, 10, 9, value(46) - base, speed);
    real(5, 10, values.Get(21));
  }
  real(0, 1, values.Get(7));
  real(3, 3, values.Get(7));
  auto barTack = [](int code) { return code == 3 || code == 6 || code == 7 || code == 8 || code == 9; };
  if (barTack(fc)) real(1, 2, values.Get(21));
  if (barTack(sc)) real(4, 4, values.Get(21));
  auto countOf = [&](int code) {
    // The opposite of the reader's count: a parameter of 2 becomes 13 in the record, which reads
    // back as 2 without a flag.
    if (code == 4) return 4 * value(19) + 5;
    if (code == 5) return 4 * value(15) + 5;
    return 0;
  };
  for (int i = 0; i < 2; ++i) {
    const int n = countOf(i == 0 ? fc : sc);
    k.integers[i] = ParameterRecord{};
    if (n > 0) {
      k.integers[i].k = i == 0 ? 2 : 4;
      k.integers[i].x = n;
    }
  }
  // The switch comes from the template's header, not from number 27, which may still hold a value
  // while the switch is off. One pass is then written, and it reads back as 0.
  const bool underSewing = g_TemplateState.current.header[kHeaderUnderSewing] != 0;
  k.m71 = ParameterRecord{};
  k.m71.k = 0;
  k.m71.x = underSewing ? value(27) + 1 : 1;
  k.m71.tension = value(48) - base;
  k.m71.flags = 1;
  k.m72 = ParameterRecord{};
  k.m72.k = 0;
  k.m72.x = value(24);
  k.m72.tension = value(43) - base;
  k.m72.flags = 1;
  k.options[0] = value(62) != 0;
  if (value(24) == 2) {
    k.options[1] = value(63) != 0;
    k.options[2] = value(61) != 0;
  } else {
    k.options[1] = value(61) != 0;
    k.options[2] = 0;
  }
  return 0;
}

// ---- The DAT reader's run -----------------------------------------------------------

namespace {

int RunTemplateFromRecords(int kind, int reference, int* valueOut) {
  if (valueOut != nullptr) *valueOut = reference;
  // Must precede the shape search, because that already raises flags which belong to this run's
  // result.
  g_TemplateAdjustFlags = 0;
  const int modelIndex = ModelIndexOf(g_DatRead.model);
  // The kind follows from the file's model, so records of one kind cannot run with a model of the
  // other.
  if (!SelectDatContext(modelIndex, reference) || CurrentTemplateSlot()->kind != kind) {
    g_DataErrorCode = sq5::kMsgStandardModelMissing;
    return -1;
  }
  const int pattern = kind == kTemplateYvk ? FindYvkShapeDef() : FindKfnShapeDef();
  if (pattern < 0) {
    g_DataErrorCode = sq5::kMsgStandardParameterUnsupported;
    return -1;
  }
  // Needs the pattern found above, and fills the standard table from which the Compute functions
  // take their defaults.
  const int loaded = LoadControlFileForModel(modelIndex, pattern);
  if (loaded != 0) {
    g_DataErrorCode = loaded;
    return -1;
  }
  TemplateParameterSet set;
  if (kind == kTemplateYvk) ComputeYvkParameters(modelIndex, reference, set);
  else ComputeKfnParameters(modelIndex, reference, set);
  g_LastDatComputation = LastDatComputation{kind, modelIndex, reference, pattern, set};
  TemplateState& s = g_TemplateState;
  if (kind == kTemplateYvk) StoreYvk(set);
  else StoreKfn(set);
  // Comes last before generation, because it completes or withdraws the marks the store has made.
  SendTheDialogsParameters(kind, pattern, set);
  const int savedMode = s.runMode;
  // Stays in force for generating stitches and for building elements, so each exit up to there has
  // to restore it.
  s.runMode = 2;
  std::string text;
  const int run = GenerateTemplateStitches(kind, s.standard, true, &text);
  if (run < 0) {
    s.runMode = savedMode;
    // -4 the old result could not be deleted, -3 the second run still over
    // the largest pitch, -2 the second run still without needle points,
    // anything else a run that did not complete.
    g_DataErrorCode = run == -4 ? sq5::kMsgIntermediateNotDeleted : run == -3 ? sq5::kMsgPitchBeyondLimits : run == -2 ? sq5::kMsgNoNeedlePoints : sq5::kMsgCalculationFatal;
    return -1;
  }
  if (run == 1) g_TemplateAdjustFlags |= 0x400000;
  CVRD42KDoc& doc = *g_DatRead.doc;
  ToolConversion conv;
  conv.modelIndex = modelIndex;
  const int built = BuildTemplateElements(doc, conv);
  s.runMode = savedMode;
  if (built < 0) {
    // The error code is read before the conversion is freed. Both paths after
    // BuildTemplateElements free it exactly once.
    g_DataErrorCode = conv.errorCode > 0 ? conv.errorCode : sq5::kMsgCalculationIncomplete;
    FreeToolConversion(conv);
    return -1;
  }
  FreeToolConversion(conv);
  ComputeDataExtent(doc);
  // A result made of feeds alone counts as no pattern. The extent then gets a fixed square and the
  // source is recorded with no stitches before the run fails.
  bool anySewing = false;
  for (const CSewing* e : doc.sewingList)
    if (e->kind != kSewFeed) anySewing = true;
  if (!anySewing) {
    g_ConvMax = IntPoint{1305, 1305};
    g_ConvMin = IntPoint{-1305, -1305};
    RecordDocumentSource(doc, 0, 0);
    g_DataErrorCode = sq5::kMsgNoSewingDataRead;
    return -1;
  }
  WidenExtentByShapes(doc);
  LayoutCommandMarkers(doc);
  RecordDocumentSource(doc, 0, conv.stitchPoints);
  // Here 1 is still a success: the document is complete, but some value differs from what the
  // records said.
  return g_TemplateAdjustFlags != 0 ? 1 : 0;
}

}  // namespace

namespace {

class DatTemplateEngine final : public sq5::TemplatePatternProvider {
 public:
  int FillRecords(int kind) override {
    const int r = kind == kTemplateKfn ? FillKfnParameterRecords() : FillYvkParameterRecords();
    // Without a template in the document the records stay as they are.
    return r == -2 ? 0 : r;
  }
  int RunTemplate(int kind, int reference, int* valueOut) override {
    return RunTemplateFromRecords(kind, reference, valueOut);
  }
};

DatTemplateEngine& Engine() {
  // A function-local static is built on first use and stays the same object, so the uninstall call
  // names the very engine that was installed.
  static DatTemplateEngine engine;
  return engine;
}

}  // namespace

void RegisterDatTemplateEngine() { sq5::InstallProvider<sq5::TemplatePatternProvider>(Engine()); }

void UnregisterDatTemplateEngine() { sq5::UninstallProvider<sq5::TemplatePatternProvider>(Engine()); }
