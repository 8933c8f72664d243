/*
 * Lets the user pick a ROM kind, a medium and a pattern number, then leaves the choice in shared
 * globals or in a result struct for the command that opened the dialog. Row 0 of a kind list
 * stands for ROM type 11 and row 1 for type 16, and the handlers convert rows with that rule.
 * Directory reads go through ReadRomOn or straight to the ROM writer, and the result becomes text
 * lines whose length later tells used numbers from free ones. A choice that fails a check returns
 * without calling done, so the dialog stays open for another try.
 */
#include "machinedata/ui/rom_dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>

#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/text_checks.h"
#include "machinedata/device_files.h"
#include "machinedata/media_preview.h"
#include "machinedata/rom_operations.h"
#include "machinedata/ui/serial_link_windows.h"
#include "platform/message_box.h"
#include "view/bar_preview.h"
#include "app/document_globals.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

QString Table(const TextTable& table, int n) { return UiText(TableTextAt(table, n)); }

// The two ROM kinds of the lists: entries 2 and 3 of the input kinds, "HEX"
// shown as "UXM11".
void AddRomKinds(QComboBox* kinds) {
  // The order matters: the handlers read row 0 as type 11 and row 1 as type 16, and MIS_ROMITI
  // goes back to entries 2 and 3 for the file names.
  for (int entry : {2, 3}) {
    const QString text = Table(g_InputKindTable, entry);
    kinds->addItem(text == QLatin1String("HEX") ? QStringLiteral("UXM11") : text);
  }
}

// The four media ("ROM", "H/D", "F/D", "MEDIA").
void AddMedia(QComboBox* media) {
  // The row order is the one DeviceOfMedium expects, so the two must change together.
  for (int n = 0; n < 4; ++n) media->addItem(Table(g_MediaNameTable, n));
}

// Device of a medium selection: 0 ROM writer (3), 1 hard disk, 2 floppy,
// 3 media (4).
int DeviceOfMedium(int selection) { return selection == 0 ? 3 : selection == 3 ? 4 : selection; }

// The 99 lines of a ROM's numbers: the number, and the in-use text after
// the used ones (a line of 20 characters or more).
QStringList RomLines(const RomUsedMap& used, int* firstUsed) {
  QStringList lines;
  const QString inUse = UiText(GetMessageText(kMsgInUse));
  *firstUsed = 0;
  // A free number gives 10 spaces and two digits, 12 characters in all. A used one adds 12 more
  // spaces and the in-use text, at least 24. The click handlers test for fewer than 20 characters
  // to refuse a free line, so the padding here must keep the two lengths on either side of that
  // limit.
  for (int n = 1; n <= kRomPatternNumbers; ++n) {
    QString line = QStringLiteral("          %1").arg(n, 2, 10, QLatin1Char('0'));
    if (used[static_cast<size_t>(n - 1)] != 0) {
      line += QString(12, QLatin1Char(' ')) + inUse;
      // Stays at 0 when no number is used, which callers take as nothing to select.
      if (*firstUsed == 0) *firstUsed = n;
    }
    lines << line;
  }
  return lines;
}

// The directory of a ROM on a medium selection: 0 read (memory filled), or
// the message that was shown.
int ReadRomOn(QWidget* parent, int selection, int romType, std::vector<uint8_t>* memory) {
  const int device = DeviceOfMedium(selection);
  // The ROM writer has no image file; its directory comes over the serial port, and that function
  // reports its own failures. Callers therefore just stop on a nonzero result.
  if (device == 3) return ReadRomWriterDirectory(parent, romType, memory);
  const std::string path = RomImagePathOn(device, romType);
  if (path.empty()) return kMsgHdPathNotSet;
  std::error_code ec;
  // With an error code the check does not throw; a path that cannot be examined counts as a
  // missing file.
  if (!std::filesystem::is_regular_file(path, ec)) {
    ShowDataMessage(kMsgFileMissing);
    return kMsgFileMissing;
  }
  RomTarget target;
  target.imagePath = path;
  const int result = ReadRomDirectory(target, romType, memory);
  ReportRomResult(target, result);
  return result;
}

