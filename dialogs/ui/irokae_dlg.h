// The display-colour dialog IROKAE_DLG (template 380) of the
// display-conditions command: 20 value bands with a colour for the
// active-tension values and 20 for the presser-height increments. The
// checks and the commit are sq5::CommitColourBandForm; a field that failed
// is painted red until the next OK.
#pragma once

#include <array>

#include "dialogs/colour_bands.h"
#include "dialogs/ui/dialog_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class IROKAE_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 380;
  static constexpr int kTextBase = 38000;
  static constexpr int kHelpTopic = 32005;
  // Control ids of row i (0..19 AT, 20..39 NA).
  struct RowControls {
    int from, to, swatch, button;
  };
  static const std::array<RowControls, sq5::kBandRows> kRows;

  explicit IROKAE_DLG(QWidget* parent = nullptr);

  void OnOK() override;
  // The colour button of row i: the system colour dialog, then repaint.
  void OnColourButton(int row);
  // The working copy (tests).
  const sq5::ColourBandForm& form() const { return form_; }
  void SetRowColour(int row, int red, int green, int blue);

 private:
  void Paint();
  sq5::ColourBandForm form_;
  std::array<QLineEdit*, sq5::kBandRows> from_{};
  std::array<QLineEdit*, sq5::kBandRows> to_{};
  std::array<QLabel*, sq5::kBandRows> swatch_{};
};

namespace sq5 {
void RegisterDisplayColourDialog();
}  // namespace sq5
