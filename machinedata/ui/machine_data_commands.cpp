#include "machinedata/ui/machine_data_commands.h"

#include <QPointer>
#include <QPushButton>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "machinedata/device_files.h"
#include "machinedata/device_io.h"
#include "machinedata/media_preview.h"
#include "machinedata/ui/machine_data_dialogs.h"
#include "platform/ui/dialog_registry.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/module_state.h"
#include "view/ui/preview_bar.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {

namespace {

QPointer<CVRD42KView> g_view;
QPointer<PreviewBar> g_previewBar;

// The browse device of a read command: 1 hard disk, 2 floppy, 3 media.
int BrowseDevice(int device) { return device == kDeviceMedia ? 3 : device; }

void ShowTitle(CVRD42KView* view) {
  view->UpdateWindowTitle(g_DataFileName, g_SeriesName, g_ModelName);
}

// The pattern just read is the one edited: the view at its start, the
// template dialog of the template models for their parameter data.
void AfterRead(CVRD42KView* view) {
  view->RefreshAfterRead();
  g_BrowseAgain = 0;
  Editor().inputAids().DiscardBackgroundBitmap();
  ShowTitle(view);
  DeletePreviewTempFile();
  if ((g_FileFormat == 421 || g_FileFormat == 422) && IsModelCode101or201(g_ModelIndex)) {
    g_TemplateSelection[0] = g_TemplateSelection[1] = 0;
    g_TemplateRequest = 3;
    g_TemplateGuard = 0;
    RouteViewCommand(cmd::kTemplateInput);
    g_TemplateGuard = 1;
  }
}

// The preview window: the browse bar in a window of its own above the
// view, which shows the previewed pattern.
bool StartPreviewWindow() {
  if (g_view == nullptr) return false;
  if (g_previewBar != nullptr) g_previewBar->deleteLater();
  auto* bar = new PreviewBar(kPreviewBrowseBar, g_view->window());
  bar->setWindowFlags(Qt::Tool);
  bar->show();
  g_previewBar = bar;
  g_view->RefreshAfterRead();
  return true;
}

void ClosePreviewWindow() {
  if (g_previewBar != nullptr) {
    g_previewBar->close();
    g_previewBar->deleteLater();
  }
  if (g_view != nullptr) g_view->Redraw();
}

}  // namespace

void OnDeviceInput(CVRD42KView* view, int device) {
  ResetToolState(2);
  if (g_PreviewState != 0) {
    // Back from a preview: the pattern of before is in place already.
    g_PreviewState = 0;
    ShowTitle(view);
    view->Redraw();
  } else if (DocumentSession* session = ActiveDocumentSession();
             session != nullptr && !session->OfferSave()) {
    return;
  }
  const int remembered = g_CurrentMedium;
  if (device == kDeviceMedia) {
    if (g_MediaInputDrive == -1) g_MediaInputDrive = 0;
    else g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
  }
  for (;;) {
    g_DeviceFileState.previewRequested = 0;
    MachineDataReadDialog dialog(view, device);
    const int result = dialog.DoModal();
    if (result == 2 && g_PreviewState == 1 && g_DeviceFileState.previewRequested) {
      g_CurrentMedium = device;
      g_DeviceFileState.lastInputDevice = BrowseDevice(device);
      g_DeviceFileState.previewDevice = BrowseDevice(device);
      g_BrowseDevice[0] = BrowseDevice(device);
      g_BrowseResume = 0;
      const int browsed = ReadFromMedia();
      if (browsed == kMediaPreviewShown) return;
      DeletePreviewTempFile();
      g_PreviewState = 0;
      view->Redraw();
      continue;
    }
    if (result != 1) {
      g_CurrentMedium = remembered;
      g_PreviewState = 0;
      return;
    }
    g_PreviewState = 0;
    if (ReadPatternFromDevice() == kReadDone) {
      AfterRead(view);
      return;
    }
  }
}

void OnDeviceOutput(CVRD42KView* view, int device) {
  ResetToolState(2);
  if (device == kDeviceMedia) g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
  const int remembered = g_CurrentMedium;
  for (;;) {
    MachineDataWriteDialog dialog(view, device);
    if (dialog.DoModal() != 1) {
      g_CurrentMedium = remembered;
      return;
    }
    if (WriteLayerPatternToDevice(0) == 0) {
      g_UndoAvailable = 0;
      Editor().undo().RefreshUndo();
      g_RedoAvailable = 0;
      Editor().undo().RefreshRedo(1);
      ShowTitle(view);
      return;
    }
  }
}

void RegisterMachineDataCommands(CVRD42KView* view) {
  g_view = view;
  RegisterCommandHandler(cmd::kHdInput, [view] { OnDeviceInput(view, kDeviceHardDisk); });
  RegisterCommandHandler(cmd::kFdInput, [view] { OnDeviceInput(view, kDeviceFloppy); });
  RegisterCommandHandler(cmd::kMediaInput, [view] { OnDeviceInput(view, kDeviceMedia); });
  RegisterCommandHandler(cmd::kHdOutput, [view] { OnDeviceOutput(view, kDeviceHardDisk); });
  RegisterCommandHandler(cmd::kFdOutput, [view] { OnDeviceOutput(view, kDeviceFloppy); });
  RegisterCommandHandler(cmd::kMediaOutput, [view] { OnDeviceOutput(view, kDeviceMedia); });
  if (!HasCommandHandler(cmd::kClosePrintPreview))
    RegisterCommandHandler(cmd::kClosePrintPreview, ClosePreviewWindow);
  g_StartMachineDataPreview = StartPreviewWindow;
  // The read and write dialogs by template, as the launcher runs them.
  for (int device : {kDeviceHardDisk, kDeviceFloppy, kDeviceMedia}) {
    RegisterDialog(device == kDeviceHardDisk ? 181 : device == kDeviceFloppy ? 167 : 209,
                   [device](QWidget* parent) {
                     MachineDataReadDialog dialog(parent, device);
                     return dialog.DoModal();
                   });
    RegisterDialog(device == kDeviceHardDisk ? 182 : device == kDeviceFloppy ? 168 : 217,
                   [device](QWidget* parent) {
                     MachineDataWriteDialog dialog(parent, device);
                     return dialog.DoModal();
                   });
  }
  RegisterDialog(1109, [](QWidget* parent) {
    MSN_DLG2 dialog(parent);
    return dialog.DoModal();
  });
  RegisterDialog(190, [](QWidget* parent) {
    UXMZLX_DLG dialog(parent);
    return dialog.DoModal();
  });
  g_ChooseInputModel = [] { RunRegisteredDialog(1109, g_view); };
  g_ChooseInputSeries = [] { RunRegisteredDialog(190, g_view); };
}

}  // namespace sq5
