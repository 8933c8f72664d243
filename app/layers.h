// Two-layer editing: layer 2 is a second pattern beside the main one,
// each with its own document, settings, view and tool state and undo
// sequence; one layer is edited at a time. Layer 2 is held in memory moved
// by g_Layer2Offset so both layers share one coordinate system; whatever is
// written from layer 2 is written with the offset removed.
//
// This module switches the layers and keeps the state that belongs to the
// application core (pattern settings, file path, model, modified flags).
// The state of the view and the tools and the save commands are reached
// through LayerHooks, installed by the view; the view, the layer window and
// the menus follow the LayerSwitched notices (app/notifications.h): the
// first entry to layer 2, the emptied layer-2 document, the swap done.
#pragma once

#include <functional>
#include <string>

#include "kernel/kernel_types.h"

class CSewing;
class CVRD42KDoc;
class CLAY2Doc;

namespace sq5 {

struct LayerHooks {
  // The layer window's check: 1 when it found and ended an input in
  // progress (the switch then does not take place).
  std::function<int()> endBusyInput;
  // Ends the input in progress before a layer change.
  std::function<void(int keepSelection)> finishCurrentInput;
  // The view's and tools' share of the per-layer state: stored for layer
  // index 0/1, restored from it; the values both layers share copied into
  // both stored records (with the view geometry when `geometry` is set).
  std::function<void(int layerIndex)> storeViewState;
  std::function<void(int layerIndex)> restoreViewState;
  std::function<void(bool geometry)> shareViewState;
  // The stored current medium of a layer (3: ROM writer).
  std::function<int(int layerIndex)> storedMedium;
  // Save commands: 0 when the pattern can be saved in place, else a reason
  // for Save As; Save As (0 saved, -1 cancelled, other: ask again); save in
  // place (0 saved).
  std::function<int()> getSaveAsReason;
  std::function<int()> savePatternAs;
  std::function<int()> savePatternInPlace;
  // The machine-data writer of the edit document.
  std::function<int(int argument)> writePatternToDevice;
};
extern LayerHooks g_LayerHooks;

// The layer-2 document, made at start-up and owned here.
CLAY2Doc* CreateLayer2Document();

// The stored pattern-modified flag of a layer index (0/1) while it is not
// the active one.
int StoredPatternModified(int layerIndex);
// Marks the stored pattern of a layer index (0/1) that is not the active
// one as changed (an edit reached into it: a command chain moved from it).
void SetStoredPatternModified(int layerIndex);

}  // namespace sq5

// The document of the other layer.
CVRD42KDoc* GetLayerDoc();
// The layer offset while layer 2 is active and no preview is shown, else
// (0, 0); scaled: in view units.
IntPoint GetLayerOffset(IntPoint* out, int scaled);
// Switches the layer: -1 an input was ended instead, -2 no valid layer,
// else 0. internal: 0 the user's switch, 1 closing, saving or loading.
int ToggleActiveLayer(int internal);
void SwapLayerState(int internal);
// Menus, toolbars and Undo/Redo for the newly active layer: published as
// LayerSwitched (kLayerMenus).
void RefreshLayerMenus();
// Leaves two-layer editing with save prompts: mode 0 close command, 1
// closing the main window, 2 back to the start dialog. 0 done, 2 stop
// closing, -1 cancelled or failed.
int SwitchLayer(int mode);
void ClearLayer2();
// 1 relation not saved, 0 the layer files can be linked, -1 they cannot.
int CanLinkLayerFile();
int AskSaveLayerChanges(int overwrite, int noCancel);
// Moves the layer-2 data (not the display points).
void MoveLayer2Data(int dx, int dy);
// Writes the edit document through the format of the path's extension
// (app/file_formats.h), with the layer offset removed meanwhile; 1 written,
// 0 not (then *message, when given, holds the number of the message that
// says why; 322 for a format that is only read).
int WriteLayerPatternFile(const char* path, int* message = nullptr);
int WriteLayerPatternToDevice(int argument);
// The needle point of the other layer with the same running needle number
// (feeds not counted): the element, its view position and its data
// position; null when there is none.
CSewing* FindMatchingNeedlePoint(CSewing* element, int index, IntPoint* viewPoint,
                                 IntPoint* dataPoint);
