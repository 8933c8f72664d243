#include "app/model_table.h"

#include "platform/state_reset.h"

ModelTableState g_ModelTableState;

// The model table of a test or of a fixture is forgotten too; a table the
// reader owns is freed by its own registered reset.
namespace {
const sq5::StateReset kModelTableReset("app/model table", sq5::kStateOrderApp,
                                       [] { g_ModelTableState = ModelTableState{}; });
}  // namespace

const MachineModelRecord* GetModelRecord(int modelIndex) {
  if (g_ModelTable == nullptr || modelIndex < 0 || modelIndex >= g_ModelCount) {
    return nullptr;
  }
  return &g_ModelTable[modelIndex];
}
