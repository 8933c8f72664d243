/*
 * Holds the state of a template run and gives range-checked access to the single values in its
 * parameter tables. SelectTemplateContext fills one of two slots with model, kind, unit and
 * tension base; the unit and tension functions read whichever slot the context names, so a context
 * must be selected before they are called. New values wait in the pending table until
 * CommitTemplateSettings moves them into the current one. Values are int16 numbers scaled by the
 * Bairitu of their definition. The setters look up the column, scale the input, cut it to the step
 * and then store, clamp or refuse it.
 */
#include "templates/template_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "machinedata/device_files.h"
#include "platform/c_number.h"
#include "platform/message_box.h"
#include "app/user_host.h"
#include "platform/paths.h"
#include "platform/state_reset.h"
#include "templates/tool_run.h"

TemplateState g_TemplateState;
TemplateFiles g_TemplateFiles;

namespace {
// The run folder must go before g_TemplateFiles is replaced, because its path is kept there in
// runFolder. Assigning a fresh value, not making a new object, keeps the references
// g_TemplateRunBusy and g_TemplateRequest valid.
const sq5::StateReset kTemplateReset("templates/template", sq5::kStateOrderTemplates, [] {
  g_TemplateState = TemplateState{};
  RemoveTemplateRunFolder();
  g_TemplateFiles = TemplateFiles{};
});
}  // namespace

namespace {

// These four lists are indexed by model kind; the empty entry 0 stands for kTemplateNone.
const char* const kParameterFiles[] = {"", "Kfn2630_prm.bin", "Yvk514_prm.bin"};
const char* const kResultFiles[] = {"", "Kfn2630_outdt.bin", "Yvk514_outdt.bin"};
const char* const kControlFiles[] = {"", "Kfn2630_ctl.bin", "Yvk514_ctl.bin"};
const char* const kPrograms[] = {"", "kfn_make", "Yvk_make"};

bool ValidKind(int kind) { return kind == kTemplateKfn || kind == kTemplateYvk; }

// Leaves the three parameter tables and previewStitchCount alone; callers deal with the tables
// themselves.
void ClearFlags(TemplateState& s) {
  s.context = 0;
  for (TemplateSlot& slot : s.templateSlots) slot = TemplateSlot{};
  s.templatePresent = 0;
  s.pendingState = -1;
  s.dialogResult = 0;
  s.reentry = 0;
  s.runMode = 0;
  s.documentOrigin = 0;
  s.askBeforeReplace = 1;
}

int KindOfModel(int modelIndex) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  if (m == nullptr) return kTemplateNone;
  if (m->modelCode == 101) return kTemplateKfn;
  if (m->modelCode == 201) return kTemplateYvk;
  return kTemplateNone;
}

void ShowText(const std::string& text) { sq5::UserMessage(sq5::kMsgOwnText, text, ""); }

std::string MessageWithName(int message, const char* name) {
  return TemplateMessage(message) + " ( " + name + " )";
}

}  // namespace

std::string TemplateMessage(int n) {
  // A std::string must not be built from a null pointer, hence the empty string for a missing
  // text.
  const char* t = GetMessageText(n);
  return t != nullptr ? t : "";
}

std::string TemplateConfirm(int n) {
  const char* t = GetConfirmText(n);
  return t != nullptr ? t : "";
}

const char* TemplateParameterFileName(int kind) { return ValidKind(kind) ? kParameterFiles[kind] : ""; }
const char* TemplateResultFileName(int kind) { return ValidKind(kind) ? kResultFiles[kind] : ""; }
const char* TemplateControlFileName(int kind) { return ValidKind(kind) ? kControlFiles[kind] : ""; }
const char* TemplateProgramName(int kind) { return ValidKind(kind) ? kPrograms[kind] : ""; }
ParamTable* ControlTable(int kind) {
  // The array has no entry for kTemplateNone, so kind 1 is element 0. Other kinds give null, which
  // a caller must check before dereferencing.
  return ValidKind(kind) ? &g_TemplateFiles.control[kind - 1] : nullptr;
}

