// Two-layer editing: layer 2 is a second pattern beside the main one,
// each with its own document, settings, view and tool state and undo
// sequence; one layer is edited at a time. Layer 2 is held in memory moved
// by g_Layer2Offset so both layers share one coordinate system; whatever is
// written from layer 2 is written with the offset removed.
//
// This module switches the layers and keeps the state that belongs to the
// application core (pattern settings, file path, model, modified flags).
// What it needs of the modules above comes through two providers
// (platform/providers.h): the view's share of the per-layer state
// (LayerViewStateProvider) and the layer window's end of a busy input
// (LayerWindowProvider); it saves a layer through the document session
// and the Save As dialog and device writer of app/save_providers.h. The
// view, the layer window and the menus follow the LayerSwitched notices
// (app/notifications.h): the first entry to layer 2, the emptied layer-2
// document, the swap done; the modules that keep a per-layer state of
// their own (the template, the keyboard coordinate mode) store and restore
// it on the kLayerStateStored and kLayerStateRestored notices, which follow
// the view's share.
#pragma once

#include <string>

#include "kernel/kernel_types.h"
#include "platform/providers.h"

class CSewing;
class CVRD42KDoc;
class CLAY2Doc;

namespace sq5 {

// The view's and the tools' share of the per-layer state.
class LayerViewStateProvider : public Provider {
 public:
  // Ends the input in progress before a layer change.
  virtual void FinishCurrentInput(int keepSelection) = 0;
  // Stored for layer index 0/1, restored from it; the values both layers
  // share copied into both stored records (with the view geometry when
  // `geometry` is set).
  virtual void StoreViewState(int layerIndex) = 0;
  virtual void RestoreViewState(int layerIndex) = 0;
  virtual void ShareViewState(bool geometry) = 0;
  // The stored current medium of a layer (3: ROM writer).
  virtual int StoredMedium(int layerIndex) = 0;
  // Whether a preview is shown (g_PreviewState not 0): the layer-2 offset
  // then neither applies nor is reset.
  virtual bool PreviewShown() = 0;
};

// The layer window's share of a layer switch.
class LayerWindowProvider : public Provider {
 public:
  // 1 when the layer window found and ended an input in progress (the
  // switch then does not take place), else 0.
  virtual int EndBusyInput() = 0;
};

// Without a view: no input to end, nothing stored or restored, no medium.
class PlaceholderLayerViewStateProvider final : public LayerViewStateProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void FinishCurrentInput(int) override {}
  void StoreViewState(int) override {}
  void RestoreViewState(int) override {}
  void ShareViewState(bool) override {}
  int StoredMedium(int) override { return 0; }
  bool PreviewShown() override { return false; }
};

// Without a layer window no input is busy.
class PlaceholderLayerWindowProvider final : public LayerWindowProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int EndBusyInput() override { return 0; }
};

SQ5_PROVIDER(LayerViewStateProvider, PlaceholderLayerViewStateProvider, "layer view state");
SQ5_PROVIDER(LayerWindowProvider, PlaceholderLayerWindowProvider, "layer window");

// The per-layer state of the view and of the modules above it stored for
// layer index 0/1 (the view's share, then the kLayerStateStored notice),
// and restored from it (the view's share, then kLayerStateRestored). The
// core's own share is not part of it.
void StoreLayerViewState(int layerIndex);
void RestoreLayerViewState(int layerIndex);

// The layer-2 document, made at start-up and owned here.
CLAY2Doc* CreateLayer2Document();

// The layer offset that leaving two-layer editing in a close keeps for the
// save of layer 1 that follows it (SwitchLayer empties layer 2 first);
// null when no close keeps one. A close holds a KeptLayerOffsetScope,
// which forgets the offset when the close ends.
const IntPoint* KeptLayerOffset();
class KeptLayerOffsetScope {
 public:
  KeptLayerOffsetScope() = default;
  ~KeptLayerOffsetScope();
  KeptLayerOffsetScope(const KeptLayerOffsetScope&) = delete;
  KeptLayerOffsetScope& operator=(const KeptLayerOffsetScope&) = delete;
};

// The stored pattern-modified flag of a layer index (0/1) while it is not
// the active one.
int StoredPatternModified(int layerIndex);
// Marks the stored pattern of a layer index (0/1) that is not the active
// one as changed (an edit reached into it: a command chain moved from it).
void SetStoredPatternModified(int layerIndex);

}  // namespace sq5

// The document of the other layer.
CVRD42KDoc* GetLayerDoc();
// The layer offset while layer 2 is active, else (0, 0); scaled: in view
// units.
IntPoint GetLayerOffset(IntPoint* out, int scaled);
// Switches the layer: -1 an input was ended instead, -2 no valid layer,
// else 0. internal: 0 the user's switch, 1 closing, saving or loading.
int ToggleActiveLayer(int internal);
void SwapLayerState(int internal);
// Menus, toolbars and Undo/Redo for the newly active layer: published as
// LayerSwitched (kLayerMenus).
void RefreshLayerMenus();
// Leaves two-layer editing with save prompts: mode 0 close command, 1
// closing the main window, 2 back to the start dialog; modes 0 and 1 keep
// the layer offset for the save of layer 1 (KeptLayerOffset). 0 done, 2 (mode 2
// only) layer 2 was not in use or is cleared, -1 cancelled or failed. A
// layer-2 file that cannot be linked never stops it.
int SwitchLayer(int mode);
void ClearLayer2();
// While layer 2 is edited: its pattern now has the file g_DataFilePath (it
// was saved there or opened from it), the file layer 1's save links.
void NoteLayer2File();
// 1 relation not saved, 0 the layer files can be linked (or layer 2 holds
// nothing to link), -1 they cannot.
int CanLinkLayerFile();
int AskSaveLayerChanges(int overwrite, int noCancel);
// Moves the layer-2 data (not the display points).
void MoveLayer2Data(int dx, int dy);
// Writes the edit document through the format of the path's extension
// (app/file_formats.h), with the layer offset removed meanwhile; 1 written,
// 0 not (then *message, when given, holds the number of the message that
// says why; 322 for a format that is only read). A copy written so (a
// drawing) is not the file layer 1 links: the saves that make a path the
// pattern's file say so themselves.
int WriteLayerPatternFile(const char* path, int* message = nullptr);
int WriteLayerPatternToDevice(int argument);
// The needle point of the other layer with the same running needle number
// (feeds not counted): the element, its view position and its data
// position; null when there is none.
CSewing* FindMatchingNeedlePoint(CSewing* element, int index, IntPoint* viewPoint,
                                 IntPoint* dataPoint);
