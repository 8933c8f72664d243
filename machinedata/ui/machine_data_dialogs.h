// The machine-data dialogs: the read dialogs of the hard disk, the floppy
// disk and the media drive (pattern number, data kind, the usage list and
// the preview button), the write dialogs of the same devices, the
// input-model choice MSN_DLG2 and the input-series choice UXMZLX_DLG. A
// dialog never reads or writes data itself: its OK leaves the target in the
// current file (BuildMachineDataPath) and the command that opened it runs
// the reading or writing.
#pragma once

#include "dialogs/ui/dialog_form.h"
#include "dialogs/ui/model_choice_dialog.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace sq5 {

// Devices of the read and write dialogs (g_CurrentMedium).
enum DataDialogDevice { kDeviceHardDisk = 1, kDeviceFloppy = 2, kDeviceMedia = 4 };

// MIS_HDIN (181), MIS_FDIN (167), MIS_SMIN (209). DoModal: 1 the target is
// set; 2 cancelled, or the preview button was pressed (g_PreviewState 1 and
// the preview request set).
class MachineDataReadDialog : public FormDialog {
  Q_OBJECT

 public:
  MachineDataReadDialog(QWidget* parent, int device);
  void OnOK() override;
  void OnCancel() override;
  void OnPreview();
  void OnList();

 private:
  // Empty edit, number range: 0 when the number is good.
  int CheckNumber(int kind);
  void WriteChoices(int kind);

  int device_;
  const char* wildKey_;
  int listCode_;
  QComboBox* kinds_ = nullptr;
  QComboBox* drives_ = nullptr;
  QListWidget* usage_ = nullptr;
  int lastKind_ = 0;
};

// MIS_HDOUT (182), MIS_FDOUT (168), MIS_SMOUT (217). DoModal: 1 the target
// is set, 2 cancelled.
class MachineDataWriteDialog : public FormDialog {
  Q_OBJECT

 public:
  MachineDataWriteDialog(QWidget* parent, int device);
  void OnOK() override;
  void OnCancel() override;

 private:
  int device_;
  QComboBox* kinds_ = nullptr;
  QComboBox* drives_ = nullptr;
};

// MSN_DLG2 (1109): the model plain vector data is read for; ends only with
// OK, which sets g_TargetModelIndex and g_InputModelIndex.
class MSN_DLG2 : public ModelChoiceDialog {
  Q_OBJECT

 public:
  explicit MSN_DLG2(QWidget* parent);
  void OnOK() override;
  void OnCancel() override {}
  // Esc does not end it either.
  void reject() override {}
};

// MSN_DLG (112): the model the pattern is changed to (command 1130); OK
// sets g_TargetModelIndex.
class MSN_DLG : public ModelChoiceDialog {
  Q_OBJECT

 public:
  explicit MSN_DLG(QWidget* parent);
  void OnOK() override;
};

// UXMZLX_DLG (190): the series of an input file that does not tell it
// (g_InputSeriesChoice: 0 UXM/QJ, 1 ZLX).
class UXMZLX_DLG : public FormDialog {
  Q_OBJECT

 public:
  explicit UXMZLX_DLG(QWidget* parent);
  void OnOK() override;
  void OnCancel() override { done(2); }

 private:
  QComboBox* series_ = nullptr;
};

// Numbers in use of a data kind on a device: the usage list's lines ("%.3d"
// of every number, "%.2d" for the ROM-image kinds, whose numbers are those
// of the image's directory; "in use" after the used ones) and the first
// used number. Empty after the message that says why nothing can be listed
// (52 no hard-disk folder, 145 no folder, 49 no data of the kind).
QStringList UsageLines(int kind, int device, int* firstUsed);

}  // namespace sq5
