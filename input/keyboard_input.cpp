/*
 * Converts typed millimetre values to pattern units and edits the table of input points with them.
 * The table is shared with the view's tools: input point i lies in entry i + 1 of g_InputPoints,
 * entry 0 is kept apart, and a screen position goes with each entry and must be moved along with
 * it. Insertion and correction run their checks before the first write, so a refused edit leaves
 * the table as it was. The notice handlers keep the coordinate mode per layer and clear the
 * keyboard switches on an editor reset.
 */
#include "input/keyboard_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "app/current_setting_block.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/text_checks.h"
#include "app/editor_globals.h"
#include "app/notifications.h"
#include "editing/editing_state.h"
#include "editing/sewing_creation.h"
#include "kernel/rounding.h"
#include "view/finders.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "platform/state_reset.h"

namespace sq5 {

KeyboardInputState g_KeyboardInputState;

void ResetKeyboardInputState() {
  g_KeyboardInputState = KeyboardInputState{};
  g_KeyboardPickedIndex = -1;
}

namespace {
const StateReset kKeyboardInputReset("input/keyboard", kStateOrderInput, [] { ResetKeyboardInputState(); });
}  // namespace

namespace {

// The keyboard module's shares of the layer switch and of the editor reset:
// notices that follow the view's own share (app/layers.h,
// app/settings_hooks.h). Each chain call subscribes anew, so the share runs
// after those of the modules chained before it.
struct KeyboardChains {
  Subscription layerSwitch;
  Subscription editorReset;
  std::function<void()> closeMoveDialog;
};
KeyboardChains& Chains() {
  static KeyboardChains chains;
  return chains;
}

}  // namespace

void ChainKeyboardStateIntoEditorReset(std::function<void()> closeMoveDialog) {
  KeyboardChains& c = Chains();
  c.closeMoveDialog = std::move(closeMoveDialog);
  // A repeated call only exchanges the dialog hook. The handler fetches the hook through Chains()
  // when it runs, so the new one takes effect without a second subscription.
  if (c.editorReset.Active()) return;
  // The editor reset with the keyboard switches added: no picked row, the
  // add/move dialog's switch at its start value (off) and the dialog closed.
  c.editorReset = Subscribe(Notice::StateReset, [](const Notification& n) {
    if (n.part != kEditingStateReset) return;
    g_KeyboardPickedIndex = -1;
    g_KeyboardMoveDialogOn = 0;
    if (Chains().closeMoveDialog) Chains().closeMoveDialog();
  });
}

void ChainKeyboardModeIntoLayerSwitch() {
  // The layer's coordinate mode stored and restored after the view's share.
  Chains().layerSwitch = Subscribe(Notice::LayerSwitched, [](const Notification& n) {
    const int layer = n.value;
    // The layer number indexes the stored modes below, so other values must be turned away first.
    if (layer != 0 && layer != 1) return;
    if (n.part == kLayerStateStored) g_KeyboardInputState.layerCoordMode[layer] = g_KeyboardCoordMode;
    if (n.part == kLayerStateRestored) g_KeyboardCoordMode = g_KeyboardInputState.layerCoordMode[layer];
  });
}

namespace {

constexpr int kEditLimit = 2000000;

// g_Resolution is micrometres per unit: 10 gives 100 units per mm. Zero or less counts as 1, which
// avoids a division by zero.
double UnitsPerMm() { return 1000.0 / static_cast<double>(g_Resolution > 0 ? g_Resolution : 1); }

bool ModelAllowsSamePoints() {
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  // Without a model record, equal neighbouring points are refused.
  return model != nullptr && model->samePointAllowed != 0;
}

}  // namespace

int GetKeyboardInputKind() { return sq5::CurrentTool().KeyboardInputKind(); }

int IsKeyboardInputBlocked(int source) {
  return sq5::CurrentTool().TakesKeyboardInput(source) ? 0 : 1;
}

int ConvertMmToUnits(double mm) { return RoundHalfAway(UnitsPerMm() * mm); }

int ConvertMmToScreen(double mm) { return RoundHalfAway(UnitsPerMm() * mm * g_Zoom); }

std::string TrimBlanks(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

namespace {

// 0 valid, kMsgRealNumber not a number, kMsgThreeDecimals too many decimals.
int CheckNumberText(const std::string& text, bool onlyNumberCharacters) {
  if (onlyNumberCharacters &&
      text.find_first_not_of("0123456789+-.") != std::string::npos)
    return kMsgRealNumber;
  if (ParseDecimalText(text.c_str(), static_cast<int>(text.size())) == 0) return kMsgRealNumber;
  const size_t point = text.find('.');
  // Counts the characters behind the point, not the value's precision: 1.234 passes, 1.2345 and
  // also 1.2500 are refused.
  if (point != std::string::npos && text.size() - point - 1 > 3) return kMsgThreeDecimals;
  return 0;
}

}  // namespace

CoordCheckResult CheckTypedCoordinate(const std::string& typed, double base) {
  CoordCheckResult result;
  const std::string text = TrimBlanks(typed);
  if (text.empty()) return result;
  const int bad = CheckNumberText(text, true);
  if (bad == 235) {
    result.check = CoordCheck::kNotNumber;
    return result;
  }
  if (bad == 234) {
    result.check = CoordCheck::kTooManyDecimals;
    return result;
  }
  // The base is in millimetres and is added before the conversion, so range and grid are checked
  // on the resulting position, not on the typed number.
  const double v = std::strtod(text.c_str(), nullptr) + base;
  const int u = RoundHalfAway(UnitsPerMm() * v);
  if (std::abs(static_cast<long long>(u)) > kEditLimit) {
    result.check = CoordCheck::kOutOfRange;
    return result;
  }
  const double w = static_cast<double>(g_Resolution) / 1000.0 * u;
  char a[64], b[64];
  std::snprintf(a, sizeof a, "%.3f", v);
  std::snprintf(b, sizeof b, "%.3f", w);
  result.value = v;
  result.gridValue = w;
  // Comparing the texts at three decimals ignores floating-point noise. At resolution 50, 1.25 mm
  // is 25 units and valid; 1.23 mm is 24.6 units, rounds to 25 and comes back as 1.250, so it is
  // off the grid. Both values are returned in either case.
  result.check = std::string(a) == b ? CoordCheck::kValid : CoordCheck::kOffGrid;
  return result;
}

bool ConvertTypedValue(const std::string& typed, double offset, int* units, int* message) {
  *message = 0;
  const std::string text = TrimBlanks(typed);
  // Returning false with message 0 tells the caller that nothing was typed, as opposed to a wrong
  // entry.
  if (text.empty()) return false;
  const int bad = CheckNumberText(text, false);
  if (bad != 0) {
    *message = bad;
    return false;
  }
  // Unlike the base of CheckTypedCoordinate, the offset is in pattern units and is added after the
  // conversion.
  const double f = std::strtod(text.c_str(), nullptr) * 1000.0 /
                       static_cast<double>(g_Resolution > 0 ? g_Resolution : 1) + offset;
  // Tested before rounding so that a huge value never reaches the conversion to int; the negated
  // form also refuses a NaN. The margin of 1 leaves the exact decision to the check after
  // rounding.
  if (!(std::fabs(f) <= kEditLimit + 1.0)) {
    *message = kMsgBeyondSystemEditSize;
    return false;
  }
  const int g = RoundHalfAway(f);
  // 2000000.4 rounds to the limit and is accepted; 2000000.6 passed the first check but rounds to
  // 2000001 and is refused here.
  if (std::abs(static_cast<long long>(g)) > kEditLimit) {
    *message = kMsgBeyondSystemEditSize;
    return false;
  }
  *units = g;
  return true;
}

int PageStartFor(int index, int size) {
  if (size < 10 || index < 5) return 0;
  // Puts the row fifth on a page of ten, but never starts beyond the last full page. With 30 rows,
  // index 12 starts at 8 and index 28 at 20 instead of 24.
  return std::max(0, std::min(index - 4, size - 10));
}

int PageFirstRow(int button, int first, int size) {
  switch (button) {
    case kPageFirst: return 0;
    case kPageBack10: return std::max(0, first - 10);
    case kPageBack1: return std::max(0, first - 1);
    case kPageOn1: return size > 10 ? std::min(first + 1, size - 10) : 0;
    // The start stops at the last full page: with 25 rows, going on from 12 gives 15, not 22. Ten
    // rows or fewer always start at 0.
    case kPageOn10: return size > 10 ? std::min(first + 10, size - 10) : 0;
    case kPageLast: return std::max(0, size - 10);
    default: return first;
  }
}

namespace {

IntPoint Units(double xMm, double yMm) { return {ConvertMmToUnits(xMm), ConvertMmToUnits(yMm)}; }
IntPoint Screen(double xMm, double yMm) { return {ConvertMmToScreen(xMm), ConvertMmToScreen(yMm)}; }

bool PointSewing() { return g_ToolState == kStateSewing && g_SubTool == kSubPointSewing; }
bool NeedleAdd() { return g_ToolState == kStateNeedlePoint && g_SubTool == kSubAddNeedlePoint; }

// Checks a new point p against the neighbours a and b (null: none).
PointEdit CheckNeighbours(IntPoint p, const IntPoint* a, const IntPoint* b, bool stepCheck,
                          bool sameCheck) {
  // Both neighbours are checked for step length before either is checked for equality, so a step
  // that is too long is the error reported first.
  for (const IntPoint* n : {a, b}) {
    if (n == nullptr) continue;
    if (stepCheck && IsStepTooLong(n->x, n->y, p.x, p.y) != 0) return PointEdit::kStepTooLong;
  }
  if (sameCheck && !ModelAllowsSamePoints())
    for (const IntPoint* n : {a, b})
      if (n != nullptr && n->x == p.x && n->y == p.y) return PointEdit::kSameAsNeighbour;
  return PointEdit::kDone;
}

bool InRange(IntPoint p) { return std::abs(p.x) <= kEditLimit && std::abs(p.y) <= kEditLimit; }

}  // namespace

PointEdit InsertInputPoint(int q, double xMm, double yMm) {
  const int count = g_InputPointCount;
  // q equal to the count appends behind the last point.
  if (q < 0 || q > count) return PointEdit::kOutOfRange;
  // The tables hold 512 input points: a further one is refused, not
  // written past the end.
  if (count >= kMaxInputPoints) return PointEdit::kTableFull;
  const IntPoint p = Units(xMm, yMm);
  if (!InRange(p)) return PointEdit::kOutOfRange;
  const bool beforeFirst = PointSewing() && q == 0 && g_AddNeedlePointAfter != 1;
  const IntPoint* before = nullptr;
  const IntPoint* after = nullptr;
  if (beforeFirst) {
    before = &g_InputPoints[1];
    after = &g_InputPoints[1];
    if (count == 0) before = after = nullptr;
  } else {
    if (q >= 1) before = &g_InputPoints[q];       // input point q - 1
    if (q < count) after = &g_InputPoints[q + 1];  // input point q
  }
  // Equal neighbours are checked in every tool, the step length only in point sewing.
  const PointEdit check = CheckNeighbours(p, before, after, PointSewing(), true);
  if (check != PointEdit::kDone) return check;
  ToolInput in = SharedToolInput();
  // Runs from the end so that each entry is copied before it is overwritten. With three points and
  // q = 1, entry 3 goes to 4 and 2 to 3, which frees entry 2 for the new point.
  for (int e = count; e >= q + 1; --e) {
    g_InputPoints[e + 1] = g_InputPoints[e];
    SetInputPointScreen(in, e + 1, InputPointScreenOr0(in, e));
  }
  g_InputPoints[q + 1] = p;
  SetInputPointScreen(in, q + 1, Screen(xMm, yMm));
  ++g_InputPointCount;
  return PointEdit::kDone;
}

PointEdit CorrectInputPoint(int t, double xMm, double yMm) {
  const int count = g_InputPointCount;
  if (t < 0 || t >= count) return PointEdit::kOutOfRange;
  const IntPoint p = Units(xMm, yMm);
  if (!InRange(p)) return PointEdit::kOutOfRange;
  const bool addKind = GetKeyboardInputKind() == kKindAddPoints;
  const IntPoint* before = nullptr;
  const IntPoint* after = nullptr;
  // The corrected point lies in entry t + 1, so its neighbours are entries t and t + 2. For the
  // first point, entry 0 counts as a neighbour only when points are being added to a picked one.
  if (t >= 1 || addKind) before = &g_InputPoints[t];  // entry 0: the picked point
  if (t + 1 < count) after = &g_InputPoints[t + 2];
  const bool stepCheck = (PointSewing() && count > 1) || NeedleAdd();
  const PointEdit check = CheckNeighbours(p, before, after, stepCheck, count > 1 || addKind);
  if (check != PointEdit::kDone) return check;
  g_InputPoints[t + 1] = p;
  ToolInput in = SharedToolInput();
  SetInputPointScreen(in, t + 1, Screen(xMm, yMm));
  return PointEdit::kDone;
}

bool DeleteInputPoint(int t) {
  const int count = g_InputPointCount;
  if (t < 0 || t >= count) return false;
  ToolInput in = SharedToolInput();
  // Runs upwards, the reverse of the insertion, for the same reason. Deleting the first of three
  // points copies entry 2 to 1 and 3 to 2; entry 3 keeps its old content but lies beyond the new
  // count.
  for (int e = t + 1; e < count; ++e) {
    g_InputPoints[e] = g_InputPoints[e + 1];
    SetInputPointScreen(in, e, InputPointScreenOr0(in, e + 1));
  }
  --g_InputPointCount;
  return true;
}

}  // namespace sq5
