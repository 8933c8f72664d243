#include "dialogs/model_choices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/model_table.h"

namespace sq5 {

ModelChoices BuildModelChoices(const std::vector<std::string>& seriesNames) {
  ModelChoices c;
  std::vector<std::string> names;
  auto has = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const size_t firstPass = std::min<size_t>(seriesNames.size(), 12);
  for (size_t s = 0; s < firstPass; ++s)
    for (int i = 0; i < g_ModelCount; ++i)
      if (seriesNames[s] == g_ModelTable[i].kindName && !has(seriesNames[s])) names.push_back(seriesNames[s]);
  for (int i = 0; i < g_ModelCount; ++i)
    if (!has(g_ModelTable[i].kindName)) names.push_back(g_ModelTable[i].kindName);
  for (const std::string& name : names) {
    ModelChoices::Kind kind;
    kind.name = name;
    kind.first = static_cast<int>(c.models.size());
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < g_ModelCount; ++i)
        if (name == g_ModelTable[i].kindName && ((g_ModelTable[i].machineType == 0) == (pass == 0)))
          c.models.push_back(i);
    kind.count = static_cast<int>(c.models.size()) - kind.first;
    c.kinds.push_back(kind);
  }
  return c;
}

std::string ModelChoiceText(int modelIndex) {
  const MachineModelRecord* record = GetModelRecord(modelIndex);
  if (record == nullptr) return std::string();
  if (record->machineType == 0) return record->modelName;
  // The name, then the type number placed after it.
  char number[16];
  std::snprintf(number, sizeof number, "(%3d)", record->machineType);
  return std::string(record->modelName) + " " + number;
}

void PreselectModel(const ModelChoices& choices, const char* series, const char* model, int* kind,
                    int* entry) {
  *kind = 0;
  *entry = 0;
  bool found = false;
  for (size_t k = 0; k < choices.kinds.size() && !found; ++k) {
    const ModelChoices::Kind& each = choices.kinds[k];
    for (int m = 0; m < each.count; ++m) {
      const MachineModelRecord& r = g_ModelTable[choices.models[static_cast<size_t>(each.first + m)]];
      if (std::strcmp(r.seriesName, series) == 0 && std::strcmp(r.modelName, model) == 0) {
        *kind = static_cast<int>(k);
        found = true;
        break;
      }
    }
  }
  if (choices.kinds.empty()) return;
  const ModelChoices::Kind& chosen = choices.kinds[static_cast<size_t>(*kind)];
  for (int m = 0; m < chosen.count; ++m)
    if (std::strcmp(g_ModelTable[choices.models[static_cast<size_t>(chosen.first + m)]].modelName,
                    model) == 0)
      *entry = m;
}

}  // namespace sq5
