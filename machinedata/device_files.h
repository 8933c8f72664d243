// Machine data on a device: the seven data kinds, where the file of a
// pattern number lies on the hard disk, the floppy drive, the media drive
// or the ROM writer (BuildMachineDataPath), and the checks the open, save
// and machine-data commands run before they touch a file: whether the
// pattern may be saved back in place (GetSaveAsReason), the extension check
// of the file dialogs, the machine type of an Intel-HEX file, the kind of a
// sewing-standard-format (DAT) file and the writable-folder check of the
// start.
//
// Paths never get cut: a folder, name or path that does not fit its buffer
// is refused with a message. Every refusal shows one message of the message
// table and leaves the current file (g_DataFilePath, g_DataFileName,
// g_DataFileFlag, g_DeviceText) as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The current machine-data file and the preview list of a device browse.
struct DeviceFileState {
  // The current data file's name; the tail of g_DataFilePath.
  char dataFileName[259] = {};
  // The series chosen in the input-series dialog: 0 UXM/QJ, 1 ZLX.
  int inputSeriesChoice = 0;
  // The active-tension reference of the DAT file just checked, -1 none.
  int standardFormatTensionBase = -1;
  // The exit handler's save: the output takes the document as it stands.
  int savingOnExit = 0;
  // Preview browsing: the request of the read dialog, the pattern numbers
  // found on the device (ascending) and the one shown.
  int previewRequested = 0;
  char previewKind[256] = {};
  char previewName[512] = {};
  std::vector<int> previewNumbers;
  int previewCursor = 0;
  int previewDevice = 0;     // 0 ROM writer, 1 hard disk, 2 floppy, 3 media
  int lastInputDevice = 0;
  int previewWithoutDocument = 0;
  // The browse the launcher resumes after a preview: 1 the template
  // command's (cleared after every launcher run); and the device of the
  // last read (1 hard disk, 2 floppy, 3 media card).
  int browseResume = 0;
  int browseDevice[2]{0, 0};
  // The read command is repeated for a medium being previewed.
  int repeatRead = 0;
  int deviceReadState = 0;
  // Whether the preview's previous and next buttons work.
  int previewHasPrev = 0;
  int previewHasNext = 0;
  // The device text, file name and slot of each layer's pattern while the
  // other layer is edited (index 0 layer 1, 1 layer 2).
  struct LayerDataFile {
    char deviceText[8] = {};
    char dataFileName[259] = {};
    int dataFileFlag = 0;
  } layerDataFile[2];
};

extern DeviceFileState g_DeviceFileState;
inline auto& g_DataFileName = g_DeviceFileState.dataFileName;
inline int& g_InputSeriesChoice = g_DeviceFileState.inputSeriesChoice;
inline int& g_StandardFormatTensionBase = g_DeviceFileState.standardFormatTensionBase;
inline int& g_SavingOnExit = g_DeviceFileState.savingOnExit;
inline int& g_BrowseResume = g_DeviceFileState.browseResume;
inline int (&g_BrowseDevice)[2] = g_DeviceFileState.browseDevice;
inline int& g_RepeatRead = g_DeviceFileState.repeatRead;
inline int& g_DeviceReadState = g_DeviceFileState.deviceReadState;
inline int& g_PreviewHasPrev = g_DeviceFileState.previewHasPrev;
inline int& g_PreviewHasNext = g_DeviceFileState.previewHasNext;

