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

enum Text {
  kSelectAll = 1, kClearAll, kPageGroup, kOriginGroup, kOriginPattern, kOriginPlot, kShapeGroup,
  kReorderLabel, kReorderYes, kReorderNo, kNeedleGroup, kNeedleLabel, kNeedleYes, kNeedleNo,
  kPitchLabel, kPitchUnit, kSpeedLabel, kSpeedUnit, kPolylineGroup, kDivisionLabel, kEvenPitch,
  kPitchPriority, kShapePointLabel, kShapePointYes, kShapePointNo, kAngleLabel, kOk, kCancel, kHelp,
};

}  // namespace

QImage sq5::PltPreviewImage(const sq5::PltPreview& preview) {
  QImage image(sq5::PltPreview::kSize, sq5::PltPreview::kSize, QImage::Format_RGB32);
  for (int row = 0; row < sq5::PltPreview::kSize; ++row)
    for (int column = 0; column < sq5::PltPreview::kSize; ++column)
      image.setPixel(column, row, preview.At(column, row) ? qRgb(0, 0, 0) : qRgb(192, 192, 192));
  return image;
}

CPLTInputDlg::CPLTInputDlg(QWidget* parent, const sq5::PltPlot& plot, const sq5::PltInputLimits& limits)
    : FormDialog(parent, "CPLTInputDlg", kTextBase, kHelpTopic), limits_(limits) {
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

  QGroupBox* needleGroup = NewGroup(kNeedleGroup);
  auto* grid = new QGridLayout(needleGroup);
  needle_ = new QButtonGroup(this);
  grid->addWidget(NewLabel(kNeedleLabel), 0, 0);
  grid->addWidget(NewRadio(sq5::kPltNeedleYes, kNeedleYes, needle_), 0, 1);
  grid->addWidget(NewRadio(sq5::kPltNeedleNo, kNeedleNo, needle_), 0, 2);
  grid->addWidget(NewLabel(kPitchLabel), 1, 0);
  grid->addWidget(NewEdit(sq5::kPltPitch, 8), 1, 1);
  grid->addWidget(NewLabel(kPitchUnit), 1, 2);
  grid->addWidget(NewLabel(kSpeedLabel), 2, 0);
  grid->addWidget(NewEdit(sq5::kPltSpeed, 4), 2, 1);
  grid->addWidget(NewLabel(kSpeedUnit), 2, 2);
  QGroupBox* polylineGroup = NewGroup(kPolylineGroup);
  auto* polyline = new QGridLayout(polylineGroup);
  division_ = new QButtonGroup(this);
  shapePoint_ = new QButtonGroup(this);
  polyline->addWidget(NewLabel(kDivisionLabel), 0, 0);
  polyline->addWidget(NewRadio(sq5::kPltEvenPitch, kEvenPitch, division_), 0, 1);
  polyline->addWidget(NewRadio(sq5::kPltPitchPriority, kPitchPriority, division_), 0, 2);
  polyline->addWidget(NewLabel(kShapePointLabel), 1, 0);
  polyline->addWidget(NewRadio(sq5::kPltShapePointYes, kShapePointYes, shapePoint_), 1, 1);
  polyline->addWidget(NewRadio(sq5::kPltShapePointNo, kShapePointNo, shapePoint_), 1, 2);
  polyline->addWidget(NewLabel(kAngleLabel), 2, 0);
  polyline->addWidget(NewEdit(sq5::kPltAngle, 3), 2, 1);
  grid->addWidget(polylineGroup, 3, 0, 1, 3);
  options->addWidget(needleGroup);

  NewButtons(layout, kOk, kCancel, kHelp);

  CheckIndex(origin_, values_.inputOrigin);
  CheckIndex(reorder_, values_.reorder);
  CheckIndex(needle_, values_.needleDrops);
  CheckIndex(division_, values_.pitchDivision);
  CheckIndex(shapePoint_, values_.shapePointNeedle);
  Edit(sq5::kPltPitch)->setText(QString::fromStdString(values_.pitchText));
  Edit(sq5::kPltSpeed)->setText(QString::fromStdString(values_.speedText));
  Edit(sq5::kPltAngle)->setText(QString::fromStdString(values_.angleText));
  connect(Radio(sq5::kPltNeedleYes), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(0); });
  connect(Radio(sq5::kPltNeedleNo), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(1); });
  connect(Radio(sq5::kPltShapePointYes), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(2); });
  connect(Radio(sq5::kPltShapePointNo), &QRadioButton::clicked, this, [this] { EnableNeedleDropControls(3); });

  FillPageList(plot);
  SelectAllPages();
  EnableNeedleDropControls(9);
}

void CPLTInputDlg::FillPageList(const sq5::PltPlot& plot) {
  pages_->clear();
  const std::vector<sq5::PltPreview> previews = sq5::MakePltPreviews(plot);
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
  sq5::PltInputValues v = values_;
  v.inputOrigin = std::max(0, CheckedIndex(origin_));
  v.reorder = std::max(0, CheckedIndex(reorder_));
  v.needleDrops = std::max(0, CheckedIndex(needle_));
  v.pitchDivision = std::max(0, CheckedIndex(division_));
  v.shapePointNeedle = std::max(0, CheckedIndex(shapePoint_));
  v.pitchText = FieldText(sq5::kPltPitch);
  v.speedText = FieldText(sq5::kPltSpeed);
  v.angleText = FieldText(sq5::kPltAngle);
  v.ticked.assign(static_cast<size_t>(pages_->count()), false);
  for (int i = 0; i < pages_->count(); ++i) v.ticked[static_cast<size_t>(i)] = pages_->item(i)->checkState() == Qt::Checked;
  return v;
}

void CPLTInputDlg::EnableNeedleDropControls(int mode) {
  enables_ = sq5::EnableNeedleDropControls(mode, ReadValues(), enables_);
  ApplyEnables();
}

void CPLTInputDlg::ApplyEnables() {
  Control(sq5::kPltPitch)->setEnabled(enables_.pitch);
  Control(sq5::kPltSpeed)->setEnabled(enables_.speed);
  Control(sq5::kPltAngle)->setEnabled(enables_.angle);
  for (int id : {sq5::kPltEvenPitch, sq5::kPltPitchPriority, sq5::kPltShapePointYes, sq5::kPltShapePointNo})
    Control(id)->setEnabled(enables_.polylineRadios);
}

void CPLTInputDlg::OnOK() {
  int failed = 0;
  if (sq5::AcceptPltInput(this, ReadValues(), enables_, limits_, &choices_, &failed) == 0) {
    done(1);
    return;
  }
  if (failed > 0) FocusField(failed);
}

namespace sq5 {

void RegisterPltInputDialog(QWidget* mainWindow) {
  QPointer<QWidget> parent(mainWindow);
  g_PltInputDialog = [parent](const PltPlot& plot, const PltInputLimits& limits, PltChoices* choices) {
    CPLTInputDlg dialog(parent.data(), plot, limits);
    if (dialog.DoModal() != 1) return false;
    *choices = dialog.choices();
    return true;
  };
}

}  // namespace sq5
