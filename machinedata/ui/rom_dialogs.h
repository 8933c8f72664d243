// The ROM dialogs: MIS_ROMIN (read a pattern number from the ROM writer,
// with the usage list of its directory), MIS_ROMOUT (the number a pattern
// is transferred to), MIS_ROMDEL (delete all or a range of numbers on the
// ROM writer or in an image file on a device) and MIS_ROMITI (the numbers
// in use of a ROM, with Open and Preview). Like the other machine-data
// dialogs they choose only; the command that opened them acts.
#pragma once

#include <string>

#include "dialogs/ui/dialog_form.h"

class QComboBox;
class QLabel;
class QListWidget;
class QVBoxLayout;

namespace sq5 {

// MIS_ROMIN (169). DoModal: 1 the target is set (the ROM writer's image
// name, its pattern number), 2 cancelled.
class MIS_ROMIN : public FormDialog {
  Q_OBJECT

 public:
  explicit MIS_ROMIN(QWidget* parent);
  void OnOK() override;
  void OnList();

 private:
  QComboBox* kinds_ = nullptr;
  QListWidget* usage_ = nullptr;
  int lastKind_ = 0;
};

// MIS_ROMOUT (170). DoModal: 1 the target is set, 2 cancelled.
class MIS_ROMOUT : public FormDialog {
  Q_OBJECT

 public:
  explicit MIS_ROMOUT(QWidget* parent);
  void OnOK() override;
};

// What MIS_ROMDEL chose.
struct RomDeleteChoice {
  bool partial = false;  // a range, else everything
  int first = 0, last = 0;
  int medium = 0;        // 1 ROM writer, 2 hard disk, 3 floppy, 4 media
  int romType = 11;
  std::string imagePath;  // the image file (empty for the ROM writer)
};

// A ROM dialog that starts with the medium and the ROM kind (the two
// combo boxes 417 and 414 with their labels 1 and 2).
class RomMediumKindDialog : public FormDialog {
 public:
  RomMediumKindDialog(QWidget* parent, const char* className, int textBase, int helpTopic);

 protected:
  // Adds the two rows to `layout`.
  void AddMediumAndKind(QVBoxLayout* layout);
  QComboBox* media_ = nullptr;
  QComboBox* kinds_ = nullptr;
};

// MIS_ROMDEL (171). DoModal: 1 chosen (choice()), 2 cancelled.
class MIS_ROMDEL : public RomMediumKindDialog {
  Q_OBJECT

 public:
  explicit MIS_ROMDEL(QWidget* parent);
  void OnOK() override;
  const RomDeleteChoice& choice() const { return choice_; }

 private:
  void ShowRange(bool shown);
  RomDeleteChoice choice_;
};

// MIS_ROMITI (197). DoModal: 1 Open (the target is set), 2 cancelled or
// the preview requested (g_PreviewState 1, the preview request set).
class MIS_ROMITI : public RomMediumKindDialog {
  Q_OBJECT

 public:
  explicit MIS_ROMITI(QWidget* parent);
  // The list button: the numbers in use; the dialog stays open.
  void OnOK() override;
  void OnOpen();
  void OnPreview();

 private:
  // The pattern number of the selected line; 0 (message 21 shown) when no
  // line of a number in use is selected.
  int SelectedNumber();
  void ShowList(bool shown);
  QListWidget* usage_ = nullptr;
  QWidget* group_ = nullptr;
};

// The image file of a ROM kind (11 or 16) on a device (1 hard disk, 2
// floppy, 4 media); empty, with message 52 shown, when the hard disk has
// no data folder.
std::string RomImagePathOn(int medium, int romType);

}  // namespace sq5
