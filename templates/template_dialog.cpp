/*
 * Turns template parameters into page texts and page texts back into parameters for the two
 * template dialogs, keeping one set of dialog data per model. PrepareTemplateTables must come
 * first: it builds a text page for each pattern from the control table, then lays the last
 * parameter data or a template over the chosen one. The typed texts then go through
 * CheckTemplateValues, whose field states BuildPendingTable needs to fill the pending table in the
 * shared template state. From there a run hands that table to the external generator, while a save
 * writes it to a file and releases it.
 */
#include "templates/template_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "kernel/rounding.h"
#include "platform/c_number.h"
#include "platform/message_box.h"
#include "app/user_host.h"
#include "templates/template_dat.h"
#include "templates/template_files.h"
#include "templates/template_run.h"
#include "templates/template_state.h"
#include "templates/tool_run.h"
#include "platform/state_reset.h"

namespace {

TemplateDialogData g_dialogData[2];

// Puts both models' data back to fresh values, so that page texts and combo choices do not outlive
// a state reset.
const sq5::StateReset kTemplateDialogReset("templates/template dialogs", sq5::kStateOrderTemplates, [] {
  g_dialogData[0] = TemplateDialogData{};
  g_dialogData[1] = TemplateDialogData{};
});

void Show(const std::string& text) { sq5::UserMessage(sq5::kMsgOwnText, text, ""); }

// The tension settings in force: context 1 uses slot 0, every other context slot 1. Filling and
// building both go through here, so the base subtracted for display is the one added back later.
const TemplateSlot& ActiveSlot() {
  const TemplateState& s = g_TemplateState;
  return s.context == 1 ? s.templateSlots[0] : s.templateSlots[1];
}

// Maps a field kind to the parameter type used in lookups: 1 and 4 are machine parameters, all
// others count as sewing. Kind 2 fields are derived radios and are handled before this matters.
int TypeOfKind(int kind) { return kind == 1 || kind == 4 ? 1 : 0; }

// A table with the control table's lists lent when it has none of its own.
ParamTable WithLists(int kind, const ParamTable& t) {
  // Works on a copy, so the caller's table never gains the borrowed lists. Only the sewing numbers
  // are tested, and all six members are lent together because the columns found in the lists must
  // agree with S and M.
  ParamTable v = t;
  const ParamTable* c = ControlTable(kind);
  if (v.sewNumbers.empty() && c != nullptr) {
    v.sewNumbers = c->sewNumbers;
    v.machineNumbers = c->machineNumbers;
    v.sewDefs = c->sewDefs;
    v.machineDefs = c->machineDefs;
    v.S = c->S;
    v.M = c->M;
  }
  return v;
}

// Reads one stored value in real units. The raw value -32768 means that nothing is stored and
// gives false, like an unknown number. On false `out` is left untouched, so a default set by the
// caller survives.
bool ValueOf(ParamTable& t, int number, int type, int row, double* out) {
  int16_t* value = nullptr;
  const ParamDef* def = nullptr;
  if (FindParamValue(number, type, row, t, &value, &def) < 0 || *value == -32768) return false;
  *out = ParameterValueToReal(*value, *def);
  return true;
}

// Finds the radio that enables the switch-dependent fields: parameter 16 for button sewing, the
// derived radio 1 for the buttonhole. Returns -1 when the layout has none. The layout must not be
// null.
int SwitchSlot(int kind, const TemplateFieldDef* layout) {
  for (int i = 0; i < TemplateSlotCount(kind); ++i) {
    const TemplateFieldDef& f = layout[i];
    if (f.kind == 255 || !f.radio) continue;
    if (kind == kTemplateYvk && f.number == 16 && f.kind == 0) return i;
    if (kind == kTemplateKfn && f.number == 1 && f.kind == 2) return i;
  }
  return -1;
}

// Null when the pattern is out of range or the texts have been freed. The pointer leads into the
// dialog data, so it is valid only until the texts are assigned or cleared again.
std::vector<PageText>* TextsOf(int kind, int pattern) {
  TemplateDialogData& d = DialogData(kind);
  if (pattern < 0 || static_cast<size_t>(pattern) >= d.texts.size()) return nullptr;
  return &d.texts[static_cast<size_t>(pattern)];
}

// Limits and step in one text, with three decimals or as whole numbers to match how the field
// itself is shown. A text longer than the buffer is cut, not overrun.
std::string RangeMessage(double lo, double hi, double unit, bool decimal) {
  char buffer[512];
  if (decimal)
    std::snprintf(buffer, sizeof buffer, "%s%s%.3f%s%.3f%s%.3f", TemplateMessage(sq5::kMsgParameterConditions).c_str(), TemplateMessage(sq5::kMsgMinimumLabel).c_str(), lo,
                  TemplateMessage(sq5::kMsgMaximumLabel).c_str(), hi, TemplateMessage(sq5::kMsgUnitLabel).c_str(), unit);
  else
    std::snprintf(buffer, sizeof buffer, "%s%s%d%s%d%s%d", TemplateMessage(sq5::kMsgParameterConditions).c_str(), TemplateMessage(sq5::kMsgMinimumLabel).c_str(),
                  TruncateTolerant2(lo), TemplateMessage(sq5::kMsgMaximumLabel).c_str(), TruncateTolerant2(hi), TemplateMessage(sq5::kMsgUnitLabel).c_str(),
                  TruncateTolerant2(unit));
  return buffer;
}

}  // namespace

