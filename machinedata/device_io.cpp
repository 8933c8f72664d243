#include "machinedata/device_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/model_conformance.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/undo.h"
#include "app/user_host.h"
#include "machinedata/conversion_state.h"
#include "machinedata/device_files.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"
#include "machinedata/rom_operations.h"
#include "platform/child_process.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace fs = std::filesystem;

namespace sq5 {

FreeSpaceQuery g_FreeSpaceQuery = StatvfsFreeSpace;

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string LastThree(const char* name) {
  const std::string s = name;
  return Upper(s.size() >= 3 ? s.substr(s.size() - 3) : s);
}

// The message of a failed write by its errno.
int WriteErrorMessage(int error) {
  switch (error) {
    case ENOSPC: case EDQUOT: return kMsgDiskFull;
    case EACCES: case EPERM: case EROFS: return kMsgWriteProtected;
    case ENOENT: return kMsgOpenError;
    case ENOTDIR: case ENAMETOOLONG: return kMsgBadPath;
    case EMFILE: case ENFILE: return kMsgTooManyOpenFiles;
    case EIO: return kMsgNoDisk;
    default: return kMsgIoError;
  }
}

int64_t FileLength(const std::string& path) { return StatusOf(path).size; }

// The mount point of the floppy (2) or media (4) drive of the settings.
std::string DriveMount(int medium) {
  const char* section = medium == 2 ? "FD" : "MEDIA";
  const char* key = medium == 2 ? "FD_DRIVE" : "MEDIA_DRIVE_WK";
  int drive = GetProfileInt(section, key, 0);
  if (drive < 0 || drive > 25) drive = 0;
  return GetDriveMountPoint(static_cast<char>('A' + drive));
}

// Whether the disk of a floppy or media drive is there.
bool DriveReady(int medium) {
  if (medium != 2 && medium != 4) return true;
  const std::string mount = DriveMount(medium);
  std::error_code ec;
  return !mount.empty() && fs::is_directory(mount, ec);
}

// Puts the single-pattern image `written` into the ROM image file `target`
// through the ROM data operations; 0, or the write result to return.
int PutPatternIntoImageFile(const std::string& written, const std::string& target, int romType) {
  if (!IsRegularFile(target)) {
    if (const int failed = WriteFillHexRecords(target, romType)) {
      ShowDataMessage(failed);
      return kWriteStopped;
    }
  }
  std::string image;
  if (!::ReadWholeFile(written, &image)) {
    ShowDataMessage(kMsgOpenError);
    return kWriteStopped;
  }
  RomTarget rom;
  rom.imagePath = target;
  rom.confirm = [](int n) { return AskDataConfirmation(n, kMbOkCancel) == kIdOk; };
  const int result = TransferPatternToRom(rom, romType, image);
  if (result == kRomCancelled) return kWriteStopped;
  if (result != 0) {
    if (!rom.detail.empty())
      ShowDataMessageText(result, std::string(GetMessageText(result)) + "\n" + rom.detail);
    else
      ShowDataMessage(result);
    return kWriteStopped;
  }
  return 0;
}

}  // namespace

int64_t StatvfsFreeSpace(const std::string& folder) { return FreeSpace(folder); }

PrivateWorkFolder::PrivateWorkFolder() {
  // The program's work folder; the system's temporary folder only while
  // none is set (the converter tool, tests).
  std::string base = g_WorkFolder;
  std::error_code ec;
  if (base.empty()) base = fs::temp_directory_path(ec).string();
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "SQ5W%.3d", g_InstanceNumber);
  path_ = MakePrivateFolder(base, prefix);
}

PrivateWorkFolder::~PrivateWorkFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

