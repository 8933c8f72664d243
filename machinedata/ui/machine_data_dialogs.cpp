/*
 * Builds the forms in which a pattern number, a data kind and a model or series are picked, and
 * turns the pick into a target path or into globals the caller reads after DoModal. The read and
 * write forms check the number, store the choices in the profile, set g_CurrentMedium and close
 * with 1 once BuildMachineDataPath returns 0; otherwise they stay open. UsageLines fills the usage
 * list from a ROM image's directory or from the file names in a folder. Row r of that list stands
 * for number r + 1, and the handlers that tie the list to the number field depend on this.
 */
#include "machinedata/ui/machine_data_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/current_setting_block.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/text_checks.h"
#include "dialogs/ui/drive_entries.h"
#include "machinedata/device_files.h"
#include "machinedata/media_preview.h"
#include "machinedata/rom_operations.h"
#include "machinedata/ui/rom_dialogs.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/resource_text.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Texts of the dialogs' blocks (template x 100 + n).
enum ReadText { kRdNumber = 1, kRdKind, kRdUsage, kRdHeadNumber, kRdHeadUsage, kRdList, kRdInput,
                kRdPreview, kRdCancel, kRdHelp, kRdDrive };
enum WriteText { kWrNumber = 1, kWrKind, kWrOutput, kWrCancel, kWrHelp, kWrDrive };

// A device that is neither hard disk nor floppy is treated as the media drive, here and in the
// helpers below. The result times 100 is the text base of the form, so 181 gives 18100.
int ReadTemplate(int device) { return device == kDeviceHardDisk ? 181 : device == kDeviceFloppy ? 167 : 209; }
int WriteTemplate(int device) { return device == kDeviceHardDisk ? 182 : device == kDeviceFloppy ? 168 : 217; }
const char* ReadClass(int device) {
  return device == kDeviceHardDisk ? "MIS_HDIN" : device == kDeviceFloppy ? "MIS_FDIN" : "MIS_SMIN";
}
const char* WriteClass(int device) {
  return device == kDeviceHardDisk ? "MIS_HDOUT" : device == kDeviceFloppy ? "MIS_FDOUT" : "MIS_SMOUT";
}
int ReadHelp(int device) { return device == kDeviceHardDisk ? 5002 : device == kDeviceFloppy ? 5004 : 5012; }
int WriteHelp(int device) { return device == kDeviceHardDisk ? 5003 : device == kDeviceFloppy ? 5005 : 5013; }

QString Table(const TextTable& table, int n) { return UiText(TableTextAt(table, n)); }
// The unconverted table bytes, for names that go into paths; Table above gives the same kind of
// entry as display text.
std::string TableText(const TextTable& table, int n) { return TableTextAt(table, n); }

void Message(int k) { ShowDataMessage(k); }

QComboBox* DriveList(QWidget* parent) {
  auto* drives = new QComboBox(parent);
  drives->setObjectName(QStringLiteral("ctl634"));
  // Each letter with the folder it stands for, as the device settings
  // show them.
  drives->addItems(DriveEntries());
  FitDriveList(drives);
  int drive = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
  // The row index itself is what the profile stores, so a value outside 0 to 25, such as 30, falls
  // back to row 0.
  if (drive < 0 || drive > 25) drive = 0;
  drives->setCurrentIndex(drive);
  return drives;
}

}  // namespace