namespace sq5 {

// Puts the state back to its start values (a fresh start, tests).
void ResetDeviceFileState();

// The current data file as it stood: g_DataFilePath, g_DataFileName,
// g_FileFormat, g_DocFileFormat, g_DataFileFlag and g_CurrentMedium.
struct CurrentDataFile {
  std::string path, name;
  int format = 0, docFormat = 0, flag = 0, medium = 0;
};
// Each layer keeps the device text, file name and slot of its own pattern
// (g_DeviceText, g_DataFileName, g_DataFileFlag) beside its path, medium
// and format, so that Save writes each layer back to its own file, slot
// and format: stored and restored with the layer's state (the
// LayerSwitched notices), none for a layer 2 entered afresh. Installed
// once, with the machine-data providers.
void ChainDataFileIntoLayerSwitch();

// Makes the plain file `path` (no device, no slot) of format `format` the
// current data file and keeps the one before in *before; false, and
// nothing changed, when the path does not fit.
bool NameDataFile(const std::string& path, int format, CurrentDataFile* before);
// Puts the data file kept by NameDataFile back.
void RestoreDataFile(const CurrentDataFile& before);

// Shows message k of the message table (OK only).
void ShowDataMessage(int k);
// The same with a text of its own (a reader's failure, a log's name).
void ShowDataMessageText(int k, const std::string& text);
// "There is no disk in the drive" for the floppy (2) or media (4) drive,
// naming the drive's letter and the folder [DRIVES] maps it to (or, for a
// letter without one, the settings line that would).
void ShowNoDisk(int medium);
// Before a pattern of the floppy (medium 2) or media drive (medium 4) is
// written back in place: its file (kind folder and name kept) moves to
// the drive the settings name now, which may have changed since it was
// read. 0 done (other media: nothing to do), 1 not (message shown).
int AimDataFileAtCurrentDrive(int medium);
// Asks confirmation k with the buttons (platform/message_box.h); the answer.
int AskDataConfirmation(int k, int buttons);

// What the path builder is asked for.
enum DataPathPurpose { kPathForReading = 0, kPathForWriting = 1, kPathForSubPattern = 2 };

// The folder of a data kind on a device, by its short name ("UXM", "ZLX",
// "HEX", "QJ", "VDT", "VD2", "DAT", "DXF"); empty for the native kind.
std::string DataKindFolder(const std::string& shortName);
// The file-name prefix of a kind ("UXM00", "SD00", ...); for the two ROM
// images the image name without its extension.
std::string DataKindPrefix(const std::string& shortName);
// The two ROM image names ("UXM11ROM.HEX", "QJ000ROM.QJ" by default).
std::string UxmRomImageName();
std::string QjRomImageName();

// The folder of a data kind on a device (1 hard disk, 2 floppy, 4 media);
// empty when the device has no data folder or drive.
std::string DeviceDataFolder(int medium, const std::string& shortName);

// Turns a data kind (short name), a file name (the pattern number as typed,
// a dot and the kind's extension) and the device g_CurrentMedium (1 hard
// disk, 2 floppy, 3 ROM writer, 4 media) into the current file:
// g_DataFilePath, g_DataFileName, g_DataFileFlag (the slot of a ROM image,
// else 0), g_FileFormat and g_DeviceText. Floppy and media drive letters
// are the mount points of [DRIVES]. 0 when set, 1 when refused (message
// shown; g_FileFormat is already the kind's).
int BuildMachineDataPath(const std::string& shortName, const std::string& fileName, int purpose,
                         int variant);

// 0 when the current pattern can be written back to its source, else the
// reason that makes the save commands run Save As (from g_DocFileFormat,
// app/document_globals.h).
int GetSaveAsReason();

// Extension check of the file dialogs: 0 accepted, 1 refused (message 230).
int CheckDataFileExtension(const std::string& extension, int anyAllowed);

// The machine type an Intel-HEX file names in its first data record (11 or
// 16, 0 for none): 0, or the message number of a file error.
int ReadHexMachineType(const std::string& path, int* machineType);
// checkOnly 0 (the open command): asks which image kind the file is and
// sets g_FileFormat; 0 go on, 1 the user said No, -1 refused (message
// shown). checkOnly 1: the file must be of the kind g_FileFormat names.
int CheckHexFileMachineType(const std::string& path, int checkOnly);

// The DAT format codes: byCode 0 with the kind index of the pre-scan,
// byCode 1 with a model code (plain: vector data). 0 done, -1 refused with
// its message shown.
int SetStandardFormatState(int byCode, int value, int plain);
// The model choice asked for plain DAT vector data, drawings and plots:
// the input-model dialog, run through the user host (app/user_host.h), sets
// g_TargetModelIndex and g_InputModelIndex (the current model until then).
inline constexpr int kDialogInputModel = 1109;
// The series choice of machine data whose file does not tell it: the
// input-series dialog sets g_InputSeriesChoice.
inline constexpr int kDialogInputSeries = 190;
// Checks a DAT file before it is read, with the pre-scan of the format
// registered for DAT files: 0 ready, -1 refused (message shown).
int CheckStandardFormatFile(const std::string& path, int silent);

// Warns once at start when the settings file or the work folder cannot be
// written; true when it warned.
bool CheckDataFolderWritable(const std::string& settingsPath);

}  // namespace sq5
