#include "machinedata/ui/machine_data_commands.h"

#include <QPointer>
#include <algorithm>
#include <QPushButton>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_conformance.h"
#include "app/model_limits.h"
#include "app/notifications.h"
#include "app/rescale.h"
#include "view/bar_commands.h"
#include "view/presser_increments.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/undo.h"
#include "app/user_host.h"
#include "dialogs/ui/dialog_form.h"
#include "machinedata/device_files.h"
#include "machinedata/device_io.h"
#include "machinedata/media_preview.h"
#include "machinedata/ui/machine_data_dialogs.h"
#include "machinedata/ui/rom_dialogs.h"
#include "machinedata/ui/serial_link_windows.h"
#include "platform/resource_text.h"
#include "platform/message_box.h"
#include "platform/ui/dialog_registry.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/marks_points.h"
#include "view/pattern_read.h"
#include "view/ui/frame_controls.h"
#include "view/ui/info_windows.h"
#include "view/ui/preview_bar.h"
#include "view/ui/vrd42k_view.h"
#include "view/scroll_extents.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {

namespace {

QPointer<CVRD42KView> g_view;
QPointer<PreviewBar> g_previewBar;

// The browse device of a read command: 1 hard disk, 2 floppy, 3 media.
int BrowseDevice(int device) { return device == kDeviceMedia ? 3 : device; }

// The pattern just read is the one edited, as after every read: the end
// of the browse, then the one step of a read (the view at its start, the
// layer-2 file, the template dialog on parameter data).
void AfterRead() {
  g_BrowseAgain = 0;
  DeletePreviewTempFile();
  FinishPatternRead();
}

// The preview window: the browse bar across the top of the frame, over
// the view that shows the previewed pattern. Every press of its buttons
// leaves the title naming the pattern then shown (the number browsed to,
// the pattern opened, or the pattern of before).
bool StartPreviewWindow() {
  if (g_view == nullptr) return false;
  ClosePreviewBar(g_previewBar);
  PreviewBar* bar = OpenPreviewBar(kPreviewBrowseBar, g_view->window());
  for (int id : {kBtnPreviewOpen, kBtnPreviewPrev, kBtnPreviewNext, kBtnPreviewBack})
    if (QPushButton* button = bar->Button(id))
      QObject::connect(button, &QPushButton::clicked, g_view, [] {
        if (g_view != nullptr) g_view->ShowPatternTitle();
      });
  g_previewBar = bar;
  g_view->RefreshAfterRead();
  g_view->ShowPatternTitle();
  return true;
}

void ClosePreviewWindow() {
  ClosePreviewBar(g_previewBar);
  g_previewBar = nullptr;
  // The needle total is that of the pattern now edited (the one opened,
  // or the one of before), not of the last pattern browsed.
  if (const CVRD42KDoc* doc = GetEditDoc()) ShowNeedleTotal(*doc);
  if (g_view != nullptr) g_view->Redraw();
}

}  // namespace

namespace {

// The read commands: the save check, the dialog until a pattern was read,
// the preview chosen or the dialog cancelled. `prepare` runs before the
// first dialog, `beforePreview` before a chosen preview is browsed.
template <class MakeDialog>
void RunReadCommand(CVRD42KView* view, MakeDialog makeDialog, const std::function<void()>& prepare,
                    const std::function<void()>& beforePreview) {
  ResetToolState(2);
  if (g_PreviewState != 0) {
    // Back from a preview: the pattern of before is in place already.
    g_PreviewState = 0;
    view->ShowPatternTitle();
    view->Redraw();
  } else if (DocumentSession* session = ActiveDocumentSession();
             session != nullptr && !session->OfferSave()) {
    return;
  } else {
    g_DeviceReadState = 0;
  }
  const int remembered = g_CurrentMedium;
  if (prepare) prepare();
  for (;;) {
    g_DeviceFileState.previewRequested = 0;
    const int result = makeDialog()->DoModal();
    if (result == 2 && g_PreviewState == 1 && g_DeviceFileState.previewRequested) {
      beforePreview();
      g_BrowseResume = 0;
      const int browsed = ReadFromMedia();
      if (browsed == kMediaPreviewShown) return;
      DeletePreviewTempFile();
      g_PreviewState = 0;
      if (browsed == kMediaAbandoned) {
        // The pattern of before could not be kept for the preview or
        // brought back: a Cancel now goes back to the start.
        g_BrowseAgain = 0;
        RouteViewCommand(cmd::kClosePrintPreview);
        sq5::PublishDocumentData(0);
        Editor().inputAids().DiscardBackgroundBitmap();
        g_DeviceReadState = 1;
      }
      view->Redraw();
      continue;
    }
    if (result != 1) {
      g_PreviewState = 0;
      if (g_DeviceReadState == 1) {
        const bool browse = g_BrowseAgain == 1;
        g_BrowseAgain = 0;
        ReturnToStartDialog(view, browse ? 0 : 1);
        return;
      }
      if (g_RepeatRead == 1) {
        // The read the launcher's browse repeated, cancelled: while the
        // medium is being browsed, back to the launcher.
        sq5::PublishDocumentData(0);
        if (g_BrowseAgain == 1) {
          ReturnToStartDialog(view, 0);
          return;
        }
      }
      g_CurrentMedium = remembered;
      view->Redraw();
      return;
    }
    g_PreviewState = 0;
    if (ReadPatternFromDevice() == kReadDone) {
      g_DeviceReadState = 0;
      AfterRead();
      return;
    }
  }
}

}  // namespace

