/*
 * Keeps a pattern's active tension within what a machine model allows. The fixed walking order
 * matters because a kind-15 value stays in force across chains and elements until the next one.
 * The checks only read, while the clamps rewrite command values inside an edit transaction and
 * mark the pattern modified. The range functions solve the same sums for the reference or
 * increment, and the update and step functions keep those results in globals and publish a
 * corrected increment.
 */
#include "app/model_limits.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/edit_transaction.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/undo.h"

namespace sq5 {

namespace {

constexpr int kIncrementLimit = 100;

// The fallback is static, so the returned reference stays valid after the call.
const MachineModelRecord& Model(int index) {
  static const MachineModelRecord kNone{};
  const MachineModelRecord* record = GetModelRecord(index);
  return record != nullptr ? *record : kNone;
}

bool HasSewing(const CVRD42KDoc* doc) { return doc != nullptr && !doc->sewingList.IsEmpty(); }

// Calls fn(command) for every command of a chain; a chain never holds more
// commands than the document, which bounds a damaged (circular) chain.
template <class Fn>
void WalkChain(CMachine* head, ptrdiff_t guard, Fn& fn) {
  // The next pointer is read after fn returns, so fn may change a command but must not delete it.
  for (CMachine* c = head; c != nullptr && guard > 0; c = c->next, --guard) fn(c);
}

// Every command in pattern order.
template <class Fn>
void ForEachCommand(const CVRD42KDoc& doc, Fn fn) {
  const ptrdiff_t guard = doc.commandList.GetCount() + 1;
  for (CMachine* command : doc.commandList) {
    // The pattern-level chain starts at a command with neither owner nor predecessor; only the
    // first such head is walked.
    if (command->owner == nullptr && command->prev == nullptr) {
      WalkChain(command, guard, fn);
      break;
    }
  }
  std::vector<std::pair<int32_t, CMachine*>> chains;
  for (const CSewing* element : doc.sewingList) {
    // The two arrays are paired by position; if their lengths differ, the surplus entries are
    // ignored.
    const size_t n = std::min(element->chainHeads.size(), element->chainNeedleIndexes.size());
    chains.clear();
    for (size_t k = 0; k < n; ++k)
      chains.emplace_back(element->chainNeedleIndexes[k], element->chainHeads[k]);
    // Compares needle indexes alone and sorts stably, so chains on the same needle keep their
    // stored order.
    std::stable_sort(chains.begin(), chains.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& chain : chains) WalkChain(chain.second, guard, fn);
  }
}

// Both limits are themselves allowed. The total is 64-bit so that callers can add several 32-bit
// values without overflow.
bool Outside(const MachineModelRecord& model, long long total) {
  return total < model.activeTensionMin || total > model.activeTensionMax;
}

// A clamp is one edit (app/edit_transaction.h) with the undo snapshot of
// the edited layer.
UndoSnapshotFunction ClampSnapshot() {
  return [](int mode) { return ::SaveUndoSnapshot(mode); };
}

int FinishClamp(bool changed) {
  if (!changed) return 3;
  g_EditChangeFlags |= 8;
  g_PatternModified = 1;
  return 0;
}

}  // namespace

}  // namespace sq5

using sq5::ForEachCommand;
using sq5::HasSewing;
using sq5::Model;
using sq5::Outside;

// In a range of 0 to 200, reference 150 and value 60 total 210, which gives 0. Without kind-15
// commands the result is 3, as the reference alone is not tested.
int CheckActiveTensionFits(int index, int reference) {
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  const MachineModelRecord& model = Model(index);
  bool fits = true;
  ForEachCommand(*doc, [&](CMachine* c) {
    if (c->kind == kCmdActiveTension && Outside(model, (long long)reference + c->parameter1))
      fits = false;
  });
  return fits ? 3 : 0;
}

int ClampActiveTensionCommands(int index, int reference) {
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  sq5::EditTransaction edit(sq5::ClampSnapshot());
  // A transaction that does not begin gives 3, the same code as nothing to change, and no command
  // has been touched.
  if (!edit.Begin()) return 3;
  const MachineModelRecord& model = Model(index);
  bool changed = false;
  ForEachCommand(*doc, [&](CMachine* c) {
    if (c->kind != kCmdActiveTension) return;
    const long long total = (long long)reference + c->parameter1;
    int32_t value = c->parameter1;
    // Solves for the value that lands on the limit: in a range of 0 to 200 with reference 150, a
    // value of 60 becomes 50 and -170 becomes -150.
    if (total < model.activeTensionMin) value = model.activeTensionMin - reference;
    else if (total > model.activeTensionMax) value = model.activeTensionMax - reference;
    if (value != c->parameter1) {
      c->parameter1 = value;
      changed = true;
    }
  });
  edit.Commit();
  return sq5::FinishClamp(changed);
}