// Any kind other than the buttonhole lands on the second entry, so the kind is not validated here.
TemplateDialogData& DialogData(int kind) { return g_dialogData[kind == kTemplateKfn ? 0 : 1]; }

// Drops the texts but keeps the settings. Until the next preparation TextsOf returns null, which
// makes the check stop with result 1 and the table build return 1.
void FreePageTexts(int kind) {
  DialogData(kind).texts.clear();
  DialogData(kind).datTexts.clear();
}

// Counts enabled shapes only. Button sewing has 13 candidates per series, and a position without a
// shape is passed over.
int ComboCount(int kind, int series) {
  int n = 0;
  if (kind == kTemplateYvk) {
    for (int k = 0; k < 13; ++k) {
      const TemplateShapeDef* d = GetYvkShapeDef(series, k, nullptr);
      if (d != nullptr && d->enabled) ++n;
    }
  } else {
    for (int i = 0; i < kKfnRows; ++i)
      if (FindKfnShapeDefByIndex(i, nullptr)->enabled) ++n;
  }
  return n;
}

// Matches on the combo position stored in the row, not on the row's index, since disabled shapes
// leave gaps between the two.
const TemplateShapeDef* ShapeForCombo(int kind, int series, int combo, const TemplateFieldDef** layout) {
  if (kind == kTemplateYvk) {
    for (int k = 0; k < 13; ++k) {
      const TemplateShapeDef* d = GetYvkShapeDef(series, k, layout);
      if (d != nullptr && d->enabled && d->combo == combo) return d;
    }
  } else if (kind == kTemplateKfn) {
    for (int i = 0; i < kKfnRows; ++i) {
      const TemplateShapeDef* d = FindKfnShapeDefByIndex(i, layout);
      if (d->enabled && d->combo == combo) return d;
    }
  }
  // The lookups above were handed `layout` for rows that did not match, so it is cleared to keep a
  // null row from coming with a layout.
  if (layout != nullptr) *layout = nullptr;
  return nullptr;
}

