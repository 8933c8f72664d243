/*
 * Keeps the presser-increment values and one common reference compatible: each value plus the
 * reference should lie in 0 to 255. Two functions read the command list to test a reference or
 * derive its range, and one rewrites the values within an undo transaction. For all three, a null
 * document counts as a pattern without sewing.
 */
#include "view/presser_increments.h"

#include <algorithm>
#include <cstdio>

#include "app/document.h"
#include "app/edit_transaction.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "view/editor_context.h"
#include "view/tool_host.h"

namespace {

constexpr int kPresserMax = 255;

bool HasSewing(const CVRD42KDoc* doc) { return doc != nullptr && !doc->sewingList.IsEmpty(); }

}  // namespace

int CanShiftPresserIncrements(int reference) {
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  for (const CMachine* c : doc->commandList) {
    if (c->kind != kCmdPresserIncrement) continue;
    // Added as long long because the sum of two int values can exceed the int range.
    const long long total = (long long)c->parameter1 + reference;
    if (total < 0 || total > kPresserMax) return 0;
  }
  return 1;
}

int ShiftPresserIncrements(int reference) {
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  sq5::EditTransaction edit(
      [](int mode) { return sq5::Editor().undo().SaveUndoSnapshot(mode); });
  if (!edit.Begin()) return 3;
  bool changed = false;
  for (CMachine* c : doc->commandList) {
    if (c->kind != kCmdPresserIncrement) continue;
    const long long total = std::clamp<long long>((long long)c->parameter1 + reference, 0, kPresserMax);
    // The sum is limited, then the reference taken off again: with reference 30, a value of 240
    // sums to 270, is cut to 255 and stored as 225.
    const int32_t value = static_cast<int32_t>(total - reference);
    if (value == c->parameter1) continue;
    c->parameter1 = value;
    changed = true;
  }
  edit.Commit();
  if (!changed) return 3;
  g_EditChangeFlags |= 8;
  g_PatternModified = 1;
  return 0;
}

int GetPresserIncrementRange(int* min, int* max) {
  *min = 0;
  *max = kPresserMax;
  const CVRD42KDoc* doc = GetEditDoc();
  if (!HasSewing(doc)) return 1;
  int lo = 0, hi = 0;
  bool any = false;
  for (const CMachine* c : doc->commandList) {
    if (c->kind != kCmdPresserIncrement) continue;
    lo = any ? std::min<int>(lo, c->parameter1) : c->parameter1;
    hi = any ? std::max<int>(hi, c->parameter1) : c->parameter1;
    any = true;
  }
  if (!any) return 2;
  // Values -20 and 40 give 20 to 215. Values -100 and 200 give 100 and 55; a minimum above the
  // maximum means that no reference fits.
  if (lo < 0) *min = -lo;
  if (hi > 0) *max = kPresserMax - hi;
  return 0;
}

void ShowPresserIncrementValue(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  sq5::HostSetBarField(kFieldPresserReference, text);
}

// A result of 0 can be a valid 0 or a rejected value.
int ValidatePresserIncrement(int value, int show) {
  if (value < 0) {
    if (show) sq5::HostMessage(sq5::kMsgPresserReferenceNotSet);
    return 0;
  }
  if (value > kPresserMax) {
    if (show) sq5::HostMessage(sq5::kMsgPresserReferenceRange);
    return 0;
  }
  return value;
}
