// The model lists of the machine-model dialogs: the machine kinds in the
// order of the series names (the first twelve of the series-name table,
// then any further kind in the order the model table first shows it), and
// under each kind its models, plain models (type number 0) first.
#pragma once

#include <cstdint>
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

// The entry a model shows in the model list: its name; for a model with a
// type number, the name written over a line of blanks and the number
// "(%3d)" written over it from the twelfth character (so that the numbers
// of a list line up). The line's trailing blanks are left out: a combo
// shows them as nothing but would size itself to them.
std::string ModelChoiceText(int modelIndex);

// The kind and the model entry to preselect for the current series and
// model name: the kind of the first model that matches (else 0), the last
// model of that kind that matches the name (else 0).
void PreselectModel(const ModelChoices& choices, const char* series, const char* model,
                    int* kind, int* entry);

// The edit size typed in the new-pattern dialog, in mm: upper-left X,
// upper-left Y, lower-right X, lower-right Y, for the model of table index
// `modelIndex`. Each step runs over the four texts before the next: every
// text present (message 0), every text a decimal number (235), no point
// without digits after it (235) and at most three decimals (234); then the
// area must lie within the model's (message 1). Returns -1 with the values
// in 0.001 mm in `units`, or the message (0 among them) with the 0-based
// index of the field to focus in `*field`.
int ReadNewPatternEditSize(const std::string (&texts)[4], int modelIndex, int64_t (&units)[4],
                           int* field);

}  // namespace sq5