namespace {

// A parameter's value by number and type (0 sewing, 1 machine); false when
// there is none.
using ValueLookup = std::function<bool(int number, int type, double* value)>;

// The page texts of a layout from the values `valueOf` gives.
void FillTextsWith(int kind, std::vector<PageText>& texts, const TemplateFieldDef* layout,
                   const ValueLookup& valueOf) {
  // Every slot is reset first, so an unused slot, or the whole page when there is no layout, ends
  // with empty text and radio -1.
  const int slots = TemplateSlotCount(kind);
  texts.assign(static_cast<size_t>(slots), PageText{});
  if (layout == nullptr) return;
  const TemplateSlot& slot = ActiveSlot();
  for (int i = 0; i < slots; ++i) {
    const TemplateFieldDef& f = layout[i];
    if (f.kind == 255) continue;
    PageText& out = texts[static_cast<size_t>(i)];
    if (f.kind == 2) {
      // The buttonhole's derived radios: under-sewing and double sewing.
      double p24 = 1, p25 = 0, p27 = 0, p38 = 0;
      // The results are ignored on purpose: a parameter that is not stored keeps its default,
      // which gives no under-sewing and single sewing.
      valueOf(24, 0, &p24);
      valueOf(25, 0, &p25);
      valueOf(27, 0, &p27);
      valueOf(38, 0, &p38);
      // Radio 1 is on when either under-sewing value is not zero. The other derived radio joins
      // two parameters: 24 = 1 gives 0, 24 = 2 with 25 = 0 gives 1, and 24 = 2 with 25 = 1 gives
      // 2. BuildPendingTable does the reverse.
      if (f.number == 1) out.radio = (p27 != 0 || p38 != 0) ? 1 : 0;
      else out.radio = std::lround(p24) == 1 ? 0 : (p25 != 0 ? 2 : 1);
      continue;
    }
    double v = 0;
    // No value leaves the text empty and the radio unselected, which the check reports later if
    // the field is enabled.
    if (!valueOf(f.number, TypeOfKind(f.kind), &v)) {
      out.radio = -1;
      continue;
    }
    // Tables hold absolute tension, while the page shows the offset from the base in relative
    // mode. With a base of 100, a stored 120 is shown as 20; BuildPendingTable adds the 100 again.
    if ((f.flags & kFieldTension) && slot.relativeTension) v -= slot.tensionBase;
    if (f.radio) {
      // A value outside the choices selects none instead of a wrong button: with a limit of 3,
      // values 0 to 2 are taken and 3 gives -1.
      const int t = TruncateTolerant(v);
      out.radio = t >= 0 && t < f.limit ? t : -1;
      continue;
    }
    char buffer[32];
    if (f.flags & kFieldDecimal) std::snprintf(buffer, sizeof buffer, "%.3f", v);
    else std::snprintf(buffer, sizeof buffer, "%d", TruncateTolerant(v));
    out.text = buffer;
  }
}

// Fills the scratch texts, not the pattern's own page; PrepareTemplateTables merges them in
// afterwards. A computation made for the other model counts as no pattern.
int FillPageTextsFromDatSet(int kind) {
  TemplateDialogData& d = DialogData(kind);
  d.datTexts.clear();
  const LastDatComputation& last = g_LastDatComputation;
  const int pattern = last.kind == kind ? last.pattern : -1;
  // The standard-format table's header names the model and the pattern.
  ParamTable& t = g_TemplateState.standard;
  // Clears both name fields up to the shape number, so no old names remain when the model has no
  // record. The series name takes bytes 0 to 9 and the model name 10 to 29; a name that fills its
  // field has no terminator.
  std::fill(t.header.begin(), t.header.begin() + kHeaderShapeNumber, uint8_t{0});
  if (const MachineModelRecord* m = GetModelRecord(GetTemplateModelIndex())) {
    std::strncpy(reinterpret_cast<char*>(t.header.data()), m->seriesName, 10);
    std::strncpy(reinterpret_cast<char*>(t.header.data()) + 10, m->modelName, 20);
  }
  t.SetShapeNumber(static_cast<int16_t>(pattern));
  const TemplateFieldDef* layout = nullptr;
  const TemplateShapeDef* row = kind == kTemplateKfn ? FindKfnShapeDefByPattern(pattern, &layout)
                                                     : FindYvkShapeDefByPattern(pattern, &layout);
  // The header is already updated at this point, so it carries the pattern number even when no
  // shape row matches and the scratch texts stay empty.
  if (row == nullptr || layout == nullptr) return 1;
  const TemplateParameterSet& set = last.set;
  FillTextsWith(kind, d.datTexts, layout, [&](int number, int type, double* value) {
    return kind == kTemplateKfn ? GetKfnParameterValue(number, type, set, value)
                                : GetYvkParameterValue(number, type, set, value);
  });
  return 0;
}

}  // namespace

int FillYvkPageTextsFromDatSet() { return FillPageTextsFromDatSet(kTemplateYvk); }
int FillKfnPageTextsFromDatSet() { return FillPageTextsFromDatSet(kTemplateKfn); }

void FillPageTexts(int kind, std::vector<PageText>& texts, ParamTable& source, int row,
                   const TemplateFieldDef* layout, bool fromTemplate) {
  ParamTable table = WithLists(kind, source);
  FillTextsWith(kind, texts, layout,
                [&](int number, int type, double* value) { return ValueOf(table, number, type, row, value); });
  // This must follow the general fill, which has just derived the switch from parameters 27 and
  // 38. If 27 is not zero but the header says off, the radio goes from 1 back to 0.
  if (kind != kTemplateKfn || !fromTemplate || layout == nullptr) return;
  const int sw = SwitchSlot(kind, layout);
  if (sw >= 0 && static_cast<size_t>(sw) < texts.size())
    texts[static_cast<size_t>(sw)].radio = source.header[kHeaderUnderSewing] != 0 ? 1 : 0;
}