// A number typed into `edit`: 1 to 99, else message 5 or 239.
int RomNumber(FormDialog& dialog, int edit, bool emptyAllowed, int* number) {
  const std::string text = dialog.FieldText(edit).substr(0, 4);
  if (text.empty()) {
    // Stores 0 and reports success. 0 is outside the accepted range, so the caller can tell an
    // empty field from a typed number.
    if (emptyAllowed) return *number = 0, 0;
    ShowDataMessage(kMsgPositiveInteger);
    dialog.FocusField(edit);
    return 1;
  }
  // Text that is not a number becomes -1, so it fails the range check below and gets the same
  // message as 0 or 100.
  const int n = IsSignedText(text.c_str(), static_cast<int>(text.size())) ? std::atoi(text.c_str()) : -1;
  if (n < 1 || n > kRomPatternNumbers) {
    ShowDataMessage(kMsgNumberRange99);
    dialog.FocusField(edit);
    return 1;
  }
  *number = n;
  return 0;
}

// The target of a pattern number of a ROM kind on the ROM writer.
bool ChooseRomWriterTarget(int romType, int number, int purpose) {
  // The medium is set to the ROM writer before the path is built. Type 11 with number 7 then asks
  // for "7.HEX", type 16 for "7.QJ". The result is true only when the path function returns 0.
  g_CurrentMedium = 3;
  const std::string shortName = romType == 11 ? "HEX" : "QJ";
  return BuildMachineDataPath(shortName, std::to_string(number) + "." + shortName, purpose, 0) == 0;
}

}  // namespace

// Takes a device number, not a row of the medium list, so a row has to pass through DeviceOfMedium
// first.
std::string RomImagePathOn(int medium, int romType) {
  const std::string folder = DeviceDataFolder(medium, romType == 11 ? "HEX" : "QJ");
  if (folder.empty()) {
    if (medium == 1) ShowDataMessage(kMsgHdPathNotSet);
    return std::string();
  }
  return folder + "/" + (romType == 11 ? UxmRomImageName() : QjRomImageName());
}

// ---- MIS_ROMIN ----------------------------------------------------------------

MIS_ROMIN::MIS_ROMIN(QWidget* parent) : FormDialog(parent, "MIS_ROMIN", 16900, 5006) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  QLineEdit* number = NewEdit(400, 2);
  grid->addWidget(NewLabel(1), 0, 0);
  grid->addWidget(number, 0, 1);
  kinds_ = NewCombo(414);
  AddRomKinds(kinds_);
  const int kind = GetProfileInt("WILD", "ROM", 0);
  // A stored value other than 1 selects the first kind. The row is set before the change handler
  // is connected, and lastKind_ is then taken from it.
  kinds_->setCurrentIndex(kind == 1 ? 1 : 0);
  lastKind_ = kinds_->currentIndex();
  grid->addWidget(NewLabel(2), 1, 0);
  grid->addWidget(kinds_, 1, 1);
  layout->addLayout(grid);
  QGroupBox* group = NewGroup(3);
  auto* groupLayout = new QVBoxLayout(group);
  auto* heads = new QHBoxLayout;
  heads->addWidget(NewLabel(4));
  heads->addWidget(NewLabel(5));
  groupLayout->addLayout(heads);
  usage_ = new QListWidget(this);
  Name(usage_, 643);
  groupLayout->addWidget(usage_);
  auto* list = new QPushButton(Text(6), this);
  Name(list, 1019);
  // Keeps Enter from pressing this button in place of the dialog's default one.
  list->setAutoDefault(false);
  groupLayout->addWidget(list);
  layout->addWidget(group);
  NewButtons(layout, 7, 8, 9);
  number->setText(QStringLiteral("1"));
  number->setFocus();
  number->selectAll();
  connect(list, &QPushButton::clicked, this, &MIS_ROMIN::OnList);
  // The listed numbers belong to one ROM kind, so choosing the other kind empties the list.
  connect(kinds_, &QComboBox::currentIndexChanged, this, [this](int k) {
    if (k != lastKind_) usage_->clear();
    lastKind_ = k;
  });
  // The edit field and the list follow each other: 7 typed here selects row 6, and selecting row 6
  // writes 7. Setting the text from code does not emit editingFinished, so the two handlers do not
  // loop. With an empty list the typed number stands alone.
  connect(number, &QLineEdit::editingFinished, this, [this, number] {
    const int n = number->text().left(2).toInt();
    if (usage_->count() > 0 && n >= 1 && n <= usage_->count()) usage_->setCurrentRow(n - 1);
  });
  connect(usage_, &QListWidget::currentRowChanged, this, [number](int row) {
    // Row -1 means that no line is current, and the typed number is then kept.
    if (row >= 0) number->setText(QString::number(row + 1));
  });
}

