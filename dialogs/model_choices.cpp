/*
 * Lays the model table out as the two-level list of a model dialog and checks the edit size typed
 * for a new pattern. BuildModelChoices puts the table indexes of each kind side by side in one
 * vector, so that a kind needs only a start and a count; PreselectModel relies on that layout to
 * turn a series and model name into list positions. ModelChoiceText and ReadNewPatternEditSize
 * take a model-table index, not a list position.
 */
#include "dialogs/model_choices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/range_checks.h"
#include "app/text_checks.h"

namespace sq5 {

ModelChoices BuildModelChoices(const std::vector<std::string>& seriesNames) {
  ModelChoices c;
  std::vector<std::string> names;
  auto has = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const size_t firstPass = std::min<size_t>(seriesNames.size(), 12);
  // The inner loop meets a kind once per model row, so has() keeps it to one entry. A series name
  // without a model row adds nothing, so no kind ends up empty.
  for (size_t s = 0; s < firstPass; ++s)
    for (int i = 0; i < g_ModelCount; ++i)
      if (seriesNames[s] == g_ModelTable[i].kindName && !has(seriesNames[s])) names.push_back(seriesNames[s]);
  for (int i = 0; i < g_ModelCount; ++i)
    if (!has(g_ModelTable[i].kindName)) names.push_back(g_ModelTable[i].kindName);
  for (const std::string& name : names) {
    ModelChoices::Kind kind;
    kind.name = name;
    kind.first = static_cast<int>(c.models.size());
    // Pass 0 takes the rows of type 0 and pass 1 the others, each in table order: rows 3, 4 and 7
    // of one kind with types 0, 5 and 0 come out as 3, 7, 4.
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
  constexpr size_t kLine = 119;
  constexpr size_t kNumberAt = 11;
  std::string text(kLine, ' ');
  const size_t nameLength = std::min(std::strlen(record->modelName), kLine);
  text.replace(0, nameLength, record->modelName, nameLength);
  char number[16];
  const int n = std::snprintf(number, sizeof number, "(%3d)", record->machineType);
  // Type 5 prints as "(  5)" and fills positions 11 to 15, over whatever part of a long name
  // stands there.
  text.replace(kNumberAt, static_cast<size_t>(n), number, static_cast<size_t>(n));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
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
  // Without kinds there is nothing to index below; both results stay 0.
  if (choices.kinds.empty()) return;
  const ModelChoices::Kind& chosen = choices.kinds[static_cast<size_t>(*kind)];
  // Compares the model name alone and runs on after a match, so the last one wins. The entry
  // counts from the kind's first model, not from the start of `models`.
  for (int m = 0; m < chosen.count; ++m)
    if (std::strcmp(g_ModelTable[choices.models[static_cast<size_t>(chosen.first + m)]].modelName,
                    model) == 0)
      *entry = m;
}

int ReadNewPatternEditSize(const std::string (&texts)[4], int modelIndex, int64_t (&units)[4],
                           int* field) {
  // The comma operator stores the field index and then returns the message number.
  for (int i = 0; i < 4; ++i)
    if (texts[i].empty()) return *field = i, kMsgNoEditSize;
  for (int i = 0; i < 4; ++i)
    if (ParseDecimalText(texts[i].c_str(), static_cast<int>(texts[i].size())) == 0)
      return *field = i, kMsgRealNumber;
  for (int i = 0; i < 4; ++i) {
    const size_t point = texts[i].find('.');
    if (point == std::string::npos) continue;
    const size_t after = texts[i].size() - point - 1;
    if (after == 0) return *field = i, kMsgRealNumber;
    if (after >= 4) return *field = i, kMsgThreeDecimals;
  }
  // The factor just above 1 makes up for binary fractions before the cast cuts: 1.005 * 1000.0
  // gives 1004.999..., which would become 1004 instead of 1005.
  for (int i = 0; i < 4; ++i)
    units[i] = static_cast<int64_t>(std::strtod(texts[i].c_str(), nullptr) * 1.000000000000001 * 1000.0);
  const int failed = CheckAreaCornersInRange(units[0], units[1], units[2], units[3], modelIndex);
  if (failed != 0) return *field = failed - 1, kMsgEditSizeOutsideSewable;
  return -1;
}

}  // namespace sq5
