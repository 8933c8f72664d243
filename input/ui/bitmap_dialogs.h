// The six modal dialogs of the bitmap window: read (template 365), save
// (370), zoom (366), move (367), rotate (368) and the picture's size (363,
// also run by the load of a file that states no resolution). Their results
// are fields of g_BitmapUnderlay; the rules are in input/bitmap_commands.h.
#pragma once

#include <string>

#include "dialogs/ui/dialog_form.h"

class QButtonGroup;
class QCheckBox;

namespace sq5 {

class BMP_READ_DLG : public FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 365;
  explicit BMP_READ_DLG(QWidget* parent);
  void OnBrowse();
  void OnOK() override;
  std::string path() const { return path_; }

 private:
  std::string initial_;
  std::string path_;
  QButtonGroup* colour_ = nullptr;
  QButtonGroup* crop_ = nullptr;
};

class BMP_SAVE_DLG : public FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 370;
  explicit BMP_SAVE_DLG(QWidget* parent);
  void OnBrowse();
  void OnOK() override;

 private:
  std::string initial_;
};

class BMP_ZOOM_DLG : public FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 366;
  explicit BMP_ZOOM_DLG(QWidget* parent);
  void OnOK() override;
  void OnCancel() override;
  // A field lost the focus (the same-ratio copy) or took an up-down step.
  void OnFieldDone(int control);
  void OnSpin(int control, int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // 0 valid (value set), else the message was shown and the field selected.
  int Validate(int control, double* value);
  int Other(int control) const { return control == 883 ? 884 : 883; }
  QCheckBox* sameRatio_ = nullptr;
  int suppressValidation_ = 0;
  int validationFailed_ = 0;
};

// The move (367) and rotate (368) dialogs: the mouse or typed values.
class BMP_MOVE_DLG : public FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 367;
  explicit BMP_MOVE_DLG(QWidget* parent);
  void OnOK() override;
  void OnSpin(int control, int delta);

 private:
  void EnableFields(bool direct);
  QButtonGroup* entry_ = nullptr;
};

class BMP_SPIN_DLG : public FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 368;
  explicit BMP_SPIN_DLG(QWidget* parent);
  void OnOK() override;
  void OnSpin(int delta);

 private:
  void EnableFields(bool direct);
  QButtonGroup* entry_ = nullptr;
};

class BMP_SIZE_DLG : public FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 363;
  explicit BMP_SIZE_DLG(QWidget* parent);
  void OnOK() override;
  void SetMode(int mode);

 private:
  int mode_ = 0;
};

}  // namespace sq5
