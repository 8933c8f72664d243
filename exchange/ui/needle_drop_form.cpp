/*
 * Lays out the needle-drop controls that two dialogs share and moves their state to and from
 * PltInputValues. NewNeedleDropGroup has to run first, because it makes the button groups and
 * fields that the other methods reach. Clicks on four of the radios lead into
 * EnableNeedleDropControls, which reads the controls back and enables or greys out the fields. The
 * result stays in enables_ between calls, where the derived dialog can read it.
 */
#include "exchange/ui/needle_drop_form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace sq5 {

NeedleDropForm::NeedleDropForm(QWidget* parent, const char* className, int textBase, int helpTopic)
    : FormDialog(parent, className, textBase, helpTopic) {}

// Takes the sixteen texts n to n + 15 by position. With n = 11, as in the PLT dialog, the pitch
// label is text 15 and the angle label text 26, so a text inserted in between shifts the later
// captions.
QGroupBox* NeedleDropForm::NewNeedleDropGroup(int n) {
  QGroupBox* needleGroup = NewGroup(n);
  auto* grid = new QGridLayout(needleGroup);
  needle_ = new QButtonGroup(this);
  grid->addWidget(NewLabel(n + 1), 0, 0);
  grid->addWidget(NewRadio(kPltNeedleYes, n + 2, needle_), 0, 1);
  grid->addWidget(NewRadio(kPltNeedleNo, n + 3, needle_), 0, 2);
  grid->addWidget(NewLabel(n + 4), 1, 0);
  grid->addWidget(NewEdit(kPltPitch, 8), 1, 1);
  grid->addWidget(NewLabel(n + 5), 1, 2);
  grid->addWidget(NewLabel(n + 6), 2, 0);
  grid->addWidget(NewEdit(kPltSpeed, 4), 2, 1);
  grid->addWidget(NewLabel(n + 7), 2, 2);
  QGroupBox* polylineGroup = NewGroup(n + 8);
  auto* polyline = new QGridLayout(polylineGroup);
  division_ = new QButtonGroup(this);
  shapePoint_ = new QButtonGroup(this);
  polyline->addWidget(NewLabel(n + 9), 0, 0);
  polyline->addWidget(NewRadio(kPltEvenPitch, n + 10, division_), 0, 1);
  polyline->addWidget(NewRadio(kPltPitchPriority, n + 11, division_), 0, 2);
  polyline->addWidget(NewLabel(n + 12), 1, 0);
  polyline->addWidget(NewRadio(kPltShapePointYes, n + 13, shapePoint_), 1, 1);
  polyline->addWidget(NewRadio(kPltShapePointNo, n + 14, shapePoint_), 1, 2);
  polyline->addWidget(NewLabel(n + 15), 2, 0);
  polyline->addWidget(NewEdit(kPltAngle, 3), 2, 1);
  grid->addWidget(polylineGroup, 3, 0, 1, 3);
  connect(Radio(kPltNeedleYes), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(0); });
  connect(Radio(kPltNeedleNo), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(1); });
  connect(Radio(kPltShapePointYes), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(2); });
  connect(Radio(kPltShapePointNo), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(3); });
  return needleGroup;
}

// Sets the controls only; the PLT dialog follows it with EnableNeedleDropControls(9) to bring the
// enabled state in line.
void NeedleDropForm::ShowNeedleDropValues(const PltInputValues& v) {
  CheckIndex(needle_, v.needleDrops);
  CheckIndex(division_, v.pitchDivision);
  CheckIndex(shapePoint_, v.shapePointNeedle);
  SetFieldText(kPltPitch, v.pitchText);
  SetFieldText(kPltSpeed, v.speedText);
  SetFieldText(kPltAngle, v.angleText);
}

void NeedleDropForm::ReadNeedleDropValues(PltInputValues* v) const {
  // A negative index, as for a group with nothing checked, is stored as 0.
  v->needleDrops = std::max(0, CheckedIndex(needle_));
  v->pitchDivision = std::max(0, CheckedIndex(division_));
  v->shapePointNeedle = std::max(0, CheckedIndex(shapePoint_));
  v->pitchText = FieldText(kPltPitch);
  v->speedText = FieldText(kPltSpeed);
  v->angleText = FieldText(kPltAngle);
}

void NeedleDropForm::EnableNeedleDropControls(int mode) {
  PltInputValues v;
  ReadNeedleDropValues(&v);
  // The qualified name is needed: inside the class the plain name finds this method itself. The
  // rules also get the previous enables_, so the result may depend on earlier clicks.
  enables_ = sq5::EnableNeedleDropControls(mode, v, enables_);
  Control(kPltPitch)->setEnabled(enables_.pitch);
  Control(kPltSpeed)->setEnabled(enables_.speed);
  Control(kPltAngle)->setEnabled(enables_.angle);
  for (int id : {kPltEvenPitch, kPltPitchPriority, kPltShapePointYes, kPltShapePointNo})
    Control(id)->setEnabled(enables_.polylineRadios);
}

}  // namespace sq5
