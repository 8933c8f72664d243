// POSIX file-system and system calls.
#include "platform/file_system.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>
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

bool IsEnterableFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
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

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RemoveEmptyFolder(const std::string& path) {
  return rmdir(path.c_str()) == 0;
}

unsigned CurrentUserId() { return static_cast<unsigned>(getuid()); }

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