int PrepareTemplateTables(int kind, bool showIncomplete) {
  TemplateState& s = g_TemplateState;
  // After a preview `reentry` is set and the dialog opens again with its texts as they were typed;
  // preparing anew would replace them with defaults.
  if (s.reentry) return 0;
  ParamTable* control = ControlTable(kind);
  if (control == nullptr) return -1;
  // Nothing pending: the dialog starts from the last parameter data read.
  if (s.pendingState == 0) FillPageTextsFromDatSet(kind);
  if (!control->Has(kSecValues)) {
    // A table with no counts at all is freed and read completely. If the counts are there, only
    // the values are read and the lists already loaded are kept.
    const bool empty = control->S == 0 && control->M == 0 && control->P == 0;
    if (empty) FreeParamTable(kSecNumbers | kSecDefs | kSecValues | kSecFlags, *control);
    if (ReadControlFiles(kind, empty ? kSecCounts | kSecNumbers | kSecDefs | kSecValues : kSecValues,
                         nullptr) == -1)
      return -1;
  }
  TemplateDialogData& d = DialogData(kind);
  const int patterns = kind == kTemplateKfn ? kKfnRows : kYvkPatterns;
  // Made anew for every pattern, even when the control data turns out incomplete, so that the
  // texts can be indexed by pattern and slot.
  d.texts.assign(static_cast<size_t>(patterns), std::vector<PageText>(static_cast<size_t>(TemplateSlotCount(kind))));
  const bool rows = control->Has(kSecValues) && control->P > 0;
  const int count = kind == kTemplateKfn ? kKfnRows : kYvkPatterns;
  for (int i = 0; i < count; ++i) {
    const TemplateFieldDef* layout = nullptr;
    const TemplateShapeDef* r = kind == kTemplateKfn ? FindKfnShapeDefByIndex(i, &layout) : YvkShapeRow(i);
    if (kind == kTemplateYvk) layout = TemplateLayout(kind, r->layout);
    // The control table has one row per pattern, so the pattern number is also the row index and
    // must lie below P. Skipped shapes keep blank texts.
    if (!r->enabled || !rows || r->pattern >= control->P) continue;
    FillPageTexts(kind, d.texts[static_cast<size_t>(r->pattern)], *control, r->pattern, layout, false);
  }
  int pattern = -1;
  ParamTable* from = nullptr;
  // The pending state picks the source of the preset: 0 the last parameter data, 1 the pending
  // table, 2 the current template. Any other value leaves the pattern at -1, and the dialog opens
  // with default settings.
  if (s.pendingState == 0 && g_LastDatComputation.kind == kind) pattern = g_LastDatComputation.pattern;
  if (s.pendingState == 1) from = &s.pending;
  if (s.pendingState == 2) from = &s.current;
  if (from != nullptr) pattern = from->ShapeNumber();
  d.settings = TemplateDialogSettings{};
  const TemplateFieldDef* layout = nullptr;
  const TemplateShapeDef* r = kind == kTemplateKfn ? FindKfnShapeDefByPattern(pattern, &layout)
                                                   : FindYvkShapeDefByPattern(pattern, &layout);
  if (r != nullptr && r->enabled) {
    // Button sewing patterns 0 to 12 belong to the first series and those from 13 on to the
    // second, so pattern 12 gives series 0 and pattern 13 series 1.
    d.settings.series = kind == kTemplateYvk && r->pattern > 12 ? 1 : 0;
    d.settings.combo = r->combo;
    std::vector<PageText>& texts = d.texts[static_cast<size_t>(r->pattern)];
    // The scratch texts are empty when the parameter data had no shape row; comparing the sizes
    // keeps the loop from indexing past them.
    if (s.pendingState == 0 && layout != nullptr && d.datTexts.size() == texts.size()) {
      // Each field takes what the parameter data gave it.
      for (size_t i = 0; i < texts.size(); ++i) {
        if (layout[i].kind > 4) continue;
        const PageText& dat = d.datTexts[i];
        if (layout[i].radio || layout[i].kind == 2) {
          // Only what the parameter data really supplies replaces the control default; an
          // unselected radio or an empty text leaves it standing.
          if (dat.radio >= 0) texts[i].radio = dat.radio;
        } else if (!dat.text.empty()) {
          texts[i].text = dat.text;
        }
      }
    }
    // A template has a single row, hence row 0. It replaces the whole page, control defaults
    // included, rather than merging field by field.
    if (from != nullptr && !from->rows.empty()) FillPageTexts(kind, texts, *from, 0, layout, true);
  }
  const int result = control->S != 0 && control->M != 0 && control->P != 0 && rows ? 0 : 1;
  if (result == 1 && showIncomplete) Show(TemplateMessage(sq5::kMsgTemplateSystemFile));
  return result;
}

