// The sewing-condition dialog NUI_DLG (template 111) of command 1148: the
// default pitches, widths and speeds, the editing preferences, the reader
// options, the reference values and the interface language. The checks
// and the commit are sq5::CommitSewingConditionForm.
#pragma once

#include "dialogs/sewing_conditions.h"
#include "dialogs/ui/dialog_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

class NUI_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 111;
  static constexpr int kTextBase = 11100;
  static constexpr int kHelpTopic = 9004;

  explicit NUI_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  // The three up-down controls (404 speed, 410 sewing pitch, 425 feed
  // pitch).
  void OnSpin404(int delta);
  void OnSpin410(int delta);
  void OnSpin425(int delta);
  // Whether the last OK showed the restart message (tests).
  bool languageChanged() const { return languageChanged_; }

 private:
  sq5::SewingConditionForm ReadForm() const;
  void Step(int control, const std::function<bool(std::string*)>& step);

  int languageAtOpen_ = 0;
  bool languageChanged_ = false;
  QComboBox* feedSpeed_ = nullptr;
  QComboBox* language_ = nullptr;
  QCheckBox* mcnReset_ = nullptr;
  QButtonGroup* confirm_ = nullptr;
  QButtonGroup* addAfter_ = nullptr;
  QButtonGroup* cutCopy_ = nullptr;
  QButtonGroup* save_ = nullptr;
  QButtonGroup* presser_ = nullptr;
  QButtonGroup* dxfSpline_ = nullptr;
  QButtonGroup* vdtJoin_ = nullptr;
  QButtonGroup* needle_ = nullptr;
  QButtonGroup* pfat_ = nullptr;
};
