// POSIX file-system and system calls.
#include "platform/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/paths.h"

namespace sq5 {

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

// X_OK on a folder means permission to pass through it. An executable file would pass the access
// test too, so the folder test comes first.
bool IsEnterableFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// On failure only the error is set, and the size stays at its default of -1, so a missing file
// differs from an empty one with size 0.
PathStatus StatusOf(const std::string& path) {
  PathStatus status;
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    status.error = errno;
    return status;
  }
  status.exists = true;
  status.regularFile = S_ISREG(st.st_mode);
  status.size = static_cast<int64_t>(st.st_size);
  status.modified = st.st_mtime;
  return status;
}

// The kernel reports in stx_mask which fields it filled. Where the birth time bit is clear, the
// modification time is taken instead. `created` is left alone on failure.
bool CreationTimeOf(const std::string& path, std::time_t* created) {
  struct statx st{};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) != 0) return false;
  *created = (st.stx_mask & STATX_BTIME) != 0 ? static_cast<std::time_t>(st.stx_btime.tv_sec)
                                              : static_cast<std::time_t>(st.stx_mtime.tv_sec);
  return true;
}

// access() judges by the real user and group ids, not the effective ones.
bool IsReadable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

bool IsWritable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) {
    // Copied at once, as the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(dir);
  return true;
}

// f_bavail leaves out the blocks reserved for the superuser, and f_frsize is the unit it counts
// in: 2,000,000 blocks of 4096 bytes give 8,192,000,000, more than 32 bits hold.
int64_t FreeSpace(const std::string& folder) {
  struct statvfs st{};
  if (statvfs(folder.c_str(), &st) != 0) return -1;
  // Blocks times block size in 64 bits: a disk of more than 4 GiB free is
  // counted as it is.
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

std::string CurrentFolder() {
  char buffer[kPathBufferSize];
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

bool EnterFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

// unlink takes away the name: a symbolic link goes itself, not its target.
bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

// rmdir refuses a folder that still has entries, so no check is needed first.
bool RemoveEmptyFolder(const std::string& path) {
  return rmdir(path.c_str()) == 0;
}

unsigned CurrentUserId() { return static_cast<unsigned>(getuid()); }

// The login name helps where the user id has no account entry.
bool CurrentUserKnown() { return getpwuid(geteuid()) != nullptr || getlogin() != nullptr; }

bool ReadSystemName(SystemName* name) {
  *name = SystemName();
  struct utsname u{};
  if (uname(&u) != 0) return false;
  name->systemName = u.sysname;
  name->release = u.release;
  name->version = u.version;
  name->machine = u.machine;
  return true;
}

}  // namespace sq5