// Switch-dependent fields are open while the switch is not 0, so an unselected switch (-1) also
// leaves them enabled. Without a switch in the layout every field is enabled.
bool FieldEnabled(int kind, const std::vector<PageText>& texts, const TemplateFieldDef* layout, int slot) {
  const TemplateFieldDef& f = layout[slot];
  if (!f.switchDependent) return true;
  const int sw = SwitchSlot(kind, layout);
  if (sw < 0) return true;
  return texts[static_cast<size_t>(sw)].radio != 0;
}

CheckOutcome CheckTemplateValues(int kind, const TemplateShapeDef& row, bool report,
                                 std::vector<FieldState>& states) {
  CheckOutcome out;
  const TemplateFieldDef* layout = TemplateLayout(kind, row.layout);
  std::vector<PageText>* texts = TextsOf(kind, row.pattern);
  const ParamTable* control = ControlTable(kind);
  const int slots = TemplateSlotCount(kind);
  // Fields start as column -1 and state 1. When the check stops early, the slots after the
  // stopping one keep these values, so the states are fit for BuildPendingTable only if the result
  // is not 1.
  states.assign(static_cast<size_t>(slots), FieldState{});
  if (layout == nullptr || texts == nullptr || control == nullptr) {
    out.result = 1;
    return out;
  }
  const TemplateSlot& slot = ActiveSlot();
  bool missing = false, disabledInvalid = false;
  for (int i = 0; i < slots; ++i) {
    const TemplateFieldDef& f = layout[i];
    if (f.kind == 255) continue;
    FieldState& st = states[static_cast<size_t>(i)];
    // Derived radios have no column of their own. The under-sewing switch always passes with
    // column 0; the double sewing radio needs parameter 24 or 25 in the control table.
    if (f.kind == 2) {
      st.column = f.number == 1 ? 0
                                : (FindParamColumn(24, 0, *control) >= 0 || FindParamColumn(25, 0, *control) >= 0 ? 0 : -1);
    } else {
      st.column = FindParamColumn(f.number, TypeOfKind(f.kind), *control);
    }
    // These kinds are accepted without looking at their text or at the column just found; a column
    // of -1 makes the table build skip them.
    if (f.kind == 3 || f.kind == 4) {
      st.state = 0;
      continue;
    }
    // A parameter the control table does not know cannot be stored. It is noted for the closing
    // message and does not stop the check.
    if (st.column < 0) {
      st.state = 1;
      missing = true;
      continue;
    }
    const bool enabled = FieldEnabled(kind, *texts, layout, i);
    const PageText& t = (*texts)[static_cast<size_t>(i)];
    if (f.radio) {
      // Only an enabled field stops the check. A disabled one without a choice is marked 3 and
      // reported at the end, as the user cannot correct it while it is grey.
      if (t.radio < 0) {
        if (enabled) {
          st.state = 1;
          out.result = 1;
          out.slot = i;
          out.message = TemplateMessage(sq5::kMsgSelectOne);
          return out;
        }
        st.state = 3;
        disabledInvalid = true;
      } else {
        st.state = enabled ? 0 : 2;
      }
      continue;
    }
    const std::vector<ParamDef>& defs = TypeOfKind(f.kind) == 0 ? control->sewDefs : control->machineDefs;
    const ParamDef def = defs[static_cast<size_t>(st.column)];
    int r = 0;
    // Definitions hold scaled integers: a MinData of 5 with a Bairitu of 10 is a limit of 0.5. The
    // division is done in double to keep the fraction.
    double lo = def.MinData / double(def.Bairitu), hi = def.MaxData / double(def.Bairitu);
    double unit = def.Unit / double(def.Bairitu);
    // Buttonhole tension is checked against the limits of the active tension instead of the
    // control definition. The check hands back the bounds it applied in `a` and `b`, and the
    // message shows those.
    if (kind == kTemplateKfn && (f.flags & kFieldTension)) {
      ParamDef tension{0, 0, 1, 0, 1, 0};
      int lower = 0, upper = 0;
      if (GetActiveTensionLimits(&lower, &upper, nullptr) == 0) {
        tension.MinData = static_cast<int16_t>(lower);
        tension.MaxData = static_cast<int16_t>(upper);
      }
      int a = 0, b = 0;
      r = CheckRelativeParameterText(t.text.c_str(), tension, &a, &b);
      lo = a;
      hi = b;
      unit = 1;
    } else {
      r = CheckParamText(t.text.c_str(), def);
    }
    if (!enabled) {
      st.state = r == 0 ? 2 : 3;
      if (r != 0) disabledInvalid = true;
      continue;
    }
    if (r != 0) {
      st.state = 1;
      out.result = 1;
      out.slot = i;
      out.message = RangeMessage(lo, hi, unit, (f.flags & kFieldDecimal) != 0);
      return out;
    }
    st.state = 0;
    (void)slot;
  }
  if (report && disabledInvalid) Show(TemplateMessage(sq5::kMsgGreyItemsInvalid));
  if (report && missing) Show(TemplateMessage(sq5::kMsgItemsNotStored));
  // The bits 2 and 4 can occur together as 6 and never collide with 1, so callers test for 1 alone
  // to know that a field stopped the check.
  out.result = (disabledInvalid ? 2 : 0) | (missing ? 4 : 0);
  return out;
}

