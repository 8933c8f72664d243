/*
 * Shows the device, drive and file name settings in one form and writes them back on OK. The
 * constructor loads them into settings_ and turns each value into a list index or a field text;
 * OnOK does the reverse on a copy, has it checked and saves it only if the check passes. Both
 * sides find the controls by id, so a change to a list's entries or offset must be made in both.
 * Folders picked for drives are held in driveFolders_ and changedDrives_ until OK, so Cancel
 * writes nothing.
 */
#include "dialogs/ui/env_dlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <tuple>

#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/serial_ports.h"
#include "app/settings.h"
#include "app/settings_keys.h"
#include "app/settings_profile.h"
#include "app/user_host.h"
#include "dialogs/ui/drive_entries.h"
#include "platform/message_box.h"
#include "platform/ui/two_columns.h"

using namespace sq5;

namespace {

// Controls.
enum {
  kDejiComm = 414, kDejiFormat = 417, kDejiLength = 418, kDejiParity = 602, kDejiStop = 604,
  kDejiSize = 606, kRomComm = 608, kRomFormat = 610, kRomSpeed = 612, kRomTimeout = 650,
  kRomType = 652, kFdDrive = 634, kMediaDrive = 641, kHdPath = 400, kBrowse = 394,
  kUxmName = 408, kUxmExt = 420, kQjName = 423, kQjExt = 427, kOnlineComm = 419,
  kOnlineSpeed = 422, kOnlineLength = 426, kOnlineParity = 615, kOnlineStop = 619,
  kOnlineTimeout = 622, kOnlineWait = 624, kFdFolder = 635, kMediaFolder = 642
};

// "COM1" to "COM120"; a port whose device the system has shows it.
QStringList PortEntries() {
  std::set<std::string> present;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    present.insert(info.systemLocation().toStdString());
  QStringList entries;
  for (int n = 1; n <= kComPortCount; ++n) {
    const std::string device = ComPortDevicePath(n);
    QString entry = QStringLiteral("COM%1").arg(n);
    // The device is only added to the text; ports without one stay in the list, because the
    // position gives the port number. If COM1 stands for /dev/ttyS0 and the system has it, the
    // entry reads "COM1  (/dev/ttyS0)".
    if (present.count(device)) entry += QStringLiteral("  (%1)").arg(QString::fromStdString(device));
    entries << entry;
  }
  return entries;
}

QStringList Numbers(const std::vector<int>& values) {
  QStringList list;
  for (int v : values) list << QString::number(v);
  return list;
}

QStringList Range(int from, int to) {
  QStringList list;
  for (int v = from; v <= to; ++v) list << QString::number(v);
  return list;
}

int IndexOf(const std::vector<int>& values, int value) {
  const auto it = std::find(values.begin(), values.end(), value);
  // A value that is not in the list selects the first entry, and OK then stores that entry's
  // value.
  return it == values.end() ? 0 : static_cast<int>(it - values.begin());
}

}  // namespace

