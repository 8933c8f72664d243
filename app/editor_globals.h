// Editor-wide globals of the undo engine, the two-layer editing, the
// application object and the message tables that the settings code resets
// or reads; the settings code only sets them to their start values.
#pragma once

#include <cstdint>

#include "kernel/kernel_types.h"
#include "platform/paths.h"

class CVRD42KDoc;
class CLAY2Doc;

// Undo and redo ---------------------------------------------------------------

inline constexpr int kUndoSlots = 10001;  // snapshot numbers 0 to 10000
// Seven counters per layer: current number, its copy, undo steps, newest
// number, redo number, redo steps, pending limit warning.
inline constexpr int kUndoCounterCount = 7;

// The undo engine's counters and per-snapshot bookkeeping. A fresh value is
// the state at start-up: the counters of both layers -1, the warning flags
// 0 and every bookkeeping record 0, 0, 1.
struct UndoRecords {
  constexpr UndoRecords() {
    for (int layer = 0; layer < 2; ++layer) {
      for (int i = 0; i < kUndoCounterCount - 1; ++i) state[layer][i] = -1;
      for (int n = 0; n < kUndoSlots; ++n) sewingChanged[layer][n] = 1;
    }
    extraRecord[2] = 1;
  }
  int32_t state[2][kUndoCounterCount]{};
  // By layer index and snapshot number: the kind of the current element, its
  // 1-based position in its list and the sewing-data-changed flag.
  int32_t elementKind[2][kUndoSlots]{};
  int32_t elementPos[2][kUndoSlots]{};
  int32_t sewingChanged[2][kUndoSlots]{};
  // The same three values for the extra snapshot.
  int32_t extraRecord[3]{};
};

// The two-layer editing, the undo availability, the live zoom and the
// application's error-log path: everything the settings code puts back to
// its start values at once.
struct EditorState {
  int undoAvailable = 0;
  int redoAvailable = 0;
  int activeLayer = 1;                // 1 or 2
  CVRD42KDoc* layer1Doc = nullptr;    // the view's document
  CLAY2Doc* layer2Doc = nullptr;      // created at start-up
  CVRD42KDoc* editDoc = nullptr;      // the active layer's document
  IntPoint layer2Offset = {0, 0};     // machine units
  double layer2OffsetMm[2] = {0.0, 0.0};  // the same in millimetres, for display
  int layer2InUse = 0;
  int showBothLayers = 0;
  int showRelationPoints = 1;
  int saveLayerRelations = 1;
  char layer2FilePath[sq5::kPathBufferSize] = "";
  int layerOffsetRemoved = 0;
  int layerResolutionWarned = 0;  // message 524 shown since the reset
  // Zoom of the live edit state (view units per machine unit; 0 before the
  // first display).
  double zoom = 0.0;
  // Error log of the HPGL reader: the work folder followed by "/PLTError.log".
  char pltErrorLogPath[sq5::kPathBufferSize] = "";
  // What the edits since the last output check changed (0x40 points
  // deleted, 0x80/0xC0 commands), and whether they changed sewing data.
  int editChangeFlags = 0;
  int sewingDataChanged = 0;
  // By layer index: the undo engine reached the step warning limit while
  // the message was held back; the view shows message 535 once and clears
  // it.
  int undoLimitReached[2]{0, 0};
};

// The application object's own state, which no reset of the editor touches.
struct InstanceState {
  int instanceNumber = 1;  // 1 for the first running copy
};

extern UndoRecords g_UndoRecords;
extern EditorState g_EditorState;
extern InstanceState g_InstanceState;

inline auto& g_UndoState = g_UndoRecords.state;
inline auto& g_UndoElementKind = g_UndoRecords.elementKind;
inline auto& g_UndoElementPos = g_UndoRecords.elementPos;
inline auto& g_UndoSewingChanged = g_UndoRecords.sewingChanged;
inline auto& g_UndoExtraRecord = g_UndoRecords.extraRecord;
inline int& g_UndoAvailable = g_EditorState.undoAvailable;
inline int& g_RedoAvailable = g_EditorState.redoAvailable;
inline int& g_EditChangeFlags = g_EditorState.editChangeFlags;
inline int& g_SewingDataChanged = g_EditorState.sewingDataChanged;
inline int (&g_UndoLimitReached)[2] = g_EditorState.undoLimitReached;

// Puts the undo records back to their start-up state (a fresh UndoRecords).
void ResetUndoState();

// Two-layer editing -------------------------------------------------------------

inline int& g_ActiveLayer = g_EditorState.activeLayer;
inline CVRD42KDoc*& g_Layer1Doc = g_EditorState.layer1Doc;
inline CLAY2Doc*& g_Layer2Doc = g_EditorState.layer2Doc;
inline CVRD42KDoc*& g_EditDoc = g_EditorState.editDoc;
inline IntPoint& g_Layer2Offset = g_EditorState.layer2Offset;
inline auto& g_Layer2OffsetMm = g_EditorState.layer2OffsetMm;
inline int& g_Layer2InUse = g_EditorState.layer2InUse;
inline int& g_LayerResolutionWarned = g_EditorState.layerResolutionWarned;
inline int& g_ShowBothLayers = g_EditorState.showBothLayers;
inline int& g_ShowRelationPoints = g_EditorState.showRelationPoints;
inline int& g_SaveLayerRelations = g_EditorState.saveLayerRelations;
inline auto& g_Layer2FilePath = g_EditorState.layer2FilePath;
inline int& g_LayerOffsetRemoved = g_EditorState.layerOffsetRemoved;
inline double& g_Zoom = g_EditorState.zoom;

CVRD42KDoc* GetEditDoc();

// Application object --------------------------------------------------------------

inline int& g_InstanceNumber = g_InstanceState.instanceNumber;
inline auto& g_PltErrorLogPath = g_EditorState.pltErrorLogPath;

// Message tables -------------------------------------------------------------------

// One loaded text block: an array of pointers to terminated CP932 texts.
typedef char** TextTable;
extern TextTable& g_MessageTable;  // message k is string 11041 + k
extern TextTable& g_ConfirmTable;  // confirmation k is string 12001 + k

// Text n of a table; an empty text while the table is not loaded.
const char* GetMessageText(int n);
const char* GetConfirmText(int n);