int ReplaceFileSafely(const std::string& from, const std::string& target) {
  // Through the one write path of the system: beside the target, flushed
  // to the disk, renamed over it; a read-only target is not replaced.
  const int error = sq5::ReplaceFileWith(target, [&](std::FILE* out) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return errno;
    char buffer[4096];
    int rc = 0;
    for (;;) {
      const size_t n = std::fread(buffer, 1, sizeof buffer, in);
      if (n > 0 && std::fwrite(buffer, 1, n, out) != n) {
        rc = errno != 0 ? errno : EIO;
        break;
      }
      if (n < sizeof buffer) {
        if (std::ferror(in)) rc = errno != 0 ? errno : EIO;
        break;
      }
    }
    std::fclose(in);
    return rc;
  });
  return error != 0 ? WriteErrorMessage(error) : 0;
}

int WritePatternToDevice(int keepSource) {
  const int medium = g_CurrentMedium;
  g_DataMachineType = g_MachineType;
  const bool onExit = g_SavingOnExit != 0;
  g_SavingOnExit = 0;
  CVRD42KDoc* doc = onExit ? g_EditDoc : GetEditDoc();
  g_EditDoc = doc;
  if (doc == nullptr) return kWriteStopped;
  if (ConformPatternToModel(g_ModelIndex) != 0) return kWriteStopped;
  HostRedraw();
  // A feed that moves by nothing is no move for the machine.
  RemoveZeroFeedRuns(*doc);

  std::string key = LastThree(g_DataFileName);
  if (key == "DXF") {
    // The exchange drawing goes out as sewing standard format.
    const size_t pathLength = std::strlen(g_DataFilePath), nameLength = std::strlen(g_DataFileName);
    std::memcpy(g_DataFilePath + pathLength - 3, "DAT", 3);
    std::memcpy(g_DataFileName + nameLength - 3, "DAT", 3);
    key = "DAT";
  }
  const std::string target = g_DataFilePath;
  const bool imageName = g_DataFileName == UxmRomImageName() || g_DataFileName == QjRomImageName();
  const bool romTarget =
      g_DataFileFlag != 0 && ((g_FileFormat == 11 && g_DataFileName == UxmRomImageName()) ||
                              (g_FileFormat == 16 && g_DataFileName == QjRomImageName()));

  if (medium != 3) {
    if (!DriveReady(medium)) {
      ShowNoDisk(medium);
      return kWriteStopped;
    }
    const fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      // The question names the folder it would make.
      std::string shown;
      if (!Utf8ToUiCodePage(CurrentUiCodePage(), folder.string(), &shown)) shown = folder.string();
      if (UserConfirm(kConfirmCreateFolder, std::string(GetConfirmText(kConfirmCreateFolder)) + "\n\n" + shown,
                      kMbOkCancel) != kIdOk)
        return kWriteStopped;
      if (!fs::create_directories(folder, ec) && !fs::is_directory(folder, ec)) {
        ShowDataMessage(kMsgFolderNotCreated);
        return kWriteStopped;
      }
    }
    if ((medium == 1 || medium == 2 || medium == 4) && !imageName &&
        fs::exists(target, ec) &&
        UserConfirm(kConfirmOverwriteFile, TextNamingFile(GetConfirmText(kConfirmOverwriteFile), target),
                    kMbOkCancel) != kIdOk)
      return kWriteError;
    if (fs::exists(target, ec) && !IsRegularFile(target)) {
      ShowDataMessage(kMsgSystemIo);
      return kWriteError;
    }
  } else if (!UserHasWindow(kWindowRomTransfer)) {
    ShowDataMessage(kMsgTypeNotSupported);
    return kWriteStopped;
  }

  PrivateWorkFolder work;
  if (!work.ok()) {
    ShowDataMessage(kMsgNoTemporaryFile);
    return kWriteStopped;
  }
  // The writer by the target's extension, else by the model's machine type:
  // class-1 data of the ROM types become an Intel-HEX image, other class-0
  // and class-1 data machine data with their header line.
  const FileFormat* format = nullptr;
  std::string written;
  FileFormatOptions options;
  options.modelIndex = g_ModelIndex;
  std::vector<FileNotice> notices;
  options.notices = &notices;
  if (key == "DAT" || key == "VDT" || key == "VD2") {
    written = work.path() + "/data." + key;
    if (key == "DAT" && (g_FileFormat == 410 || (g_FileFormat >= 421 && g_FileFormat <= 424)))
      options.standardFormat = g_FileFormat;
    format = FindFileFormat(written);
    if (format == nullptr || format->write == nullptr) {
      ShowDataMessage(kMsgKindNotWritable);
      return kWriteStopped;
    }
  } else {
    const int type = g_MachineType;
    if (type == 11 || type == 16) {
      written = work.path() + (type == 11 ? "/data.HEX" : "/data.QJ");
      options.slot = g_DataFileFlag > 0 ? g_DataFileFlag : 1;
    } else if (type == 2 || type == 3 || (type >= 9 && type <= 15 && type != 13)) {
      written = work.path() + "/data.M3";
    } else {
      ShowDataMessage(kMsgTypeNotSupported);
      return kWriteStopped;
    }
    format = FindFileFormat(written);
    if (format == nullptr || format->write == nullptr) {
      ShowDataMessage(kMsgTypeNotSupported);
      return kWriteStopped;
    }
  }
  if (const int refused = format->write(written, *doc, options); refused != 0) {
    ShowDataMessage(refused);
    return kWriteStopped;
  }

  if (medium == 3) {
    const int romType = g_FileFormat == 16 ? 16 : 11;
    if (UserRunWindow(kWindowRomTransfer, {written, romType, g_DataFileFlag}) != 0) return kWriteStopped;
  } else {
    // The space the final file takes, less what the file it replaces frees.
    const int64_t needed = FileLength(written);
    const std::string folder = fs::path(target).parent_path().string();
    const int64_t available = g_FreeSpaceQuery(folder.empty() ? "." : folder);
    if (available < 0) {
      ShowDataMessage(kMsgBadPath);
      return kWriteError;
    }
    int64_t room = available;
    if (IsRegularFile(target)) room += FileLength(target);
    if (room < needed) {
      ShowDataMessage(kMsgDiskFull);
      return kWriteError;
    }
    if (romTarget) {
      // The pattern goes into the image beside the others it holds (a
      // blank image is made first where there is none).
      if (const int stopped = PutPatternIntoImageFile(written, target, g_FileFormat == 16 ? 16 : 11))
        return stopped;
    } else if (const int failed = ReplaceFileSafely(written, target); failed != 0) {
      ShowDataMessage(failed);
      return kWriteError;
    }
  }
  // What the writer changed on the way (stitches added), once the file is
  // in place.
  for (const FileNotice& notice : notices)
    ShowDataMessageText(notice.message,
                        notice.text.empty() ? std::string(GetMessageText(notice.message)) : notice.text);
  if (keepSource == 0 && !onExit) {
    g_DocFileFormat = g_FileFormat;
    g_PatternModified = 0;
    g_NewPattern = 0;
  }
  HostRedraw();
  return kWriteDone;
}