QStringList UsageLines(int kind, int device, int* firstUsed) {
  *firstUsed = 0;
  // Kinds 2 and 3 live as patterns inside one image file and stop at 99; the other kinds are one
  // file a pattern and run to 999.
  const std::string shortName = TableText(g_KindShortNameTable, kind);
  const bool image = kind == 2 || kind == 3;
  const int last = image ? 99 : 999;
  // One slot more than the highest number lets number n index the vector directly; slot 0 stays
  // unused.
  std::vector<bool> used(static_cast<size_t>(last) + 1, false);
  bool any = false;
  if (image) {
    // The numbers of the image's directory.
    const int romType = kind == 2 ? 11 : 16;
    const std::string path = RomImagePathOn(device, romType);  // 52 shown when no folder is set
    if (path.empty()) return {};
    RomTarget target;
    target.imagePath = path;
    std::vector<uint8_t> memory;
    std::error_code ec;
    // The file test comes first, so the directory is read only from a regular file. A failed read
    // gives the same message as a missing image.
    if (!std::filesystem::is_regular_file(path, ec) || ReadRomDirectory(target, romType, &memory) != 0) {
      Message(kMsgFileMissing);
      return {};
    }
    const RomUsedMap map = RomUsedPatterns(memory, romType);
    // The map counts from 0 and the flags from 1: number 1 is map[0] and number 99 is map[98].
    for (int n = 1; n <= last; ++n) used[static_cast<size_t>(n)] = map[static_cast<size_t>(n - 1)] != 0;
  } else {
    const std::string folder = DeviceDataFolder(device, shortName);
    if (folder.empty()) {
      if (device == kDeviceHardDisk) Message(kMsgHdPathNotSet);
      // A drive letter without a folder (every kind of floppy data has a
      // folder of its own there, so the drive's root is what is missing).
      else if (DeviceDataFolder(device, "UXM").empty()) ShowNoDisk(device);
      else Message(kMsgBadPath);
      return {};
    }
    std::vector<std::string> names;
    if (!sq5::ListFolder(folder, &names)) {
      // The message names the folder that could not be read.
      std::string shown;
      // The folder name is converted for display; if that fails, the unconverted bytes are shown
      // so that the message still names a folder.
      if (!sq5::Utf8ToUiCodePage(sq5::CurrentUiCodePage(), folder, &shown)) shown = folder;
      ShowDataMessageText(kMsgBadPath, std::string(GetMessageText(kMsgBadPath)) + "\n\n" + shown);
      return {};
    }
    for (const std::string& name : names) {
      const int n = PreviewNumberOfName(name, shortName, device);
      // The range test drops names that yield no usable number and also keeps the index inside the
      // vector.
      if (n >= 1 && n <= last) used[static_cast<size_t>(n)] = true;
    }
  }
  QStringList lines;
  const QString inUse = UiText(GetMessageText(kMsgInUse));
  for (int n = 1; n <= last; ++n) {
    // Ten blanks and the padded number: 7 becomes "007" for file kinds, 13 characters in all, or
    // "07" for image kinds, 12 characters. A used number gets 12 more blanks and the marker, hence
    // at least 25 or 24 characters. MachineDataReadDialog::OnOK tells used rows by this length, so
    // a change of layout must keep its limit of 20 between the two.
    QString line = QStringLiteral("          %1").arg(n, image ? 2 : 3, 10, QLatin1Char('0'));
    if (used[static_cast<size_t>(n)]) {
      line += QString(12, QLatin1Char(' ')) + inUse;
      any = true;
      if (*firstUsed == 0) *firstUsed = n;
    }
    lines << line;
  }
  // An image with an empty directory still gives 99 unmarked lines, with *firstUsed left at 0. For
  // file kinds a folder without a matching number counts as nothing to list.
  if (!any && !image) {
    Message(kMsgFileMissing);
    return {};
  }
  return lines;
}

// ---- read dialogs ---------------------------------------------------------------