ENV_DLG::ENV_DLG(QWidget* parent) : FormDialog(parent, "ENV_DLG", kTextBase, kHelpTopic) {
  settings_ = LoadEnvSettings();
  // Kept apart from the edited value because SaveEnvSettings takes the media drive from before the
  // change as well.
  mediaDriveAtOpening_ = settings_.mediaDrive;
  const EnvSettings& s = settings_;
  const QStringList ports = PortEntries();
  const QStringList parity = {"NONE", "ODD", "EVEN"};
  const QStringList stops = {"1bits", "2bits"};
  const QStringList lengths = {"7bits", "8bits"};
  const sq5::TwoColumns columns = sq5::LayOutInTwoColumns(this);
  QVBoxLayout* const layout = columns.whole;
  QVBoxLayout* const left = columns.left;
  QVBoxLayout* const right = columns.right;

  QGroupBox* deji = NewGroup(1);
  auto* g = new QGridLayout(deji);
  // Ports count from 1 and list positions from 0: COM3 is entry 2, and OnOK adds the 1 again. The
  // size, ROM type, timeout and wait lists work the same way.
  AddCombo(g, 2, kDejiComm, ports, s.dejiComm - 1);
  // The stored value 5 selects BINARY-1 and any other value BINARY-2; OnOK writes back 5 or 8.
  AddCombo(g, 3, kDejiFormat, {"BINARY-1", "BINARY-2"}, s.dejiOutFormat == 5 ? 0 : 1);
  AddCombo(g, 4, kDejiLength, lengths, s.dejiDataLen == 8 ? 1 : 0);
  AddCombo(g, 5, kDejiParity, parity, s.dejiParity);
  AddCombo(g, 6, kDejiStop, stops, s.dejiStopBit);
  AddCombo(g, 7, kDejiSize, {"B5", "A4", "B4", "A3", "A2", "A1", "A0"}, s.dejiSize - 1);
  left->addWidget(deji);

  QGroupBox* rom = NewGroup(8);
  g = new QGridLayout(rom);
  AddCombo(g, 2, kRomComm, ports, s.romComm - 1);
  // A stored format outside the list is offered as it is, so that OK keeps
  // it.
  QStringList formats = {kRomFormatHex, kRomFormatDump};
  int format = formats.indexOf(QString::fromStdString(s.romFormat));
  if (format < 0) {
    // The two known formats take places 0 and 1, so the added one is entry 2. OnOK reads this list
    // by its text, not its index, which is what lets the added format through.
    formats << QString::fromStdString(s.romFormat);
    format = 2;
  }
  AddCombo(g, 9, kRomFormat, formats, format);
  AddCombo(g, 10, kRomSpeed, Numbers(RomSpeeds()), IndexOf(RomSpeeds(), s.romSpeed));
  AddCombo(g, 11, kRomTimeout, Range(1, 50), s.romTimeout - 1);
  AddCombo(g, 12, kRomType, {"EEP-ROM", "EP-ROM"}, s.romType - 1);
  left->addWidget(rom);

  // The drives with the folders they stand for, each folder chosen with
  // the browse button beside the list (written to [DRIVES] on OK).
  for (int i = 0; i < kDriveLetters; ++i)
    driveFolders_[static_cast<size_t>(i)] = GetDriveMountPoint(static_cast<char>('A' + i));
  const QStringList drives = sq5::DriveEntries();
  // Each tuple holds the group's text number, the ids of the list and its folder button, and the
  // drive selected at the start.
  for (const auto& [group, control, button, selected] :
       {std::tuple{13, kFdDrive, kFdFolder, s.fdDrive}, std::tuple{15, kMediaDrive, kMediaFolder, s.mediaDrive}}) {
    QGroupBox* box = NewGroup(group);
    g = new QGridLayout(box);
    sq5::FitDriveList(AddCombo(g, 14, control, drives, selected));
    auto* folder = new QPushButton(Text(17), this);
    Name(folder, button);
    folder->setAutoDefault(false);
    // AddCombo has just added the last row, so rowCount() - 1 puts the button beside that list, in
    // the third column.
    g->addWidget(folder, g->rowCount() - 1, 2);
    // A plain copy for the lambda, as capturing a structured binding is not allowed before C++20.
    const int list = control;
    connect(folder, &QPushButton::clicked, this, [this, list] { OnDriveFolder(list); });
    right->addWidget(box);
  }

  QGroupBox* hd = NewGroup(16);
  auto* hdRow = new QHBoxLayout(hd);
  QLineEdit* path = NewEdit(kHdPath, 240);
  // Replaces the minimum width from NewEdit, which for 240 characters would be 242 digits and
  // would stretch the dialog.
  path->setMinimumWidth(path->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
  path->setText(UiText(s.hdPath));
  hdRow->addWidget(path);
  auto* browse = new QPushButton(Text(17), this);
  Name(browse, kBrowse);
  connect(browse, &QPushButton::clicked, this, &ENV_DLG::OnBrowse);
  hdRow->addWidget(browse);
  right->addWidget(hd);

  QGroupBox* names = NewGroup(18);
  g = new QGridLayout(names);
  const struct {
    int label, name, ext;
    const std::string& nameText;
    const std::string& extText;
  } rows[] = {{19, kUxmName, kUxmExt, s.uxmFile, s.uxmExt}, {21, kQjName, kQjExt, s.qjFile, s.qjExt}};
  for (const auto& r : rows) {
    const int row = g->rowCount();
    g->addWidget(NewLabel(r.label), row, 0);
    QLineEdit* name = NewEdit(r.name, 240);
    name->setMinimumWidth(name->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    name->setText(UiText(r.nameText));
    g->addWidget(name, row, 1);
    g->addWidget(NewLabel(20), row, 2);
    QLineEdit* ext = NewEdit(r.ext, 3);
    ext->setText(UiText(r.extText));
    g->addWidget(ext, row, 3);
  }
  right->addWidget(names);

  QGroupBox* online = NewGroup(22);
  g = new QGridLayout(online);
  AddCombo(g, 2, kOnlineComm, ports, s.onlineComm - 1);
  AddCombo(g, 10, kOnlineSpeed, Numbers(OnlineSpeeds()), IndexOf(OnlineSpeeds(), s.onlineSpeed));
  AddCombo(g, 4, kOnlineLength, lengths, s.onlineDataLen == 8 ? 1 : 0);
  AddCombo(g, 5, kOnlineParity, parity, s.onlineParity);
  AddCombo(g, 6, kOnlineStop, stops, s.onlineStopBit);
  AddCombo(g, 11, kOnlineTimeout, Range(1, 10), s.onlineTimeout - 1);
  // The wait has one entry for each value from 1 to 10000, so a stored 500 is entry 499.
  AddCombo(g, 23, kOnlineWait, Range(1, 10000), s.onlineWait - 1);
  right->addWidget(online);

  NewButtons(layout, 24, 25, 26);
}

QComboBox* ENV_DLG::AddCombo(QGridLayout* grid, int text, int control, const QStringList& entries,
                             int selected) {
  const int row = grid->rowCount();
  grid->addWidget(NewLabel(text), row, 0);
  QComboBox* combo = NewCombo(control);
  combo->addItems(entries);
  // A stored value outside the list falls back to the first entry: a parity of 7 with three
  // entries shows NONE.
  combo->setCurrentIndex(selected >= 0 && selected < entries.size() ? selected : 0);
  grid->addWidget(combo, row, 1);
  return combo;
}

// Gives null for an id that is not a list. The callers use the result unchecked, so they may pass
// only ids that the constructor gave to AddCombo.
QComboBox* ENV_DLG::Combo(int control) const { return qobject_cast<QComboBox*>(Control(control)); }

void ENV_DLG::OnBrowse() {
  const QString chosen = QFileDialog::getExistingDirectory(
      this, UiText(TableTextAt(g_PrintLabelTable, 0)), Edit(kHdPath)->text());
  // A cancelled folder choice returns an empty string and leaves the path as it was.
  if (!chosen.isEmpty()) Edit(kHdPath)->setText(chosen);
}

void ENV_DLG::OnDriveFolder(int list) {
  // The folder belongs to the drive now selected in the list beside the button, not to the list
  // itself.
  const int drive = Combo(list)->currentIndex();
  if (drive < 0 || drive >= kDriveLetters) return;
  std::string& folder = driveFolders_[static_cast<size_t>(drive)];
  const QString chosen = QFileDialog::getExistingDirectory(
      this, Text(14) + QStringLiteral(" ") + QChar('A' + drive), QString::fromLocal8Bit(folder));
  if (chosen.isEmpty()) return;
  // Stored in the local 8-bit encoding, which DriveEntry and the folder chooser above decode
  // again.
  folder = chosen.toLocal8Bit().toStdString();
  changedDrives_[static_cast<size_t>(drive)] = true;
  // Both lists show the same 26 drives, so the new folder must appear in both, whichever button
  // was pressed. The widths are then fitted again, as the entry may now be the longest.
  for (int control : {kFdDrive, kMediaDrive}) {
    Combo(control)->setItemText(drive, sq5::DriveEntry(drive, folder));
    sq5::FitDriveList(Combo(control));
  }
}

void ENV_DLG::OnOK() {
  // Starting from the loaded settings keeps any value that has no control here. settings_ itself
  // stays unchanged, so a refused OK can simply be tried again.
  EnvSettings s = settings_;
  auto index = [this](int control) { return Combo(control)->currentIndex(); };
  s.dejiComm = index(kDejiComm) + 1;
  s.dejiOutFormat = index(kDejiFormat) == 0 ? 5 : 8;
  s.dejiDataLen = index(kDejiLength) == 0 ? 7 : 8;
  s.dejiParity = index(kDejiParity);
  s.dejiStopBit = index(kDejiStop);
  s.dejiSize = index(kDejiSize) + 1;
  s.romComm = index(kRomComm) + 1;
  s.romFormat = Combo(kRomFormat)->currentText().toStdString();
  // The index is valid only for the same list, in the same order, from which the constructor
  // filled the control; this holds for OnlineSpeeds too.
  s.romSpeed = RomSpeeds()[static_cast<size_t>(index(kRomSpeed))];
  s.romTimeout = index(kRomTimeout) + 1;
  s.romType = index(kRomType) + 1;
  s.fdDrive = index(kFdDrive);
  s.mediaDrive = index(kMediaDrive);
  s.hdPath = FieldText(kHdPath);
  s.uxmFile = FieldText(kUxmName);
  s.uxmExt = FieldText(kUxmExt);
  s.qjFile = FieldText(kQjName);
  s.qjExt = FieldText(kQjExt);
  s.onlineComm = index(kOnlineComm) + 1;
  s.onlineSpeed = OnlineSpeeds()[static_cast<size_t>(index(kOnlineSpeed))];
  s.onlineDataLen = index(kOnlineLength) == 0 ? 7 : 8;
  s.onlineParity = index(kOnlineParity);
  s.onlineStopBit = index(kOnlineStop);
  s.onlineTimeout = index(kOnlineTimeout) + 1;
  s.onlineWait = index(kOnlineWait) + 1;
  // The check comes before the first write, so refused input changes nothing in the stored
  // settings.
  const EnvCheck check = CheckEnvSettings(s);
  if (check.message != 0) {
    UserMessage(check.message, GetMessageText(check.message));
    // The control must not be 0 here, because FinishOK(0) would close the dialog with OK although
    // nothing was saved.
    FinishOK(check.control);
    return;
  }
  SaveEnvSettings(s, mediaDriveAtOpening_);
  for (int i = 0; i < kDriveLetters; ++i) {
    // Drives whose folder was not picked in this dialog are skipped, so their [DRIVES] entries are
    // not rewritten.
    if (!changedDrives_[static_cast<size_t>(i)]) continue;
    // The key is the drive letter alone: index 2 gives "C".
    const char key[2] = {static_cast<char>('A' + i), '\0'};
    WriteProfileString(kDrivesSection, key, driveFolders_[static_cast<size_t>(i)].c_str());
  }
  FinishOK(0);
}