namespace {

// The format that reads the current file: the ROM image for formats 11 and
// 16 whatever the extension, else the one of the extension.
const FileFormat* ReaderOf(const std::string& source, const std::string& key) {
  if (g_FileFormat == 11 || g_FileFormat == 16) return FindFileFormat("image.HEX");
  if (key == ".M3" || key == "DAT" || key == "DXF" || key == "PLT" || key == "VDT" || key == "VD2")
    return FindFileFormat(source);
  return nullptr;
}

// A pattern read from another kind of file was created when the file was
// and last changed when it was: its dates become the file's.
bool FormatFileTime(std::time_t time, char (&text)[32]) {
  const std::tm local = LocalTime(time);
  char formatted[sizeof text] = {};
  if (std::strftime(formatted, sizeof formatted, "%Y/%m/%d %H:%M:%S", &local) == 0) return false;
  std::memcpy(text, formatted, sizeof text);
  return true;
}

template <class Dates>
void StampFileTimes(Dates& dates, const std::string& path) {
  const PathStatus status = StatusOf(path);
  std::time_t created = 0;
  if (!status.exists || !CreationTimeOf(path, &created)) return;
  FormatFileTime(created, dates.createdDate);
  FormatFileTime(status.modified, dates.updatedDate);
}

}  // namespace

