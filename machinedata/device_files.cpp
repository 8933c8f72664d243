/*
 * Turns a data kind's short name, a typed pattern number and the current medium into the path,
 * name, format and flag globals that reads and writes work from, and reports refusals to the user.
 * BuildMachineDataPath is the centre: Recognise picks kind and format, the profile or a drive's
 * mount point gives the root, and DataKindFolder and DataKindPrefix give the rest. g_CurrentMedium
 * must therefore be set before a path is built. Further functions save and restore these globals,
 * keep part of them per layer, read the machine type out of a hex image and choose among the
 * standard formats.
 */
#include "machinedata/device_files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/text_checks.h"
#include "app/user_host.h"
#include "platform/resource_text.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "view/bar_preview.h"
#include "view/editor_context.h"
#include "app/editor_globals.h"
#include "view/tool_host.h"
#include "view/view_globals.h"
#include "platform/state_reset.h"

DeviceFileState g_DeviceFileState;

namespace {
// Defined after g_DeviceFileState on purpose: objects of one source file are constructed in order,
// so the state exists before its reset is registered.
const sq5::StateReset kDeviceFileReset("machinedata/device files", sq5::kStateOrderMachineData,
                                       [] { g_DeviceFileState = DeviceFileState{}; });
}  // namespace

namespace sq5 {

void ResetDeviceFileState() { g_DeviceFileState = DeviceFileState{}; }

// May be called repeatedly: the static subscription is made once and later calls return at once.
// The asserts tie the kept buffers to the globals' sizes, because the handler copies whole buffers
// in both directions.
void ChainDataFileIntoLayerSwitch() {
  static Subscription layerSwitch;
  if (layerSwitch.Active()) return;
  static_assert(sizeof DeviceFileState::LayerDataFile::deviceText == sizeof g_DeviceText);
  static_assert(sizeof DeviceFileState::LayerDataFile::dataFileName == sizeof g_DataFileName);
  layerSwitch = Subscribe(Notice::LayerSwitched, [](const Notification& n) {
    // This notice clears the file name and flag but leaves the device text, and it is handled
    // before the layer number is looked at.
    if (n.part == kFirstLayer2) {
      g_DataFileName[0] = '\0';
      g_DataFileFlag = 0;
      return;
    }
    const int layer = n.value;
    // The layer number indexes the kept array below, so anything but 0 and 1 is dropped here.
    if (layer != 0 && layer != 1) return;
    DeviceFileState::LayerDataFile& kept = g_DeviceFileState.layerDataFile[layer];
    // Storing copies the globals into the layer's slot and restoring copies the slot back. A layer
    // restored before it was ever stored gets the slot's reset contents.
    if (n.part == kLayerStateStored) {
      std::memcpy(kept.deviceText, g_DeviceText, sizeof kept.deviceText);
      std::memcpy(kept.dataFileName, g_DataFileName, sizeof kept.dataFileName);
      kept.dataFileFlag = g_DataFileFlag;
    } else if (n.part == kLayerStateRestored) {
      std::memcpy(g_DeviceText, kept.deviceText, sizeof g_DeviceText);
      std::memcpy(g_DataFileName, kept.dataFileName, sizeof g_DataFileName);
      g_DataFileFlag = kept.dataFileFlag;
    }
  });
}

// Through the editor's window when there is one (it keeps the list of the
// messages shown), else as a box of its own.
bool NameDataFile(const std::string& path, int format, CurrentDataFile* before) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
  // the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // Both lengths are tested before anything is touched, so false leaves the globals and *before
  // unchanged. Equality is refused too, as the terminator needs a byte.
  if (path.size() >= sizeof g_DataFilePath || name.size() >= sizeof g_DataFileName) return false;
  *before = CurrentDataFile{g_DataFilePath, g_DataFileName, g_FileFormat, g_DocFileFormat,
                            g_DataFileFlag, g_CurrentMedium};
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", path.c_str());
  std::snprintf(g_DataFileName, sizeof g_DataFileName, "%s", name.c_str());
  g_FileFormat = format;
  g_DataFileFlag = 0;
  g_CurrentMedium = 0;
  return true;
}