namespace {

// Walks the commands keeping the last kind-15 value and calls
// fn(command, last15) at every kind-26 command.
template <class Fn>
void ForEachTension2(const CVRD42KDoc& doc, Fn fn) {
  // Starts at 0, so a kind-26 command met before any kind-15 counts from the reference alone. It
  // is not reset between chains or elements.
  int32_t last15 = 0;
  ForEachCommand(doc, [&](CMachine* c) {
    if (c->kind == kCmdActiveTension) last15 = c->parameter1;
    else if (c->kind == kCmdActiveTension2) fn(c, last15);
  });
}

}  // namespace

int CheckActiveTension2Fits(int index, int increment) {
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  const MachineModelRecord& model = Model(index);
  bool fits = true;
  ForEachTension2(*doc, [&](CMachine* c, int32_t last15) {
    const long long total =
        (long long)last15 + c->parameter1 + g_ActiveTensionBase + increment;
    if (Outside(model, total)) fits = false;
  });
  return fits ? 3 : 0;
}

int ClampActiveTension2Commands(int index, int increment) {
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  sq5::EditTransaction edit(sq5::ClampSnapshot());
  if (!edit.Begin()) return 3;
  const MachineModelRecord& model = Model(index);
  bool changed = false;
  ForEachTension2(*doc, [&](CMachine* c, int32_t last15) {
    // Holds everything but the command's own value, so limit minus base is the value to store. In
    // a range of 0 to 200, base 210 and value 0 become -10; the kind-15 values stay as they are.
    const long long base = (long long)last15 + g_ActiveTensionBase + increment;
    const long long total = base + c->parameter1;
    long long value = c->parameter1;
    if (total < model.activeTensionMin) value = model.activeTensionMin - base;
    else if (total > model.activeTensionMax) value = model.activeTensionMax - base;
    if (value != c->parameter1) {
      c->parameter1 = static_cast<int32_t>(value);
      changed = true;
    }
  });
  edit.Commit();
  return sq5::FinishClamp(changed);
}

