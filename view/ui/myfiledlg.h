// MYFILEDLG: the program's file dialog. A file dialog with the input-device
// panel beside it (hard disk, floppy, ROM writer: a pattern number typed as
// the file name is then read from or written to that device), whose typed
// file name takes the extension of the file type chosen, and which reports
// the first extension of a type that lists several.
#pragma once

#include <QFileDialog>

class QPushButton;

class MYFILEDLG : public QFileDialog {
  Q_OBJECT

 public:
  // open: an open dialog, else a save dialog. `filters` are the dialog's
  // entries ("description (*.A *.B)").
  MYFILEDLG(QWidget* parent, bool open, const QString& folder, const QStringList& filters,
            const QString& fileName = QString());

  int DoModal();  // 1 OK, 2 Cancel
  // The chosen file's path (the first when several were chosen).
  QString GetPathName() const;
  // The remembered first extension of the chosen type when there is one,
  // else the extension of the chosen file (without the dot).
  QString GetFileExt() const;
  // A file-type change: the typed name takes the type's extension.
  void OnTypeChange(const QString& filter);
  // The device buttons: one at a time, a second press clears it
  // (g_CurrentMedium 1 H/D, 2 F/D, 4 MEDIA, 3 ROM, or 0).
  void OnDevice(int medium, bool checked);

 private:
  static constexpr int kDeviceButtons = 4;
  QString remembered_;
  QPushButton* devices_[kDeviceButtons] = {};
};
