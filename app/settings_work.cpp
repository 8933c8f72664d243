// The instance number and the work folder of a running copy, and the
// clean-up of its work files at exit.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/work_files.h"

namespace {

// Acquire and Release have to act on the same lock object, so one is kept for the whole process,
// made on first use.
sq5::InstanceLock& InstanceLockOfProcess() {
  static sq5::InstanceLock lock;
  return lock;
}

// The folder PrepareWorkFolder made, removed again when it is left empty.
std::string& CreatedWorkFolder() {
  static std::string folder;
  return folder;
}

// A runtime folder that is unset or not absolute is replaced by /tmp. The user number keeps users
// apart there: user 1000 gets /tmp/SQ-5-1000.
std::string FallbackLockFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  const std::string base =
      (runtime != nullptr && runtime[0] == '/') ? runtime : "/tmp";
  return base + "/SQ-5-" + std::to_string(sq5::CurrentUserId());
}

// The target must hold kPathBufferSize bytes. A path of exactly that length is refused, since its
// terminator would not fit; the target is then unchanged.
bool StorePath(char* target, const std::string& path) {
  if (path.size() >= sq5::kPathBufferSize) return false;
  std::memcpy(target, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

// Must run after SetProfileName, because the mirror functions read and write MULTI-CNT in the
// settings file, and before PrepareWorkFolder, which builds the number into the folder name.
int AcquireInstanceNumber() {
  sq5::InstanceLock::Options options;
  options.folder = sq5::UserCacheFolder();
  options.fallbackFolder = FallbackLockFolder();
  options.readMirror = [] { return GetProfileInt("MULTI", "MULTI-CNT", 0); };
  options.writeMirror = [](int n) { WriteProfileInt("MULTI", "MULTI-CNT", n); };
  g_InstanceNumber = InstanceLockOfProcess().Acquire(options);
  return g_InstanceNumber;
}

void ReleaseInstanceNumber() { InstanceLockOfProcess().Release(); }

int PrepareWorkFolder() {
  char name[32];
  // The number is padded to three digits: 7 gives "/work007", while 1234 keeps all four.
  std::snprintf(name, sizeof name, "/work%.3d", g_InstanceNumber);
  const std::string folder = sq5::UserCacheFolder() + name;
  if (!StorePath(g_WorkFolder, folder) ||
      !StorePath(g_PltErrorLogPath, folder + "/PLTError.log")) {
    return ENAMETOOLONG;
  }
  const int rc = sq5::MakeFolders(folder, 0700);
  if (rc == 0) CreatedWorkFolder() = folder;
  return rc;
}

// Needs g_WorkFolder to be set. A path that does not fit gives an empty text, not a shortened
// name.
std::string OnlineWorkFilePath() {
  char path[sq5::kPathBufferSize];
  const int n = std::snprintf(path, sizeof path, "%s/MIS_ONL_AWFNAME%.3d.VDT", g_WorkFolder,
                              g_InstanceNumber);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return std::string();
  return path;
}

void CleanWorkFolder() {
  // The log matches none of the patterns below, so it is removed by its full path; left behind, it
  // would keep the folder from being empty.
  if (g_PltErrorLogPath[0] != '\0') sq5::RemoveFile(g_PltErrorLogPath);
  if (g_WorkFolder[0] == '\0') return;
  char n[16];
  std::snprintf(n, sizeof n, "%.3d", g_InstanceNumber);
  const std::string nnn = n;
  const std::string patterns[] = {
      "Undo" + nnn + "*.tmp",     "Sbptn" + nnn + ".tmp",
      "ROMDATA" + nnn + ".HEX",   "ROMDATA" + nnn + ".QJ",
      "TMP" + nnn + "*.TMP",      "ROMREAD" + nnn + ".TMP",
      "ROMREAD2" + nnn + ".TMP",  "ROMWRITE" + nnn + ".TMP",
      "ROMWRITE2" + nnn + ".TMP", "Undo_Etc" + nnn + ".tmp",
      "MCNT.TMP",                 "MisPreview" + nnn + ".tmp",
      "MIS_ONL_AWFNAME" + nnn + ".VDT",
  };
  const std::string folder = g_WorkFolder;
  for (const std::string& pattern : patterns) {
    sq5::DeleteMatchingFiles(folder, pattern);
  }
  // Only a folder recorded by PrepareWorkFolder is removed; a g_WorkFolder holding any other path
  // loses its matching files but stays.
  if (!CreatedWorkFolder().empty() && CreatedWorkFolder() == folder) {
    sq5::RemoveEmptyFolder(folder);  // only when empty; files of others stay
  }
}
