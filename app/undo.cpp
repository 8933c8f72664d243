/*
 * Keeps undo and redo as numbered snapshot files, with a set of counters for each layer saying
 * which file comes next. SaveUndoSnapshot passes a mode to Save, which advances the counters,
 * writes the document and records the current element under the new number, or to Restore, which
 * loads a file, has that element made current again and only then moves the counters. The extra
 * modes have a file and record of their own and touch the counters only on failure.
 */
#include "app/undo.h"

#include <cstdio>
#include <filesystem>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/notifications.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "app/user_host.h"
#include "kernel/rounding.h"
#include "platform/path_helpers.h"
#include "app/pattern_header.h"
#include "app/settings.h"

namespace sq5 {

namespace {

void Message(int n) { UserMessage(n, GetMessageText(n)); }

int32_t* Counters() { return g_UndoState[ActiveUndoLayer()]; }

// 1-based position of pos in list; 1 when it is not there.
template <class T>
int PositionNumber(const CTypedPtrList<T>& list, POSITION pos) {
  int n = 1;
  for (POSITION p = list.GetHeadPosition(); p != nullptr; ++n) {
    if (p == pos) return n;
    list.GetNext(p);
  }
  return 1;
}

// Turns a recorded 1-based position back into a node: position 3 asks for index 2. For sewing
// elements the recorded -1 gives null, meaning none is current.
POSITION ElementAt(const CVRD42KDoc& doc, int kind, int position) {
  if (kind == 1) return doc.shapeList.FindIndex(position - 1);
  if (kind == 2) return position < 0 ? nullptr : doc.sewingList.FindIndex(position - 1);
  if (kind == 3) return doc.pointShapeList.FindIndex(position - 1);
  return nullptr;
}

// Limit check of a mode-0 save: true when the save may go on.
bool PassLimit(int32_t* s) {
  // Below 9987 a save passes silently; from 9987 to 9997 it passes with a message or a pending
  // mark; from 9998 it is refused, after the same message or mark.
  const int current = s[kUndoCurrent];
  if (current < kUndoWarnFrom) return true;
  if (Provided<UndoEditorProvider>().LimitMessageHeldBack()) {
    s[kUndoPending] = 1;
    g_UndoLimitReached[ActiveUndoLayer()] = 1;
  } else {
    s[kUndoPending] = 0;
    Message(kMsgUndoLimit);
  }
  // Numbers past the limit (reached through saves without the check) are
  // refused as well: the bookkeeping has no slot beyond it.
  return current < kUndoLimit;
}

// Counter step of a save (modes 0 and 3): the new snapshot number, or -1.
int StepForSave(int mode) {
  int32_t* s = Counters();
  if (mode == kUndoSave && !PassLimit(s)) return -1;
  // This bound also holds for mode 3, because the number indexes the element records. No number
  // has moved yet, so a refused save keeps the redo range.
  if (s[kUndoCurrent] + 1 >= kUndoSlots) return -1;
  s[kUndoCurrent] += 1;
  s[kUndoSteps] += 1;
  s[kUndoNewest] = s[kUndoCurrent];
  s[kUndoRedoNumber] = -1;
  s[kUndoRedoSteps] = -1;
  g_RedoAvailable = 0;
  EnableRedo(0);
  s[kUndoCopy] = s[kUndoCurrent];
  return s[kUndoCurrent];
}

// Runs after the redo file is loaded. With current 0, steps 0, redo number 2 and one redo step, it
// leaves current and copy at 1 and no redo step, so Redo is greyed.
int StepForRedo() {
  int32_t* s = Counters();
  s[kUndoCurrent] += 1;
  s[kUndoSteps] += 1;
  s[kUndoRedoSteps] -= 1;
  s[kUndoRedoNumber] += 1;
  // The next undo reads the copy: it follows the current number here as it
  // does after a save, so an undo after a redo goes back one step.
  s[kUndoCopy] = s[kUndoCurrent];
  g_RedoAvailable = s[kUndoRedoSteps] > 0 ? 1 : 0;
  EnableRedo(g_RedoAvailable);
  return s[kUndoCurrent];
}

int StepForUndo() {
  int32_t* s = Counters();
  g_RedoAvailable = 1;
  RefreshRedo(0);
  // Steps 0 means the oldest snapshot was just loaded. With newest 2 and copy 0, redo gets 2 steps
  // starting at number 1; the redo number must be taken before copy becomes -1.
  if (s[kUndoSteps] == 0) {
    s[kUndoRedoSteps] = s[kUndoNewest];
    s[kUndoRedoNumber] = s[kUndoCopy] + 1;
    s[kUndoCurrent] = s[kUndoCopy] = s[kUndoSteps] = -1;
    return -1;
  }
  // With newest 2, copy 1 and steps 1, one redo step results (2 - 1), starting at number 2. Copy
  // holds the number just loaded until it is overwritten last, so the order matters.
  const int stepsBefore = s[kUndoSteps];
  s[kUndoSteps] -= 1;
  s[kUndoCurrent] -= 1;
  s[kUndoRedoSteps] = s[kUndoNewest] - stepsBefore;
  s[kUndoRedoNumber] = s[kUndoCopy] + 1;
  EnableRedo(1);
  s[kUndoCopy] = s[kUndoCurrent];
  return s[kUndoCurrent];
}

int Save(int mode) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  int number = 0;
  if (mode != kUndoSaveExtra) {
    number = StepForSave(mode);
    if (number < 0) return -1;
  }
  const int layer = ActiveUndoLayer();
  const std::string path =
      mode == kUndoSaveExtra ? ExtraSnapshotPath() : UndoSnapshotPath(number, layer);
  const PatternHeader header = doc->header;
  const uint8_t version = doc->version;
  doc->CopySettingsToHeader();
  Provided<UndoEditorProvider>().SettingsToDocument(doc);
  // Saving writes a temporary file and renames it: a failure leaves the
  // document as it was, the edit goes ahead, only its undo step is lost.
  if (doc->OnSaveDocument(path.c_str()) == 0) {
    doc->header = header;
    doc->version = version;
    Message(kMsgUndoFailed);
    // Clears the layer's earlier undo and redo steps as well, even when only the extra snapshot
    // failed. The result is still the number, not -1.
    ResetUndoAndRedo();
    return number;
  }
  int32_t kind = 0, position = 0;
  RecordCurrentElement(*doc, &kind, &position);
  const int32_t changed = g_SewingDataChanged;
  if (mode == kUndoSaveExtra) {
    g_UndoExtraRecord[0] = kind;
    g_UndoExtraRecord[1] = position;
    g_UndoExtraRecord[2] = changed;
  } else {
    g_UndoAvailable = 1;
    g_UndoElementKind[layer][number] = kind;
    g_UndoElementPos[layer][number] = position;
    g_UndoSewingChanged[layer][number] = changed;
  }
  EnableUndo(g_UndoAvailable);
  return number;
}

void SnapshotMissing() {
  g_UndoAvailable = 0;
  int32_t* s = Counters();
  for (int i = 0; i < kUndoPending; ++i) s[i] = -1;
  // The data menus and the Edit menu follow the pattern left.
  const CVRD42KDoc* doc = GetEditDoc();
  const bool empty = doc == nullptr || (doc->shapeList.IsEmpty() && doc->sewingList.IsEmpty() &&
                                        doc->pointShapeList.IsEmpty());
  PublishDocumentData(empty ? 1 : 0);
  PublishEditMenuMode(2);
  Message(kMsgUndoFileMissing);
}

int Restore(int mode) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  const int layer = ActiveUndoLayer();
  int number = -1;
  // The counters move only after the load, so number names both the file and its element record
  // until then, and a failed load does not step them.
  if (mode == kUndoUndo) number = Counters()[kUndoCopy];
  if (mode == kUndoRedo) {
    number = Counters()[kUndoRedoNumber];
    g_UndoAvailable = 1;
  }
  const bool extra = mode == kUndoRestoreExtra;
  std::error_code error;
  const std::string path = extra ? ExtraSnapshotPath() : UndoSnapshotPath(number, layer);
  // The range is tested first, so a number of -1 never leads to a file lookup. With the error_code
  // argument a failed lookup gives false instead of throwing.
  if ((!extra && (number < 0 || number >= kUndoSlots)) ||
      !std::filesystem::is_regular_file(path, error)) {
    SnapshotMissing();
    return -1;
  }
  // A damaged snapshot is read on its own first, so that the pattern being
  // edited stays as it is when the file is refused.
  {
    CSUBDoc probe;
    if (probe.OnOpenDocument(path.c_str()) == 0) {
      UserMessage(kMsgOwnText, probe.LastFailure());
      return -1;
    }
  }
  doc->OnNewDocument();
  doc->OnOpenDocument(path.c_str());
  g_PatternOrigin = doc->header.patternOrigin;
  g_TotalStitchCount = doc->header.totalStitchCount;
  g_DocCommandHead = doc->header.docCommandHead;
  ShowRestoredPattern(*doc, mode,
                      extra ? g_UndoExtraRecord[0] : g_UndoElementKind[layer][number],
                      extra ? g_UndoExtraRecord[1] : g_UndoElementPos[layer][number]);
  // Set after the loaded and refresh notices, so it overrides whatever their receivers did to the
  // flag.
  g_SewingDataChanged = extra ? g_UndoExtraRecord[2] : g_UndoSewingChanged[layer][number];
  int result = 0;
  if (!extra) {
    result = mode == kUndoUndo ? StepForUndo() : StepForRedo();
    if (result == -1) g_UndoAvailable = 0;
  }
  Publish(Notice::PatternRestored, kRestoreFinished, mode);
  EnableUndo(g_UndoAvailable);
  return result;
}

}  // namespace

