// The two roads between the pattern being edited and a file on a device:
// WritePatternToDevice writes the pattern as the machine data, ROM image,
// DAT or vector file that g_DataFilePath names; ReadPatternFromDevice makes
// the file g_DataFilePath names the pattern being edited. The device and
// the file are chosen beforehand (the machine-data dialogs, the open and
// save commands, the preview browsing) through BuildMachineDataPath.
//
// Writing converts into a file of a private work folder, checks the free
// space for the final length and puts the file beside its target under a
// fresh name before it is renamed over the target: a failed write leaves
// the old target as it was. Reading reads the whole file on its own first:
// a refused or damaged file leaves the pattern being edited as it was.
//
// The ROM writer (medium 3) is reached through its windows, run by the user
// host (app/user_host.h: kWindowRomTransfer puts the one-pattern image into
// the device, kWindowRomRead takes a slot out into an image); without them
// the ROM writer is not available (message 141).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CVRD42KDoc;
struct FileReadFacts;
struct FileNotice;

namespace sq5 {

// Results of WritePatternToDevice.
enum DeviceWriteResult : int { kWriteDone = 0, kWriteStopped = 1, kWriteError = 2 };

// Free bytes of the file system that holds `folder`; -1 when they cannot
// be read. The default asks statvfs; tests put a small disk in.
using FreeSpaceQuery = std::function<int64_t(const std::string& folder)>;
extern FreeSpaceQuery g_FreeSpaceQuery;
int64_t StatvfsFreeSpace(const std::string& folder);

// The work folder of one write or read: created exclusively under the
// program's work folder, removed with everything in it when it goes.
class PrivateWorkFolder {
 public:
  PrivateWorkFolder();
  ~PrivateWorkFolder();
  PrivateWorkFolder(const PrivateWorkFolder&) = delete;
  PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes the edited pattern to g_DataFilePath (kWriteDone), or stops
// (kWriteStopped: cancelled, or refused with its message) or fails
// (kWriteError, message shown). keepSource 1 leaves the pattern's recorded
// source alone (a file written only to be sent); 0 makes the written file
// the pattern's source.
int WritePatternToDevice(int keepSource);

// Results of ReadPatternFromDevice: 0 read; 1 to 99 nothing read (message
// shown), the pattern being edited is kept.
enum DeviceReadOutcome : int { kReadDone = 0, kReadRefused = 1 };
int ReadPatternFromDevice();
// Reads the file g_DataFilePath names on the device g_CurrentMedium (the
// ROM writer's slot for medium 3) with g_FileFormat into `doc` and nothing
// more: the pattern being edited and its settings are not touched (a
// sub-pattern read). What the read found goes to *facts (may be null).
// kReadDone, or kReadRefused with its message shown.
int ReadDeviceFileInto(CVRD42KDoc& doc, FileReadFacts* facts,
                       std::vector<FileNotice>* notices = nullptr);

// Writes the edited pattern as the vector file of the online transfer at
// `path` (VD2 when the model takes the vector-2 kind, else VDT) with the
// layer offset removed; true when written (otherwise its message was
// shown). The pattern's own file, format and device stay as they were, so
// a later Save still goes to the pattern's file.
bool WriteOnlineWorkFile(const std::string& path);

// Copies `from` into a fresh file beside `target` and renames it over the
// target. 0, or the number of the message that says why it failed.
int ReplaceFileSafely(const std::string& from, const std::string& target);

}  // namespace sq5