MachineDataReadDialog::MachineDataReadDialog(QWidget* parent, int device)
    : FormDialog(parent, ReadClass(device), ReadTemplate(device) * 100, ReadHelp(device)),
      device_(device),
      wildKey_(device == kDeviceHardDisk ? "HD" : device == kDeviceFloppy ? "FD" : "MEDIA"),
      listCode_(device == kDeviceHardDisk ? 1 : device == kDeviceFloppy ? 2 : 3) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  if (device_ == kDeviceMedia) {
    drives_ = DriveList(this);
    g_MediaInputDrive = drives_->currentIndex();
    grid->addWidget(NewLabel(kRdDrive), row, 0);
    grid->addWidget(drives_, row++, 1);
  }
  QLineEdit* number = NewEdit(400, 3);
  grid->addWidget(NewLabel(kRdNumber), row, 0);
  grid->addWidget(number, row++, 1);
  kinds_ = NewCombo(414);
  // The row index is the kind number that UsageLines and the name tables take, so the order of the
  // entries must match those tables.
  for (int k = 0; k < 7; ++k) kinds_->addItem(Table(g_OutputKindTable, k));
  int kind = GetProfileInt("WILD", wildKey_, 0);
  if (kind < 0 || kind > 6) kind = 0;
  kinds_->setCurrentIndex(kind);
  grid->addWidget(NewLabel(kRdKind), row, 0);
  grid->addWidget(kinds_, row++, 1);
  layout->addLayout(grid);
  QGroupBox* group = NewGroup(kRdUsage);
  auto* groupLayout = new QVBoxLayout(group);
  auto* heads = new QHBoxLayout;
  heads->addWidget(NewLabel(kRdHeadNumber));
  heads->addWidget(NewLabel(kRdHeadUsage));
  groupLayout->addLayout(heads);
  usage_ = new QListWidget(this);
  Name(usage_, 643);
  groupLayout->addWidget(usage_);
  auto* list = new QPushButton(Text(kRdList), this);
  Name(list, device_ == kDeviceHardDisk ? 1017 : device_ == kDeviceFloppy ? 1015 : 1021);
  // Qt makes push buttons in a dialog auto-default, which would let Enter press this button
  // instead of the form's input button.
  list->setAutoDefault(false);
  groupLayout->addWidget(list);
  layout->addWidget(group);
  auto* preview = new QPushButton(Text(kRdPreview), this);
  Name(preview, 453);
  preview->setAutoDefault(false);
  layout->addWidget(preview);
  NewButtons(layout, kRdInput, kRdCancel, kRdHelp);

  number->setText(QStringLiteral("1"));
  number->setFocus();
  number->selectAll();
  connect(list, &QPushButton::clicked, this, &MachineDataReadDialog::OnList);
  connect(preview, &QPushButton::clicked, this, &MachineDataReadDialog::OnPreview);
  connect(kinds_, &QComboBox::currentIndexChanged, this, [this](int k) {
    if (k != lastKind_) usage_->clear();
    lastKind_ = k;
  });
  // Text that is no number converts to 0 and is ignored. With a filled list, "007" selects row 6,
  // and the handler below then rewrites the field as "7". Setting the text from code does not emit
  // editingFinished, so the two handlers do not call each other endlessly.
  connect(number, &QLineEdit::editingFinished, this, [this, number] {
    const int n = number->text().left(3).toInt();
    if (usage_->count() > 0 && n >= 1 && n <= usage_->count()) usage_->setCurrentRow(n - 1);
  });
  connect(usage_, &QListWidget::currentRowChanged, this, [number](int row) {
    // Clearing the list reports row -1, which must leave the typed number as it is.
    if (row >= 0) number->setText(QString::number(row + 1));
  });
}

// drives_ exists for the media drive alone. The kind is kept apart for each device, under the key
// HD, FD or MEDIA.
void MachineDataReadDialog::WriteChoices(int kind) {
  if (drives_ != nullptr) WriteProfileInt("MEDIA", "MEDIA_DRIVE_WK", drives_->currentIndex());
  WriteProfileInt("WILD", wildKey_, kind);
}

void MachineDataReadDialog::OnList() {
  const int kind = kinds_->currentIndex();
  WriteChoices(kind);
  g_CurrentMedium = device_;
  // Emptied before the new listing, so that a failure leaves no rows of an earlier one; OnOK then
  // goes by the typed number alone.
  usage_->clear();
  int first = 0;
  usage_->addItems(UsageLines(kind, device_, &first));
  // A first used number of 5 puts "5" in the field and selects row 4. With 0 there is nothing to
  // select and the field keeps its number.
  if (first > 0) {
    SetFieldText(400, std::to_string(first));
    usage_->setCurrentRow(first - 1);
  }
}

int MachineDataReadDialog::CheckNumber(int kind) {
  const std::string text = FieldText(400).substr(0, 4);
  if (text.empty()) {
    Message(kMsgPositiveInteger);
    FocusField(400);
    return 1;
  }
  // Text that is not a signed number becomes -1 and so ends in the range message below, as "0"
  // does. For kind 2, "100" is refused; for kind 0 it passes.
  const int n = IsSignedText(text.c_str(), static_cast<int>(text.size())) ? std::atoi(text.c_str()) : -1;
  const bool image = kind == 2 || kind == 3;
  if (n < 1 || n > (image ? 99 : 999)) {
    Message(image ? kMsgNumberRange99 : kMsgNumberRange999);
    FocusField(400);
    return 1;
  }
  return 0;
}

void MachineDataReadDialog::OnOK() {
  // Without a listing the typed number is taken unchecked against the device. Once the list is
  // filled, the current row must be one marked in use: unmarked rows have 12 or 13 characters,
  // marked ones at least 24.
  if (usage_->count() > 0) {
    const QListWidgetItem* item = usage_->currentItem();
    if (item == nullptr || item->text().size() < 20) {
      Message(kMsgPatternNumberMissing);
      return;
    }
  }
  const int kind = kinds_->currentIndex();
  if (CheckNumber(kind) != 0) return;
  WriteChoices(kind);
  // The number goes in as typed, without padding: "12" gives "12." and the extension of the kind.
  const std::string name = FieldText(400) + "." + TableText(g_KindExtensionTable, kind);
  g_CurrentMedium = device_;
  if (BuildMachineDataPath(TableText(g_KindShortNameTable, kind), name, kPathForReading, 0) == 0) done(1);
}