int InitTemplateState() {
  g_TemplateState = TemplateState{};
  ClearFlags(g_TemplateState);
  // A folder that is already set is kept; only an empty one is filled in.
  if (g_TemplateFiles.programFolder.empty()) g_TemplateFiles.programFolder = sq5::ModelMasterFolder();
  return 0;
}

int ResetTemplateData() {
  // A preview of a medium keeps the template as it is.
  if (g_PreviewHasPrev != 0 || g_PreviewHasNext != 0) return 0;
  TemplateState& s = g_TemplateState;
  FreeParamTable(kSecNumbers | kSecDefs | kSecValues, s.current);
  InitParamTable(s.pending);
  InitParamTable(s.standard);
  // FindParamColumn searches no further than S and M, so zero counts make every look-up in the
  // emptied table fail.
  s.current.S = s.current.M = s.current.P = 0;
  s.current.header = {};
  ClearFlags(s);
  return 0;
}

int SelectTemplateContext(int request) {
  TemplateState& s = g_TemplateState;
  // Requests 1 and 3 work on the model in use, the others on the target model.
  const int modelIndex = request == 1 || request == 3 ? g_ModelIndex : g_TargetModelIndex;
  const int kind = KindOfModel(modelIndex);
  if (kind == kTemplateNone) {
    s.templateSlots[0].kind = kTemplateNone;
    s.dialogResult = 0;
    return 0;
  }
  // Only request 1 writes the main slot. The others fill the second slot, so the main one survives
  // until CommitTemplateSettings copies over it.
  TemplateSlot& slot = request == 1 ? s.templateSlots[0] : s.templateSlots[1];
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  if (request == 1) {
    s.context = 1;
    slot.tensionBase = g_ActiveTensionBase;
  } else if (request == 2) {
    s.context = 2;
    // Here the base is the default of the target model; the other requests take the active tension
    // base now in force.
    slot.tensionBase = m->activeTensionDefault;
  } else {
    s.context = 3;
    slot.tensionBase = g_ActiveTensionBase;
  }
  slot.relativeTension = g_Active1Mode != 0 ? 1 : 0;
  slot.modelIndex = modelIndex;
  slot.kind = kind;
  // In millimetres: 40 result units are 1 mm for a buttonhole and 2 mm for button sewing.
  slot.resultUnit = kind == kTemplateKfn ? 0.025 : 0.05;
  s.dialogResult = 0;
  return 1;
}

// The pointer leads into g_TemplateState, so a later selection, commit or reset changes what it
// shows. Null means that no context is selected.
const TemplateSlot* CurrentTemplateSlot() {
  const TemplateState& s = g_TemplateState;
  if (s.context == 1) return &s.templateSlots[0];
  if (s.context == 2 || s.context == 3) return &s.templateSlots[1];
  return nullptr;
}

int GetTemplateModelIndex() {
  const TemplateSlot* slot = CurrentTemplateSlot();
  return slot != nullptr ? slot->modelIndex : -2;
}

double GetResultUnit() {
  const TemplateSlot* slot = CurrentTemplateSlot();
  return slot != nullptr ? slot->resultUnit : 0.0;
}

void CommitTemplateSettings(bool /*freePageTexts*/) {
  TemplateState& s = g_TemplateState;
  // With nothing pending (-1) or a run only prepared (0) there is nothing to take over. State 2
  // passes, so a repeated commit just sets the flags again and leaves the tables alone.
  if (s.pendingState != 1 && s.pendingState != 2) return;
  if (s.pendingState == 1) {
    s.current = std::move(s.pending);
    // The flags tell which pending values were changed or overridden; they are dropped once the
    // values become current.
    FreeParamTable(kSecFlags, s.current);
    // After the move the contents of pending are unspecified, so it is set up afresh before anyone
    // reads it.
    InitParamTable(s.pending);
    // The slot must follow its table: the second slot's model becomes the main one, and from here
    // on CurrentTemplateSlot returns the main slot.
    if (s.context != 1) {
      s.templateSlots[0] = s.templateSlots[1];
      s.context = 1;
    }
  }
  s.templatePresent = 1;
  s.pendingState = 2;
  s.dialogResult = 0;
  s.reentry = 0;
  s.runMode = 0;
  g_SewingDataChanged = 0;
}

