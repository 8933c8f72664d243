/*
 * Edits a working copy of the colour bands, form_, in two groups of rows built from one id table.
 * A colour goes into form_ as soon as it is chosen, while the typed limits stay in the edits until
 * OnOK copies them over. The commit then works on the whole form, and Paint shows its error flags
 * and colours. Both groups share one row index, which ties together kRows, form_ and the three
 * widget arrays.
 */
#include "dialogs/ui/irokae_dlg.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pattern_header.h"
#include "platform/ui/dialog_registry.h"

namespace {

enum Text {
  kCaption = 0,
  kGroupAt = 1,
  kGroupNa = 2,
  kReference = 3,
  kBand = 4,
  kFrom = 5,
  kTo = 6,
  kColourButton = 7,
  kOk = 8,
  kCancel = 9,
  kHelp = 10,
};

// Ids of the two labels that show the reference values; nothing is read back from them.
constexpr int kReferenceAt = 1042;
constexpr int kReferenceNa = 1043;

}  // namespace

// The ids follow no formula, so they are listed by row, each in the order from, to, swatch,
// button. Band 03 of the second group is row 1 * 20 + 2 = 22, which is {1006, 1008, 1010, 1012}.
const std::array<IROKAE_DLG::RowControls, sq5::kBandRows> IROKAE_DLG::kRows = {{
    // AT
    {982, 987, 958, 978}, {983, 988, 959, 979}, {984, 989, 960, 980}, {985, 990, 961, 981},
    {986, 434, 962, 463}, {436, 438, 963, 467}, {441, 443, 964, 470}, {446, 448, 965, 473},
    {489, 493, 966, 497}, {500, 503, 967, 507}, {511, 514, 968, 517}, {521, 526, 969, 532},
    {537, 541, 970, 545}, {549, 552, 971, 555}, {558, 561, 972, 563}, {565, 567, 973, 569},
    {571, 573, 974, 576}, {578, 580, 975, 582}, {584, 586, 976, 588}, {590, 592, 977, 594},
    // NA
    {991, 992, 993, 995}, {996, 998, 1001, 1004}, {1006, 1008, 1010, 1012},
    {1014, 1016, 1018, 1020}, {1022, 451, 1024, 475}, {456, 459, 1026, 476},
    {478, 481, 1028, 485}, {596, 598, 1029, 599}, {600, 601, 1030, 603},
    {605, 607, 1031, 609}, {611, 613, 1032, 616}, {620, 623, 1033, 625},
    {626, 628, 1034, 630}, {632, 635, 1035, 637}, {639, 642, 1036, 645},
    {648, 651, 1037, 653}, {656, 659, 1038, 660}, {661, 663, 1039, 665},
    {667, 669, 1040, 671}, {673, 675, 1041, 677},
}};

