// What the PLT and DXF input dialogs share: the needle-drop group (add or
// not, pitch, speed, and the options for polyline shapes with the
// judgement angle) with its enabling rules. The group's texts follow each
// other in the dialog's block in window order, from the group caption on.
#pragma once

#include "dialogs/ui/dialog_form.h"
#include "exchange/plt_input.h"

class QButtonGroup;
class QGroupBox;

namespace sq5 {

class NeedleDropForm : public FormDialog {
  Q_OBJECT

 public:
  NeedleDropForm(QWidget* parent, const char* className, int textBase, int helpTopic);
  // The needle-drop controls by the clicked radio (0, 1, 2, 3) or 9.
  void EnableNeedleDropControls(int mode);

 protected:
  // The group with caption text n and its controls (texts n + 1 ...).
  QGroupBox* NewNeedleDropGroup(int n);
  // The radios and fields from values, then the enabling of mode 9.
  void ShowNeedleDropValues(const PltInputValues& values);
  // The radios and fields into values.
  void ReadNeedleDropValues(PltInputValues* values) const;

  PltInputEnables enables_;

 private:
  QButtonGroup* needle_ = nullptr;
  QButtonGroup* division_ = nullptr;
  QButtonGroup* shapePoint_ = nullptr;
};

}  // namespace sq5
