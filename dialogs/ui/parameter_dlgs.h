// The command-parameter dialogs SB_<cmd>1_DLG: the values of a machine-
// control command, asked after the insertion place was clicked or when the
// change-parameter tool picked a command. Four shapes: a combo of values,
// radio groups, a typed number, and the reference-value and fixed-range
// dialogs with their limit texts. Their rules are in
// dialogs/command_parameters.h; the texts shared by all of them are in the
// block kParameterTexts of the bundle.
#pragma once

#include <array>

#include "dialogs/command_parameters.h"
#include "dialogs/ui/dialog_form.h"

class QButtonGroup;
class QComboBox;
class QLabel;

namespace sq5 {

// Ids of the texts the parameter dialogs share.
inline constexpr int kParameterTexts = 65280;
enum ParameterText {
  kTextOk = 0, kTextCancel, kTextHelp, kTextMode, kTextIncrement, kTextAbsolute,
  kTextReference, kTextMinimum, kTextMaximum, kTextValue, kTextNeedleBar, kTextTopDeadCentre,
  kTextUp, kTextDown, kTextPresser, kTextHighest, kTextLowest
};
QString ParameterText(int n);

// A combo 414 of values with its label; OK stores the selected entry.
class ComboParameterDialog : public FormDialog {
  Q_OBJECT

 public:
  ComboParameterDialog(QWidget* parent, const char* name, int textBase, int helpTopic,
                       ComboParameter kind, int unitText);
  void OnOK() override;
  QComboBox* combo() const { return combo_; }

 private:
  ComboParameter kind_;
  QComboBox* combo_ = nullptr;
};

// A value with its limits (texts 583 and 585) and, for the reference
// dialogs, the reference value (581) and the mode group 382 / 383.
class RangedParameterDialog : public FormDialog {
  Q_OBJECT

 public:
  RangedParameterDialog(QWidget* parent, const char* name, int textBase, int helpTopic,
                        bool withMode, int noteText);
  QLabel* limitText(int control) const;

 protected:
  // Shows the limits and the value.
  void ShowValues(int reference, int lower, int upper, const std::string& value, int maxLength);
  QButtonGroup* mode_ = nullptr;
  QLabel* reference_ = nullptr;
  QLabel* lower_ = nullptr;
  QLabel* upper_ = nullptr;
  class QGridLayout* grid_ = nullptr;
};

class ReferenceParameterDialog : public RangedParameterDialog {
  Q_OBJECT

 public:
  ReferenceParameterDialog(QWidget* parent, const char* name, int textBase, int helpTopic,
                           ReferenceParameter kind, int noteText);
  void OnOK() override;
  // A click on mode radio 382 (0) or 383 (1).
  void OnMode(int mode);
  int mode() const { return modeIndex_; }

 private:
  ReferenceParameter kind_;
  int modeIndex_ = 0;
  int tensionInForce_ = 0;
};

class FixedParameterDialog : public RangedParameterDialog {
  Q_OBJECT

 public:
  FixedParameterDialog(QWidget* parent, const char* name, int textBase, int helpTopic,
                       FixedParameter kind);
  void OnOK() override;

 private:
  FixedParameter kind_;
  QComboBox* width_ = nullptr;
};

}  // namespace sq5

#define SQ5_COMBO_PARAMETER(Class, Template, Base, Help, Kind, Unit)                  \
  class Class : public sq5::ComboParameterDialog {                                    \
   public:                                                                            \
    static constexpr int kTemplate = Template;                                        \
    explicit Class(QWidget* parent = nullptr)                                         \
        : ComboParameterDialog(parent, #Class, Base, Help, sq5::ComboParameter::Kind, \
                               Unit) {}                                               \
  };

