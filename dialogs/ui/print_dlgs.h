// The page set-up dialog PRSET_DLG (template 1053) and the machine-command
// print selection PR_MCNINF_SET_DLG (template 30725) that it opens. The
// field rules are those of dialogs/page_setup.h.
#pragma once

#include <QColor>

#include "app/settings.h"
#include "dialogs/page_setup.h"
#include "dialogs/ui/dialog_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

class PRSET_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1053;
  static constexpr int kTextBase = 65337;
  static constexpr int kHelpTopic = 4012;

  explicit PRSET_DLG(QWidget* parent = nullptr);

  void OnOK() override;
  // The arrows of a margin edit or of the grid spacing.
  void OnMarginArrow(int control, int delta);
  void OnSpacingArrow(int delta);
  // The grid colour (button 394 chooses it with the colour dialog).
  void SetGridColour(const QColor& colour);
  QColor gridColour() const { return colour_; }
  // Button 397: the machine-command print selection.
  void OnCommandSelection();

 private:
  void ShowColour();
  sq5::PageSetupForm form_;
  QColor colour_;
  QButtonGroup* paper_ = nullptr;
  QButtonGroup* orientation_ = nullptr;
  QButtonGroup* axes_ = nullptr;
  QButtonGroup* editArea_ = nullptr;
  QButtonGroup* needlePoints_ = nullptr;
  QButtonGroup* info_ = nullptr;
  QButtonGroup* colourMode_ = nullptr;
  QButtonGroup* grid_ = nullptr;
  QButtonGroup* gridShape_ = nullptr;
  QComboBox* sewingWidth_ = nullptr;
  QComboBox* shapeWidth_ = nullptr;
  QLabel* swatch_ = nullptr;
};

class PR_MCNINF_SET_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 30725;
  static constexpr int kTextBase = 45000;
  static constexpr int kHelpTopic = 4012;
  // The check box of flag i.
  static int CheckControl(int i);

  explicit PR_MCNINF_SET_DLG(QWidget* parent = nullptr);

  void OnOK() override;
  void SelectAll(bool on);
  QCheckBox* Check(int i) const { return checks_[i]; }

 private:
  QCheckBox* checks_[kMcnPrintFlagCount] = {};
};

namespace sq5 {
void RegisterPrintDialogs();
}  // namespace sq5