// Drops the pending table in state 1 and the standard table in any other state. The current table
// is not touched, and run mode 0 makes TableInUse return it again.
void DiscardPendingTemplate() {
  TemplateState& s = g_TemplateState;
  if (s.pendingState == 1) InitParamTable(s.pending);
  else InitParamTable(s.standard);
  s.dialogResult = 0;
  s.reentry = 0;
  s.runMode = 0;
}

ParamTable& TableInUse() {
  TemplateState& s = g_TemplateState;
  if (s.runMode == 1) return s.pending;
  if (s.runMode == 2) return s.standard;
  return s.current;
}

// Control files ---------------------------------------------------------------------

int ReadControlFiles(int which, int mask, int* failedFile) {
  for (int kind = 1; kind <= 2; ++kind) {
    if (which != 0 && which != kind) continue;
    ParamTable& t = *ControlTable(kind);
    const std::string path = g_TemplateFiles.programFolder + "/" + TemplateControlFileName(kind);
    const int r = ReadParamTableFile(path, mask, t);
    // 1 is success. The first other code ends the loop, so with which 0 a failure of kind 1 leaves
    // kind 2 unread.
    if (r == 1) continue;
    if (failedFile != nullptr) *failedFile = kind;
    if (r == -10 || r == -4) ShowText(MessageWithName(sq5::kMsgOpenError, TemplateControlFileName(kind)));
    else if (r == -2) ShowText(MessageWithName(sq5::kMsgFileFormat, TemplateControlFileName(kind)));
    else if (r == -1) ShowText(TemplateMessage(sq5::kMsgMemory));
    return r;
  }
  return 1;
}

int LoadControlFiles() {
  InitParamTable(g_TemplateFiles.control[0]);
  InitParamTable(g_TemplateFiles.control[1]);
  if (g_TemplateFiles.programFolder.empty()) g_TemplateFiles.programFolder = sq5::ModelMasterFolder();
  int failed = 0;
  // Each file on its own: a damaged buttonhole file does not keep the
  // button-sewing file from loading.
  const int a = ReadControlFiles(1, kSecCounts | kSecNumbers | kSecDefs, &failed);
  const int b = ReadControlFiles(2, kSecCounts | kSecNumbers | kSecDefs, &failed);
  // Only lack of memory is reported to the caller; for other failures the result is still 0.
  return a == -1 || b == -1 ? -1 : 0;
}

void FreeControlTableSections(int which, int mask) {
  for (int kind = 1; kind <= 2; ++kind)
    if (which == 0 || which == kind) FreeParamTable(mask, *ControlTable(kind));
}

// Parameter values -----------------------------------------------------------------

int16_t FindParamColumn(int number, int type, const ParamTable& t) {
  // Types 0 and 3 mean the sewing list, 1 and 4 the machine list; any other type finds nothing.
  const std::vector<int16_t>* list = nullptr;
  if (type == 0 || type == 3) list = &t.sewNumbers;
  else if (type == 1 || type == 4) list = &t.machineNumbers;
  else return -1;
  // The count and the list can differ in length, so the smaller one bounds the search. If a number
  // occurs twice, the first column wins.
  const int n = std::min<int>(static_cast<int>(list->size()), type == 0 || type == 3 ? t.S : t.M);
  for (int i = 0; i < n; ++i)
    if ((*list)[i] == number) return static_cast<int16_t>(i);
  return -1;
}