void RecordCurrentElement(const CVRD42KDoc& doc, int32_t* kind, int32_t* position) {
  // These values stand when the provider writes nothing, as the placeholder does: kind 0 and
  // position 1.
  int k = 0;
  POSITION pos = nullptr;
  Provided<UndoEditorProvider>().CurrentElement(&k, &pos);
  *kind = k;
  *position = 1;
  if (k == 1) *position = PositionNumber(doc.shapeList, pos);
  if (k == 2) *position = pos == nullptr ? -1 : PositionNumber(doc.sewingList, pos);
  if (k == 3) *position = PositionNumber(doc.pointShapeList, pos);
}

void ShowRestoredPattern(const CVRD42KDoc& doc, int mode, int32_t kind, int32_t position) {
  Publish(Notice::PatternRestored, kRestoreLoaded, mode);
  if (kind >= 1 && kind <= 3)
    Provided<UndoEditorProvider>().MakeCurrent(kind, ElementAt(doc, kind, position));
  Publish(Notice::PatternRestored, kRestoreRefresh, mode);
}

std::string UndoSnapshotPath(int number, int layerIndex) {
  char name[64];
  // Fixed widths keep the parts apart: instance 7, number 12 and layer 1 give /Undo00700121.tmp.
  std::snprintf(name, sizeof name, "/Undo%.3d%.4d%.1d.tmp", g_InstanceNumber % 1000, number,
                layerIndex);
  return std::string(g_WorkFolder) + name;
}

