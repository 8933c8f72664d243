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
extern int32_t g_UndoState[2][kUndoCounterCount];
// Per-snapshot bookkeeping by layer index and snapshot number: the kind of
// the current element, its 1-based position in its list and the
// sewing-data-changed flag.
extern int32_t g_UndoElementKind[2][kUndoSlots];
extern int32_t g_UndoElementPos[2][kUndoSlots];
extern int32_t g_UndoSewingChanged[2][kUndoSlots];
// The same three values for the extra snapshot.
extern int32_t g_UndoExtraRecord[3];
extern int g_UndoAvailable;
extern int g_RedoAvailable;

// Puts the counters of both layers to -1, the warning flags to 0 and every
// bookkeeping record to 0, 0, 1 (the state at start-up).
void ResetUndoState();

// Two-layer editing -------------------------------------------------------------

extern int g_ActiveLayer;           // 1 or 2
extern CVRD42KDoc* g_Layer1Doc;     // the view's document
extern CLAY2Doc* g_Layer2Doc;       // created at start-up
extern CVRD42KDoc* g_EditDoc;       // the active layer's document
extern IntPoint g_Layer2Offset;     // machine units
extern double g_Layer2OffsetMm[2];  // the same in millimetres, for display
extern int g_Layer2InUse;
extern int g_ShowBothLayers;
extern int g_ShowRelationPoints;
extern int g_SaveLayerRelations;
extern char g_Layer2FilePath[sq5::kPathBufferSize];
extern int g_LayerOffsetRemoved;
// Zoom of the live edit state (view units per machine unit; 0 before the
// first display).
extern double g_Zoom;

CVRD42KDoc* GetEditDoc();

// Application object --------------------------------------------------------------

extern int g_InstanceNumber;  // 1 for the first running copy
// Error log of the HPGL reader: the work folder followed by "/PLTError.log".
extern char g_PltErrorLogPath[sq5::kPathBufferSize];

// Message tables -------------------------------------------------------------------

// One loaded text block: an array of pointers to terminated CP932 texts.
typedef char** TextTable;
extern TextTable g_MessageTable;  // message k is string 11041 + k
extern TextTable g_ConfirmTable;  // confirmation k is string 12001 + k

// Text n of a table; an empty text while the table is not loaded.
const char* GetMessageText(int n);
const char* GetConfirmText(int n);
