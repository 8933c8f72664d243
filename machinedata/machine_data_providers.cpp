/*
 * Carries the editor context's machine-data calls over to the free functions and globals that do
 * the work; the provider objects hold no state themselves. Reads and writes by name take two
 * steps: the file name and extension become a short kind name and a current data file, then the
 * device read or write works on that current file. The named reads save the current file first and
 * put it back when the read fails. Results are mostly turned into 0 for success and nonzero for
 * refusal, and an install function at the end registers the objects.
 */
#include "machinedata/machine_data_providers.h"

#include "app/command_ids.h"
#include <cstring>

#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/file_formats.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/model_conformance.h"
#include "app/user_host.h"
#include "machinedata/command_rules.h"
#include "machinedata/device_files.h"
#include "machinedata/device_io.h"
#include "machinedata/media_preview.h"
#include "platform/message_box.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/edit_rules.h"

namespace sq5 {

// The sq5:: qualifier is needed: inside the class the plain name finds the member itself, which
// would call itself without end. The same holds for the forwarding methods further down.
int MachineDataInput::ReadPatternFromDevice() { return sq5::ReadPatternFromDevice(); }
int MachineDataInput::ReadFromMedia() { return sq5::ReadFromMedia(); }

// Maps the device number kept from the last read to a view command, so the repeated read goes
// through the same command routing as one from the menu. A number outside 0 to 3 does nothing.
void MachineDataInput::RepeatLastReadCommand() {
  switch (g_DeviceFileState.lastInputDevice) {
    case 0: RouteViewCommand(cmd::kRomDataList); break;
    case 1: RouteViewCommand(cmd::kHdInput); break;
    case 2: RouteViewCommand(cmd::kFdInput); break;
    case 3:
      // Set before the routing, so that the command finds -1 and not the drive of an earlier read.
      g_MediaInputDrive = -1;
      RouteViewCommand(cmd::kMediaInput);
      break;
    default: break;
  }
}

// The choice of what is sent and the transfer window, through the user
// host; without them nothing happens.
void MachineDataInput::OnlineConnection() { UserRunWindow(kWindowOnlineConnection); }

int MachineDataInput::NextPreviewNumber() { return sq5::NextPreviewNumber(); }
int MachineDataInput::PrevPreviewNumber() { return sq5::PrevPreviewNumber(); }
int MachineDataInput::HasNextPreview() { return sq5::HasNextPreview(); }
int MachineDataInput::HasPrevPreview() { return sq5::HasPrevPreview(); }
void MachineDataInput::ClearPreviewList() { sq5::ClearPreviewList(); }
// Takes only a number, so it goes to BuildPreviewPath, which adds the kind and extension of the
// preview request. The four-argument sq5::BuildMachineDataPath is a different function.
int MachineDataInput::BuildMachineDataPath(int number) { return BuildPreviewPath(number); }
void MachineDataInput::DeletePreviewTempFile() { sq5::DeletePreviewTempFile(); }
int MachineDataInput::PreviewTempFileMissing() { return sq5::PreviewTempFileMissing() ? 1 : 0; }
void MachineDataInput::RestoreEditorStateAfterPreview() { sq5::RestoreEditorStateAfterPreview(); }
void MachineDataInput::DestroyPreviewSnapshot() { sq5::DestroyPreviewSnapshot(); }
int MachineDataInput::BrowseResume() { return g_BrowseResume; }
void MachineDataInput::SetBrowseResume(int resume) { g_BrowseResume = resume; }
// Only the first element of g_BrowseDevice is read and set through this pair.
int MachineDataInput::BrowseDevice() { return g_BrowseDevice[0]; }
void MachineDataInput::SetBrowseDevice(int device) { g_BrowseDevice[0] = device; }
int MachineDataInput::RepeatRead() { return g_RepeatRead; }
void MachineDataInput::SetRepeatRead(int repeat) { g_RepeatRead = repeat; }
int MachineDataInput::DeviceReadState() { return g_DeviceReadState; }
void MachineDataInput::SetDeviceReadState(int state) { g_DeviceReadState = state; }
int MachineDataInput::PreviewHasPrev() { return g_PreviewHasPrev; }
void MachineDataInput::SetPreviewHasPrev(int has) { g_PreviewHasPrev = has; }
int MachineDataInput::PreviewHasNext() { return g_PreviewHasNext; }
void MachineDataInput::SetPreviewHasNext(int has) { g_PreviewHasNext = has; }

int MachineDataInput::CheckFileBeforeOpen(const char* path, int* modelIndex) {
  *modelIndex = -1;
  const std::string ext = UpperExtension(path);
  // A file of another program must have an extension of a kind the editor
  // reads (message 230 otherwise); the pattern documents are read as such.
  if (ext != ".SQD" && ext != ".VRD" && ext != ".VR2" &&
      CheckDataFileExtension(ext.empty() ? std::string() : ext.substr(1), 0) != 0)
    return 1;
  // g_FileFormat and g_TargetModelIndex are looked at after the format check has passed; read
  // earlier they could belong to another file.
  if (ext == ".DAT") {
    if (CheckStandardFormatFile(path, 0) != 0) return 1;
    if (g_FileFormat == 410) *modelIndex = g_TargetModelIndex;
    return 0;
  }
  // Two image kinds of one extension: the file tells which it is.
  const std::string uxm = std::string(".") + g_UxmRomFileExt;
  // The "x" puts a file name before the dot, so the configured extension goes through the same
  // UpperExtension as the path and both sides compare in the same form. When the two ROM
  // extensions differ, the extension alone tells the kind and the content is not checked.
  if (std::strcmp(g_UxmRomFileExt, g_QjRomFileExt) == 0 && ext == UpperExtension("x" + uxm))
    return CheckHexFileMachineType(path, 0) != 0 ? 1 : 0;
  return 0;
}

namespace {

// The short name of the ROM-image kinds and of the extension otherwise.
std::string ShortNameOf(const std::string& ext, std::string* name) {
  // g_FileFormat separates the two image kinds even when they share one extension, so it must be
  // set before the call. The cut relies on the name ending in ext: with a three-letter ext,
  // "12.abc" keeps "12." and becomes "12.HEX".
  if (g_FileFormat == 11 && ext == g_UxmRomFileExt) {
    *name = name->substr(0, name->size() - ext.size()) + "HEX";
    return "HEX";
  }
  if (g_FileFormat == 16 && ext == g_QjRomFileExt) {
    *name = name->substr(0, name->size() - ext.size()) + "QJ";
    return "QJ";
  }
  return ext;
}

}  // namespace

// Makes the named file the current data file for reading: 0 when set, 1 when refused. The
// extension is compared as it stands, in capitals and without a dot. Drawings and plots are turned
// away with a message before any path is built.
int MachineDataInput::SetDeviceFileFromName(const char* fileName, const char* ext) {
  const std::string e = ext;
  std::string name = fileName;
  if (e == "DXF" || e == "PLT") {
    ShowDataMessage(e == "DXF" ? kMsgDxfOnDevice : kMsgPltOnDevice);
    return 1;
  }
  std::string shortName;
  // Two series share the extension M3, so the user has to say which is meant. The choice is set to
  // 0 first, so a dialog that leaves it alone gives UXM and not the answer of an earlier read.
  if (e == "M3") {
    g_InputSeriesChoice = 0;
    sq5::UserRunDialog(sq5::kDialogInputSeries);
    shortName = g_InputSeriesChoice == 0 ? "UXM" : "ZLX";
  } else {
    shortName = ShortNameOf(e, &name);
  }
  return sq5::BuildMachineDataPath(shortName, name, kPathForReading, 0) != 0 ? 1 : 0;
}

// Turns the read result round into 0 for done and 1 for anything else, a null document included.
int MachineDataInput::ReadDeviceFileInto(CVRD42KDoc* doc) {
  if (doc == nullptr) return 1;
  return sq5::ReadDeviceFileInto(*doc, nullptr) == kReadDone ? 0 : 1;
}

int MachineDataInput::ReadNamedFromDevice(const char* fileName, const char* ext) {
  // A number that was not read leaves the pattern being edited its own
  // file and device: a later save must not go to the file that failed.
  const CurrentDataFile before{g_DataFilePath, g_DataFileName, g_FileFormat, g_DocFileFormat,
                               g_DataFileFlag, g_CurrentMedium};
  // The device text is not among the values put into `before`, so it is copied and restored on its
  // own.
  char deviceText[sizeof g_DeviceText];
  std::memcpy(deviceText, g_DeviceText, sizeof deviceText);
  // The read runs only when the name was accepted; a refused name and a failed read both reach the
  // restore below.
  if (SetDeviceFileFromName(fileName, ext) == 0 && sq5::ReadPatternFromDevice() == kReadDone)
    return 0;
  RestoreDataFile(before);
  std::memcpy(g_DeviceText, deviceText, sizeof deviceText);
  return 1;
}

// Gives 0 when read, 1 when the read failed and the earlier file was put back, and -1 when the
// file could not be named, in which case no read is tried.
int MachineDataInput::ReadPlainFile(const char* path, int format) {
  CurrentDataFile before;
  if (!NameDataFile(path, format, &before)) return -1;
  // A drawing or a plot is imported for the model the user chooses.
  if (format == 20 || format == 50) {
    // Both indices start from the present model, so a dialog that changes nothing imports for the
    // model in use.
    g_TargetModelIndex = g_InputModelIndex = g_ModelIndex;
    sq5::UserRunDialog(sq5::kDialogInputModel);
  }
  if (sq5::ReadPatternFromDevice() == kReadDone) return 0;
  RestoreDataFile(before);
  return 1;
}

// Writes the current pattern under the given name: 0 when written, 1 when refused or failed. The
// branches choose the short kind name and, for DAT, the variant; the path must be built from them
// before the write, which is given no name.
int MachineDataOutput::WriteNamedToDevice(const char* fileName, const char* ext) {
  const std::string e = ext;
  std::string name = fileName;
  const std::string series = g_SeriesName;
  std::string shortName;
  int variant = 0;
  if (e == "M3") {
    // rfind with position 0 tests for a prefix, so whatever follows "UXM" or "ZLX" in the series
    // name is ignored. The series QJ must match in full and takes the UXM kind only for machine
    // type 15.
    if (series.rfind("UXM", 0) == 0) shortName = "UXM";
    else if (series.rfind("ZLX", 0) == 0) shortName = "ZLX";
    else if (series == "QJ" && g_MachineType == 15) shortName = "UXM";
    else {
      // No machine data of this series has the extension M3.
      ShowDataMessage(kMsgKindNotWritable);
      return 1;
    }
  } else if (e == "D[-" || e == "D-]") {
    // The DAT entry chosen: vector data or parameter data.
    shortName = "DAT";
    // "D[-" gives variant 1 and "D-]" variant 2.
    variant = e == "D[-" ? 1 : 2;
  } else if (e == "DAT") {
    const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
    shortName = "DAT";
    // Plain DAT lets the model decide: 1 when it has standard vector output, 2 when it has not or
    // when no model record is found.
    variant = model != nullptr && model->standardVectorOutput ? 1 : 2;
  } else {
    shortName = ShortNameOf(e, &name);
  }
  if (BuildMachineDataPath(shortName, name, kPathForWriting, variant) != 0) return 1;
  return WriteLayerPatternToDevice(0) == 0 ? 0 : 1;
}

int MachineDataOutput::AimAtCurrentDrive(int medium) {
  return sq5::AimDataFileAtCurrentDrive(medium);
}

int MachineDataOutput::CheckDataFolderWritable() {
  return sq5::CheckDataFolderWritable(GetProfileName()) ? 1 : 0;
}
// The argument is part of the interface only; the reason does not depend on it.
int MachineDataOutput::GetSaveAsReason(int) { return sq5::GetSaveAsReason(); }
int MachineDataOutput::WritePatternToDevice(int flag) { return sq5::WritePatternToDevice(flag); }

namespace {

// The model conformance before a write runs the command checks and the
// coordinate range of the type.
class OutputChecks final : public OutputCheckProvider {
 public:
  int CheckCoordinateRange(CVRD42KDoc* doc, int show) override {
    return sq5::CheckCoordinateRange(*doc, show);
  }
  int CheckCommandsBeforeSave(CVRD42KDoc* doc) override {
    // The leading :: picks the function of the global namespace; without it the name would find
    // this member. The coordinate check above lives in sq5 instead. Both dereference doc, so it
    // must not be null.
    return ::CheckCommandsBeforeSave(*doc, GetModelRecord(g_ModelIndex));
  }
};

}  // namespace

// The static locals are made at the first call and stay at one address, which the registrations
// rely on. A second call finds no placeholders and installs nothing again, but the chaining at the
// end stands outside the tests and runs at each call.
void InstallMachineDataProviders() {
  static MachineDataInput input;
  static MachineDataOutput output;
  static OutputChecks checks;
  // A provider installed before (a test double) stays.
  if (HoldsPlaceholder<OutputCheckProvider>()) InstallProvider<OutputCheckProvider>(checks);
  if (Editor().machineDataInput().IsPlaceholder()) Editor().Install(input);
  if (Editor().machineDataOutput().IsPlaceholder()) Editor().Install(output);
  ChainDataFileIntoLayerSwitch();
}

}  // namespace sq5
