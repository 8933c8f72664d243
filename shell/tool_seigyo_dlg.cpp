/*
 * Builds a dialog whose check boxes mirror which bars are shown, and on OK pushes the ticks back
 * to the bars. One static table drives both directions: the constructor makes a box for each row
 * and files it in boxes_ by control id, and the apply step walks the same rows to find box and bar
 * again. Bars are reached only through the barOf_ callback, which may give null. The layout-saving
 * choice lives in the global g_RestoreBarLayout, read when the dialog is built and written, with
 * two profile entries, when it is accepted.
 */
#include "shell/tool_seigyo_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/message_tables.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "platform/resource_text.h"
#include "view/view_globals.h"

namespace {

// Texts of the dialog: 16600 + n.
constexpr int kTextBase = 16600;
constexpr int kTextCaption = 0;
constexpr int kTextGroups = 1;      // 1 to 3
constexpr int kTextSaveGroup = 4;
constexpr int kTextSave = 5;
constexpr int kTextNoSave = 6;
constexpr int kTextOk = 7;
constexpr int kTextCancel = 8;
constexpr int kTextHelp = 9;
// The caption follows the row's place in the table, not its control id: row 0 takes text 16610 and
// row 23 takes 16633. Inserting or moving a row shifts the captions after it.
constexpr int kTextBoxes = 10;      // 10 to 33 in window order

constexpr int kRadioSave = 382;
constexpr int kRadioNoSave = 383;
constexpr int kButtonHelp = 397;
constexpr int kEmphasisBox = 1340;
constexpr int kHelpTopic = 7002;

// A text the language library does not have gives an empty caption.
QString Text(int n) {
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8("dialogs", kTextBase + n);
  return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

const std::vector<ToolSeigyoBox>& ToolSeigyoBoxes() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The third number indexes the constructor's three group layouts and must stay within 0 to 2.
  static const std::vector<ToolSeigyoBox> boxes = {
      {480, 0xE800, 0},   {575, 0xE904, 0},  {577, 0xE905, 0},  {560, 0xE902, 0},
      {570, 0xE901, 0},   {572, 0xE903, 0},  {495, 0xE802, 1},  {499, 0xE803, 1},
      {502, 0xE804, 1},   {505, 0xE805, 1},  {509, 0xE806, 1},  {536, 0xE817, 1},
      {30726, 0xE821, 1}, {483, 0xE807, 2},  {487, 0xE808, 2},  {491, 0xE809, 2},
      {513, 0xE812, 2},   {516, 0xE814, 2},  {520, 0xE813, 2},  {525, 0xE815, 2},
      {531, 0xE816, 2},   {540, 0xE818, 2},  {544, 0xE819, 2},  {kEmphasisBox, 0xE820, 2},
  };
  return boxes;
}

TOOL_SEIGYO::TOOL_SEIGYO(QWidget* parent, std::function<QWidget*(int)> barOf)
    : QDialog(parent), barOf_(std::move(barOf)) {
  setObjectName(QStringLiteral("TOOL_SEIGYO"));
  setWindowTitle(Text(kTextCaption));
  auto* outer = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns);
  QVBoxLayout* groupLayouts[3];
  for (int g = 0; g < 3; ++g) {
    auto* group = new QGroupBox(Text(kTextGroups + g), this);
    group->setObjectName(QStringLiteral("group%1").arg(g + 1));
    groupLayouts[g] = new QVBoxLayout(group);
    columns->addWidget(group, 0, Qt::AlignTop);
  }
  const std::vector<ToolSeigyoBox>& table = ToolSeigyoBoxes();
  for (size_t i = 0; i < table.size(); ++i) {
    auto* check = new QCheckBox(Text(kTextBoxes + static_cast<int>(i)), this);
    check->setObjectName(QStringLiteral("check%1").arg(table[i].controlId));
    // Set from the bar's own shown state (the window's visible bit), not
    // from whether the frame itself is on screen.
    const QWidget* bar = barOf_ ? barOf_(table[i].barId) : nullptr;
    check->setChecked(bar != nullptr && !bar->isHidden());
    // Without a bar the box is unchecked and greyed.
    check->setEnabled(bar != nullptr);
    groupLayouts[table[i].group]->addWidget(check);
    boxes_[table[i].controlId] = check;
  }

  auto* saveGroup = new QGroupBox(Text(kTextSaveGroup), this);
  saveGroup->setObjectName(QStringLiteral("groupSave"));
  auto* saveRow = new QHBoxLayout(saveGroup);
  // Both radio buttons have saveGroup as parent, which makes them exclusive, so save_ alone tells
  // the choice later.
  save_ = new QRadioButton(Text(kTextSave), saveGroup);
  save_->setObjectName(QStringLiteral("radio%1").arg(kRadioSave));
  noSave_ = new QRadioButton(Text(kTextNoSave), saveGroup);
  noSave_->setObjectName(QStringLiteral("radio%1").arg(kRadioNoSave));
  (g_RestoreBarLayout ? save_ : noSave_)->setChecked(true);
  saveRow->addWidget(save_);
  saveRow->addWidget(noSave_);
  saveRow->addStretch(1);
  outer->addWidget(saveGroup);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(Text(kTextOk), this);
  ok->setObjectName(QStringLiteral("button1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(Text(kTextCancel), this);
  cancel->setObjectName(QStringLiteral("button2"));
  auto* help = new QPushButton(Text(kTextHelp), this);
  help->setObjectName(QStringLiteral("button%1").arg(kButtonHelp));
  // Otherwise the help button would become the default on getting the focus, and Enter there would
  // open the help.
  help->setAutoDefault(false);
  for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TOOL_SEIGYO::accept);
  connect(cancel, &QPushButton::clicked, this, &TOOL_SEIGYO::reject);
  connect(help, &QPushButton::clicked, this, &TOOL_SEIGYO::OnHelp);
}

QCheckBox* TOOL_SEIGYO::box(int controlId) const {
  const auto it = boxes_.find(controlId);
  return it == boxes_.end() ? nullptr : it->second;
}

QRadioButton* TOOL_SEIGYO::radio(int controlId) const {
  return controlId == kRadioSave ? save_ : controlId == kRadioNoSave ? noSave_ : nullptr;
}

// The boxes_.at calls rely on the constructor having entered every table row; a missing key would
// throw.
void TOOL_SEIGYO::Apply() {
  for (const ToolSeigyoBox& entry : ToolSeigyoBoxes())
    if (QWidget* bar = barOf_ ? barOf_(entry.barId) : nullptr)
      bar->setVisible(boxes_.at(entry.controlId)->isChecked());
  g_RestoreBarLayout = save_->isChecked() ? 1 : 0;
  WriteProfileInt("TOOLBAR", "THOZON", g_RestoreBarLayout);
  WriteProfileInt("TOOLBAR", "EMPHASIS", boxes_.at(kEmphasisBox)->isChecked() ? 1 : 0);
}

// Applies before the base class closes the dialog, so the bars and settings are up to date when
// the dialog's result is delivered.
void TOOL_SEIGYO::accept() {
  Apply();
  QDialog::accept();
}

void TOOL_SEIGYO::OnHelp() { ShowHelpTopic(kHelpTopic); }