int ActiveTensionAt(const CVRD42KDoc* doc, const CMachine* command, const CSewing* element, int needle,
                    int* value) {
  *value = g_ActiveTensionBase;
  if (!HasSewing(doc)) return 1;
  const ptrdiff_t guard = doc->commandList.GetCount() + 1;
  int32_t last15 = 0;
  auto note = [&](const CMachine* c) {
    if (c->kind == kCmdActiveTension) last15 = c->parameter1;
  };
  auto done = [&](int code) {
    *value = g_ActiveTensionBase + last15;
    return code;
  };
  for (CMachine* head : doc->commandList) {
    if (head->owner != nullptr || head->prev != nullptr) continue;
    ptrdiff_t left = guard;
    for (const CMachine* c = head; c != nullptr && left > 0; c = c->next, --left) {
      // Noted before the comparison, so the value of the sought command itself counts.
      note(c);
      if (c == command) return done(2);
    }
    break;
  }
  std::vector<std::pair<int32_t, CMachine*>> chains;
  for (const CSewing* e : doc->sewingList) {
    const size_t n = std::min(e->chainHeads.size(), e->chainNeedleIndexes.size());
    chains.clear();
    for (size_t k = 0; k < n; ++k) chains.emplace_back(e->chainNeedleIndexes[k], e->chainHeads[k]);
    std::stable_sort(chains.begin(), chains.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A given command takes precedence: the element and needle matter only without one.
    const bool here = command == nullptr && e == element;
    for (const auto& [index, chainHead] : chains) {
      // Ascending order lets the first chain at or past the needle end the search. With chains at
      // 2, 5 and 9, needle 5 applies only the chain at 2, while needle 10 applies all three and
      // returns 6.
      if (here && index >= needle) return done(5);
      ptrdiff_t left = guard;
      for (const CMachine* c = chainHead; c != nullptr && left > 0; c = c->next, --left) {
        note(c);
        if (c == command) return done(4);
      }
    }
    if (here) return done(6);
  }
  return done(command == nullptr && element == nullptr ? 3 : 0);
}

int GetActiveTensionRange(int index, int* min, int* max) {
  const MachineModelRecord& model = Model(index);
  *min = model.activeTensionMin;
  *max = model.activeTensionMax;
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  // These starting values do no harm even if every command lies beyond them, since only a negative
  // low and a positive high are used below.
  int lo = 999, hi = -999;
  bool any = false;
  ForEachCommand(*doc, [&](CMachine* c) {
    if (c->kind != kCmdActiveTension) return;
    any = true;
    lo = std::min<int>(lo, c->parameter1);
    hi = std::max<int>(hi, c->parameter1);
  });
  if (!any) return 2;
  // A negative value raises the lower limit and a positive one lowers the upper, so the reference
  // alone stays in range too. A model range of 0 to 200 with values -30 and 50 gives 30 to 150.
  if (lo < 0) *min = model.activeTensionMin - lo;
  if (hi > 0) *max = model.activeTensionMax - hi;
  return 0;
}

int GetPresserHeightRange(int index, int* min, int* max) {
  const MachineModelRecord& model = Model(index);
  // t1 is the lowest total and t2 the highest, both without the increment. In a range of 0 to 200,
  // totals of 120 to 150 give -120 to 50, and -120 is then cut to -100.
  const auto fromTotals = [&](long long t1, long long t2) {
    *min = static_cast<int>(std::max<long long>(-sq5::kIncrementLimit, model.activeTensionMin - t1));
    *max = static_cast<int>(std::min<long long>(sq5::kIncrementLimit, model.activeTensionMax - t2));
  };
  const long long reference = g_ActiveTensionBase;
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) {
    fromTotals(reference, reference);
    return 1;
  }
  int32_t last15 = 0, last26 = 0;
  long long t1 = 0, t2 = 0;
  bool any = false;
  ForEachCommand(*doc, [&](CMachine* c) {
    if (c->kind == kCmdActiveTension) last15 = c->parameter1;
    else if (c->kind == kCmdActiveTension2) last26 = c->parameter1;
    // Taken at commands of every kind, so the reference alone counts when another command precedes
    // the first tension value.
    const long long total = (long long)last15 + last26 + reference;
    t1 = any ? std::min(t1, total) : total;
    t2 = any ? std::max(t2, total) : total;
    any = true;
  });
  if (!any) {
    fromTotals(reference, reference);
    return 2;
  }
  fromTotals(t1, t2);
  return 0;
}

// The return code can be ignored because both outputs are set on every path.
void UpdateActiveTensionLimits(int index) {
  int min = 0, max = 0;
  GetActiveTensionRange(index, &min, &max);
  g_ActiveTensionBaseMin = min;
  g_ActiveTensionBaseMax = max;
}

void UpdateActiveTension2Limits(int index) {
  int min = 0, max = 0;
  GetPresserHeightRange(index, &min, &max);
  g_ActiveTension2BaseMin = min;
  g_ActiveTension2BaseMax = max;
}

void StepActiveTensionIncrement(int index) {
  UpdateActiveTension2Limits(index);
  int value = g_ActiveTension2Base;
  // Limits first (they may cross when the totals span more than the
  // model's range: the maximum then wins), then the increment's own range.
  if (value < g_ActiveTension2BaseMin) value = g_ActiveTension2BaseMin;
  // Separate tests cope with crossed limits, which std::clamp does not accept. With limits 40 and
  // 20, a value of 30 rises to 40 and then drops to 20.
  if (value > g_ActiveTension2BaseMax) value = g_ActiveTension2BaseMax;
  // Takes effect when the maximum is below -100: a highest total of 350 against a model limit of
  // 200 gives -150, and the value becomes -100.
  value = std::clamp(value, -sq5::kIncrementLimit, sq5::kIncrementLimit);
  if (value == g_ActiveTension2Base) return;
  // Stored before publishing, because handlers run inside the call and may read the global.
  g_ActiveTension2Base = value;
  ShowActiveTensionIncrement(value);
}

void ShowActiveTensionReference(int value) {
  sq5::Publish(sq5::Notice::ModelChanged, sq5::kTensionReferenceShown, value);
}

void ShowActiveTensionIncrement(int value) {
  sq5::Publish(sq5::Notice::ModelChanged, sq5::kTensionIncrementShown, value);
}