void MachineDataReadDialog::OnPreview() {
  const int kind = kinds_->currentIndex();
  if (CheckNumber(kind) != 0) return;
  // Kind 5 needs a model before the preview is requested. MSN_DLG2 leaves it in globals, so the
  // result of DoModal is not used.
  if (kind == 5) {
    MSN_DLG2 model(this);
    model.DoModal();
  }
  WriteChoices(kind);
  SetPreviewRequest(TableText(g_KindShortNameTable, kind),
                    FieldText(400) + "." + TableText(g_KindExtensionTable, kind));
  g_PreviewState = 1;
  // Cancel closes with the same code, so g_PreviewState has to be set before this for the caller
  // to tell the two apart.
  done(2);
}

void MachineDataReadDialog::OnCancel() {
  // OnList may already have stored another drive in the profile, so cancelling puts back the one
  // held in g_MediaDriveWork.
  if (device_ == kDeviceMedia) WriteProfileInt("MEDIA", "MEDIA_DRIVE_WK", g_MediaDriveWork);
  done(2);
}

// ---- write dialogs ----------------------------------------------------------------

MachineDataWriteDialog::MachineDataWriteDialog(QWidget* parent, int device)
    : FormDialog(parent, WriteClass(device), WriteTemplate(device) * 100, WriteHelp(device)),
      device_(device) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  if (device_ == kDeviceMedia) {
    drives_ = DriveList(this);
    grid->addWidget(NewLabel(kWrDrive), row, 0);
    grid->addWidget(drives_, row++, 1);
  }
  QLineEdit* number = NewEdit(400, 3);
  grid->addWidget(NewLabel(kWrNumber), row, 0);
  grid->addWidget(number, row++, 1);
  kinds_ = NewCombo(414);
  // The kinds of the pattern's series, then the exchange kinds the model
  // takes.
  const std::string series = g_PatternSettings.seriesName;
  // The entry number travels as item data because the list differs by series and model: a row
  // index here does not identify the kind, and OnOK reads currentData instead.
  auto add = [this](int entry) { kinds_->addItem(Table(g_KindListTable, entry), entry); };
  if (series.rfind("UXM", 0) == 0) add(g_MachineType == 11 ? 1 : 0);
  else if (series == "QJ") add(g_MachineType == 15 ? 2 : 3);
  else if (series == "ZLX") add(4);
  // Without a model record only the kind of the series, if there is one, is offered.
  if (const MachineModelRecord* model = GetModelRecord(g_ModelIndex)) {
    if (model->vectorOutput) add(5);
    if (model->vector2Output) add(6);
    if (model->standardVectorOutput) add(7);
    // For model codes 101 and 201, entry 8 is offered only while g_SewingDataChanged is not set.
    const bool template101or201 = model->modelCode == 101 || model->modelCode == 201;
    if (model->standardParameterOutput && !(template101or201 && g_SewingDataChanged)) add(8);
  }
  // On an empty list the index stays -1, which OnOK tests for.
  kinds_->setCurrentIndex(0);
  grid->addWidget(NewLabel(kWrKind), row, 0);
  grid->addWidget(kinds_, row++, 1);
  layout->addLayout(grid);
  NewButtons(layout, kWrOutput, kWrCancel, kWrHelp);
  number->setText(QStringLiteral("1"));
  number->setFocus();
  number->selectAll();
}

