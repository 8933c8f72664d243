/*
 * Lets the user choose which layers of a DXF drawing to import, which to read as a picture, and
 * the position, order, corner and sewing options. The constructor builds the controls, sets them
 * from the initial values, fills both lists and only then works out what is enabled. On OK the
 * controls are read back into a value struct and checked by AcceptDxfInput, which keeps the dialog
 * open when it refuses. The registered function runs the dialog modally and copies the choices out
 * only after an accepted OK.
 */
#include "exchange/ui/dxf_input_dlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/pattern_header.h"
#include "exchange/ui/image_layer_painter.h"
#include "exchange/ui/plt_input_dlg.h"
#include "platform/ui/two_columns.h"

namespace {

// Values run on from 1 in the order listed, so a name inserted in the middle renumbers those after
// it.
enum Text {
  kSelectAll = 1, kClearAll, kLayerGroup, kPositionGroup, kPositionOrigin, kPositionDxf, kShapeGroup,
  kOrderLabel, kOrderYes, kOrderNo, kCornerLabel, kCornerYes, kCornerNo, kNeedleGroup, kNeedleLabel,
  kNeedleYes, kNeedleNo, kPitchLabel, kPitchUnit, kSpeedLabel, kSpeedUnit, kPolylineGroup,
  kDivisionLabel, kEvenPitch, kPitchPriority, kShapePointLabel, kShapePointYes, kShapePointNo,
  kAngleLabel, kOk, kCancel, kHelp, kImageGroup, kImageSelectAll, kImageClearAll,
};

// Tied to the division by 4 in SmallPreviewImage: 200 / 4 = 50. Changing one without the other
// would leave part of the image empty or write outside it.
constexpr int kSmall = 50;  // the image-layer list's thumbnails

// The thumbnail shrunk four times: a pixel is black when its square of
// the large thumbnail holds a black pixel, so thin lines stay.
QImage SmallPreviewImage(const sq5::PltPreview& preview) {
  QImage image(kSmall, kSmall, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so the grey background must be painted first.
  image.fill(qRgb(192, 192, 192));
  for (int row = 0; row < sq5::PltPreview::kSize; ++row)
    for (int column = 0; column < sq5::PltPreview::kSize; ++column)
      if (preview.At(column, row)) image.setPixel(column / 4, row / 4, qRgb(0, 0, 0));
  return image;
}

}  // namespace

CThumbnailDlg::CThumbnailDlg(QWidget* parent, const sq5::DxfDrawing& drawing, const sq5::PltInputLimits& limits)
    : NeedleDropForm(parent, "CThumbnailDlg", kTextBase, kHelpTopic), limits_(limits) {
  // The limits are also kept in limits_, because OK checks the fields against the same ranges that
  // filled them here.
  values_ = sq5::InitialDxfInputValues(drawing, limits);
  // Must be set before FillLayerList, which pairs thumbnail i with layers_[i]; OnOK passes the
  // same list on with the ticks.
  layers_ = sq5::DxfLayerList(drawing);
  // Two columns, the layer lists on the left and the options on the right,
  // so that the dialog fits a screen 768 pixels high.
  const sq5::TwoColumns columns = sq5::LayOutInTwoColumns(this);
  QVBoxLayout* const layout = columns.whole;
  QVBoxLayout* const lists = columns.left;
  QVBoxLayout* const settings = columns.right;

  // The layers to keep, and the layers read as a picture under the pattern.
  layerList_ = NewLayerList(lists, ListTexts{kLayerGroup, kSelectAll, kClearAll},
                            ListIds{sq5::kDxfLayerList, sq5::kDxfSelectAll, sq5::kDxfClearAll},
                            sq5::PltPreview::kSize, 240, QSize(520, 260));
  imageList_ = NewLayerList(lists, ListTexts{kImageGroup, kImageSelectAll, kImageClearAll},
                            ListIds{sq5::kDxfImageLayerList, sq5::kDxfImageSelectAll, sq5::kDxfImageClearAll},
                            kSmall, 90, QSize(520, 100));

  QGroupBox* positionGroup = NewGroup(kPositionGroup);
  auto* positionLayout = new QHBoxLayout(positionGroup);
  // The radios are made in the order of the option's values: pattern origin for 0, the drawing's
  // own coordinates for 1. Swapping them would swap the meaning of the index read back.
  position_ = new QButtonGroup(this);
  positionLayout->addWidget(NewRadio(sq5::kPltOriginPattern, kPositionOrigin, position_));
  positionLayout->addWidget(NewRadio(sq5::kPltOriginPlot, kPositionDxf, position_));
  settings->addWidget(positionGroup);
  QGroupBox* shapeGroup = NewGroup(kShapeGroup);
  auto* shapeLayout = new QGridLayout(shapeGroup);
  order_ = new QButtonGroup(this);
  corner_ = new QButtonGroup(this);
  shapeLayout->addWidget(NewLabel(kOrderLabel), 0, 0);
  shapeLayout->addWidget(NewRadio(sq5::kDxfOrderYes, kOrderYes, order_), 0, 1);
  shapeLayout->addWidget(NewRadio(sq5::kDxfOrderNo, kOrderNo, order_), 0, 2);
  shapeLayout->addWidget(NewLabel(kCornerLabel), 1, 0);
  shapeLayout->addWidget(NewRadio(sq5::kDxfCornerYes, kCornerYes, corner_), 1, 1);
  shapeLayout->addWidget(NewRadio(sq5::kDxfCornerNo, kCornerNo, corner_), 1, 2);
  settings->addWidget(shapeGroup);

  QGroupBox* needleGroup = NewNeedleDropGroup(kNeedleGroup);
  settings->addWidget(needleGroup);
  // Takes up the spare height, so the groups stay together at the top of the column.
  settings->addStretch(1);

  NewButtons(layout, kOk, kCancel, kHelp);

  CheckIndex(position_, values_.inputOrigin);
  CheckIndex(order_, values_.reorder);
  CheckIndex(corner_, values_.corner);
  // Comes before the call with mode 9 below, since that start mode derives the enabled controls
  // from the choices already made.
  ShowNeedleDropValues(values_);

  FillLayerList(drawing);
  // Ticks the import list only; the picture list starts with nothing ticked.
  SelectAllLayers();
  EnableNeedleDropControls(9);
}

// Builds one group with its two buttons and list, for the import layers and the picture layers
// alike. The widgets belong to Qt's parent tree, so nothing here is deleted by hand.
QListWidget* CThumbnailDlg::NewLayerList(QVBoxLayout* layout, ListTexts texts, ListIds ids, int icon, int grid,
                                         QSize minimum) {
  QGroupBox* group = NewGroup(texts.group);
  auto* groupLayout = new QVBoxLayout(group);
  auto* buttons = new QHBoxLayout;
  auto* all = new QPushButton(Text(texts.all), this);
  auto* none = new QPushButton(Text(texts.none), this);
  Name(all, ids.all);
  Name(none, ids.none);
  auto* list = new QListWidget(this);
  // The list is captured as a pointer, so it has to exist before the buttons are connected. Each
  // pair of buttons acts on its own list.
  connect(all, &QPushButton::clicked, this, [list] { Tick(list, true); });
  connect(none, &QPushButton::clicked, this, [list] { Tick(list, false); });
  buttons->addStretch();
  buttons->addWidget(all);
  buttons->addWidget(none);
  groupLayout->addLayout(buttons);
  Name(list, ids.list);
  list->setViewMode(QListView::IconMode);
  list->setIconSize(QSize(icon, icon));
  list->setGridSize(QSize(grid, grid));
  list->setResizeMode(QListView::Adjust);
  // Icon mode would otherwise let the user drag thumbnails about; a fixed grid suits a list whose
  // rows stand for layers.
  list->setMovement(QListView::Static);
  list->setMinimumSize(minimum);
  groupLayout->addWidget(list);
  layout->addWidget(group);
  return list;
}

void CThumbnailDlg::Tick(QListWidget* list, bool tick) {
  for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
}

void CThumbnailDlg::FillLayerList(const sq5::DxfDrawing& drawing) {
  // Clearing deletes the old items, so filling again does not double the rows.
  layerList_->clear();
  imageList_->clear();
  const std::vector<sq5::PltPreview> thumbnails = sq5::MakeDxfThumbnails(drawing, g_Resolution);
  // Stops at the shorter of the two vectors, so neither is read past its end. Both lists get one
  // row per pass, which keeps row i of each on layers_[i].
  for (size_t i = 0; i < thumbnails.size() && i < layers_.size(); ++i) {
    const QString name = QString::fromUtf8(layers_[i].c_str());
    // Giving the list as parent appends the item and hands over its ownership.
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(sq5::PltPreviewImage(thumbnails[i]))), name, layerList_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Besides the starting tick, setting a state is what makes Qt draw the check box.
    item->setCheckState(Qt::Checked);
    auto* image = new QListWidgetItem(QIcon(QPixmap::fromImage(SmallPreviewImage(thumbnails[i]))), name, imageList_);
    image->setFlags(image->flags() | Qt::ItemIsUserCheckable);
    image->setCheckState(Qt::Unchecked);
  }
}