// Sewing values have one row per pattern of the table, machine values a single list, so row is
// ignored for machine types. Definition and value are both bounds-checked before use. The returned
// pointers hold only until the table's vectors are resized or replaced.
int16_t FindParamValue(int number, int type, int row, ParamTable& t, int16_t** value,
                       const ParamDef** def) {
  const int16_t col = FindParamColumn(number, type, t);
  if (col < 0) return -1;
  const bool sewing = type == 0 || type == 3;
  const std::vector<ParamDef>& defs = sewing ? t.sewDefs : t.machineDefs;
  if (static_cast<size_t>(col) >= defs.size()) return -1;
  if (sewing) {
    if (row < 0 || static_cast<size_t>(row) >= t.rows.size() ||
        static_cast<size_t>(col) >= t.rows[row].size())
      return -1;
    if (value != nullptr) *value = &t.rows[row][col];
  } else {
    if (static_cast<size_t>(col) >= t.machineValues.size()) return -1;
    if (value != nullptr) *value = &t.machineValues[col];
  }
  if (def != nullptr) *def = &defs[col];
  return col;
}

int16_t GetParameterRange(int number, int type, int row, ParamTable& t, double* lo, double* hi) {
  const ParamDef* def = nullptr;
  const int16_t col = FindParamValue(number, type, row, t, nullptr, &def);
  if (col < 0) return -1;
  // A scale of 0 counts as 1 to avoid dividing by zero. With scale 10, bounds of 5 and 400 come
  // back as 0.5 and 40. On failure lo and hi stay unset.
  const double b = def->Bairitu != 0 ? def->Bairitu : 1;
  *lo = def->MinData / b;
  *hi = def->MaxData / b;
  return col;
}

// Prepares a value for rounding but does not cut it: the caller still has to truncate. 2.5 gives
// 3.000001 and so 3, -2.5 gives -3.000001 and so -3, and 2.4 gives 2.900001 and so 2.
double RoundHalfAwayTolerant(double x) {
  if (x > 0) return x + 0.5 + 1e-6;
  if (x < 0) return x - 0.5 - 1e-6;
  return 0;
}

double ParameterValueToReal(int16_t value, const ParamDef& def) {
  return value / static_cast<double>(def.Bairitu != 0 ? def.Bairitu : 1);
}

int ParameterValueToInt(int16_t value, const ParamDef& def) {
  return TruncateTolerant(ParameterValueToReal(value, def));
}

int RoundToStep(double x, int16_t step, int16_t* out) {
  if (step <= 0) step = 1;
  double m = std::fabs(x) / step;
  // Cuts towards zero to a multiple of the step and does not round to the nearest: -17 at step 5
  // gives 3.4, then 3, then -15. The 1e-6 saves values just short of a multiple, so 14.9999999
  // still gives 15.
  m = std::trunc(m + 1e-6) * step;
  const double v = x < 0 ? -m : x > 0 ? m : 0;
  if (v > 32767 || v < -32768) {
    *out = v > 0 ? 32767 : -32768;
    return 1;
  }
  *out = static_cast<int16_t>(v);
  return 0;
}