// Expects the states of a check that did not end with 1. Works in two passes over the layout: the
// first counts the records to size the table, the second fills them in slot order.
int BuildPendingTable(int kind, const TemplateShapeDef& row, const std::vector<FieldState>& states) {
  const TemplateFieldDef* layout = TemplateLayout(kind, row.layout);
  std::vector<PageText>* texts = TextsOf(kind, row.pattern);
  const ParamTable* control = ControlTable(kind);
  if (layout == nullptr || texts == nullptr || control == nullptr) return 1;
  TemplateState& s = g_TemplateState;
  const TemplateSlot& slot = ActiveSlot();
  ParamTable& p = s.pending;
  InitParamTable(p);
  const int slots = TemplateSlotCount(kind);
  const int col24 = FindParamColumn(24, 0, *control), col25 = FindParamColumn(25, 0, *control);
  int S = 0, M = 0;
  for (int i = 0; i < slots; ++i) {
    const TemplateFieldDef& f = layout[i];
    if (f.kind == 255 || states[static_cast<size_t>(i)].column < 0) continue;
    if (f.kind == 0 || f.kind == 3) ++S;
    if (f.kind == 1 || f.kind == 4) ++M;
    // The double sewing radio becomes up to two sewing records, one for each of parameters 24 and
    // 25 that the control table has. The under-sewing switch adds none.
    if (f.kind == 2 && f.number == 2) S += (col24 >= 0) + (col25 >= 0);
  }
  p.S = static_cast<int16_t>(S);
  p.M = static_cast<int16_t>(M);
  p.P = S > 0 ? 1 : 0;
  if (AllocParamTable(kSecNumbers | kSecDefs | kSecValues | kSecFlags, p) < 0) {
    Show(TemplateMessage(sq5::kMsgMemory));
    return -1;
  }
  const MachineModelRecord* m = GetModelRecord(GetTemplateModelIndex());
  if (m != nullptr) {
    std::strncpy(reinterpret_cast<char*>(p.header.data()), m->seriesName, 10);
    std::strncpy(reinterpret_cast<char*>(p.header.data()) + 10, m->modelName, 20);
  }
  p.SetShapeNumber(row.pattern);
  int underSewing = 1;
  if (kind == kTemplateKfn) {
    const int sw = SwitchSlot(kind, layout);
    // An unselected switch, or a layout without one, is stored as off.
    underSewing = sw >= 0 ? std::max((*texts)[static_cast<size_t>(sw)].radio, 0) : 0;
    p.header[kHeaderUnderSewing] = static_cast<uint8_t>(underSewing);
    p.header[kHeaderUnderSewing + 1] = 0;
  }
  int si = 0, mi = 0;
  for (int i = 0; i < slots; ++i) {
    const TemplateFieldDef& f = layout[i];
    const FieldState& st = states[static_cast<size_t>(i)];
    if (f.kind == 255 || st.column < 0) continue;
    const PageText& t = (*texts)[static_cast<size_t>(i)];
    const bool valid = st.state == 0 || st.state == 2;
    if (f.kind == 2) {
      if (f.number == 1 || !valid) continue;  // the switch lives in the header only
      // Reverse of the derived radio in FillTextsWith: choice 0 writes 24 = 1 and 25 = 0, choice 1
      // writes 2 and 0, choice 2 writes 2 and 1.
      const int v24 = t.radio == 0 ? 1 : 2, v25 = t.radio == 2 ? 1 : 0;
      for (auto [col, number, v] : {std::tuple{col24, 24, v24}, std::tuple{col25, 25, v25}}) {
        if (col < 0) continue;
        SetPendingParamRecord(p, si, *control, col, 0, number, v, -1);
        p.sewFlags[static_cast<size_t>(si)].mode = 1;
        ++si;
      }
      continue;
    }
    const bool sewing = f.kind == 0 || f.kind == 3;
    // Sewing and machine records are numbered separately; the reference lets the shared increment
    // at the loop's end advance the right counter.
    int& index = sewing ? si : mi;
    if (valid) {
      double value = f.radio ? t.radio : sq5::AtofC(t.text.c_str());
      // Back to absolute tension: a typed 20 with a base of 100 is stored as 120.
      if ((f.flags & kFieldTension) && slot.relativeTension) value += slot.tensionBase;
      SetPendingParamRecord(p, index, *control, st.column, sewing ? 0 : 1, f.number, value, -1);
      // A disabled field with a valid value is stored too, but only an enabled one gets mode 1.
      if (st.state == 0) (sewing ? p.sewFlags : p.machineFlags)[static_cast<size_t>(index)].mode = 1;
    } else {
      // The text of a disabled field may not be a number, so it is not parsed. The record is still
      // filled, with the shape's pattern passed in place of the -1 used for typed values.
      SetPendingParamRecord(p, index, *control, st.column, sewing ? 0 : 1, f.number, 0, row.pattern);
    }
    // Runs after the general flag setting because it overrides it: with under-sewing off, the
    // flags of 27 and 38 are replaced even if their values are valid.
    if (kind == kTemplateKfn && sewing && (f.number == 27 || f.number == 38)) {
      ParamFlag& flag = p.sewFlags[static_cast<size_t>(index)];
      if (underSewing == 0) flag = ParamFlag{0, 2};
      else flag.mode = valid ? 1 : 0;
    }
    ++index;
  }
  return 0;
}

