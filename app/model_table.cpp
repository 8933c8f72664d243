#include "app/model_table.h"

MachineModelRecord* g_ModelTable = nullptr;
int g_ModelCount = 0;
int g_ModelIndex = 0;
int g_SeriesDefaultModel[kModelGroupCount] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int g_DataKindModelSingle = -1;
int g_DataKindModel[kDataKindModelCount] = {-1, -1, -1, -1, -1,
                                            -1, -1, -1, -1};

const MachineModelRecord* GetModelRecord(int modelIndex) {
  if (g_ModelTable == nullptr || modelIndex < 0 || modelIndex >= g_ModelCount) {
    return nullptr;
  }
  return &g_ModelTable[modelIndex];
}
