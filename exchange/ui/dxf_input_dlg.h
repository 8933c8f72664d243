// The DXF input options dialog CThumbnailDlg (template 1320): one
// thumbnail per layer with a tick box (the layers to keep), a small one
// per layer with a tick box (the layers read as a picture), where the data
// goes, whether the elements are reordered and spline corners kept, and
// whether normal sewing is added along the shapes, with its pitch, speed
// and polyline options. The values, checks and thumbnails are
// sq5::DxfInputValues, AcceptDxfInput and MakeDxfThumbnails.
#pragma once

#include <QSize>

#include <string>
#include <vector>

#include "exchange/dxf_input.h"
#include "exchange/ui/needle_drop_form.h"

class QButtonGroup;
class QListWidget;
class QVBoxLayout;

class CThumbnailDlg : public sq5::NeedleDropForm {
  Q_OBJECT

 public:
  static constexpr int kTemplate = sq5::kDxfInputTemplate;
  static constexpr int kTextBase = 46000;  // the block of template 460, which no dialog has
  static constexpr int kHelpTopic = sq5::kDxfHelpTopic;

  CThumbnailDlg(QWidget* parent, const sq5::DxfDrawing& drawing, const sq5::PltInputLimits& limits);

  void OnOK() override;
  // The layer-list buttons.
  void SelectAllLayers();
  void ClearAllLayers();

  const sq5::DxfChoices& choices() const { return choices_; }
  QListWidget* layerList() const { return layerList_; }
  QListWidget* imageLayerList() const { return imageList_; }

 private:
  struct ListTexts {
    int group, all, none;
  };
  struct ListIds {
    int list, all, none;
  };
  // A group of a layer list with icons and tick boxes under its tick-all
  // and clear-all buttons.
  QListWidget* NewLayerList(QVBoxLayout* layout, ListTexts texts, ListIds ids, int icon, int grid, QSize minimum);
  static void Tick(QListWidget* list, bool tick);
  void FillLayerList(const sq5::DxfDrawing& drawing);
  sq5::DxfInputValues ReadValues() const;

  sq5::PltInputLimits limits_;
  sq5::DxfInputValues values_;
  sq5::DxfChoices choices_;
  std::vector<std::string> layers_;
  QListWidget* layerList_ = nullptr;
  QListWidget* imageList_ = nullptr;
  QButtonGroup* position_ = nullptr;
  QButtonGroup* order_ = nullptr;
  QButtonGroup* corner_ = nullptr;
};

namespace sq5 {
// Installs the dialog as the choice of every DXF import of the editor
// (the main window as its parent); without it an import takes the option
// globals and every layer.
void RegisterDxfInputDialog(QWidget* mainWindow);
}  // namespace sq5
