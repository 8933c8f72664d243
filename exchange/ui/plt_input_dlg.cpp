/*
 * Shows the pages of a plot with the import options and hands back the choices once they pass the
 * checks. The constructor builds the controls, fills them from the initial values and ticks every
 * page. On OK, ReadValues collects the controls into a copy of those values, and AcceptPltInput
 * accepts them or names a field to correct. RegisterPltInputDialog puts the dialog behind the
 * g_PltInputDialog hook.
 */
#include "exchange/ui/plt_input_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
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

namespace {

// The entries are text numbers within the dialog's block, so their order matters. The run from
// kNeedleGroup (11) to kAngleLabel (26) must match the n to n + 15 that NewNeedleDropGroup uses,
// although only kNeedleGroup is named in this code.
enum Text {
  kSelectAll = 1, kClearAll, kPageGroup, kOriginGroup, kOriginPattern, kOriginPlot, kShapeGroup,
  kReorderLabel, kReorderYes, kReorderNo, kNeedleGroup, kNeedleLabel, kNeedleYes, kNeedleNo,
  kPitchLabel, kPitchUnit, kSpeedLabel, kSpeedUnit, kPolylineGroup, kDivisionLabel, kEvenPitch,
  kPitchPriority, kShapePointLabel, kShapePointYes, kShapePointNo, kAngleLabel, kOk, kCancel, kHelp,
};

}  // namespace

QImage sq5::PltPreviewImage(const sq5::PltPreview& preview) {
  // A new QImage starts uninitialised, so the loops have to set every pixel, one for each cell of
  // the preview.
  QImage image(sq5::PltPreview::kSize, sq5::PltPreview::kSize, QImage::Format_RGB32);
  for (int row = 0; row < sq5::PltPreview::kSize; ++row)
    for (int column = 0; column < sq5::PltPreview::kSize; ++column)
      image.setPixel(column, row, preview.At(column, row) ? qRgb(0, 0, 0) : qRgb(192, 192, 192));
  return image;
}

CPLTInputDlg::CPLTInputDlg(QWidget* parent, const sq5::PltPlot& plot, const sq5::PltInputLimits& limits)
    : NeedleDropForm(parent, "CPLTInputDlg", kTextBase, kHelpTopic), limits_(limits) {
  values_ = sq5::InitialPltInputValues(plot, limits);
  auto* layout = new QVBoxLayout(this);

  QGroupBox* pageGroup = NewGroup(kPageGroup);
  auto* pageLayout = new QVBoxLayout(pageGroup);
  pages_ = new QListWidget(this);
  Name(pages_, sq5::kPltPageList);
  pages_->setViewMode(QListView::IconMode);
  pages_->setIconSize(QSize(sq5::PltPreview::kSize, sq5::PltPreview::kSize));
  pages_->setGridSize(QSize(240, 240));
  pages_->setResizeMode(QListView::Adjust);
  pages_->setMovement(QListView::Static);
  pages_->setMinimumSize(520, 280);
  pageLayout->addWidget(pages_);
  auto* pageButtons = new QHBoxLayout;
  auto* selectAll = new QPushButton(Text(kSelectAll), this);
  auto* clearAll = new QPushButton(Text(kClearAll), this);
  Name(selectAll, sq5::kPltSelectAll);
  Name(clearAll, sq5::kPltClearAll);
  connect(selectAll, &QPushButton::clicked, this, &CPLTInputDlg::SelectAllPages);
  connect(clearAll, &QPushButton::clicked, this, &CPLTInputDlg::ClearAllPages);
  pageButtons->addWidget(selectAll);
  pageButtons->addWidget(clearAll);
  pageButtons->addStretch();
  pageLayout->addLayout(pageButtons);
  layout->addWidget(pageGroup);

  auto* options = new QHBoxLayout;
  layout->addLayout(options);
  auto* left = new QVBoxLayout;
  options->addLayout(left);

  QGroupBox* originGroup = NewGroup(kOriginGroup);
  auto* originLayout = new QVBoxLayout(originGroup);
  origin_ = new QButtonGroup(this);
  originLayout->addWidget(NewRadio(sq5::kPltOriginPattern, kOriginPattern, origin_));
  originLayout->addWidget(NewRadio(sq5::kPltOriginPlot, kOriginPlot, origin_));
  left->addWidget(originGroup);

  QGroupBox* shapeGroup = NewGroup(kShapeGroup);
  auto* shapeLayout = new QHBoxLayout(shapeGroup);
  reorder_ = new QButtonGroup(this);
  shapeLayout->addWidget(NewLabel(kReorderLabel));
  shapeLayout->addWidget(NewRadio(sq5::kPltReorderYes, kReorderYes, reorder_));
  shapeLayout->addWidget(NewRadio(sq5::kPltReorderNo, kReorderNo, reorder_));
  left->addWidget(shapeGroup);
  left->addStretch();

  QGroupBox* needleGroup = NewNeedleDropGroup(kNeedleGroup);
  options->addWidget(needleGroup);

  NewButtons(layout, kOk, kCancel, kHelp);

  CheckIndex(origin_, values_.inputOrigin);
  CheckIndex(reorder_, values_.reorder);
  ShowNeedleDropValues(values_);

  FillPageList(plot);
  SelectAllPages();
  // Comes last because it reads the radios back; before ShowNeedleDropValues it would work from
  // unset controls.
  EnableNeedleDropControls(9);
}

