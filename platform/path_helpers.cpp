// Path splitting and folder creation.
#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "platform/path_helpers.h"

namespace {

void CopyOut(char* target, const std::string& text) {
  if (target == nullptr) return;
  // Longer text is cut to leave room for the terminating zero.
  const size_t n = text.size() < static_cast<size_t>(kSplitPathBufferSize)
                       ? text.size()
                       : static_cast<size_t>(kSplitPathBufferSize) - 1;
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

}  // namespace

int SplitPath(const char* path, char* drive, char* folder, char* name,
              char* extension) {
  sq5::PathParts parts;
  const bool ok = path != nullptr && sq5::SplitPathParts(path, &parts);
  // A failed split may have filled some parts, so all are reset before they are copied out.
  if (!ok) parts = sq5::PathParts();
  CopyOut(drive, parts.drive);
  CopyOut(folder, parts.folder);
  CopyOut(name, parts.name);
  CopyOut(extension, parts.extension);
  return ok ? 0 : 1;
}

int CreateFolderPath(char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  const bool absolute = path[0] == '/';
  // Cut the path into its components in place.
  const size_t length = std::strlen(path);
  for (size_t i = 0; i < length; ++i) {
    if (path[i] == '/') path[i] = '\0';
  }
  std::string built = absolute ? "/" : "";
  // A component starts at a nonzero byte that is first or follows a zero. "/a//b" has zeros at 0,
  // 2 and 3, so components start at 1 and 4 and `built` becomes "/a", then "/a/b".
  for (size_t i = 0; i < length; ++i) {
    if (path[i] == '\0' || (i > 0 && path[i - 1] != '\0')) continue;
    const char* component = path + i;
    if (!built.empty() && built.back() != '/') built += '/';
    built += component;
    struct stat st{};
    if (stat(built.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // EEXIST is let through because another process may have made the folder since the look-up;
    // the second stat then makes sure that it is a folder and not a file.
    if (mkdir(built.c_str(), 0755) != 0 && errno != EEXIST) return 0;
    if (stat(built.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  }
  return 1;
}