void MIS_ROMIN::OnList() {
  // The kind is saved before the read, so it is remembered even when the read fails.
  WriteProfileInt("WILD", "ROM", kinds_->currentIndex());
  usage_->clear();
  std::vector<uint8_t> memory;
  const int romType = kinds_->currentIndex() == 0 ? 11 : 16;
  if (ReadRomWriterDirectory(this, romType, &memory) != 0) return;
  int first = 0;
  usage_->addItems(RomLines(RomUsedPatterns(memory, romType), &first));
  // Selecting the row also puts its number into the edit field through the row handler.
  if (first > 0) usage_->setCurrentRow(first - 1);
}

void MIS_ROMIN::OnOK() {
  // Once the directory has been listed, only a line in use is accepted. Without a list there is
  // nothing to check against, and the typed number is taken if it is in range.
  if (usage_->count() > 0) {
    const QListWidgetItem* item = usage_->currentItem();
    if (item == nullptr || item->text().size() < 20) {
      ShowDataMessage(kMsgPatternNumberMissing);
      return;
    }
  }
  int number = 0;
  if (RomNumber(*this, 400, false, &number) != 0) return;
  WriteProfileInt("WILD", "ROM", kinds_->currentIndex());
  if (ChooseRomWriterTarget(kinds_->currentIndex() == 0 ? 11 : 16, number, kPathForReading)) done(1);
}

// ---- MIS_ROMOUT ---------------------------------------------------------------

MIS_ROMOUT::MIS_ROMOUT(QWidget* parent) : FormDialog(parent, "MIS_ROMOUT", 17000, 5007) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  QLineEdit* number = NewEdit(400, 2);
  grid->addWidget(NewLabel(1), 0, 0);
  grid->addWidget(number, 0, 1);
  QLineEdit* series = NewEdit(408, 16);
  series->setReadOnly(true);
  const std::string name = g_PatternSettings.seriesName;
  // The kind is fixed by the pattern's series, so the field is read-only. A name that begins with
  // "UXM" is shown as UXM11, and OnOK uses the same prefix test to choose type 11 over 16.
  series->setText(name.rfind("UXM", 0) == 0 ? QStringLiteral("UXM11") : UiText(name));
  grid->addWidget(NewLabel(2), 1, 0);
  grid->addWidget(series, 1, 1);
  layout->addLayout(grid);
  NewButtons(layout, 3, 4, 5);
  number->setText(QStringLiteral("1"));
  number->setFocus();
  number->selectAll();
}

void MIS_ROMOUT::OnOK() {
  int number = 0;
  if (RomNumber(*this, 400, false, &number) != 0) return;
  const std::string series = g_PatternSettings.seriesName;
  if (ChooseRomWriterTarget(series.rfind("UXM", 0) == 0 ? 11 : 16, number, kPathForWriting)) done(1);
}

// ---- the medium and kind rows -------------------------------------------------

RomMediumKindDialog::RomMediumKindDialog(QWidget* parent, const char* className, int textBase,
                                         int helpTopic)
    : FormDialog(parent, className, textBase, helpTopic) {}

// A derived constructor has to call this before anything uses media_ or kinds_, which are null
// until then. It takes texts 1 and 2, so the derived dialog's own texts start at 3.
void RomMediumKindDialog::AddMediumAndKind(QVBoxLayout* layout) {
  auto* grid = new QGridLayout;
  media_ = NewCombo(417);
  AddMedia(media_);
  grid->addWidget(NewLabel(1), 0, 0);
  grid->addWidget(media_, 0, 1);
  kinds_ = NewCombo(414);
  AddRomKinds(kinds_);
  grid->addWidget(NewLabel(2), 1, 0);
  grid->addWidget(kinds_, 1, 1);
  layout->addLayout(grid);
}