// Also puts g_DocFileFormat back, which NameDataFile saves but does not change, so a change made
// by a read in between is undone as well.
void RestoreDataFile(const CurrentDataFile& before) {
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", before.path.c_str());
  std::snprintf(g_DataFileName, sizeof g_DataFileName, "%s", before.name.c_str());
  g_FileFormat = before.format;
  g_DocFileFormat = before.docFormat;
  g_DataFileFlag = before.flag;
  g_CurrentMedium = before.medium;
}

void ShowDataMessage(int k) { ShowDataMessageText(k, GetMessageText(k)); }

void ShowDataMessageText(int k, const std::string& text) { UserMessage(k, text); }

int AskDataConfirmation(int k, int buttons) { return UserConfirm(k, GetConfirmText(k), buttons); }

// Only media 2 and 4 have a drive letter to show; for others the plain message has to do. With
// drive number 4 and no mount point the added line is "E: [DRIVES] E=".
void ShowNoDisk(int medium) {
  if (medium != 2 && medium != 4) {
    ShowDataMessage(kMsgNoDisk);
    return;
  }
  int drive = GetProfileInt(medium == 2 ? "FD" : "MEDIA", medium == 2 ? "FD_DRIVE" : "MEDIA_DRIVE_WK", 0);
  // A number outside 0 to 25 has no letter and falls back to drive A, the same rule DriveRoot
  // applies, so the message names the drive that was tried.
  if (drive < 0 || drive > 25) drive = 0;
  const std::string letter(1, static_cast<char>('A' + drive));
  const std::string folder = GetDriveMountPoint(letter[0]);
  // The drive's folder, or the settings line that would give it one.
  std::string where = letter + ": " + (folder.empty() ? "[DRIVES] " + letter + "=" : folder);
  std::string shown;
  // Mount points may hold characters the interface code page lacks; when the conversion fails the
  // text is shown unconverted.
  if (sq5::Utf8ToUiCodePage(sq5::CurrentUiCodePage(), where, &shown)) where = shown;
  ShowDataMessageText(kMsgNoDisk, std::string(GetMessageText(kMsgNoDisk)) + "\n\n" + where);
}