namespace {

// Modes 0 and 1 refuse a value out of range, modes 2 and 3 clamp it; modes 1 and 3 write to the
// flag's override and leave the table value as it is. With a range of 5 to 400, step 5 and raw
// 450, mode 2 stores 400 and returns 0, while mode 0 stores nothing and also returns 0.
int StoreParameter(int number, int type, int row, int enabled, int mode, double raw, ParamTable& t) {
  if (enabled == 0) return 2;
  int16_t* value = nullptr;
  const ParamDef* def = nullptr;
  const int16_t col = FindParamValue(number, type, row, t, &value, &def);
  if (col < 0) return 0;
  int16_t n = 0;
  int c = RoundToStep(raw, def->Unit, &n);
  if (c == 0 && (n < def->MinData || n > def->MaxData)) {
    c = 1;
    if (mode == 2 || mode == 3) n = n < def->MinData ? def->MinData : def->MaxData;
    else return 0;
  }
  // RoundToStep has already reported such a value with c 1, which skips the test above. It has
  // saturated n at the int16 limit, so the bound of the definition is put in its place.
  if (raw > 32767 || raw < -32768) {
    if (mode == 0 || mode == 1) return 0;
    n = raw > 0 ? def->MaxData : def->MinData;
    c = 1;
  }
  // A clamped value that happens to equal the stored one does not count as "nothing to do": c is 1
  // then, and the result stays 0.
  if (n == *value && c == 0) return 2;
  const bool sewing = type == 0 || type == 3;
  std::vector<ParamFlag>& flags = sewing ? t.sewFlags : t.machineFlags;
  ParamFlag* flag = static_cast<size_t>(col) < flags.size() ? &flags[col] : nullptr;
  // Without a flag entry for the column there is no place for an override, and the value itself is
  // written.
  if ((mode == 1 || mode == 3) && flag != nullptr) {
    flag->override = n;
    flag->mode = 2;
  } else {
    *value = n;
    if (flag != nullptr) flag->mode = 1;
  }
  return c == 0 ? 1 : 0;
}

}  // namespace

int SetParameterFromReal(int number, int type, int row, int enabled, int mode, double x,
                         int factor, ParamTable& t) {
  if (enabled == 0) return 2;
  const ParamDef* def = nullptr;
  if (FindParamValue(number, type, row, t, nullptr, &def) < 0) return 0;
  // The setter works in table units: 1.5 with factor 1 and scale 10 is passed on as 15.
  return StoreParameter(number, type, row, enabled, mode, x * factor * def->Bairitu, t);
}

int SetParameterFromInt(int number, int type, int row, int enabled, int mode, int16_t v,
                        ParamTable& t) {
  if (enabled == 0) return 2;
  const ParamDef* def = nullptr;
  if (FindParamValue(number, type, row, t, nullptr, &def) < 0) return 0;
  // The product is a double, so 4000 at scale 10 arrives as 40000 and meets the overflow test
  // instead of wrapping.
  return StoreParameter(number, type, row, enabled, mode, static_cast<double>(v) * def->Bairitu, t);
}

// Fills one column of a table being built: number, definition and value. The counts S and M of the
// target are not changed, yet FindParamColumn is bounded by them, so they must cover the position
// before the column can be found.
void SetPendingParamRecord(ParamTable& target, int position, const ParamTable& source,
                           int sourceColumn, int type, int number, double x, int row) {
  const bool sewing = type == 0 || type == 3;
  std::vector<int16_t>& numbers = sewing ? target.sewNumbers : target.machineNumbers;
  std::vector<ParamDef>& defs = sewing ? target.sewDefs : target.machineDefs;
  if (position < 0) return;
  if (static_cast<size_t>(position) >= numbers.size()) numbers.resize(position + 1, 0);
  if (static_cast<size_t>(position) >= defs.size()) defs.resize(position + 1);
  numbers[position] = static_cast<int16_t>(number);
  const std::vector<ParamDef>& sdefs = sewing ? source.sewDefs : source.machineDefs;
  if (sourceColumn >= 0 && static_cast<size_t>(sourceColumn) < sdefs.size())
    defs[position] = sdefs[sourceColumn];
  // This value remains when the source has no such row or column.
  int16_t v = -32768;
  if (row < 0) {
    // A negative row means that the value comes from x. It is scaled with the definition just
    // copied, so the copy has to come first.
    v = static_cast<int16_t>(TruncateTolerant(x * defs[position].Bairitu));
  } else if (sewing) {
    if (static_cast<size_t>(row) < source.rows.size() && sourceColumn >= 0 &&
        static_cast<size_t>(sourceColumn) < source.rows[row].size())
      v = source.rows[row][sourceColumn];
  } else if (sourceColumn >= 0 && static_cast<size_t>(sourceColumn) < source.machineValues.size()) {
    v = source.machineValues[sourceColumn];
  }
  if (sewing) {
    // The target gets a single sewing row, whichever source row was read.
    if (target.rows.empty()) target.rows.assign(1, {});
    if (static_cast<size_t>(position) >= target.rows[0].size()) target.rows[0].resize(position + 1, 0);
    target.rows[0][position] = v;
  } else {
    if (static_cast<size_t>(position) >= target.machineValues.size())
      target.machineValues.resize(position + 1, 0);
    target.machineValues[position] = v;
  }
}