void MachineDataWriteDialog::OnOK() {
  // No kind to choose (a series without machine data and a model without
  // exchange kinds): nothing can be written.
  if (kinds_->currentIndex() < 0) {
    Message(kMsgKindNotWritable);
    return;
  }
  const std::string text = FieldText(400).substr(0, 4);
  if (text.empty()) {
    Message(kMsgPositiveInteger);
    FocusField(400);
    return;
  }
  const std::string series = g_PatternSettings.seriesName;
  const bool uxm = series.rfind("UXM", 0) == 0, zlx = series.rfind("ZLX", 0) == 0,
             qj = series.rfind("QJ", 0) == 0;
  // The limit follows series and machine type, not the chosen entry: a UXM pattern on type 11
  // stops at 99 for the exchange kinds too.
  const bool image = (uxm && g_MachineType == 11) || (qj && g_MachineType == 16);
  const int n = IsSignedText(text.c_str(), static_cast<int>(text.size())) ? std::atoi(text.c_str()) : -1;
  if (n < 1 || n > (image ? 99 : 999)) {
    Message(image ? kMsgNumberRange99 : kMsgNumberRange999);
    FocusField(400);
    return;
  }
  const int entry = kinds_->currentData().toInt();
  std::string ext, shortName;
  int variant = 0;
  // The extension and the short name can differ. A QJ pattern on type 15 with number 12 gives
  // "12.M3" under the short name UXM, while on type 16 it gives "12.QJ" under QJ. Entries 7 and 8
  // share DAT, and only the variant tells BuildMachineDataPath which is meant. The test for UXM on
  // type 11 must stay ahead of the general UXM branch, which would otherwise turn HEX into M3.
  switch (entry) {
    case 5: ext = shortName = "VDT"; break;
    case 6: ext = shortName = "VD2"; break;
    case 7: ext = shortName = "DAT"; variant = 1; break;
    case 8: ext = shortName = "DAT"; variant = 2; break;
    default:
      if (uxm && g_MachineType == 11) ext = shortName = "HEX";
      else if (uxm || zlx) { ext = "M3"; shortName = series; }
      else if (qj && g_MachineType == 15) { ext = "M3"; shortName = "UXM"; }
      else ext = shortName = series;
      break;
  }
  if (drives_ != nullptr) WriteProfileInt("MEDIA", "MEDIA_DRIVE_WK", drives_->currentIndex());
  g_CurrentMedium = device_;
  if (BuildMachineDataPath(shortName, text + "." + ext, kPathForWriting, variant) == 0) done(1);
}

void MachineDataWriteDialog::OnCancel() {
  // OnOK stores the drive before the path is built, and the form stays open if that fails; a later
  // cancel undoes the stored value.
  if (device_ == kDeviceMedia) WriteProfileInt("MEDIA", "MEDIA_DRIVE_WK", g_MediaDriveWork);
  done(2);
}

// ---- MSN_DLG2 ----------------------------------------------------------------------

namespace {
constexpr int kMsn2Texts = 65501;
// MSN_DLG: 0 caption, 1 kind, 2 model, 3 resolution, 4 OK, 5 Cancel, 6 Help.
constexpr int kMsnTexts = 65520;
}  // namespace

MSN_DLG2::MSN_DLG2(QWidget* parent) : ModelChoiceDialog(parent, "MSN_DLG2", kMsn2Texts, 0) {
  // Goes with the empty OnCancel and reject overrides, which close the other ways out.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  AddButtons(false);
}

void MSN_DLG2::OnOK() {
  // Without a choice (an empty model table) there is nothing to take.
  const int index = ChosenModel();
  if (index < 0) return;
  // Input and target are set to the same model here, while MSN_DLG moves the target alone and
  // leaves g_InputModelIndex as it was.
  g_TargetModelIndex = index;
  g_InputModelIndex = index;
  done(1);
}

MSN_DLG::MSN_DLG(QWidget* parent) : ModelChoiceDialog(parent, "MSN_DLG", kMsnTexts, 10002) {
  AddButtons(true);
}

void MSN_DLG::OnOK() {
  const int index = ChosenModel();
  // A negative index means no choice; the form stays open and the global keeps its value.
  if (index < 0) return;
  g_TargetModelIndex = index;
  done(1);
}

// ---- UXMZLX_DLG --------------------------------------------------------------------

UXMZLX_DLG::UXMZLX_DLG(QWidget* parent) : FormDialog(parent, "UXMZLX_DLG", 19000, 0) {
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(1));
  series_ = NewCombo(414);
  series_->addItem(Table(g_InputKindTable, 0));
  series_->addItem(Table(g_InputKindTable, 1));
  series_->setCurrentIndex(0);
  // Set at construction, so the global matches the preselected row even if the form ends without
  // OK.
  g_InputSeriesChoice = 0;
  layout->addWidget(series_);
  NewButtonRow(layout, Text(2), QString(), QString());
}

void UXMZLX_DLG::OnOK() {
  g_InputSeriesChoice = series_->currentIndex() == 1 ? 1 : 0;
  done(1);
}

}  // namespace sq5