namespace {

std::string Upper(std::string text) {
  // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
  // be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The internal kinds of the path builder.
enum class DataKind { kNative, kQjImage, kUxm, kZlx, kStandard, kDxf, kUxmImage, kVector, kVector2 };

struct KindInfo {
  DataKind kind;
  int format;  // -1: g_FileFormat left as it is
};

// Only the beginning of the name counts, in either case, so "uxm" and "UXM1" both give kUxm with
// format 10. An unknown name becomes kNative with format -1, which BuildMachineDataPath refuses
// without having changed g_FileFormat.
KindInfo Recognise(const std::string& shortName, int purpose) {
  const std::string s = Upper(shortName);
  if (StartsWith(s, "VRD")) return {DataKind::kNative, 1};
  if (StartsWith(s, "QJ")) {
    // A QJ pattern of machine type 15 is written as floppy data.
    if (purpose == kPathForWriting && g_MachineType == 15) return {DataKind::kUxm, 10};
    return {DataKind::kQjImage, 16};
  }
  if (StartsWith(s, "UXM")) return {DataKind::kUxm, 10};
  if (StartsWith(s, "ZLX")) return {DataKind::kZlx, 10};
  if (StartsWith(s, "DAT")) return {DataKind::kStandard, 40};
  if (StartsWith(s, "DXF")) return {DataKind::kDxf, 20};
  if (StartsWith(s, "HEX")) return {DataKind::kUxmImage, 11};
  if (StartsWith(s, "VDT")) return {DataKind::kVector, 30};
  if (StartsWith(s, "VD2")) return {DataKind::kVector2, 31};
  return {DataKind::kNative, -1};
}

bool IsImage(DataKind k) { return k == DataKind::kQjImage || k == DataKind::kUxmImage; }

// Strictly smaller, so that the terminating zero has room.
bool Fits(const std::string& text, size_t capacity) { return text.size() < capacity; }

// Cuts a text that is too long without telling, which is why paths and names go through Fits
// first.
void Store(char* target, size_t capacity, const std::string& text) {
  std::snprintf(target, capacity, "%s", text.c_str());
}

// The mount point of the floppy (FD) or media drive, "" when the drive has
// none.
std::string DriveRoot(const char* section, const char* key) {
  int drive = GetProfileInt(section, key, 0);
  if (drive < 0 || drive > 25) drive = 0;
  // Trailing slashes go because callers add their own: "/mnt/fd/" becomes "/mnt/fd". A lone "/"
  // stays, since an empty result means that the drive has no mount point.
  std::string mount = GetDriveMountPoint(static_cast<char>('A' + drive));
  while (mount.size() > 1 && mount.back() == '/') mount.pop_back();
  return mount;
}

}  // namespace

// Keeps the last folder and file name of g_DataFilePath and swaps what stands before them. With
// root "/mnt/fd", "/mnt/old/UXM/UXM00001.M3" becomes "/mnt/fd/UXM/UXM00001.M3". Returns 1 after a
// message, and 0 when the path was moved or there was nothing to move.
int AimDataFileAtCurrentDrive(int medium) {
  if (medium != 2 && medium != 4) return 0;
  const std::string root =
      medium == 2 ? DriveRoot("FD", "FD_DRIVE") : DriveRoot("MEDIA", "MEDIA_DRIVE_WK");
  if (root.empty()) {
    ShowNoDisk(medium);
    return 1;
  }
  // The path is the drive's root, the kind's folder and the file name.
  const std::string path = g_DataFilePath;
  const size_t name = path.rfind('/');
  // A slash at position 0 is excluded because name - 1 would wrap round and search the whole path
  // again.
  const size_t folder = name == std::string::npos || name == 0 ? std::string::npos
                                                                : path.rfind('/', name - 1);
  // A path with fewer than two slashes has no kind folder to carry over and stays as it is.
  if (folder == std::string::npos) return 0;
  // The part taken from the path begins with its own slash, so the root "/" is dropped to avoid a
  // double one.
  const std::string moved = (root == "/" ? std::string() : root) + path.substr(folder);
  if (!Fits(moved, sizeof g_DataFilePath)) {
    ShowDataMessage(kMsgBadPath);
    return 1;
  }
  Store(g_DataFilePath, sizeof g_DataFilePath, moved);
  return 0;
}

std::string UxmRomImageName() { return std::string(g_UxmRomFileName) + "." + g_UxmRomFileExt; }
std::string QjRomImageName() { return std::string(g_QjRomFileName) + "." + g_QjRomFileExt; }

// An empty result means the kind has no folder on a device; DeviceDataFolder passes that on as an
// empty path.
std::string DataKindFolder(const std::string& shortName) {
  switch (Recognise(shortName, kPathForReading).kind) {
    case DataKind::kUxm: return "UXM";
    case DataKind::kZlx: return "ZLX";
    case DataKind::kDxf: return "DXF";
    case DataKind::kStandard: return "Sdata";
    case DataKind::kVector: case DataKind::kVector2: return "Vdata";
    case DataKind::kUxmImage: return "UXM11";
    case DataKind::kQjImage: return "QJ";
    case DataKind::kNative: return "";
  }
  return "";
}

// The numbered kinds get three digits and the extension after this, so "DAT" with pattern 7 gives
// "SD00007.DAT".
std::string DataKindPrefix(const std::string& shortName) {
  switch (Recognise(shortName, kPathForReading).kind) {
    case DataKind::kUxm: return "UXM00";
    case DataKind::kZlx: return "ZLX00";
    case DataKind::kDxf: return "DXF00";
    case DataKind::kStandard: return "SD00";
    case DataKind::kVector: case DataKind::kVector2: return "VD00";
    case DataKind::kUxmImage: return g_UxmRomFileName;
    case DataKind::kQjImage: return g_QjRomFileName;
    case DataKind::kNative: return "VRD0";
  }
  return "";
}

// Empty when the medium is not 1, 2 or 4, when its root is not set, or when the kind has no
// folder. No message is shown, so the caller has to test for it.
std::string DeviceDataFolder(int medium, const std::string& shortName) {
  std::string root;
  if (medium == 1) root = GetProfileString("HD", "HD_PATH", "");
  else if (medium == 2) root = DriveRoot("FD", "FD_DRIVE");
  else if (medium == 4) root = DriveRoot("MEDIA", "MEDIA_DRIVE_WK");
  const std::string folder = DataKindFolder(shortName);
  if (root.empty() || folder.empty()) return std::string();
  return root + "/" + folder;
}

// Returns 0 with the globals set, or 1 after a refusal. g_FileFormat is changed before the checks,
// while name and path are stored only after the number, root and length checks have passed; a
// caller that needs the old values must save them first.
int BuildMachineDataPath(const std::string& shortName, const std::string& fileName, int purpose,
                         int variant) {
  const KindInfo info = Recognise(shortName, purpose);
  if (info.format >= 0) g_FileFormat = info.format;
  const int medium = g_CurrentMedium;
  const bool image = IsImage(info.kind);
  // Medium 3 takes image kinds alone, and this test comes first, so a native kind on it gets this
  // message rather than the next one.
  if (medium == 3 && !image) {
    ShowDataMessage(kMsgRomKindOnly);
    return 1;
  }
  if (info.kind == DataKind::kNative) {
    ShowDataMessage(kMsgNativeOnDevice);
    return 1;
  }
  const bool floppyData = info.kind == DataKind::kUxm || info.kind == DataKind::kZlx;
  // UXM and ZLX files share the extension ".M3"; the other kinds use their short name, so "dxf"
  // looks for ".DXF".
  const std::string suffix = floppyData ? ".M3" : "." + Upper(shortName);
  const std::string upper = Upper(fileName);
  // The search runs on the upper-case copy, so "12.m3" is found and leaves "12" as the number
  // text.
  const size_t at = upper.find(suffix);
  // A name without the kind's extension, or a number text too long for a
  // file name, is no pattern number.
  if (at == std::string::npos || at >= 260) {
    ShowDataMessage(kMsgPositiveInteger);
    return 1;
  }
  const std::string numberText = upper.substr(0, at);
  if (numberText.empty() || !IsSignedText(numberText.c_str(), static_cast<int>(numberText.size()))) {
    ShowDataMessage(kMsgPositiveInteger);
    return 1;
  }
  // A text with too many digits makes strtol return the largest or smallest long, which the range
  // tests below refuse along with zero and negative numbers.
  const long number = std::strtol(numberText.c_str(), nullptr, 10);
  char digits[16];
  if (image) {
    if (number < 1 || number > 99) {
      ShowDataMessage(kMsgNumberRange99);
      return 1;
    }
    std::snprintf(digits, sizeof digits, "%.2ld", number);
  } else {
    if (number < 1 || number > 999) {
      ShowDataMessage(kMsgNumberRange999);
      return 1;
    }
    // The precision pads with zeros: 7 becomes "007", which keeps the file names at a fixed
    // length.
    std::snprintf(digits, sizeof digits, "%.3ld", number);
  }
  const std::string imageName =
      info.kind == DataKind::kUxmImage ? UxmRomImageName() : QjRomImageName();
  // An image holds many patterns in one file, so its name does not depend on the number; that goes
  // into g_DataFileFlag further down.
  std::string name = image ? imageName : DataKindPrefix(shortName) + digits + suffix;
  std::string path;
  switch (medium) {
    case 1: {
      const std::string root = GetProfileString("HD", "HD_PATH", "");
      if (root.empty()) {
        ShowDataMessage(kMsgHdPathNotSet);
        return 1;
      }
      path = root + "/" + DataKindFolder(shortName) + "/" + name;
      break;
    }
    case 2:
    case 4: {
      const std::string root = medium == 2 ? DriveRoot("FD", "FD_DRIVE")
                                           : DriveRoot("MEDIA", "MEDIA_DRIVE_WK");
      if (root.empty()) {
        ShowNoDisk(medium);
        return 1;
      }
      path = root + "/" + DataKindFolder(shortName) + "/" + name;
      break;
    }
    default:
      // Media without a folder, such as 0 and 3, get the bare file name as the path.
      path = name;
      break;
  }
  if (!Fits(name, sizeof g_DataFileName) || !Fits(path, sizeof g_DataFilePath)) {
    ShowDataMessage(kMsgBadPath);
    return 1;
  }
  Store(g_DataFileName, sizeof g_DataFileName, name);
  Store(g_DataFilePath, sizeof g_DataFilePath, path);
  // The pattern's number inside an image, 1 to 99; 0 marks data with a file of its own.
  g_DataFileFlag = image ? static_cast<int>(number) : 0;
  Store(g_DeviceText, sizeof g_DeviceText, medium == 3 ? "ROM" : "");
  // Runs last because the checks open the file through g_DataFilePath. A refusal here returns 1
  // with the new name and path already stored.
  if (info.kind == DataKind::kStandard) {
    if (purpose == kPathForReading) {
      const int silent = g_PreviewState != 0 ? 1 : 0;
      if (CheckStandardFormatFile(g_DataFilePath, silent) != 0) return 1;
      // In a preview no dialog asks for the model of a 410 file, so the input model chosen earlier
      // is used as the target.
      if (silent && g_FileFormat == 410) g_TargetModelIndex = g_InputModelIndex;
    } else if (purpose == kPathForWriting) {
      const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
      // The format follows from the model's code, unless variant 1 asks for 410. Without a model
      // the code is 0, which matches no standard format and is refused.
      if (SetStandardFormatState(1, model != nullptr ? model->modelCode : 0, variant == 1 ? 1 : 0) !=
          0)
        return 1;
    } else if (CheckStandardFormatFile(g_DataFilePath, 1) != 0) {
      return 1;
    }
  }
  return 0;
}

// Returns 0 when the document's own format can be written with the current model, otherwise a
// reason from 1 to 7. Without a model the code counts as 0 and the output abilities as absent.
int GetSaveAsReason() {
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  const int code = model != nullptr ? model->modelCode : 0;
  switch (g_DocFileFormat) {
    case 1: {
      const std::string path = g_DataFilePath;
      // Takes the last three characters without looking for a dot; a shorter path is compared
      // whole.
      const std::string ext = Upper(path.size() >= 3 ? path.substr(path.size() - 3) : path);
      if (ext == "VRD") return 6;
      if (ext == "VR2") return 7;
      return 0;
    }
    case 10: case 11: case 16: return code != 0 ? 1 : 0;
    case 20: return 2;
    case 30: return model != nullptr && model->vectorOutput ? 0 : 3;
    case 31: return model != nullptr && model->vector2Output ? 0 : 3;
    case 410: return model != nullptr && model->standardVectorOutput ? 0 : 4;
    case 421: case 422: case 423: case 424:
      if (model == nullptr || !model->standardParameterOutput) return 5;
      // Models 101 and 201 can write these formats only while the sewing data are unchanged.
      if ((code == 101 || code == 201) && g_SewingDataChanged) return 5;
      return 0;
    default: return 6;
  }
}

// Returns 0 for an accepted extension and 1 after the message. An empty extension is refused even
// when anyAllowed is set.
int CheckDataFileExtension(const std::string& extension, int anyAllowed) {
  bool accepted = !extension.empty() && anyAllowed != 0;
  if (!extension.empty() && !accepted) {
    // Each entry is compared as a prefix and with case, so "M3" also accepts "M3A" but "m3" does
    // not match it. The two ROM extensions are settings and can be empty; an empty entry is
    // skipped because it would match everything.
    const std::string known[] = {g_QjRomFileExt, "M3",  "VRD", "DAT", "DXF", "PLT", "VDT", "VD2",
                                 g_UxmRomFileExt, "J[-", "J-]", "D[-", "D-]"};
    for (const std::string& k : known)
      if (!k.empty() && extension.compare(0, k.size(), k) == 0) accepted = true;
  }
  if (accepted) return 0;
  ShowDataMessage(kMsgBadFileName);
  return 1;
}

namespace {

// The value of `n` hexadecimal digits (either case), or -1 when any of the
// characters is not one.
int HexDigits(const char* text, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return -1;
    // "7D" gives 7 * 16 + 13 = 125.
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

// Returns 0 or a message number. A result of 0 with *machineType still 0 means that the file could
// be read but did not name type 11 or 16.
int ReadHexMachineType(const std::string& path, int* machineType) {
  *machineType = 0;
  const PathStatus status = StatusOf(path);
  if (!status.exists) return status.error == ENOENT ? kMsgFileMissing : kMsgFolderNotFound;
  if (!status.regularFile) return kMsgFolderNotFound;
  std::ifstream in(path, std::ios::binary);
  // errno is looked at straight after the failed open, before another call can change it.
  if (!in) return errno == EMFILE || errno == ENFILE ? kMsgTooManyOpenFiles : kMsgIoError;
  // Each record: ":" with the byte count and address (7), the type (2),
  // the data (count x 2) and the checksum with the line end (4).
  for (;;) {
    char head[7];
    if (!in.read(head, sizeof head)) break;
    // Every number of a record is hexadecimal digits and nothing else: a
    // sign, a blank or a prefix ends the walk like a damaged record.
    const int count = HexDigits(head + 1, 2);
    // The count is in bytes, two characters each, so the limit of 125 bounds the data at 250
    // characters. The address digits are checked for form but their value is not used.
    if (count < 0 || count > 125 || HexDigits(head + 3, 4) < 0) break;
    char type[2];
    if (!in.read(type, sizeof type) || HexDigits(type, 2) < 0) break;
    std::string data(static_cast<size_t>(count) * 2, '\0');
    if (count > 0 && !in.read(data.data(), static_cast<std::streamsize>(data.size()))) break;
    char tail[4];
    // Not tested until after the type check, so a data record that ends the file without a line
    // end still gives its type.
    in.read(tail, sizeof tail);
    if (type[0] == '0' && type[1] == '0') {
      if (data.size() >= 2 && std::isdigit(static_cast<unsigned char>(data[0])) &&
          std::isdigit(static_cast<unsigned char>(data[1]))) {
        // The first data byte is read as decimal digits, not as a hexadecimal value: the
        // characters "16" mean 16, not 22.
        const int value = (data[0] - '0') * 10 + (data[1] - '0');
        if (value == 11 || value == 16) *machineType = value;
      }
      // The first record of type 00 decides, whatever it holds; records of other types before it
      // are passed over.
      break;
    }
    if (!in) break;
  }
  return 0;
}

// Returns 0 when the type is accepted, 1 when the user says no, and -1 after an error message.
int CheckHexFileMachineType(const std::string& path, int checkOnly) {
  int type = 0;
  if (const int error = ReadHexMachineType(path, &type); error != 0) {
    ShowDataMessage(error);
    return -1;
  }
  // With checkOnly 0 the user confirms the type found and g_FileFormat takes it. Otherwise the
  // type is compared with g_FileFormat, which stays unchanged: 11 and 16 exclude each other, while
  // any other current format lets both through.
  if (checkOnly == 0) {
    if (type == 11 || type == 16) {
      if (AskDataConfirmation(type == 11 ? kConfirmAsUxm11 : kConfirmAsQj, kMbYesNo) != kIdYes) return 1;
      g_FileFormat = type;
      return 0;
    }
  } else if ((type == 11 && g_FileFormat != 16) || (type == 16 && g_FileFormat != 11)) {
    return 0;
  }
  ShowDataMessage(kMsgRomTypeMismatch);
  return -1;
}

// Works in two directions: with byCode 0 the value is the kind a file scan found and also selects
// the target model, otherwise it is a model code and only the format is set. Returns 0, or -1
// after a message.
int SetStandardFormatState(int byCode, int value, int plain) {
  if (byCode == 0) {
    if (value == 0) {
      g_FileFormat = 410;
      return 0;
    }
    if (value < 1 || value > 4) {
      ShowDataMessage(kMsgNotStandardFormat);
      return -1;
    }
    // Kind 2 gives format 422 and looks for model code 201. The format is set before the search
    // and stays set when the model table has no such code.
    g_FileFormat = 420 + value;
    const int wanted = value * 100 + 1;
    for (int i = 0; i < g_ModelCount; ++i) {
      if (g_ModelTable[i].modelCode == wanted) {
        g_TargetModelIndex = i;
        return 0;
      }
    }
    ShowDataMessage(kMsgStandardModelMissing);
    return -1;
  }
  // A plain file carries no model, so the code in value is not looked at.
  if (plain == 1) {
    g_FileFormat = 410;
    return 0;
  }
  switch (value) {
    case 101: g_FileFormat = 421; return 0;
    case 201: g_FileFormat = 422; return 0;
    case 301: g_FileFormat = 423; return 0;
    case 401: g_FileFormat = 424; return 0;
    default: ShowDataMessage(kMsgStandardModelUnknown); return -1;
  }
}

// Sets the format, and for kinds 1 to 4 the target model, from the file's contents. Silent
// suppresses the model dialog alone; refusals are reported either way.
int CheckStandardFormatFile(const std::string& path, int silent) {
  // The pre-scan of the format registered for DAT files.
  const FileFormat* format = FindFileFormat(".DAT");
  if (format == nullptr || format->scan == nullptr) {
    ShowDataMessage(kMsgNotStandardFormat);
    return -1;
  }
  int kind = 0, reference = -1;
  // The scan's nonzero result is itself the number of the message to show.
  if (const int refused = format->scan(path, &kind, &reference); refused != 0) {
    ShowDataMessage(refused);
    return -1;
  }
  if (SetStandardFormatState(0, kind, 0) != 0) return -1;
  // Kind 0 names no model, so both indexes start from the current one before the dialog opens.
  if (kind == 0 && silent == 0) {
    g_TargetModelIndex = g_ModelIndex;
    g_InputModelIndex = g_ModelIndex;
    sq5::UserRunDialog(sq5::kDialogInputModel);
  }
  // Stored only once the file is accepted; it is -1 when the scan leaves the reference untouched.
  g_StandardFormatTensionBase = reference;
  return 0;
}

// The result is true when there is a problem and the message has been shown, false when work can
// go on.
bool CheckDataFolderWritable(const std::string& settingsPath) {
  // The account database names the user even without a login terminal (a
  // program started by a desktop launcher or a service has none).
  const bool userKnown = CurrentUserKnown() || std::getenv("USER") != nullptr;
  // A file not made yet (the settings file of a first start) is as
  // writable as its folder; a path not set is not tested.
  auto writable = [](const std::string& path) {
    if (path.empty()) return true;
    if (!PathExists(path)) {
      // A bare file name is judged by the current folder, and "/a.ini", whose folder part is
      // empty, by "/".
      const size_t slash = path.rfind('/');
      const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
      return IsWritable(folder.empty() ? "/" : folder);
    }
    return IsWritable(path);
  };
  if (!userKnown) {
    ShowDataMessage(kMsgUserRights);
    return true;
  }
  if (!writable(settingsPath) || !writable(g_WorkFolder)) {
    ShowDataMessage(kMsgFolderReadOnly);
    return true;
  }
  return false;
}

}  // namespace sq5
