// The device, port and path settings ENV_DLG (template 108) of the
// device-settings command: the digitizer, ROM writer and machine ports,
// the floppy and media drives, the data folder and the ROM file names.
// The values, checks and writing are dialogs/env_settings.h; the port
// lists mark the ports the system has.
#pragma once

#include <array>
#include <string>

#include "dialogs/env_settings.h"
#include "dialogs/ui/dialog_form.h"

class QComboBox;

class ENV_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 108;
  static constexpr int kTextBase = 10800;
  static constexpr int kHelpTopic = 9002;

  explicit ENV_DLG(QWidget* parent = nullptr);

  void OnOK() override;
  // The folder browser of button 394.
  void OnBrowse();
  // The folder browser beside the drive list `list` (634 floppy, 641
  // media): the folder of the letter chosen there.
  void OnDriveFolder(int list);
  QComboBox* Combo(int control) const;

 private:
  QComboBox* AddCombo(class QGridLayout* grid, int text, int control, const QStringList& entries,
                      int selected);
  static constexpr int kDriveLetters = 26;
  EnvSettings settings_;
  int mediaDriveAtOpening_ = 0;
  std::array<std::string, kDriveLetters> driveFolders_;
  std::array<bool, kDriveLetters> changedDrives_{};
};