SQ5_COMBO_PARAMETER(SB_NOSAE_DLG, 143, 14300, 25005, PresserHeight, 0)
SQ5_COMBO_PARAMETER(SB_GAOUT1_DLG, 150, 15000, 25007, ExternalOutput, 0)
SQ5_COMBO_PARAMETER(SB_GAIN1_DLG, 153, 15300, 25009, ExternalInput, 0)
SQ5_COMBO_PARAMETER(SB_DILY1_DLG, 155, 15500, 25013, Delay, 2)
SQ5_COMBO_PARAMETER(SB_COLCH1_DLG, 159, 15900, 25017, Colour, 0)
SQ5_COMBO_PARAMETER(SB_ISEKOMI1_DLG, 215, 21500, 26006, Easing, 0)
#undef SQ5_COMBO_PARAMETER

#define SQ5_REFERENCE_PARAMETER(Class, Template, Base, Help, Kind, Note)                 \
  class Class : public sq5::ReferenceParameterDialog {                                   \
   public:                                                                               \
    static constexpr int kTemplate = Template;                                           \
    explicit Class(QWidget* parent = nullptr)                                            \
        : ReferenceParameterDialog(parent, #Class, Base, Help,                           \
                                   sq5::ReferenceParameter::Kind, Note) {}               \
  };

SQ5_REFERENCE_PARAMETER(SB_ACTIVE1_DLG, 211, 21100, 26005, ActiveTension, 0)
// Its opener puts the active tension in force at the command's place into
// g_DialogInputs.tensionInForce.
SQ5_REFERENCE_PARAMETER(SB_ACTIVE21_DLG, 1333, 65312, 40012, ActiveTension2, 0)
SQ5_REFERENCE_PARAMETER(SB_NAKAOSAEICHI1_DLG, 373, 37300, 31007, PresserIncrement, 1)
#undef SQ5_REFERENCE_PARAMETER

#define SQ5_FIXED_PARAMETER(Class, Template, Base, Help, Kind)                                \
  class Class : public sq5::FixedParameterDialog {                                            \
   public:                                                                                    \
    static constexpr int kTemplate = Template;                                                \
    explicit Class(QWidget* parent = nullptr)                                                 \
        : FixedParameterDialog(parent, #Class, Base, Help, sq5::FixedParameter::Kind) {}      \
  };

SQ5_FIXED_PARAMETER(SB_NUNOATSUKENCHI1_DLG, 1335, 65313, 40014, Thickness)
SQ5_FIXED_PARAMETER(SB_OPTION11_DLG, 1337, 65315, 40016, Option1)
SQ5_FIXED_PARAMETER(SB_OPTION21_DLG, 1339, 65316, 40018, Option2)
#undef SQ5_FIXED_PARAMETER

// Stop: needle-bar group 382 / 383 / 384 and presser group 390 / 435.
class SB_STOP1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 374;
  explicit SB_STOP1_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  virtual void LoadFromCommand();

 private:
  sq5::StopChoice choice_;
  QButtonGroup* needleBar_ = nullptr;
  QButtonGroup* presser_ = nullptr;
};

// Machine stop: the needle-bar group alone.
class SB_MISSTOP1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1114;
  explicit SB_MISSTOP1_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  virtual void LoadFromCommand();

 private:
  int needleBarIndex_ = 1;
  QButtonGroup* needleBar_ = nullptr;
};

// Presser lift during feed: eight rows "down" (25000 + n - 1) / "up"
// (25008 + n - 1).
class SB_KARAOSAE1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 5002;
  explicit SB_KARAOSAE1_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  virtual void LoadFromCommand();

 private:
  std::array<bool, 8> raised_{};
  std::array<QButtonGroup*, 8> rows_{};
};

// Needle-bar rotation: edit 400 with up-down 404, 0 to 180 degrees.
class SB_HARISPN1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1117;
  explicit SB_HARISPN1_DLG(QWidget* parent = nullptr);
  void OnOK() override;
  void OnSpin404(int delta);
};

// Sewing speed: edit 400 (stitches per minute).
class SB_NIUSPEED1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1116;
  explicit SB_NIUSPEED1_DLG(QWidget* parent = nullptr);
  void OnOK() override;
};

// Feed speed: the 50-entry feed-speed combo 414.
class SB_KARASPEED1_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1115;
  explicit SB_KARASPEED1_DLG(QWidget* parent = nullptr);
  void OnOK() override;

 private:
  QComboBox* speed_ = nullptr;
};