int ReadDeviceFileInto(CVRD42KDoc& doc, FileReadFacts* facts, std::vector<FileNotice>* notices) {
  g_DataErrorCode = kMsgFileFormat;
  g_HeaderKindByte = 10;
  g_DataMachineType = 0;
  const int medium = g_CurrentMedium;
  const std::string key = LastThree(g_DataFileName);
  std::string source = g_DataFilePath;
  const int format = g_FileFormat;
  PrivateWorkFolder work;

  if (medium == 3) {
    // The ROM writer gives the pattern of the slot as a one-pattern image.
    if (!UserHasWindow(kWindowRomRead) || (format != 11 && format != 16)) {
      ShowDataMessage(kMsgTypeNotSupported);
      return kReadRefused;
    }
    if (!work.ok()) {
      ShowDataMessage(kMsgNoTemporaryFile);
      return kReadRefused;
    }
    source = work.path() + (format == 11 ? "/ROMDATA.HEX" : "/ROMDATA.QJ");
    if (UserRunWindow(kWindowRomRead, {source, format, g_DataFileFlag}) != 0) return kReadRefused;
  } else {
    if (!DriveReady(medium)) {
      ShowNoDisk(medium);
      return kReadRefused;
    }
    const PathStatus status = StatusOf(source);
    if (!status.exists) {
      ShowDataMessage(status.error == ENOENT ? kMsgFileMissing : kMsgBadPath);
      return kReadRefused;
    }
    if (!status.regularFile) {
      ShowDataMessage(kMsgBadPath);
      return kReadRefused;
    }
    if ((format == 11 || format == 16) && CheckHexFileMachineType(source, 1) != 0)
      return kReadRefused;
  }
  if (format == 11 || format == 16) {
    g_DataMachineType = format;
    if (NoModelForDataType()) {
      ShowDataMessage(kMsgTypeNotSupported);
      return kReadRefused;
    }
  }
  const FileFormat* reader = ReaderOf(source, key);
  if (reader == nullptr || reader->read == nullptr) {
    ShowDataMessage(kMsgFileFormat);
    return kReadRefused;
  }
  FileFormatOptions options;
  options.slot = (format == 11 || format == 16) && medium != 3 ? g_DataFileFlag : 0;
  // DAT vector data and the imported drawings are read for the model chosen
  // before the read.
  if (format == 410 || format == 20 || format == 50) options.modelIndex = g_TargetModelIndex;
  options.facts = facts;
  options.notices = notices;
  std::string failure;
  // The file is read on its own: a refused or damaged file leaves the
  // document as it was.
  if (const int refused = ReadDocumentFile(source, doc, &failure, options, reader); refused != 0) {
    std::string text = GetMessageText(refused);
    if (!failure.empty()) text += (text.empty() ? "" : "\n\n") + failure;
    ShowDataMessageText(refused, text);
    return kReadRefused;
  }
  // Sewing standard format may hold feeds of zero moves: they go.
  if (format == 410 || (format >= 421 && format <= 424)) RemoveZeroFeedRuns(doc);
  if (format != 10 && format != 11 && format != 16) StampFileTimes(doc.header, g_DataFilePath);
  return kReadDone;
}

