// The command-position dialogs (one class each; the layouts, templates
// and commands are in dialogs/command_positions.h). OK stores the position
// radio index in g_CommandInsertPosition; the knife dialog also stores the
// knife kind in g_KnifeKind, the easing dialog its target in g_EasingOption
// instead of a position.
#pragma once

#include "dialogs/command_positions.h"
#include "dialogs/ui/dialog_form.h"

// Declaring the name is enough here because the header only holds and returns pointers to the
// group.
class QButtonGroup;

namespace sq5 {

// Common base that does all the work: it builds the radios from a table entry and stores the
// choice on OK. Subclasses supply a name and, where needed, adjust the finished radios in their
// own constructors.
class PositionDlg : public FormDialog {
  Q_OBJECT

 public:
  // className is the key into the position table and must be found there; an unknown name has no
  // fallback.
  PositionDlg(QWidget* parent, const char* className);
  // Stores the checked index in the globals and closes with result 1.
  void OnOK() override;
  // Valid for the whole life of the dialog, as entry_ is set once in the constructor and not
  // changed afterwards.
  const PositionDialogEntry& entry() const { return *entry_; }

 protected:
  // Lets a subclass change the initial choice after the base constructor has checked index 0, as
  // SB_GAOUT_DLG does.
  QButtonGroup* positions() const { return positions_; }

 private:
  // Points at the table entry and is not owned; its layout field decides which global OnOK writes.
  const PositionDialogEntry* entry_;
  // Holds the easing choices instead of positions when the layout is Easing. Button ids are the
  // zero-based indexes.
  QButtonGroup* positions_ = nullptr;
  // Stays null unless the layout is Knife, so test it before use.
  QButtonGroup* knife_ = nullptr;
};

// Registers every position dialog under the view command that opens it.
void RegisterPositionDialogs();

}  // namespace sq5

// The subclasses stand outside namespace sq5, so the class name Qt reports for them is the bare
// one, spelled like the table key.
class SB_STOP_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_STOP_DLG(QWidget* parent = nullptr);
};

// Greys radio 384 when the record of the current machine model forbids a trim after a feed. The
// model is read once, at construction.
class SB_ITOK_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_ITOK_DLG(QWidget* parent = nullptr);
};

class SB_KLMP_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_KLMP_DLG(QWidget* parent = nullptr);
};

// Has two constructors because two commands open it, one of them with a restricted choice.
class SB_GAOUT_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_GAOUT_DLG(QWidget* parent = nullptr);
  // From the perforation toolbar: "feed point" greyed, "after the
  // needle-point data" chosen.
  SB_GAOUT_DLG(QWidget* parent, bool perforation);
};

class SB_GAIN_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_GAIN_DLG(QWidget* parent = nullptr);
};

class SB_MARK1_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_MARK1_DLG(QWidget* parent = nullptr);
};

class SB_MARK2_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_MARK2_DLG(QWidget* parent = nullptr);
};

class SB_DILY_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_DILY_DLG(QWidget* parent = nullptr);
};

class SB_1SPN_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_1SPN_DLG(QWidget* parent = nullptr);
};

class SB_D3ITO_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_D3ITO_DLG(QWidget* parent = nullptr);
};

class SB_COLCH_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_COLCH_DLG(QWidget* parent = nullptr);
};

class SB_AREAKBN_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_AREAKBN_DLG(QWidget* parent = nullptr);
};

class SB_ACTIVE_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_ACTIVE_DLG(QWidget* parent = nullptr);
};

class SB_ACTIVE2_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_ACTIVE2_DLG(QWidget* parent = nullptr);
};

// Opened by two commands, its table entry's own and the perforation needle-bar rotation, and it
// cannot tell which one was used.
class SB_HARISPN_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_HARISPN_DLG(QWidget* parent = nullptr);
};

class SB_MISSTOP_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_MISSTOP_DLG(QWidget* parent = nullptr);
};

class SB_NAKAOSAEICHI_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_NAKAOSAEICHI_DLG(QWidget* parent = nullptr);
};

class SB_NUNOATSUKENCHI_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_NUNOATSUKENCHI_DLG(QWidget* parent = nullptr);
};

class SB_OPTION1_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_OPTION1_DLG(QWidget* parent = nullptr);
};

class SB_OPTION2_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_OPTION2_DLG(QWidget* parent = nullptr);
};

class SB_KARAOSAE_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_KARAOSAE_DLG(QWidget* parent = nullptr);
};

class SB_KARASPEED_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_KARASPEED_DLG(QWidget* parent = nullptr);
};

class SB_NIUSPEED_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_NIUSPEED_DLG(QWidget* parent = nullptr);
};

class SB_MESKUDO_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_MESKUDO_DLG(QWidget* parent = nullptr);
};

// Another dialog of this kind needs a class like this, a table entry under the same name and a
// line in RegisterPositionDialogs. It needs its own OnOK only if the choice is stored differently.
class SB_ISEKOMI_DLG : public sq5::PositionDlg {
  Q_OBJECT

 public:
  explicit SB_ISEKOMI_DLG(QWidget* parent = nullptr);
};
