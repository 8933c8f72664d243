/*
 * Splits, builds and checks Linux paths and finds the folders the program works from. The user's
 * configuration and cache folders are built on an XDG variable when it holds an absolute path,
 * else on the home folder, which itself falls back from the environment to the password database
 * and then to /tmp. No state is kept between calls, so a changed environment shows in the next
 * call. Failure is told by the return value: false, an errno value or an empty string.
 */
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sq5 {

// The last slash parts folder from file: "/a//b.tar.gz" gives "/a/", "b.tar" and ".gz", and "/x"
// gives the folder "/". A name such as ".rc" is all extension, with an empty name.
bool SplitPathParts(std::string_view path, PathParts* parts) {
  *parts = PathParts();
  if (path.empty() || path.size() > kPathBufferSize - 1 || path[0] != '/') {
    return false;
  }
  const size_t slash = path.rfind('/');
  std::string_view parent = path.substr(0, slash);
  while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
  const std::string_view file = path.substr(slash + 1);
  parts->folder = std::string(parent) + "/";
  const size_t point = file.rfind('.');
  if (point == std::string_view::npos || file == "." || file == "..") {
    parts->name = std::string(file);
  } else {
    parts->name = std::string(file.substr(0, point));
    parts->extension = std::string(file.substr(point));
  }
  return true;
}

// Walks the path one part at a time and grows `built` with it; empty parts from doubled or
// trailing slashes are skipped. Folders made before a failure stay.
int MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return ENOENT;
  std::string built;
  size_t pos = 0;
  if (path[0] == '/') built = "/";
  while (pos < path.size()) {
    const size_t next = path.find('/', pos);
    const std::string part =
        path.substr(pos, next == std::string::npos ? std::string::npos
                                                   : next - pos);
    pos = next == std::string::npos ? path.size() : next + 1;
    if (part.empty()) continue;
    if (!built.empty() && built.back() != '/') built += '/';
    built += part;
    struct stat st{};
    if (stat(built.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      continue;
    }
    // Another process may create the folder between the stat and the mkdir, so EEXIST counts as
    // success.
    if (mkdir(built.c_str(), static_cast<mode_t>(mode)) != 0 &&
        errno != EEXIST) {
      return errno;
    }
  }
  return 0;
}

bool IsFolderWritable(const std::string& path) {
  struct stat st{};
  // Creating an entry in a folder takes search permission as well as write permission, hence X_OK.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(path.c_str(), W_OK | X_OK) == 0;
}

std::string ProgramFolder() {
  std::vector<char> buffer(kPathBufferSize);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminator, so the length must come from its result.
  std::string exe(buffer.data(), static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string HomeFolder() {
  if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') {
    return home;
  }
  std::vector<char> buffer(16384);
  struct passwd entry{};
  struct passwd* found = nullptr;
  // The call also returns 0 when the user has no entry; only `found` tells the two cases apart.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0
      && found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/tmp";
}

namespace {

std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = getenv(variable);
  std::string base = (value != nullptr && value[0] == '/')
                         ? std::string(value)
                         : HomeFolder() + "/" + fallback;
  return base + "/SQ-5";
}

}  // namespace

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
std::string UserCacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

bool MapDrivePath(std::string_view path,
                  const std::function<std::string(char)>& mountPoint,
                  std::string* result) {
  result->clear();
  std::string rest;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') ||
       (path[0] >= 'a' && path[0] <= 'z'))) {
    // Clearing bit 0x20 makes an ASCII letter upper-case: 'a' (0x61) becomes 'A' (0x41).
    const char letter = static_cast<char>(path[0] & ~0x20);
    std::string mount = mountPoint ? mountPoint(letter) : std::string();
    if (mount.empty()) return false;
    while (mount.size() > 1 && mount.back() == '/') mount.pop_back();
    path.remove_prefix(2);
    rest = mount;
    // With "/mnt/a" as mount point, "a:x\y" needs the added slash to become "/mnt/a/x/y"; "a:\x"
    // brings its own.
    if (!path.empty() && path[0] != '\\' && path[0] != '/' &&
        rest.back() != '/') {
      rest += '/';
    }
  }
  for (const char c : path) rest += c == '\\' ? '/' : c;
  if (rest.size() > kPathBufferSize - 1) return false;
  *result = std::move(rest);
  return true;
}

}  // namespace sq5