std::string ExtraSnapshotPath() {
  char name[64];
  std::snprintf(name, sizeof name, "/Undo_Etc%.3d.tmp", g_InstanceNumber % 1000);
  return std::string(g_WorkFolder) + name;
}

int ActiveUndoLayer() { return g_ActiveLayer == 2 ? 1 : 0; }

int UndoAtNewestStep() {
  const int32_t* s = g_UndoState[ActiveUndoLayer()];
  // After three saves from a reset state both are 2. After a reset both are -1, which also gives
  // 1.
  return s[kUndoNewest] == s[kUndoSteps] ? 1 : 0;
}

}  // namespace sq5

int SaveUndoSnapshot(int mode) {
  using namespace sq5;
  switch (mode) {
    case kUndoSave:
    case kUndoSaveNoLimit:
    case kUndoSaveExtra:
      return Save(mode);
    case kUndoUndo:
    case kUndoRedo:
    case kUndoRestoreExtra:
      return Restore(mode);
    default:
      return 0;
  }
}

void EnableUndo(int enable) {
  sq5::Publish(sq5::Notice::UndoStateChanged, sq5::kUndoCommand, enable != 0 ? 1 : 0);
}

void EnableRedo(int enable) {
  sq5::Publish(sq5::Notice::UndoStateChanged, sq5::kRedoCommand, enable != 0 ? 1 : 0);
}

void RefreshUndo() {
  if (g_UndoAvailable != 0) {
    EnableUndo(1);
    return;
  }
  EnableUndo(0);
  int32_t* s = g_UndoState[sq5::ActiveUndoLayer()];
  // From -1 the next save gets number 0 and steps 0.
  s[sq5::kUndoCurrent] = s[sq5::kUndoCopy] = s[sq5::kUndoSteps] = -1;
}

void RefreshRedo(int reset) {
  if (g_RedoAvailable != 0) {
    EnableRedo(1);
    return;
  }
  EnableRedo(0);
  if (reset == 0) return;
  int32_t* s = g_UndoState[sq5::ActiveUndoLayer()];
  s[sq5::kUndoNewest] = s[sq5::kUndoRedoNumber] = s[sq5::kUndoRedoSteps] = -1;
}

void ResetUndoAndRedo() {
  // Each flag is cleared before its refresh call, which resets counters only when the flag is 0.
  // Together the calls set six counters to -1 and leave the pending mark alone.
  g_UndoAvailable = 0;
  RefreshUndo();
  g_RedoAvailable = 0;
  RefreshRedo(1);
}
