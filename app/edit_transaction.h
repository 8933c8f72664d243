// An edit of the pattern as one transaction over the undo snapshots: the
// one way editing code changes the document.
//
//   sq5::EditTransaction edit;
//   if (!edit.Begin()) return failure;   // nothing stored, nothing changed
//   ... change the edit document ...
//   if (refused) return failure;         // the destructor rolls back
//   edit.Commit();                       // the snapshot is the undo step
//
// Begin keeps the way back in memory (the edit document, the pattern
// settings, the modified flags, the active layer's undo counters and
// bookkeeping, and the snapshot file the new step will replace), then stores
// the undo snapshot as every edit does. Commit keeps the edit and its undo
// step. Rollback (or leaving the scope without Commit) puts all of it back:
// a failed or refused edit leaves the document and the undo history as they
// were. When the document did change, the window is brought back in line as
// after an undo (UndoEditorProvider); an edit that changed nothing of the
// document leaves the window alone.
//
// At the undo limit the snapshot is refused and the edit still goes ahead
// without an undo step, as it does outside a transaction. A document whose
// copy cannot be stored or read back (out of memory, or a pattern that no
// longer reads) is not rolled back: the edit then keeps its undo step, so
// that Undo takes it back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/editor_globals.h"
#include "app/pattern_memento.h"
#include "app/undo.h"

class CVRD42KDoc;

namespace sq5 {

// How a transaction stores its undo snapshot (SaveUndoSnapshot, or the
// snapshot service of the caller's context); the argument is the mode.
using UndoSnapshotFunction = std::function<int(int mode)>;

class EditTransaction {
 public:
  explicit EditTransaction(UndoSnapshotFunction saveSnapshot = SaveUndoSnapshot);
  ~EditTransaction();
  EditTransaction(const EditTransaction&) = delete;
  EditTransaction& operator=(const EditTransaction&) = delete;

  // Begins the edit of the edit document with an undo snapshot of mode
  // (kUndoSave, or kUndoSaveNoLimit). False when there is no edit
  // document: then nothing was stored and the edit must not go ahead.
  bool Begin(int undoMode = kUndoSave);
  // The same for an edit of doc (the edit document, or a document the
  // caller edits in its place); the snapshot is still the edit document's.
  bool Begin(CVRD42KDoc& doc, int undoMode = kUndoSave);
  // Keeps the edit and its undo step.
  void Commit();
  // Puts the document and the undo history back as they were at Begin.
  void Rollback();
  // Begun and neither committed nor rolled back.
  bool Open() const { return open_; }

 private:
  void ForgetKeptSnapshot();

  UndoSnapshotFunction saveSnapshot_;
  bool open_ = false;
  CVRD42KDoc* doc_ = nullptr;
  PatternMemento memento_;
  bool copied_ = false;
  int layer_ = 0;
  int32_t counters_[kUndoCounterCount]{};
  int undoAvailable_ = 0;
  int redoAvailable_ = 0;
  int patternModified_ = 0;
  int sewingDataChanged_ = 0;
  // The slot the new step writes, its bookkeeping before, and the file it
  // held (set aside until the end of the transaction).
  int slot_ = -1;
  int32_t slotRecord_[3]{};
  std::string slotPath_;
  std::string keptPath_;
  bool slotFileExisted_ = false;
  int32_t currentKind_ = 0;
  int32_t currentPosition_ = 0;
};

}  // namespace sq5