RunOutcome RunTemplateDialog(int kind, const TemplateShapeDef& row, bool preview) {
  RunOutcome out;
  // Starts as "stays open", so every early return below keeps the dialog up; only the end of the
  // function sets 0.
  out.result = 1;
  TemplateState& s = g_TemplateState;
  std::vector<FieldState> states;
  const CheckOutcome check = CheckTemplateValues(kind, row, true, states);
  if (check.result == 1) {
    out.focusSlot = check.slot;
    const TemplateFieldDef* layout = TemplateLayout(kind, row.layout);
    if (layout != nullptr && check.slot >= 0) out.showPage = layout[check.slot].page;
    out.message = check.message;
    return out;
  }
  if (BuildPendingTable(kind, row, states) != 0) return out;
  if (g_TemplateRunBusy != 0) return out;  // a run is in progress
  // Clears the busy mark on every way out, including the error returns; a mark left standing would
  // block all later runs.
  struct Busy {
    Busy() { g_TemplateRunBusy = 1; }
    ~Busy() { g_TemplateRunBusy = 0; }
  } busy;
  std::string text;
  if (WriteToolParameterFile(s.pending, 1, TemplateParameterFileName(kind), &text) != 0) {
    out.message = text;
    return out;
  }
  // The old result has to go before the generator starts, or a run that writes nothing would be
  // judged by the previous run's file.
  if (!DeleteRunFile(TemplateResultFileName(kind))) {
    out.message = TemplateMessage(sq5::kMsgIntermediateNotDeleted);
    return out;
  }
  if (RunConsoleTool(TemplateProgramName(kind), &text) != 0) {
    out.message = text;
    return out;
  }
  const int code = CheckTemplateResult(kind, &text);
  if (code != 0) {
    out.message = text;
    if (kind == kTemplateKfn && code == 3) {
      out.focusSlot = 48;  // the knife size
      out.showPage = 3;
    } else if (kind == kTemplateKfn && code == 4) {
      out.showPage = 0;
    }
    return out;
  }
  // Set only after the result has passed, so a failed run does not make the pending table the
  // source of the next preset.
  s.pendingState = 1;
  // A preview leaves the texts in place and sets `reentry`, which makes the next preparation
  // return at once. OK commits the settings and frees the texts.
  if (preview) {
    s.dialogResult = 1;
    s.reentry = 1;
    s.runMode = 1;
  } else {
    CommitTemplateSettings(true);
    FreePageTexts(kind);
    s.dialogResult = 1;
  }
  out.result = 0;
  return out;
}

