/*
 * Builds the radio-button dialogs that ask where a command goes and carries the answer back
 * through globals. A subclass passes its class name to PositionDlg, which looks up the table entry
 * of that name and takes the caption, help topic and radio layout from it. RegisterPositionDialogs
 * ties each class to a command id. When the command runs, the dialog is created, shown modally and
 * destroyed, so after OK only g_CommandInsertPosition, g_KnifeKind or g_EasingOption remains to
 * tell what was chosen.
 */
#include "dialogs/ui/position_dlgs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/model_table.h"
#include "view/view_globals.h"
#include "platform/ui/dialog_registry.h"

namespace sq5 {
namespace {

// Here n is an offset from kPositionTextBase and not a text id of its own. Captions do not pass
// through here: they come from captionId in the table entry.
QString SharedText(int n) { return DialogText(kPositionTextBase + n); }

}  // namespace

// The name must be in the position table, since the lookup result is dereferenced at once. The
// lookup is repeated because the base class is initialised before entry_, which therefore cannot
// be used for the base arguments.
PositionDlg::PositionDlg(QWidget* parent, const char* className)
    : FormDialog(parent, className, FindPositionDialog(className)->captionId,
                 FindPositionDialog(className)->helpTopic),
      entry_(FindPositionDialog(className)) {
  auto* layout = new QVBoxLayout(this);
  // Makes one titled box with a column of radios and returns its button group. The Qt objects are
  // parented to the dialog or placed in its layouts, so they are deleted with it.
  const auto group = [&](int title, const std::vector<PositionRadio>& radios) {
    auto* buttons = new QButtonGroup(this);
    auto* box = new QGroupBox(SharedText(title), this);
    auto* rows = new QVBoxLayout(box);
    for (const PositionRadio& radio : radios) {
      auto* button = new QRadioButton(SharedText(radio.text), this);
      Name(button, radio.control);
      // The size is read before the button joins the group, so the ids run 0, 1, 2 in the order of
      // the list. These ids are the values OnOK stores, so reordering the radios changes what is
      // stored.
      buttons->addButton(button, buttons->buttons().size());
      rows->addWidget(button);
    }
    CheckIndex(buttons, 0);
    layout->addWidget(box);
    return buttons;
  };
  // Other layouts leave knife_ null, which OnOK tests. Building this group first puts the knife
  // choice above the position choice.
  if (entry_->layout == PositionLayout::Knife)
    knife_ = group(kPosKnifeGroup, {{382, kPosCentreKnife}, {383, kPosCornerKnife}});
  // For the easing layout this same member holds the easing choice, so OnOK has to look at the
  // layout before it stores the index.
  positions_ = group(entry_->layout == PositionLayout::Easing ? kPosEasingGroup : kPosGroup,
                     PositionRadios(entry_->layout));
  NewButtonRow(layout, SharedText(kPosOk), SharedText(kPosCancel), SharedText(kPosHelp));
}

// The globals are written before done(1), so they are ready when the modal call returns. Exactly
// one of g_EasingOption and g_CommandInsertPosition is written, and the other keeps its former
// value.
void PositionDlg::OnOK() {
  // A negative index means that no radio is checked; it is stored as 0, the first choice.
  const int index = CheckedIndex(positions_);
  if (entry_->layout == PositionLayout::Easing) {
    g_EasingOption = index < 0 ? 0 : index;
  } else {
    // With the corner knife radio (383) checked the index is 1, so g_KnifeKind becomes 1. Dialogs
    // without a knife group leave g_KnifeKind alone.
    if (knife_ != nullptr) g_KnifeKind = CheckedIndex(knife_) < 0 ? 0 : CheckedIndex(knife_);
    g_CommandInsertPosition = index < 0 ? 0 : index;
  }
  done(1);
}

namespace {

template <typename Dialog>
void RegisterAt(int id) {
  // The dialog lives on the stack of the registered function, so every opening starts afresh with
  // the constructor's default choice.
  RegisterDialog(id, [](QWidget* parent) {
    Dialog dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace

// The string on each line has to name the same entry that the class passes to its base
// constructor; otherwise the dialog would open under another entry's command.
void RegisterPositionDialogs() {
  RegisterAt<SB_STOP_DLG>(FindPositionDialog("SB_STOP_DLG")->command);
  RegisterAt<SB_ITOK_DLG>(FindPositionDialog("SB_ITOK_DLG")->command);
  RegisterAt<SB_KLMP_DLG>(FindPositionDialog("SB_KLMP_DLG")->command);
  RegisterAt<SB_GAOUT_DLG>(FindPositionDialog("SB_GAOUT_DLG")->command);
  RegisterAt<SB_GAIN_DLG>(FindPositionDialog("SB_GAIN_DLG")->command);
  RegisterAt<SB_MARK1_DLG>(FindPositionDialog("SB_MARK1_DLG")->command);
  RegisterAt<SB_MARK2_DLG>(FindPositionDialog("SB_MARK2_DLG")->command);
  RegisterAt<SB_DILY_DLG>(FindPositionDialog("SB_DILY_DLG")->command);
  RegisterAt<SB_1SPN_DLG>(FindPositionDialog("SB_1SPN_DLG")->command);
  RegisterAt<SB_D3ITO_DLG>(FindPositionDialog("SB_D3ITO_DLG")->command);
  RegisterAt<SB_COLCH_DLG>(FindPositionDialog("SB_COLCH_DLG")->command);
  RegisterAt<SB_AREAKBN_DLG>(FindPositionDialog("SB_AREAKBN_DLG")->command);
  RegisterAt<SB_ACTIVE_DLG>(FindPositionDialog("SB_ACTIVE_DLG")->command);
  RegisterAt<SB_ACTIVE2_DLG>(FindPositionDialog("SB_ACTIVE2_DLG")->command);
  RegisterAt<SB_HARISPN_DLG>(FindPositionDialog("SB_HARISPN_DLG")->command);
  RegisterAt<SB_MISSTOP_DLG>(FindPositionDialog("SB_MISSTOP_DLG")->command);
  RegisterAt<SB_NAKAOSAEICHI_DLG>(FindPositionDialog("SB_NAKAOSAEICHI_DLG")->command);
  RegisterAt<SB_NUNOATSUKENCHI_DLG>(FindPositionDialog("SB_NUNOATSUKENCHI_DLG")->command);
  RegisterAt<SB_OPTION1_DLG>(FindPositionDialog("SB_OPTION1_DLG")->command);
  RegisterAt<SB_OPTION2_DLG>(FindPositionDialog("SB_OPTION2_DLG")->command);
  RegisterAt<SB_KARAOSAE_DLG>(FindPositionDialog("SB_KARAOSAE_DLG")->command);
  RegisterAt<SB_KARASPEED_DLG>(FindPositionDialog("SB_KARASPEED_DLG")->command);
  RegisterAt<SB_NIUSPEED_DLG>(FindPositionDialog("SB_NIUSPEED_DLG")->command);
  RegisterAt<SB_MESKUDO_DLG>(FindPositionDialog("SB_MESKUDO_DLG")->command);
  RegisterAt<SB_ISEKOMI_DLG>(FindPositionDialog("SB_ISEKOMI_DLG")->command);
  // A second way to open SB_GAOUT_DLG. It needs its own lambda because RegisterAt passes only the
  // parent and could not set the perforation flag.
  RegisterDialog(cmd::kPerfExternalOutput, [](QWidget* parent) {
    SB_GAOUT_DLG dialog(parent, true);
    return dialog.DoModal();
  });
  // The same dialog under a second command, with no difference in content or in what OK stores.
  RegisterAt<SB_HARISPN_DLG>(cmd::kPerfNeedleBarRotation);
}

}  // namespace sq5

// The plain constructors differ only in the key they pass up, and the table entry found under it
// supplies the rest.
SB_STOP_DLG::SB_STOP_DLG(QWidget* parent) : PositionDlg(parent, "SB_STOP_DLG") {}

SB_ITOK_DLG::SB_ITOK_DLG(QWidget* parent) : PositionDlg(parent, "SB_ITOK_DLG") {
  // Models that refuse a thread trim right after a feed.
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  // The radios already exist here, since the base constructor has run. A null model record leaves
  // radio 384 enabled.
  if (model != nullptr && model->trimAfterFeedAllowed == 0) Radio(384)->setEnabled(false);
}

SB_KLMP_DLG::SB_KLMP_DLG(QWidget* parent) : PositionDlg(parent, "SB_KLMP_DLG") {}

SB_GAOUT_DLG::SB_GAOUT_DLG(QWidget* parent) : PositionDlg(parent, "SB_GAOUT_DLG") {}

// With perforation false this gives the same dialog as the one-argument constructor.
SB_GAOUT_DLG::SB_GAOUT_DLG(QWidget* parent, bool perforation) : PositionDlg(parent, "SB_GAOUT_DLG") {
  if (!perforation) return;
  Radio(384)->setEnabled(false);
  // The base constructor has checked index 0, so the choice is moved explicitly. OK without a
  // further click then stores 1 in g_CommandInsertPosition.
  CheckIndex(positions(), 1);
}

SB_GAIN_DLG::SB_GAIN_DLG(QWidget* parent) : PositionDlg(parent, "SB_GAIN_DLG") {}

SB_MARK1_DLG::SB_MARK1_DLG(QWidget* parent) : PositionDlg(parent, "SB_MARK1_DLG") {}

SB_MARK2_DLG::SB_MARK2_DLG(QWidget* parent) : PositionDlg(parent, "SB_MARK2_DLG") {}

SB_DILY_DLG::SB_DILY_DLG(QWidget* parent) : PositionDlg(parent, "SB_DILY_DLG") {}

SB_1SPN_DLG::SB_1SPN_DLG(QWidget* parent) : PositionDlg(parent, "SB_1SPN_DLG") {}

SB_D3ITO_DLG::SB_D3ITO_DLG(QWidget* parent) : PositionDlg(parent, "SB_D3ITO_DLG") {}

SB_COLCH_DLG::SB_COLCH_DLG(QWidget* parent) : PositionDlg(parent, "SB_COLCH_DLG") {}

SB_AREAKBN_DLG::SB_AREAKBN_DLG(QWidget* parent) : PositionDlg(parent, "SB_AREAKBN_DLG") {}

SB_ACTIVE_DLG::SB_ACTIVE_DLG(QWidget* parent) : PositionDlg(parent, "SB_ACTIVE_DLG") {}

SB_ACTIVE2_DLG::SB_ACTIVE2_DLG(QWidget* parent) : PositionDlg(parent, "SB_ACTIVE2_DLG") {}

SB_HARISPN_DLG::SB_HARISPN_DLG(QWidget* parent) : PositionDlg(parent, "SB_HARISPN_DLG") {}

SB_MISSTOP_DLG::SB_MISSTOP_DLG(QWidget* parent) : PositionDlg(parent, "SB_MISSTOP_DLG") {}

SB_NAKAOSAEICHI_DLG::SB_NAKAOSAEICHI_DLG(QWidget* parent) : PositionDlg(parent, "SB_NAKAOSAEICHI_DLG") {}

SB_NUNOATSUKENCHI_DLG::SB_NUNOATSUKENCHI_DLG(QWidget* parent) : PositionDlg(parent, "SB_NUNOATSUKENCHI_DLG") {}

SB_OPTION1_DLG::SB_OPTION1_DLG(QWidget* parent) : PositionDlg(parent, "SB_OPTION1_DLG") {}

SB_OPTION2_DLG::SB_OPTION2_DLG(QWidget* parent) : PositionDlg(parent, "SB_OPTION2_DLG") {}

SB_KARAOSAE_DLG::SB_KARAOSAE_DLG(QWidget* parent) : PositionDlg(parent, "SB_KARAOSAE_DLG") {}

SB_KARASPEED_DLG::SB_KARASPEED_DLG(QWidget* parent) : PositionDlg(parent, "SB_KARASPEED_DLG") {}

SB_NIUSPEED_DLG::SB_NIUSPEED_DLG(QWidget* parent) : PositionDlg(parent, "SB_NIUSPEED_DLG") {}

SB_MESKUDO_DLG::SB_MESKUDO_DLG(QWidget* parent) : PositionDlg(parent, "SB_MESKUDO_DLG") {}

SB_ISEKOMI_DLG::SB_ISEKOMI_DLG(QWidget* parent) : PositionDlg(parent, "SB_ISEKOMI_DLG") {}
