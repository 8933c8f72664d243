// The sewing-attribute dialogs the sewing tools open when they create an
// element: SB_TUN_DLG (116, normal), SB_ZIG_DLG (117, zigzag), SB_SAT_DLG
// (118, satin), SB_RTT_DLG (119, area tatami), SB_CHID_DLG (206,
// staggered), SB_SUIZIG_DLG (1120, horizontal zigzag), SB_GYA_DLG (121,
// back-tack), SB_TAJYUNUI_DLG (184, multiple sewing), SB_OFFSET_DLG (183,
// offset shape), SB_KROKR_DLG (141, feed), SB_REPEAT_DLG (216, repeat)
// and SB_CORN_DLG (207, corner arc). Their rules are
// sq5::CommitAttributeForm; OK writes the current-setting block.
#pragma once

#include <QMap>
#include <initializer_list>
#include <utility>

#include "dialogs/sewing_attributes.h"
#include "dialogs/ui/dialog_form.h"

class QGridLayout;
class QVBoxLayout;

namespace sq5 {

class AttributeDlg : public FormDialog {
  Q_OBJECT

 public:
  AttributeDlg(QWidget* parent, const char* className, int textBase, int helpTopic,
               AttributeDialog kind);
  void OnOK() override;
  const AttributeForm& form() const { return form_; }

 protected:
  // A caption (text n) and an edit of `maxLength` characters.
  QLineEdit* Row(int caption, int control, int maxLength);
  // A titled group (text n, 0 for none) of radios (control, text).
  QButtonGroup* Radios(int title, std::initializer_list<std::pair<int, int>> radios);
  // A caption and a combo of entries.
  class QComboBox* Combo(int caption, int control, const QStringList& entries);
  // The feed-speed combo (50 down to 1).
  QComboBox* FeedCombo(int caption, int control);
  void Finish(int okText);
  QVBoxLayout* body() const { return body_; }
  QGridLayout* grid() const { return grid_; }

 private:
  AttributeForm ReadForm() const;
  AttributeDialog kind_;
  AttributeForm form_;
  QVBoxLayout* body_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QMap<int, QButtonGroup*> groups_;
  QMap<int, QComboBox*> combos_;
};

}  // namespace sq5

class SB_TUN_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 116;
  explicit SB_TUN_DLG(QWidget* parent = nullptr);
};

class SB_ZIG_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 117;
  explicit SB_ZIG_DLG(QWidget* parent = nullptr);
};

class SB_SAT_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 118;
  explicit SB_SAT_DLG(QWidget* parent = nullptr);
};

class SB_RTT_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 119;
  explicit SB_RTT_DLG(QWidget* parent = nullptr);
};

class SB_CHID_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 206;
  explicit SB_CHID_DLG(QWidget* parent = nullptr);
};

class SB_SUIZIG_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1120;
  explicit SB_SUIZIG_DLG(QWidget* parent = nullptr);
};

class SB_GYA_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 121;
  explicit SB_GYA_DLG(QWidget* parent = nullptr);
};

class SB_TAJYUNUI_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 184;
  explicit SB_TAJYUNUI_DLG(QWidget* parent = nullptr);
};

class SB_OFFSET_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 183;
  explicit SB_OFFSET_DLG(QWidget* parent = nullptr);
};

class SB_KROKR_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 141;
  explicit SB_KROKR_DLG(QWidget* parent = nullptr);
};

class SB_REPEAT_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 216;
  explicit SB_REPEAT_DLG(QWidget* parent = nullptr);
};

class SB_CORN_DLG : public sq5::AttributeDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 207;
  explicit SB_CORN_DLG(QWidget* parent = nullptr);
};