void CPLTInputDlg::FillPageList(const sq5::PltPlot& plot) {
  pages_->clear();
  const std::vector<sq5::PltPreview> previews = sq5::MakePltPreviews(plot);
  // Row p of the list is page p, and ReadValues relies on that order. Captions count from 1.
  // Passing pages_ to the item appends it and makes the list its owner.
  for (size_t p = 0; p < previews.size(); ++p) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(sq5::PltPreviewImage(previews[p]))),
                                     QString::number(p + 1), pages_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

void CPLTInputDlg::SelectAllPages() {
  for (int i = 0; i < pages_->count(); ++i) pages_->item(i)->setCheckState(Qt::Checked);
}

void CPLTInputDlg::ClearAllPages() {
  for (int i = 0; i < pages_->count(); ++i) pages_->item(i)->setCheckState(Qt::Unchecked);
}

sq5::PltInputValues CPLTInputDlg::ReadValues() const {
  // Starts from values_ so that members without a control here keep their initial value. With
  // three pages and the second one cleared, ticked becomes true, false, true.
  sq5::PltInputValues v = values_;
  v.inputOrigin = std::max(0, CheckedIndex(origin_));
  v.reorder = std::max(0, CheckedIndex(reorder_));
  ReadNeedleDropValues(&v);
  v.ticked.assign(static_cast<size_t>(pages_->count()), false);
  for (int i = 0; i < pages_->count(); ++i) v.ticked[static_cast<size_t>(i)] = pages_->item(i)->checkState() == Qt::Checked;
  return v;
}

void CPLTInputDlg::OnOK() {
  int failed = 0;
  // A zero result closes the dialog with 1, which RegisterPltInputDialog takes as consent.
  // Otherwise it stays open, and a positive failed is the control that gets the focus.
  if (sq5::AcceptPltInput(this, ReadValues(), enables_, limits_, &choices_, &failed) == 0) {
    done(1);
    return;
  }
  if (failed > 0) FocusField(failed);
}

namespace sq5 {

void RegisterPltInputDialog(QWidget* mainWindow) {
  // The hook may outlive the main window; the QPointer then turns null instead of dangling.
  QPointer<QWidget> parent(mainWindow);
  g_PltInputDialog = [parent](const PltPlot& plot, const PltInputLimits& limits, PltChoices* choices) {
    CPLTInputDlg dialog(parent.data(), plot, limits);
    // Any result but 1 leaves *choices untouched and reports false to the import.
    if (dialog.DoModal() != 1) return false;
    *choices = dialog.choices();
    return true;
  };
}

}  // namespace sq5
