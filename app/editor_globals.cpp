#include "app/editor_globals.h"

int32_t g_UndoState[2][kUndoCounterCount];
int32_t g_UndoElementKind[2][kUndoSlots];
int32_t g_UndoElementPos[2][kUndoSlots];
int32_t g_UndoSewingChanged[2][kUndoSlots];
int32_t g_UndoExtraRecord[3];
int g_UndoAvailable = 0;
int g_RedoAvailable = 0;

void ResetUndoState() {
  for (int layer = 0; layer < 2; ++layer) {
    for (int i = 0; i < kUndoCounterCount - 1; ++i) g_UndoState[layer][i] = -1;
    g_UndoState[layer][kUndoCounterCount - 1] = 0;
    for (int n = 0; n < kUndoSlots; ++n) {
      g_UndoElementKind[layer][n] = 0;
      g_UndoElementPos[layer][n] = 0;
      g_UndoSewingChanged[layer][n] = 1;
    }
  }
  g_UndoExtraRecord[0] = 0;
  g_UndoExtraRecord[1] = 0;
  g_UndoExtraRecord[2] = 1;
}

int g_ActiveLayer = 1;
CVRD42KDoc* g_Layer1Doc = nullptr;
CLAY2Doc* g_Layer2Doc = nullptr;
CVRD42KDoc* g_EditDoc = nullptr;
IntPoint g_Layer2Offset = {0, 0};
double g_Layer2OffsetMm[2] = {0.0, 0.0};
int g_Layer2InUse = 0;
int g_ShowBothLayers = 0;
int g_ShowRelationPoints = 1;
int g_SaveLayerRelations = 1;
char g_Layer2FilePath[sq5::kPathBufferSize] = "";
int g_LayerOffsetRemoved = 0;
double g_Zoom = 0.0;

CVRD42KDoc* GetEditDoc() { return g_EditDoc; }

int g_InstanceNumber = 1;
char g_PltErrorLogPath[sq5::kPathBufferSize] = "";

TextTable g_MessageTable = nullptr;
TextTable g_ConfirmTable = nullptr;

namespace {

const char* TableText(TextTable table, int n) {
  if (table == nullptr || n < 0 || table[n] == nullptr) return "";
  return table[n];
}

}  // namespace

const char* GetMessageText(int n) { return TableText(g_MessageTable, n); }
const char* GetConfirmText(int n) { return TableText(g_ConfirmTable, n); }