int ReadPatternFromDevice() {
  CVRD42KDoc* doc = g_PreviewState == 1 && g_EditDoc != nullptr ? g_EditDoc : GetEditDoc();
  g_EditDoc = doc;
  if (doc == nullptr) {
    g_DataErrorCode = kMsgFileFormat;
    return kReadRefused;
  }
  const int medium = g_CurrentMedium;
  const int format = g_FileFormat;
  FileReadFacts facts;
  std::vector<FileNotice> notices;
  if (ReadDeviceFileInto(*doc, &facts, &notices) != kReadDone) return kReadRefused;
  // The editor starts afresh on the pattern read, keeping the current
  // file's device, path, pattern number and format.
  char deviceText[sizeof g_DeviceText];
  char path[sizeof g_DataFilePath];
  char name[sizeof g_DataFileName];
  std::memcpy(deviceText, g_DeviceText, sizeof deviceText);
  std::memcpy(path, g_DataFilePath, sizeof path);
  std::memcpy(name, g_DataFileName, sizeof name);
  const int flag = g_DataFileFlag;
  const int dataType = g_DataMachineType;
  const int target = g_TargetModelIndex;
  ReleaseAllTools(0);
  ResetEditorGlobals(0);
  Editor().machineDataInput().ExchangeDocumentSettings(0, doc);
  // The data's model for machine data, the chosen one for DAT, else the
  // model the file names; its sewing conditions apply.
  int modelIndex = g_ModelIndex;
  if (format == 10 || format == 11 || format == 16) {
    g_DataMachineType = dataType;
    int dataModel = -1;
    if (SelectModelForDataType(&dataModel) != 0 && GetModelRecord(dataModel) != nullptr)
      modelIndex = dataModel;
  } else if ((format == 410 || format == 20 || format == 50 || (format >= 421 && format <= 424)) && GetModelRecord(target) != nullptr) {
    modelIndex = target;
  }
  const uint8_t clampReverse = doc->header.clampReverse;
  if (GetModelRecord(modelIndex) != nullptr) LoadSewingConditionSettings(modelIndex, 0);
  g_ClampReverse = clampReverse;
  std::memcpy(g_DeviceText, deviceText, sizeof deviceText);
  std::memcpy(g_DataFilePath, path, sizeof path);
  std::memcpy(g_DataFileName, name, sizeof name);
  g_DataFileFlag = flag;
  g_FileFormat = format;
  g_DocFileFormat = format;
  g_CurrentMedium = medium;
  g_DataErrorCode = 0;
  // What the model does not allow is reported, and the file's reference
  // values are taken over within the model's ranges.
  CheckModelLimits(g_ModelIndex, facts.activeTension,
                   facts.hasActiveTension2 ? facts.activeTension2 : g_ActiveTension2Base,
                   doc->header.presserHeightBase, 1, facts.vectorVersion);
  // A drawing or a plot gave the shapes only: the pattern made of them is
  // held by nothing but the editor until it is saved as a pattern (Save
  // goes to Save As, closing offers to save it).
  g_PatternModified = format == 20 || format == 50 ? 1 : 0;
  g_NewPattern = 0;
  // The file's dates are the pattern's (the settings of a read document
  // of no version of its own keep none of its header's).
  if (format != 10 && format != 11 && format != 16) StampFileTimes(g_PatternSettings, g_DataFilePath);
  Editor().editCommands().SelectLastElement();
  ShowDialogBarValues(0);
  UpdateViewExtents();
  // What the reader corrected or doubted, once the pattern is in place.
  for (const FileNotice& notice : notices)
    ShowDataMessageText(notice.message,
                        notice.text.empty() ? std::string(GetMessageText(notice.message)) : notice.text);
  return kReadDone;
}

bool WriteOnlineWorkFile(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  if (path.size() >= sizeof g_DataFilePath || name.size() >= sizeof g_DataFileName) {
    ShowDataMessage(kMsgBadPath);
    return false;
  }
  // The current file of the pattern, put back after the write. The work
  // folder is no device: no overwrite question, no drive check.
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  CurrentDataFile before;
  NameDataFile(path, model != nullptr && model->vector2Output != 0 ? 31 : 30, &before);
  const bool written = WriteLayerPatternToDevice(1) == kWriteDone;
  RestoreDataFile(before);
  if (written) ResetUndoAndRedo();
  return written;
}

}  // namespace sq5