// ---- MIS_ROMDEL ---------------------------------------------------------------

MIS_ROMDEL::MIS_ROMDEL(QWidget* parent) : RomMediumKindDialog(parent, "MIS_ROMDEL", 17100, 5008) {
  auto* layout = new QVBoxLayout(this);
  AddMediumAndKind(layout);
  auto* radios = new QButtonGroup(this);
  QRadioButton* all = NewRadio(382, 3, radios);
  QRadioButton* part = NewRadio(383, 4, radios);
  layout->addWidget(all);
  layout->addWidget(part);
  auto* range = new QHBoxLayout;
  QLabel* numberLabel = NewLabel(5);
  Name(numberLabel, 460);
  QLabel* to = NewLabel(6);
  Name(to, 574);
  range->addWidget(numberLabel);
  range->addWidget(NewEdit(400, 2));
  range->addWidget(to);
  range->addWidget(NewEdit(406, 2));
  layout->addLayout(range);
  NewButtons(layout, 7, 8, 9);
  Edit(400)->setText(QStringLiteral("1"));
  Edit(406)->setText(QStringLiteral("1"));
  all->setChecked(true);
  // The first radio button was checked before the handlers were connected, so the range fields are
  // hidden here by hand.
  ShowRange(false);
  connect(all, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowRange(false); });
  connect(part, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowRange(true); });
}

void MIS_ROMDEL::ShowRange(bool shown) {
  for (int id : {400, 406, 460, 574})
    if (QWidget* w = Control(id)) w->setVisible(shown);
}

void MIS_ROMDEL::OnOK() {
  const int selection = media_->currentIndex();
  // Row 0 is the ROM writer. The refusal depends on the ROM type in the settings and does not
  // apply to image files.
  if (selection == 0 && GetProfileInt("ROM", "ROMTYPE", 1) == 2) {
    ShowDataMessage(kMsgEpRomNoDelete);
    return;
  }
  RomDeleteChoice c;
  c.partial = Radio(383)->isChecked();
  if (c.partial) {
    if (RomNumber(*this, 400, false, &c.first) != 0) return;
    if (RomNumber(*this, 406, true, &c.last) != 0) return;
    // An empty end field means a single number: 5 and empty deletes 5 to 5. A range such as 8 to 5
    // is refused below.
    if (c.last == 0) c.last = c.first;
    if (c.last < c.first) {
      ShowDataMessage(kMsgRangeReversed);
      FocusField(406);
      return;
    }
  } else if (AskDataConfirmation(kConfirmDeleteAllRomData, kMbYesNo) != kIdYes) {
    return;
  }
  c.romType = kinds_->currentIndex() == 0 ? 11 : 16;
  // This numbering differs from the device numbers: the ROM writer is medium 1 but device 3, and
  // the hard disk is medium 2 but device 1.
  c.medium = selection + 1;
  const int device = DeviceOfMedium(selection);
  if (device != 3) {
    c.imagePath = RomImagePathOn(device, c.romType);
    // An empty path must not leave the dialog for an image file, because DeleteRomNumbers takes an
    // empty path to mean the ROM writer.
    if (c.imagePath.empty()) return;
  }
  // Stored only when every check has passed, so a refused attempt leaves the earlier choice as it
  // was.
  choice_ = c;
  done(1);
}

// ---- MIS_ROMITI ---------------------------------------------------------------