void OnDeviceInput(CVRD42KView* view, int device) {
  RunReadCommand(
      view, [view, device] { return std::make_unique<MachineDataReadDialog>(view, device); },
      [device] {
        if (device != kDeviceMedia) return;
        if (g_MediaInputDrive == -1) g_MediaInputDrive = 0;
        else g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
      },
      [device] {
        g_CurrentMedium = device;
        g_DeviceFileState.lastInputDevice = BrowseDevice(device);
        g_DeviceFileState.previewDevice = BrowseDevice(device);
        g_BrowseDevice[0] = BrowseDevice(device);
      });
}

namespace {

constexpr int kTextWritten = 18206;  // "Written: %s"
constexpr int kTextDeleted = 18207;  // "Deleted: %s"

// Where a write or a delete went, in the status bar's message pane (a
// pattern maker writes many numbers in a row, so no box to close).
void ShowDoneNote(int textId, const std::string& where) {
  QString text = DialogText(textId);
  text.replace(QStringLiteral("%s"), QString::fromLocal8Bit(where));
  Provided<FrameControls>().ShowStatusText(text);
}

// The file written, with the pattern number of a ROM image.
void ShowWrittenFile(const std::string& path, int format, int slot) {
  ShowDoneNote(kTextWritten, WithRomSlot(path, format, slot));
}

// The write dialog (run by runDialog) until the pattern was written or the
// dialog was cancelled; a written pattern leaves nothing to undo or redo.
// The output is a copy for the machine: the pattern keeps its own file
// (Save still writes that one, or asks for one where it has none), and it
// counts as saved only when the output went to that very file. Returns
// the file written, empty when the dialog was cancelled.
std::string WriteUntilWritten(CVRD42KView* view, const std::function<int()>& runDialog) {
  const CurrentDataFile own{g_DataFilePath, g_DataFileName, g_FileFormat,
                            g_DocFileFormat, g_DataFileFlag,  g_CurrentMedium};
  char ownDevice[sizeof g_DeviceText];
  std::memcpy(ownDevice, g_DeviceText, sizeof ownDevice);
  const auto restoreOwnFile = [&] {
    RestoreDataFile(own);
    std::memcpy(g_DeviceText, ownDevice, sizeof g_DeviceText);
  };
  for (;;) {
    if (runDialog() != 1) {
      restoreOwnFile();
      return {};
    }
    const std::string target = g_DataFilePath;
    const int targetSlot = g_DataFileFlag;
    const int targetFormat = g_FileFormat;
    // The ROM writer's hand-over shows its own window; its work file is no
    // place to name.
    const bool toRomWriter = g_CurrentMedium == 3;
    if (WriteLayerPatternToDevice(1) == 0) {
      restoreOwnFile();
      if (g_NewPattern == 0 && target == own.path && targetSlot == own.flag) g_PatternModified = 0;
      ResetUndoAndRedo();
      view->ShowPatternTitle();
      if (!target.empty() && !toRomWriter)
        ShowWrittenFile(target, targetFormat, targetSlot);
      return target;
    }
  }
}

}  // namespace

void OnDeviceOutput(CVRD42KView* view, int device) {
  ResetToolState(2);
  if (device == kDeviceMedia) g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
  WriteUntilWritten(view, [view, device] {
    MachineDataWriteDialog dialog(view, device);
    return dialog.DoModal();
  });
}

