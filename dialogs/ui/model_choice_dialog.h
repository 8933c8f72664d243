// The kind and model lists that the machine-model dialogs share (the
// new-pattern dialog, the model change and the input-model choice): a
// kind combo (414), a model combo (417) whose items carry the model-table
// index, and the chosen model's resolution (460) beside them.
#pragma once

#include "dialogs/model_choices.h"
#include "dialogs/ui/dialog_form.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace sq5 {

class ModelChoiceDialog : public FormDialog {
  Q_OBJECT

 public:
  // Texts of `textBase`: 1 kind, 2 model, 3 resolution, 4 OK, 5 Cancel,
  // 6 Help.
  ModelChoiceDialog(QWidget* parent, const char* className, int textBase, int helpTopic);
  // The model-table index of the chosen model; -1 without a choice (an
  // empty model table).
  int ChosenModel() const;

 protected:
  // Ends the layout with the buttons: OK, Cancel and Help (cancel true) or
  // OK alone.
  void AddButtons(bool cancel);
  // Called after the user chose another kind or model.
  virtual void ModelChosen(int /*modelIndex*/) {}
  QVBoxLayout* layout() const { return layout_; }

 private:
  void FillModels(int kind, int entry);
  void ShowResolution();
  ModelChoices choices_;
  QVBoxLayout* layout_ = nullptr;
  QComboBox* kinds_ = nullptr;
  QComboBox* models_ = nullptr;
  QLabel* resolution_ = nullptr;
};

// The thirteen series names of the series-name table, in table order.
std::vector<std::string> SeriesNames();

}  // namespace sq5
