/*
 * Offers machine models in two linked combos and shows the resolution of the one chosen. A change
 * of kind refills the model combo, and either change ends in ModelChosen for derived dialogs. The
 * combos keep the order of choices_, because ChosenModel turns their positions back into a
 * model-table index.
 */
#include "dialogs/ui/model_choice_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "platform/code_page.h"
#include "platform/ui/screen_fit.h"

namespace sq5 {

std::vector<std::string> SeriesNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 13; ++i) names.push_back(TableTextAt(g_SeriesNameTable, i));
  return names;
}

// The preselection is made before the signals are connected. ModelChosen is therefore not called
// from here, where a derived override could not be reached yet.
ModelChoiceDialog::ModelChoiceDialog(QWidget* parent, const char* className, int textBase,
                                     int helpTopic)
    : FormDialog(parent, className, textBase, helpTopic) {
  choices_ = BuildModelChoices(SeriesNames());
  layout_ = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  kinds_ = NewCombo(414);
  models_ = NewCombo(417);
  // As wide as their longest names, whichever list the kind puts in.
  kinds_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  models_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  resolution_ = new QLabel(this);
  Name(resolution_, 460);
  grid->addWidget(NewLabel(1), 0, 0);
  grid->addWidget(kinds_, 0, 1);
  grid->addWidget(NewLabel(2), 1, 0);
  grid->addWidget(models_, 1, 1);
  grid->addWidget(NewLabel(3), 2, 0);
  grid->addWidget(resolution_, 2, 1);
  layout_->addLayout(grid);
  for (const ModelChoices::Kind& k : choices_.kinds)
    kinds_->addItem(QString::fromStdString(Cp932ToUtf8(k.name)));
  int kind = 0, entry = 0;
  PreselectModel(choices_, g_SeriesName, g_ModelName, &kind, &entry);
  kinds_->setCurrentIndex(kind);
  FillModels(kind, entry);
  connect(kinds_, &QComboBox::currentIndexChanged, this, [this](int k) {
    // FillModels blocks the signals of the model combo, so a change of kind reports one choice,
    // not one for each refill step.
    FillModels(k, 0);
    if (ChosenModel() >= 0) ModelChosen(ChosenModel());
  });
  connect(models_, &QComboBox::currentIndexChanged, this, [this](int) {
    ShowResolution();
    if (ChosenModel() >= 0) ModelChosen(ChosenModel());
  });
}

// Separate from the constructor, so that a derived dialog can first add its own widgets to the
// layout.
void ModelChoiceDialog::AddButtons(bool cancel) {
  if (cancel)
    NewButtons(layout_, 4, 5, 6);
  else
    NewButtonRow(layout_, Text(4), QString(), QString());
  KeepTitleWhole(this);
}

void ModelChoiceDialog::FillModels(int kind, int entry) {
  // Clearing and filling would otherwise announce half-built lists; for the same reason the
  // resolution is refreshed by hand at the end.
  const QSignalBlocker block(models_);
  models_->clear();
  if (kind < 0 || kind >= static_cast<int>(choices_.kinds.size())) return;
  const ModelChoices::Kind& k = choices_.kinds[static_cast<size_t>(kind)];
  for (int m = 0; m < k.count; ++m) {
    // All kinds share one flat list: with first 5 and count 3, the kind owns entries 5, 6 and 7.
    const int index = choices_.models[static_cast<size_t>(k.first + m)];
    models_->addItem(QString::fromStdString(Cp932ToUtf8(ModelChoiceText(index))), index);
  }
  // An entry past the end falls back to the last model; a kind with no models gives -1, which is
  // no selection.
  models_->setCurrentIndex(std::min(entry, k.count - 1));
  ShowResolution();
}

void ModelChoiceDialog::ShowResolution() {
  const int index = ChosenModel();
  // Without a choice the former text stays.
  if (index >= 0) resolution_->setText(QString::asprintf("%.3f", g_ModelTable[index].resolution));
}

int ModelChoiceDialog::ChosenModel() const {
  const int k = kinds_->currentIndex();
  const int m = models_->currentIndex();
  if (k < 0 || m < 0 || k >= static_cast<int>(choices_.kinds.size())) return -1;
  const ModelChoices::Kind& kind = choices_.kinds[static_cast<size_t>(k)];
  if (m >= kind.count) return -1;
  return choices_.models[static_cast<size_t>(kind.first + m)];
}

}  // namespace sq5
