/*
 * Fills the dialog registry and the command handlers, so that a dialog can be opened by number
 * without knowing its class. One pass stores the runners, installs the perforation generator and
 * the field names, and adds handlers for three commands. A runner made by Register builds its
 * dialog when it is called and hands back the dialog's answer. The handlers name their dialog by
 * template id and go through HostRunDialog instead of building the class.
 */
#include "dialogs/ui/dialog_commands.h"

#include "app/command_ids.h"
#include "dialogs/sewing_changes.h"
#include "dialogs/ui/attribute_dlgs.h"
#include "dialogs/ui/change_dlgs.h"
#include "dialogs/ui/env_dlg.h"
#include "dialogs/ui/field_labels.h"
#include "dialogs/ui/irokae_dlg.h"
#include "dialogs/ui/layer_awase_dlg.h"
#include "dialogs/ui/limit_dlgs.h"
#include "dialogs/ui/nui_dlg.h"
#include "dialogs/ui/operation_dlgs.h"
#include "dialogs/ui/parameter_dlgs.h"
#include "dialogs/ui/position_dlgs.h"
#include "dialogs/ui/print_dlgs.h"
#include "dialogs/ui/trace_dlg.h"
#include "dialogs/ui/transform_dlgs.h"
#include "editing/perforation.h"
#include "view/command_router.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "platform/ui/dialog_registry.h"
#include "view/zoom.h"

namespace sq5 {
namespace {

// Dialog needs a static kTemplate and a constructor that takes the parent. The dialog lives on the
// runner's stack, so every opening starts from a newly built one and nothing typed survives in it
// after the answer.
template <typename Dialog>
void Register() {
  RegisterDialog(Dialog::kTemplate, [](QWidget* parent) {
    Dialog dialog(parent);
    return dialog.DoModal();
  });
}

// The offset dialog's OK runs the automatic perforation pattern of the
// editing tools.
class PerforationPatternGenerator final : public PerforationGeneratorProvider {
 public:
  // The sq5:: prefix matters: without it the name finds this member first and the call would
  // recurse without end.
  int GeneratePerforationPattern() override { return sq5::GeneratePerforationPattern(); }
};

// The static object is built on the first call and lives until the program ends, so the reference
// given to InstallProvider stays valid.
PerforationPatternGenerator& PerforationGenerator() {
  static PerforationPatternGenerator generator;
  return generator;
}

}  // namespace

void RegisterParameterDialogs() {
  RegisterPrintDialogs();
  Register<NUI_DLG>();
  Register<IROKAE_DLG>();
  Register<JYO_DLG>();
  Register<KRP_DLG>();
  Register<DEL_DLG>();
  Register<EDI_DLG>();
  Register<HRI_DLG>();
  Register<YSO_DLG>();
  Register<PAT_DLG>();
  Register<SB_TUN_DLG>();
  Register<SB_ZIG_DLG>();
  Register<SB_SAT_DLG>();
  Register<SB_RTT_DLG>();
  Register<SB_CHID_DLG>();
  Register<SB_SUIZIG_DLG>();
  Register<SB_GYA_DLG>();
  Register<SB_TAJYUNUI_DLG>();
  Register<SB_OFFSET_DLG>();
  Register<SB_KROKR_DLG>();
  Register<SB_REPEAT_DLG>();
  Register<SB_CORN_DLG>();
  Register<SB_PIT_DLG>();
  Register<SB_SOK_DLG>();
  Register<SB_KARA_DLG>();
  Register<SB_HOTI_DLG>();
  Register<SB_TYPE1_DLG>();
  Register<SB_KEI_DLG>();
  Register<SB_PFAT_DLG>();
  // The automatic perforation pattern: its tool command opens the offset
  // dialog, whose OK runs the generator of the editing tools.
  InstallProvider<PerforationGeneratorProvider>(PerforationGenerator());
  // A refused field is named in the refusal.
  InstallFieldLabels();
  // The same class gets a second runner here, under the command id, beside the one stored under
  // its template id.
  RegisterDialog(cmd::kPerfAutoPattern, [](QWidget* parent) {
    SB_PFAT_DLG dialog(parent);
    return dialog.DoModal();
  });
  RegisterPositionDialogs();
  Register<SB_NOSAE_DLG>();
  Register<SB_GAOUT1_DLG>();
  Register<SB_GAIN1_DLG>();
  Register<SB_DILY1_DLG>();
  Register<SB_COLCH1_DLG>();
  Register<SB_ISEKOMI1_DLG>();
  Register<SB_ACTIVE1_DLG>();
  Register<SB_ACTIVE21_DLG>();
  Register<SB_NAKAOSAEICHI1_DLG>();
  Register<SB_NUNOATSUKENCHI1_DLG>();
  Register<SB_OPTION11_DLG>();
  Register<SB_OPTION21_DLG>();
  Register<SB_STOP1_DLG>();
  Register<SB_MISSTOP1_DLG>();
  Register<SB_KARAOSAE1_DLG>();
  Register<SB_HARISPN1_DLG>();
  Register<SB_NIUSPEED1_DLG>();
  Register<SB_KARASPEED1_DLG>();
  Register<MIL_DLG>();
  Register<IDO_DLG>();
  Register<ZOM_DLG>();
  Register<LAYER_AWASE_DLG>();
  Register<ENV_DLG>();
  // The rotation dialog and the trace window are modeless: their runners
  // open the window and answer 1 at once.
  RegisterDialog(SPN_DLG::kTemplate, [](QWidget* parent) { return SPN_DLG::Open(parent); });
  RegisterDialog(HTRACE_DLG::kTemplate, [](QWidget* parent) { return HTRACE_DLG::Open(parent); });
  // Edit size: the margins and extents follow the new area.
  RegisterCommandHandler(cmd::kEditSize, [] {
    ResetToolState(2);
    // Any answer but 1 ends here, so Cancel (2) skips the extents and the redraw.
    if (HostRunDialog(EDI_DLG::kTemplate) != 1) return;
    UpdateDrawingExtents();
    UpdateViewExtents();
    HostRedraw();
  });
  RegisterCommandHandler(cmd::kClampReverseSettings, [] {
    ResetToolState(2);
    HostRunDialog(KRP_DLG::kTemplate);
  });
  // Unlike the two commands above, this one leaves the tool state as it is.
  RegisterCommandHandler(cmd::kManagementInfo, [] { HostRunDialog(PAT_DLG::kTemplate); });
}

}  // namespace sq5