MIS_ROMITI::MIS_ROMITI(QWidget* parent) : RomMediumKindDialog(parent, "MIS_ROMITI", 19700, 5009) {
  auto* layout = new QVBoxLayout(this);
  AddMediumAndKind(layout);
  QGroupBox* group = NewGroup(3);
  Name(group, 460);
  group_ = group;
  auto* groupLayout = new QVBoxLayout(group);
  auto* heads = new QHBoxLayout;
  heads->addWidget(NewLabel(4));
  heads->addWidget(NewLabel(5));
  groupLayout->addLayout(heads);
  usage_ = new QListWidget(this);
  Name(usage_, 643);
  groupLayout->addWidget(usage_);
  layout->addWidget(group);
  auto* open = new QPushButton(Text(7), this);
  Name(open, 453);
  open->setAutoDefault(false);
  auto* preview = new QPushButton(Text(8), this);
  Name(preview, 457);
  preview->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addWidget(open);
  row->addWidget(preview);
  layout->addLayout(row);
  NewButtons(layout, 6, 9, 10);
  // ShowList looks up both buttons by number, so it can run only after they have been created and
  // named.
  ShowList(false);
  connect(open, &QPushButton::clicked, this, &MIS_ROMITI::OnOpen);
  connect(preview, &QPushButton::clicked, this, &MIS_ROMITI::OnPreview);
}

// Hiding the list also disables Open and Preview, but showing it does not enable them. OnOK does
// that once it has found a number in use.
void MIS_ROMITI::ShowList(bool shown) {
  group_->setVisible(shown);
  if (!shown) {
    Control(453)->setEnabled(false);
    Control(457)->setEnabled(false);
  }
}

void MIS_ROMITI::OnOK() {
  // The old list goes first, so a failed read leaves no numbers from an earlier ROM on screen.
  usage_->clear();
  ShowList(false);
  const int romType = kinds_->currentIndex() == 0 ? 11 : 16;
  std::vector<uint8_t> memory;
  if (ReadRomOn(this, media_->currentIndex(), romType, &memory) != 0) return;
  ShowList(true);
  int first = 0;
  usage_->addItems(RomLines(RomUsedPatterns(memory, romType), &first));
  if (first > 0) {
    usage_->setCurrentRow(first - 1);
    Control(453)->setEnabled(true);
    Control(457)->setEnabled(true);
  }
}

int MIS_ROMITI::SelectedNumber() {
  const QListWidgetItem* item = usage_->currentItem();
  if (item == nullptr || item->text().size() < 20) {
    ShowDataMessage(kMsgPatternNumberMissing);
    return 0;
  }
  // Row 0 holds number 1, so a result of 0 is free to mean that nothing usable is selected.
  return usage_->currentRow() + 1;
}

void MIS_ROMITI::OnOpen() {
  const int number = SelectedNumber();
  if (number == 0) return;
  const int romType = kinds_->currentIndex() == 0 ? 11 : 16;
  const int device = DeviceOfMedium(media_->currentIndex());
  if (device == 3) {
    if (ChooseRomWriterTarget(romType, number, kPathForReading)) done(1);
    return;
  }
  g_CurrentMedium = device;
  // Entries 2 and 3 are the ones the kind list was filled from. The table's own text is used here,
  // not the "UXM11" shown to the user.
  const std::string shortName = TableTextAt(g_InputKindTable, romType == 11 ? 2 : 3);
  if (BuildMachineDataPath(shortName, std::to_string(number) + "." + shortName, kPathForReading, 0) == 0)
    done(1);
}

void MIS_ROMITI::OnPreview() {
  const int number = SelectedNumber();
  if (number == 0) return;
  const int entry = kinds_->currentIndex() == 0 ? 2 : 3;
  const int selection = media_->currentIndex();
  g_CurrentMedium = DeviceOfMedium(selection);
  // For the ROM writer the pattern number is also passed in g_DataFileFlag, next to the "ROM"
  // device text.
  if (g_CurrentMedium == 3) {
    std::snprintf(g_DeviceText, sizeof g_DeviceText, "ROM");
    g_DataFileFlag = number;
  }
  SetPreviewRequest(TableTextAt(g_KindShortNameTable, entry),
                    std::to_string(number) + "." + TableTextAt(g_KindExtensionTable, entry));
  // Stores the list row, not the device number: the ROM writer is 0 here but 3 in g_CurrentMedium.
  g_DeviceFileState.previewDevice = selection;
  g_DeviceFileState.previewRequested = 1;
  g_PreviewState = 1;
  // Cancelling gives the same result, so the caller has to look at g_PreviewState to tell a
  // preview request from it.
  done(2);
}

}  // namespace sq5
