#include "dialogs/ui/dialog_commands.h"

#include "app/command_ids.h"
#include "dialogs/ui/attribute_dlgs.h"
#include "dialogs/ui/change_dlgs.h"
#include "dialogs/ui/irokae_dlg.h"
#include "dialogs/ui/layer_awase_dlg.h"
#include "dialogs/ui/limit_dlgs.h"
#include "dialogs/ui/nui_dlg.h"
#include "dialogs/ui/operation_dlgs.h"
#include "dialogs/ui/parameter_dlgs.h"
#include "dialogs/ui/position_dlgs.h"
#include "dialogs/ui/trace_dlg.h"
#include "dialogs/ui/transform_dlgs.h"
#include "view/command_router.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "platform/ui/dialog_registry.h"
#include "view/zoom.h"

namespace sq5 {
namespace {

template <typename Dialog>
void Register() {
  RegisterDialog(Dialog::kTemplate, [](QWidget* parent) {
    Dialog dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace

void RegisterParameterDialogs() {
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
  RegisterPositionDialogs();
  RegisterCommandParameterDialogs();
  RegisterTransformDialogs();
  Register<LAYER_AWASE_DLG>();
  // The trace window is modeless: its runner opens it and answers 1.
  RegisterDialog(HTRACE_DLG::kTemplate, [](QWidget* parent) { return HTRACE_DLG::Open(parent); });
  // Edit size: the margins and extents follow the new area.
  RegisterCommandHandler(cmd::kEditSize, [] {
    ResetToolState(2);
    if (HostRunDialog(EDI_DLG::kTemplate) != 1) return;
    UpdateDrawingExtents();
    UpdateViewExtents();
    HostRedraw();
  });
  RegisterCommandHandler(cmd::kClampReverseSettings, [] {
    ResetToolState(2);
    HostRunDialog(KRP_DLG::kTemplate);
  });
  RegisterCommandHandler(cmd::kManagementInfo, [] { HostRunDialog(PAT_DLG::kTemplate); });
}

}  // namespace sq5
