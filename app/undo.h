// Undo and redo on whole-document snapshots.
//
// Before every edit the editing code stores the edited document
// (GetEditDoc) as a document file in the work folder; undo and redo load
// one of those files back into the same document. Each layer has its own
// numbered sequence of snapshots, its seven counters (g_UndoState) and its
// bookkeeping of the current element; one extra snapshot slot, shared by
// both layers, lets an operation try something out and come back.
//
// The engine decides and stores; what it needs of the window (whether the
// limit message is held back, the current element) it asks through the
// UndoEditorProvider (platform/providers.h), which the view installs; a
// restore is told as PatternRestored notices (app/notifications.h), which
// the view follows with its bars, menus and repaint. Its placeholder does
// nothing, so the engine runs on its own in tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/archive_list.h"
#include "platform/providers.h"

class CVRD42KDoc;

namespace sq5 {

// Indexes of the seven counters of a layer in g_UndoState.
enum UndoCounter {
  kUndoCurrent = 0,     // the snapshot the next undo restores
  kUndoCopy = 1,        // the value undo reads
  kUndoSteps = 2,
  kUndoNewest = 3,      // end of the redo range
  kUndoRedoNumber = 4,  // the snapshot the next redo restores
  kUndoRedoSteps = 5,
  kUndoPending = 6,     // 1 while the limit message is held back
};

// Modes of SaveUndoSnapshot.
enum UndoMode {
  kUndoSave = 0,          // a new snapshot before an edit
  kUndoUndo = 1,
  kUndoRedo = 2,
  kUndoSaveNoLimit = 3,   // as 0 without the limit check
  kUndoSaveExtra = 10,
  kUndoRestoreExtra = 11,
};

// From this current number on every save shows the limit message ...
inline constexpr int kUndoWarnFrom = 9987;
// ... and at this one the save is refused.
inline constexpr int kUndoLimit = 9998;

// What the engine asks of the editing window (the view installs it).
class UndoEditorProvider : public Provider {
 public:
  // True while an input of a tool that holds the limit message back runs
  // (the engine then marks the layer in g_UndoLimitReached).
  virtual bool LimitMessageHeldBack() = 0;
  // Copies what the machine-data side keeps of the pattern settings into
  // the document (after the header was filled from g_PatternSettings).
  virtual void SettingsToDocument(CVRD42KDoc* doc) = 0;
  // The current element: its kind (0 none, 1 shape, 2 sewing element,
  // 3 point shape) and its position in its list (null: none).
  virtual void CurrentElement(int* kind, POSITION* pos) = 0;
  // Between the kRestoreLoaded and kRestoreRefresh notices of a restore:
  // makes the element at pos of the list of kind current (pos null: no
  // current sewing element) and shows its information.
  virtual void MakeCurrent(int kind, POSITION pos) = 0;
};

// Without a window: the limit message is never held back, nothing is
// copied, no element is current and none is made current.
class PlaceholderUndoEditorProvider final : public UndoEditorProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  bool LimitMessageHeldBack() override { return false; }
  void SettingsToDocument(CVRD42KDoc*) override {}
  void CurrentElement(int*, POSITION*) override {}
  void MakeCurrent(int, POSITION) override {}
};

SQ5_PROVIDER(UndoEditorProvider, PlaceholderUndoEditorProvider, "undo editor");

// File of sequence snapshot `number` of layer index 0 or 1, and of the extra
// snapshot, in g_WorkFolder for g_InstanceNumber.
std::string UndoSnapshotPath(int number, int layerIndex);
std::string ExtraSnapshotPath();

// The bookkeeping of the current element (through UndoEditorProvider): its kind
// (0 none, 1 shape, 2 sewing element, 3 point shape) and its 1-based
// position in its list of doc (-1: a sewing element but none current; 1:
// not found).
void RecordCurrentElement(const CVRD42KDoc& doc, int32_t* kind, int32_t* position);
// The window's share of loading the edit document anew (the
// kRestoreLoaded notice, the recorded element current again through
// UndoEditorProvider, the kRestoreRefresh notice): title, bars, display points,
// selection and markers reset, menus and extents.
void ShowRestoredPattern(const CVRD42KDoc& doc, int mode, int32_t kind, int32_t position);

// The active layer's index (0 or 1).
int ActiveUndoLayer();

// Whether the edited layer's current step is its newest one (no undo made
// since the last snapshot): the Undo command then stores the present state
// first so that redo can come back to it.
int UndoAtNewestStep();

}  // namespace sq5

// The engine. Returns -1 when a save is refused at the limit or an undo
// reached the oldest snapshot; otherwise the snapshot number (unused by the
// callers).
int SaveUndoSnapshot(int mode);
// The Undo (Edit menu position 0, button 57643) and Redo (position 1,
// button 57644) commands enabled (1) or greyed (0): published as
// UndoStateChanged (app/notifications.h).
void EnableUndo(int enable);
void EnableRedo(int enable);
// Undo greyed and the layer's current number, copy and steps -1 when no
// undo step is available; otherwise enabled.
void RefreshUndo();
// Redo enabled when a redo step is available; otherwise greyed and, with
// reset, the layer's newest number, redo number and redo steps -1.
void RefreshRedo(int reset);
// Nothing left to undo or redo (a new pattern, data just read, written as
// machine data or rescaled): Undo and Redo greyed and the edited layer's
// counters reset.
void ResetUndoAndRedo();
