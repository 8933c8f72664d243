/*
 * Holds two small dialogs that show pattern settings and leave checking and storing to the commit
 * functions. The pitch dialog lists four limits, of which the largest sewing pitch can be edited;
 * the clamp dialog offers two radios. Both close with result 1 once their value is committed.
 */
#include "dialogs/ui/limit_dlgs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/pattern_header.h"
#include "dialogs/field_checks.h"
#include "dialogs/pitch_limits.h"

using namespace sq5;

JYO_DLG::JYO_DLG(QWidget* parent) : FormDialog(parent, "JYO_DLG", 11000, 9003) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  const struct {
    int caption, control;
    int32_t value;
  } rows[] = {{1, 579, g_MinSewPitch}, {2, 408, g_MaxSewPitch}, {3, 581, g_MinFeedPitch},
              {4, 583, g_MaxFeedPitch}};
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(NewLabel(r.caption), row, 0);
    const QString text = QString::fromStdString(FormatMillimetres(r.value));
    // This row gets an edit and a spin control; the other three are plain labels that OnOK does
    // not read.
    if (r.control == 408) {
      QLineEdit* edit = NewEdit(408, 8);
      edit->setText(text);
      grid->addWidget(edit, row, 1);
      grid->addWidget(NewUpDown(410, [this](int delta) { OnSpin410(delta); }), row, 3);
    } else {
      auto* shown = new QLabel(text, this);
      Name(shown, r.control);
      grid->addWidget(shown, row, 1);
    }
    grid->addWidget(NewLabel(5), row, 2);
    ++row;
  }
  NewButtons(layout, 6, 7, 8);
}

// An empty field has no value to step from and is left alone. Otherwise the focus returns to the
// field even if the step was refused.
void JYO_DLG::OnSpin410(int delta) {
  std::string text = FieldText(408);
  if (text.empty()) return;
  if (StepLargestSewingPitch(this, &text, delta)) SetFieldText(408, text);
  FocusField(408);
}

void JYO_DLG::OnOK() {
  // The commit returns the control to correct, or 0 on success; after a failure the dialog stays
  // open.
  if (const int failed = CommitLargestSewingPitch(this, FieldText(408)); failed != 0) {
    FocusField(failed);
    return;
  }
  done(1);
}

KRP_DLG::KRP_DLG(QWidget* parent) : FormDialog(parent, "KRP_DLG", 11400, 10004) {
  auto* layout = new QVBoxLayout(this);
  QGroupBox* box = NewGroup(1);
  auto* rows = new QVBoxLayout(box);
  reverse_ = new QButtonGroup(this);
  rows->addWidget(NewRadio(382, 2, reverse_));
  rows->addWidget(NewRadio(383, 3, reverse_));
  CheckIndex(reverse_, g_ClampReverse != 0 ? 1 : 0);
  layout->addWidget(box);
  NewButtons(layout, 4, 5, 6);
  // Comes after NewButtons, so that the lookup of OK by its name "ctl1" can find it.
  if (!ModelAllowsClampReverse()) {
    for (QAbstractButton* b : reverse_->buttons()) b->setEnabled(false);
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("ctl1"))) ok->setEnabled(false);
  }
}

void KRP_DLG::OnOK() {
  // Checked again here, so that a call that does not come from the button commits nothing.
  if (!ModelAllowsClampReverse()) return;
  CommitClampReverse(CheckedIndex(reverse_));
  done(1);
}