namespace {

// A typed value times `scale`, truncated, against the bounds `lo` and `hi`
// (themselves allowed) and, when `unit` is above 1, its multiples: 0, or 1
// not a number, 2 out of range, 3 not whole or not a multiple.
int CheckScaledText(const char* text, int scale, int lo, int hi, int unit) {
  if (text == nullptr) return 1;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '\0' || !ParseDecimalText(text, static_cast<int>(std::strlen(text)))) return 1;
  double v = sq5::AtofC(text) * scale;
  // Decimal input is rarely exact in binary: 2.3 times 100 is 229.99999999999997. The nudge lifts
  // it just over 230, so the remainder below is about 1e-11 and passes as whole.
  v += v >= 0 ? 1e-11 : -1e-11;
  if (std::fabs(std::fmod(v, 1.0)) > 1e-10) return 3;
  if (v > 32767 || v < -32768) return 2;
  const int n = TruncateTolerant(v);
  if (n < lo || n > hi) return 2;
  if (unit > 1 && n % unit != 0) return 3;
  return 0;
}

}  // namespace

int CheckParamText(const char* text, const ParamDef& def) {
  return CheckScaledText(text, def.Bairitu, def.MinData, def.MaxData, def.Unit);
}

int CheckRelativeParameterText(const char* text, const ParamDef& def, int* lower, int* upper) {
  const TemplateSlot* slot = CurrentTemplateSlot();
  int lo = def.MinData, hi = def.MaxData;
  // Relative input is an offset from the base, so the bounds shift with it: 0 to 200 at base 120
  // becomes -120 to 80. The shifted bounds are handed out even when the text turns out invalid.
  if (slot != nullptr && slot->relativeTension) {
    lo -= slot->tensionBase;
    hi -= slot->tensionBase;
  }
  if (lower != nullptr) *lower = lo;
  if (upper != nullptr) *upper = hi;
  // As CheckParamText, at scale 1 and with no unit.
  return CheckScaledText(text, 1, lo, hi, 1);
}

int GetActiveTensionLimits(int* lower, int* upper, int* present) {
  const MachineModelRecord* m = GetModelRecord(GetTemplateModelIndex());
  // The outputs are not written in this case, so callers must look at the result first.
  if (m == nullptr) return 1;
  *lower = m->activeTensionMin;
  *upper = m->activeTensionMax;
  if (present != nullptr) *present = 1;
  return 0;
}

// Both limits are allowed. The value is compared unscaled, unlike in ClampActiveTensionValue.
int IsWithinActiveTensionLimits(int modelIndex, int value) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  return m != nullptr && m->activeTensionMin <= value && value <= m->activeTensionMax ? 1 : 0;
}

int ClampActiveTensionValue(int16_t* value, const ParamDef& def, bool store) {
  int lower = 0, upper = 0;
  if (GetActiveTensionLimits(&lower, &upper, nullptr) != 0) return -1;
  // In 32 bits: the limit times the scale may exceed the int16 range.
  const int32_t lo = static_cast<int32_t>(lower) * def.Bairitu;
  const int32_t hi = static_cast<int32_t>(upper) * def.Bairitu;
  const int32_t v = *value;
  // With limits 0 to 200 and scale 10, a value of 2100 becomes 2000 when store is set; without
  // store it is only reported as outside.
  if (v >= lo && v <= hi) return 0;
  if (store) *value = static_cast<int16_t>(std::clamp<int32_t>(v < lo ? lo : hi, -32768, 32767));
  return 1;
}