namespace {

// A ROM read command (ROM input, the ROM's number list): the read
// commands' loop with the dialog of the ROM, whose preview device the
// dialog chose.
template <class Dialog>
void RunRomRead(CVRD42KView* view) {
  RunReadCommand(
      view, [view] { return std::make_unique<Dialog>(view); },
      [] { g_DeviceFileState.lastInputDevice = 0; },
      [] { g_BrowseDevice[0] = g_DeviceFileState.previewDevice; });
}

// ROM transfer: only the kinds a ROM holds (the QJ series but on the
// machine type that writes floppy data, the UXM series on type 11).
void OnRomTransfer(CVRD42KView* view) {
  ResetToolState(2);
  const std::string series = g_PatternSettings.seriesName;
  const bool qj = series == "QJ" && g_MachineType != 15;
  const bool uxm = series.rfind("UXM", 0) == 0 && g_MachineType == 11;
  if (!qj && !uxm) {
    ShowDataMessage(kMsgRomTransferKind);
    return;
  }
  WriteUntilWritten(view, [view] {
    MIS_ROMOUT dialog(view);
    return dialog.DoModal();
  });
}

// ROM data delete: all numbers or a range, on the ROM writer or in the
// image file of a device; the dialog again while the image file cannot be
// read.
void OnRomDelete(CVRD42KView* view) {
  ResetToolState(2);
  for (;;) {
    MIS_ROMDEL dialog(view);
    if (dialog.DoModal() != 1) return;
    const RomDeleteChoice& c = dialog.choice();
    if (!c.imagePath.empty()) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(c.imagePath, ec)) {
        // The message names the image file looked for.
        std::string shown;
        if (!Utf8ToUiCodePage(CurrentUiCodePage(), c.imagePath, &shown)) shown = c.imagePath;
        ShowDataMessageText(kMsgNothingToDelete,
                            std::string(GetMessageText(kMsgNothingToDelete)) + "\n\n" + shown);
        continue;
      }
      const int first = c.partial ? c.first : 0, last = c.partial ? c.last : kRomPatternNumbers;
      if (DeleteRomNumbers(view, c.imagePath, c.romType, first, last) == 0)
        ShowDoneNote(kTextDeleted, c.imagePath + " (" + std::to_string(std::max(first, 1)) + "-" +
                                       std::to_string(last) + ")");
    } else if (c.partial) {
      DeleteRomNumbers(view, std::string(), c.romType, c.first, c.last);
    } else {
      EraseRomWriter(view, c.romType);
    }
    return;
  }
}

