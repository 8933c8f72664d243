// The model lists of the machine-model dialogs: the machine kinds in the
// order of the series names (the first twelve of the series-name table,
// then any further kind in the order the model table first shows it), and
// under each kind its models, plain models (type number 0) first.
#pragma once

#include <string>
#include <vector>

namespace sq5 {

struct ModelChoices {
  struct Kind {
    std::string name;   // the kind name of the model table (CP932)
    int first = 0;      // index of its first model in `models`
    int count = 0;
  };
  std::vector<Kind> kinds;
  std::vector<int> models;  // model-table indexes, kind by kind
};

// `seriesNames`: the series-name table's texts in order.
ModelChoices BuildModelChoices(const std::vector<std::string>& seriesNames);

// The entry a model shows in the model list: its name, or for a model with
// a type number the name followed by the number "(%3d)" after the name.
std::string ModelChoiceText(int modelIndex);

// The kind and the model entry to preselect for the current series and
// model name: the kind of the first model that matches (else 0), the last
// model of that kind that matches the name (else 0).
void PreselectModel(const ModelChoices& choices, const char* series, const char* model,
                    int* kind, int* entry);

}  // namespace sq5
