// The PLT input dialog CPLTInputDlg (template 5008): one preview per page
// of the plot with a tick box, where the data goes, whether the shapes are
// reordered and whether normal sewing is added along them, with its pitch,
// speed and polyline options. The values, checks and previews are
// sq5::PltInputValues, AcceptPltInput and MakePltPreviews.
#pragma once

#include "exchange/plt_input.h"
#include "exchange/ui/needle_drop_form.h"

class QButtonGroup;
class QImage;
class QListWidget;

class CPLTInputDlg : public sq5::NeedleDropForm {
  Q_OBJECT

 public:
  static constexpr int kTemplate = sq5::kPltInputTemplate;
  static constexpr int kTextBase = 65380;  // beyond template x 100
  static constexpr int kHelpTopic = sq5::kPltHelpTopic;

  CPLTInputDlg(QWidget* parent, const sq5::PltPlot& plot, const sq5::PltInputLimits& limits);

  void OnOK() override;
  // The page-list buttons.
  void SelectAllPages();
  void ClearAllPages();

  const sq5::PltChoices& choices() const { return choices_; }
  QListWidget* pageList() const { return pages_; }

 private:
  void FillPageList(const sq5::PltPlot& plot);
  sq5::PltInputValues ReadValues() const;

  sq5::PltInputLimits limits_;
  sq5::PltInputValues values_;
  sq5::PltChoices choices_;
  QListWidget* pages_ = nullptr;
  QButtonGroup* origin_ = nullptr;
  QButtonGroup* reorder_ = nullptr;
};

namespace sq5 {
// Installs the dialog as the choice of every PLT import of the editor
// (the main window as its parent); without it an import takes the option
// globals and every page.
void RegisterPltInputDialog(QWidget* mainWindow);
// A preview as a picture: black on grey (192, 192, 192).
QImage PltPreviewImage(const PltPreview& preview);
}  // namespace sq5