IROKAE_DLG::IROKAE_DLG(QWidget* parent)
    : FormDialog(parent, "IROKAE_DLG", kTextBase, kHelpTopic) {
  // Loaded first, because the edits below take their texts from it.
  form_ = sq5::LoadColourBandForm();
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  layout->addLayout(groups);
  for (int group = 0; group < 2; ++group) {
    QGroupBox* box = NewGroup(group == 0 ? kGroupAt : kGroupNa);
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    grid->addWidget(NewLabel(kReference), 0, 0);
    auto* reference = new QLabel(
        QString::number(group == 0 ? g_ActiveTensionBase : g_PresserHeightBase), this);
    Name(reference, group == 0 ? kReferenceAt : kReferenceNa);
    grid->addWidget(reference, 0, 1);
    grid->addWidget(NewLabel(kFrom), 1, 1);
    grid->addWidget(NewLabel(kTo), 1, 3);
    for (int band = 0; band < sq5::kBandsPerGroup; ++band) {
      const int row = group * sq5::kBandsPerGroup + band;
      const RowControls& ids = kRows[row];
      const int line = band + 2;
      // The band number is shown from 1 and padded to two digits: band 0 reads "01".
      grid->addWidget(new QLabel(Text(kBand) + QStringLiteral("%1").arg(band + 1, 2, 10,
                                                                         QLatin1Char('0')),
                                 this),
                      line, 0);
      from_[row] = NewEdit(ids.from, 3);
      to_[row] = NewEdit(ids.to, 3);
      from_[row]->setText(QString::fromStdString(form_[row].from));
      to_[row]->setText(QString::fromStdString(form_[row].to));
      grid->addWidget(from_[row], line, 1);
      grid->addWidget(new QLabel(QStringLiteral("-"), this), line, 2);
      grid->addWidget(to_[row], line, 3);
      swatch_[row] = new QLabel(QString(16, QLatin1Char(' ')), this);
      Name(swatch_[row], ids.swatch);
      // Without this the label would not fill its background, and the colour that Paint sets would
      // stay unseen.
      swatch_[row]->setAutoFillBackground(true);
      swatch_[row]->setMinimumWidth(48);
      swatch_[row]->setFrameShape(QFrame::Box);
      grid->addWidget(swatch_[row], line, 4);
      auto* button = new QPushButton(Text(kColourButton), this);
      Name(button, ids.button);
      // Push buttons in a dialog are auto-default unless told otherwise, so Enter in an edit could
      // open a colour dialog instead of reaching OK.
      button->setAutoDefault(false);
      // The row is captured by value, since the loop variable is gone when the click comes.
      connect(button, &QPushButton::clicked, this, [this, row] { OnColourButton(row); });
      grid->addWidget(button, line, 5);
    }
    groups->addWidget(box);
  }
  NewButtons(layout, kOk, kCancel, kHelp);
  // Last, because Paint goes through the widgets of all rows and so needs both groups built.
  Paint();
}

// Brings edits and swatches in line with form_, leaving the typed text alone.
void IROKAE_DLG::Paint() {
  for (int row = 0; row < sq5::kBandRows; ++row) {
    const auto paint = [](QWidget* widget, const QColor& colour) {
      QPalette palette = widget->palette();
      // An edit draws its background with Base and a label with Window; setting both lets one
      // helper serve the two kinds.
      palette.setColor(QPalette::Base, colour);
      palette.setColor(QPalette::Window, colour);
      widget->setPalette(palette);
    };
    paint(from_[row], form_[row].fromError ? Qt::red : Qt::white);
    paint(to_[row], form_[row].toError ? Qt::red : Qt::white);
    paint(swatch_[row], QColor(form_[row].red, form_[row].green, form_[row].blue));
  }
}

// Changes the working copy only; the error flags of the row stay as they were.
void IROKAE_DLG::SetRowColour(int row, int red, int green, int blue) {
  form_[row].red = red;
  form_[row].green = green;
  form_[row].blue = blue;
  Paint();
}

void IROKAE_DLG::OnColourButton(int row) {
  const sq5::ColourBandRow& band = form_[row];
  const QColor chosen = QColorDialog::getColor(QColor(band.red, band.green, band.blue), this);
  // A cancelled colour dialog returns an invalid colour, and the row then keeps its old one.
  if (chosen.isValid()) SetRowColour(row, chosen.red(), chosen.green(), chosen.blue());
}

// Copies the texts of all rows before the commit, so that it sees the form as a whole. Paint runs
// whatever the result, to show new error flags and clear old ones; a result other than 0 keeps the
// dialog open.
void IROKAE_DLG::OnOK() {
  for (int row = 0; row < sq5::kBandRows; ++row) {
    form_[row].from = sq5::CodePageText(from_[row]->text());
    form_[row].to = sq5::CodePageText(to_[row]->text());
  }
  const int result = sq5::CommitColourBandForm(this, &form_);
  Paint();
  if (result == 0) done(1);
}

namespace sq5 {

void RegisterDisplayColourDialog() {
  // A new dialog is built for each call, so it starts from freshly loaded bands.
  RegisterDialog(IROKAE_DLG::kTemplate, [](QWidget* parent) {
    IROKAE_DLG dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace sq5