void CancelTemplateDialog(int kind) {
  TemplateState& s = g_TemplateState;
  // Falls back to the current template if there is one; otherwise -1, with which the next
  // preparation presets nothing.
  s.pendingState = s.templatePresent == 1 ? 2 : -1;
  s.dialogResult = 0;
  s.reentry = 0;
  s.runMode = 0;
  InitParamTable(s.pending);
  FreePageTexts(kind);
}

// Loads a template into its pattern's page texts only; the pending table and pending state are not
// touched. The caller selects the returned row. A pattern that is unknown or disabled gives null
// without a message.
const TemplateShapeDef* OpenTemplateFile(int kind, const std::string& path) {
  const int state = GetFileState(path);
  if (state == 0) {
    Show(TemplateMessage(sq5::kMsgFileMissing));
    return nullptr;
  }
  // A hidden file is one the user cannot reach here: "not accessible".
  if (state == 3 || state == 4) {
    Show(TemplateMessage(sq5::kMsgNoAccess));
    return nullptr;
  }
  ParamTable local;
  std::string text;
  const int flags = ReadTemplateFile(local, path, kind, 1, &text);
  // A negative result or any of the low four bits means the file was refused, and `text` says why.
  // The bits 0x10 and 0x20 are notices, after which loading goes on.
  if (flags < 0 || (flags & 0xF)) {
    Show(text);
    return nullptr;
  }
  if (flags & 0x10) Show(TemplateMessage(sq5::kMsgSystemFile));
  if (flags & 0x20) Show(TemplateMessage(sq5::kMsgTemplateRewritten));
  const TemplateFieldDef* layout = nullptr;
  const TemplateShapeDef* row = kind == kTemplateKfn ? FindKfnShapeDefByPattern(local.ShapeNumber(), &layout)
                                                     : FindYvkShapeDefByPattern(local.ShapeNumber(), &layout);
  if (row == nullptr || !row->enabled) return nullptr;
  std::vector<PageText>* texts = TextsOf(kind, row->pattern);
  if (texts != nullptr) FillPageTexts(kind, *texts, local, 0, layout, true);
  return row;
}

// Saves the typed values without a generator run. They pass the same check as a run, so a field
// that stops OK also stops saving.
int SaveTemplateFile(int kind, const TemplateShapeDef& row, const std::string& path) {
  TemplateState& s = g_TemplateState;
  std::vector<FieldState> states;
  const CheckOutcome check = CheckTemplateValues(kind, row, true, states);
  if (check.result == 1) {
    Show(check.message);
    return 1;
  }
  if (BuildPendingTable(kind, row, states) != 0) return 1;
  // The pending table only carries the data to the file here. It is emptied on every return from
  // this point, including a declined overwrite or a write error.
  struct Free {
    ParamTable& t;
    ~Free() { InitParamTable(t); }
  } release{s.pending};
  const int state = GetFileState(path);
  if (state == 2) {
    Show(TemplateMessage(sq5::kMsgReadOnlyFile));
    return 1;
  }
  if (state == 3 || state == 4) {
    Show(TemplateMessage(sq5::kMsgNoAccess));
    return 1;
  }
  // An existing file is read first, to refuse a system file and to word the question: results 1
  // and 2 ask about overwriting another machine's file, the rest about a template.
  if (state == 1) {
    ParamTable header;
    std::string text;
    const int r = ReadTemplateFile(header, path, kind, 0, &text);
    if (r > 0 && (r & 0x10)) {
      Show(TemplateMessage(sq5::kMsgSystemFile));
      return 1;
    }
    const std::string question = r == 1 || r == 2 ? TemplateConfirm(sq5::kConfirmOverwriteOtherMachineFile) : TemplateConfirm(sq5::kConfirmOverwriteTemplateFile);
    if (sq5::UserConfirm(sq5::kConfirmOwnText, question, sq5::kMbYesNo, "") != sq5::kIdYes) return 1;
  }
  // The flags section is left out of the file. Only a return of 1 is success; otherwise the stored
  // error number picks the message.
  if (WriteParamTableFile(path, kSecHeader | kSecCounts | kSecNumbers | kSecDefs | kSecValues, s.pending) == 1)
    return 0;
  switch (GetLastFileErrno()) {
    case EBADF: Show(TemplateMessage(sq5::kMsgReadOnlyFile)); break;
    case EACCES: Show(TemplateMessage(sq5::kMsgNoAccess)); break;
    case EMFILE: Show(TemplateMessage(sq5::kMsgOpenError)); break;
    case ENOSPC: Show(TemplateMessage(sq5::kMsgDiskFull)); break;
    default: Show(TemplateMessage(sq5::kMsgFileNotCreated)); break;
  }
  return 1;
}