void CThumbnailDlg::SelectAllLayers() { Tick(layerList_, true); }

void CThumbnailDlg::ClearAllLayers() { Tick(layerList_, false); }

sq5::DxfInputValues CThumbnailDlg::ReadValues() const {
  // Starts from the initial values, so fields without a control here keep what they had.
  sq5::DxfInputValues v = values_;
  // A negative index, as for a group with nothing checked, falls back to the first choice.
  v.inputOrigin = std::max(0, CheckedIndex(position_));
  v.reorder = std::max(0, CheckedIndex(order_));
  v.corner = std::max(0, CheckedIndex(corner_));
  ReadNeedleDropValues(&v);
  // One flag per row, in row order: with three layers and only the second ticked this gives
  // {false, true, false}. Row order must therefore stay that of layers_.
  v.ticked.assign(static_cast<size_t>(layerList_->count()), false);
  for (int i = 0; i < layerList_->count(); ++i)
    v.ticked[static_cast<size_t>(i)] = layerList_->item(i)->checkState() == Qt::Checked;
  v.imageTicked.assign(static_cast<size_t>(imageList_->count()), false);
  for (int i = 0; i < imageList_->count(); ++i)
    v.imageTicked[static_cast<size_t>(i)] = imageList_->item(i)->checkState() == Qt::Checked;
  return v;
}

// Only a result of 0 closes the dialog, with the code 1 that the registered function takes as
// acceptance. After a refusal the focus moves only if a field was named; failed stays 0 when none
// was.
void CThumbnailDlg::OnOK() {
  int failed = 0;
  if (sq5::AcceptDxfInput(this, ReadValues(), enables_, limits_, layers_, &choices_, &failed) == 0) {
    done(1);
    return;
  }
  if (failed > 0) FocusField(failed);
}

namespace sq5 {

void RegisterDxfInputDialog(QWidget* mainWindow) {
  RegisterImageLayerPainter();
  // A QPointer turns null when the window is destroyed, so a later call opens the dialog without a
  // parent instead of using a dangling pointer.
  QPointer<QWidget> parent(mainWindow);
  g_DxfInputDialogWindow = [parent](const DxfDrawing& drawing, const PltInputLimits& limits, DxfChoices* choices) {
    CThumbnailDlg dialog(parent.data(), drawing, limits);
    // On cancel the caller's choices are left untouched.
    if (dialog.DoModal() != 1) return false;
    *choices = dialog.choices();
    return true;
  };
}

}  // namespace sq5
