#include "app/edit_transaction.h"

#include <algorithm>
#include <filesystem>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/notifications.h"

namespace sq5 {

namespace {

namespace fs = std::filesystem;

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

void Remove(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
}

bool Rename(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return !error;
}

}  // namespace

EditTransaction::EditTransaction(UndoSnapshotFunction saveSnapshot)
    : saveSnapshot_(std::move(saveSnapshot)) {}

EditTransaction::~EditTransaction() {
  if (open_) Rollback();
}

bool EditTransaction::Begin(int undoMode) {
  CVRD42KDoc* doc = GetEditDoc();
  return doc != nullptr && Begin(*doc, undoMode);
}

bool EditTransaction::Begin(CVRD42KDoc& doc, int undoMode) {
  if (open_) return true;
  doc_ = &doc;
  // The copy is checked when it is needed (a rollback), not on every edit.
  copied_ = memento_.Take(doc, false);
  layer_ = ActiveUndoLayer();
  std::copy_n(g_UndoState[layer_], kUndoCounterCount, counters_);
  undoAvailable_ = g_UndoAvailable;
  redoAvailable_ = g_RedoAvailable;
  patternModified_ = g_PatternModified;
  sewingDataChanged_ = g_SewingDataChanged;
  RecordCurrentElement(*doc_, &currentKind_, &currentPosition_);
  // The step writes the slot after the current number: an older file there
  // (the start of a redo range) is set aside until the edit is decided.
  slot_ = counters_[kUndoCurrent] + 1;
  slotFileExisted_ = false;
  if (slot_ >= 0 && slot_ < kUndoSlots) {
    slotRecord_[0] = g_UndoElementKind[layer_][slot_];
    slotRecord_[1] = g_UndoElementPos[layer_][slot_];
    slotRecord_[2] = g_UndoSewingChanged[layer_][slot_];
    slotPath_ = UndoSnapshotPath(slot_, layer_);
    keptPath_ = slotPath_.substr(0, slotPath_.size() - 4) + "k.tmp";
    slotFileExisted_ = IsFile(slotPath_) && Rename(slotPath_, keptPath_);
  } else {
    slot_ = -1;
  }
  open_ = true;
  if (saveSnapshot_) saveSnapshot_(undoMode);
  return true;
}

void EditTransaction::ForgetKeptSnapshot() {
  if (slotFileExisted_) Remove(keptPath_);
  slotFileExisted_ = false;
}

void EditTransaction::Commit() {
  if (!open_) return;
  open_ = false;
  ForgetKeptSnapshot();
}

void EditTransaction::Rollback() {
  if (!open_) return;
  open_ = false;
  const bool changed = !copied_ || !memento_.Matches(*doc_);
  if (changed && (!copied_ || !memento_.ReadsBack())) {
    // No copy that could put the document back: the edit stays with its
    // undo step, so that Undo takes it back.
    ForgetKeptSnapshot();
    return;
  }
  // The undo history: counters, flags, the slot's bookkeeping and file.
  std::copy_n(counters_, kUndoCounterCount, g_UndoState[layer_]);
  g_UndoAvailable = undoAvailable_;
  g_RedoAvailable = redoAvailable_;
  if (slot_ >= 0) {
    g_UndoElementKind[layer_][slot_] = slotRecord_[0];
    g_UndoElementPos[layer_][slot_] = slotRecord_[1];
    g_UndoSewingChanged[layer_][slot_] = slotRecord_[2];
    if (slotFileExisted_) {
      if (!Rename(keptPath_, slotPath_)) Remove(keptPath_);
    } else {
      Remove(slotPath_);
    }
    slotFileExisted_ = false;
  }
  // The document and the settings; the window only when the document
  // really changed (its elements are then new objects).
  if (changed) {
    memento_.Restore(*doc_, true);
    ShowRestoredPattern(*doc_, kUndoRestoreExtra, currentKind_, currentPosition_);
  } else {
    memento_.RestoreSettings();
  }
  g_PatternModified = patternModified_;
  g_SewingDataChanged = sewingDataChanged_;
  if (changed) Publish(Notice::PatternRestored, kRestoreFinished, kUndoRestoreExtra);
  EnableUndo(g_UndoAvailable);
  EnableRedo(g_RedoAvailable);
}

}  // namespace sq5