// The machine model and resolution command: the pattern is converted to
// the model chosen, the dialog again while the model is refused.
void OnModelResolution(CVRD42KView* view) {
  if (g_ActiveLayer == 2 && (g_Layer2Offset.x != 0 || g_Layer2Offset.y != 0)) {
    ShowDataMessage(kMsgLayerOffset);
    return;
  }
  CancelFunction(1);
  ResetToolState(2);
  // The view position of the window's top-left corner, measured from the
  // canvas centre: the view scrolls back to it after the change.
  g_ScrollCentreOffsetX = g_ScrollPosX + g_ViewOffsetX - g_CanvasWidth / 2;
  g_ScrollCentreOffsetY = g_CanvasHeight / 2 + g_ViewOffsetY - g_ScrollPosY;
  const int oldResolution = g_Resolution;
  int target = -1;
  for (;;) {
    MSN_DLG dialog(view);
    if (dialog.DoModal() != 1) return;
    target = g_TargetModelIndex;
    const MachineModelRecord* model = GetModelRecord(target);
    if (model == nullptr) return;
    if (IsOutsideActiveTensionRange(target, g_ActiveTensionBase) != 0) {
      ShowDataMessage(kMsgTensionOutsideModel);
      continue;
    }
    const int resolution = static_cast<int>(static_cast<double>(model->resolution) * 1000.0001);
    if (RescaleToResolution(resolution, 0) == 0) break;
  }
  ConvertKind5Commands();
  if (CheckActiveTensionFits(target, g_ActiveTensionBase) == 0 &&
      AskDataConfirmation(kConfirmClampTensionForModel, kMbYesNo) == kIdYes)
    ClampActiveTensionCommands(target, g_ActiveTensionBase);
  if (CanShiftPresserIncrements(g_PresserHeightBase) == 0 &&
      AskDataConfirmation(kConfirmClampPresserHeight, kMbYesNo) == kIdYes)
    ShiftPresserIncrements(g_PresserHeightBase);
  // The pattern keeps the model it was made with, its clamp reverse and
  // its reference values.
  const int original = g_OriginalModelIndex, clampReverse = g_ClampReverse;
  const int tension = g_ActiveTensionBase, presser = g_PresserHeightBase;
  LoadSewingConditionSettings(target, 0);
  g_OriginalModelIndex = original;
  g_ClampReverse = clampReverse;
  g_ActiveTensionBase = tension;
  g_PresserHeightBase = presser;
  g_ModelIndex = target;
  g_PatternModified = g_NewPattern = g_SewingDataChanged = 1;
  // The pattern is no longer the file it came from, nor on its device.
  GetFloppyDeviceText(g_DeviceText);
  g_DataFilePath[0] = '\0';
  std::snprintf(g_DataFileName, sizeof g_DataFileName, "Patern1");
  g_DataFileFlag = 0;
  g_CurrentMedium = 0;
  g_FileFormat = g_DocFileFormat = 1;
  if (CVRD42KDoc* doc = GetEditDoc()) doc->SetTitle("Patern1");
  ShowDialogBarValues(0);
  // The picture keeps its size: the extents of the new model at the new
  // resolution, the zoom scaled by the resolutions, no zoom onto the data.
  if (oldResolution > 0 && g_Resolution > 0)
    g_Zoom = g_Zoom * static_cast<double>(g_Resolution) / static_cast<double>(oldResolution);
  UpdateExtentsKeepingZoom();
  UpdateScrollExtents(1, 1);
  // Nothing to undo or redo in the pattern rescaled.
  ResetUndoAndRedo();
  // The command window shows no command of the pattern before, the point
  // markers go, and a template of the model before goes with it.
  g_InfoCommand = nullptr;
  ForgetFreedInfoCommands();
  ::RefreshCommandInfo(1, nullptr);
  ResetPointMarkers();
  Editor().templates().ResetTemplateData();
  view->ShowPatternTitle();
  view->Redraw();
}

}  // namespace

void RegisterMachineDataCommands(CVRD42KView* view) {
  RegisterCommandHandler(cmd::kModelResolution, [view] { OnModelResolution(view); });
  RegisterCommandHandler(cmd::kRomInput, [view] { RunRomRead<MIS_ROMIN>(view); });
  RegisterCommandHandler(cmd::kRomTransfer, [view] { OnRomTransfer(view); });
  RegisterCommandHandler(cmd::kRomDelete, [view] { OnRomDelete(view); });
  RegisterCommandHandler(cmd::kRomDataList, [view] { RunRomRead<MIS_ROMITI>(view); });
  g_view = view;
  RegisterCommandHandler(cmd::kHdInput, [view] { OnDeviceInput(view, kDeviceHardDisk); });
  RegisterCommandHandler(cmd::kFdInput, [view] { OnDeviceInput(view, kDeviceFloppy); });
  RegisterCommandHandler(cmd::kMediaInput, [view] { OnDeviceInput(view, kDeviceMedia); });
  RegisterCommandHandler(cmd::kHdOutput, [view] { OnDeviceOutput(view, kDeviceHardDisk); });
  RegisterCommandHandler(cmd::kFdOutput, [view] { OnDeviceOutput(view, kDeviceFloppy); });
  RegisterCommandHandler(cmd::kMediaOutput, [view] { OnDeviceOutput(view, kDeviceMedia); });
  RegisterModelessWindow(kWindowMachineDataPreview,
                         {[](QWidget*) { return StartPreviewWindow(); }, ClosePreviewWindow});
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
  RegisterDialog(169, [](QWidget* parent) { return MIS_ROMIN(parent).DoModal(); });
  RegisterDialog(170, [](QWidget* parent) { return MIS_ROMOUT(parent).DoModal(); });
  RegisterDialog(171, [](QWidget* parent) { return MIS_ROMDEL(parent).DoModal(); });
  RegisterDialog(197, [](QWidget* parent) { return MIS_ROMITI(parent).DoModal(); });
  RegisterDialog(1109, [](QWidget* parent) {
    MSN_DLG2 dialog(parent);
    return dialog.DoModal();
  });
  RegisterDialog(190, [](QWidget* parent) {
    UXMZLX_DLG dialog(parent);
    return dialog.DoModal();
  });
}

}  // namespace sq5
