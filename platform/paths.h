// Paths on Linux: '/' separators, no drive letters, lengths bounded by
// PATH_MAX; the program's folder, the user's folders, folder creation and
// the mapping of the drive letters that stored settings and dialogs use
// ("A:" for the floppy drive, a media-card drive) to mount points.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <string_view>

namespace sq5 {

// Size of a path buffer, terminator included; a path holds at most
// kPathBufferSize - 1 bytes.
inline constexpr size_t kPathBufferSize = PATH_MAX;

struct PathParts {
  std::string drive;      // always empty on Linux
  std::string folder;     // parent folder with a trailing '/', e.g. "/a/b/"
  std::string name;       // file name without its extension
  std::string extension;  // from the last point, with the point
};

// Splits an absolute path. False (and empty parts) for a relative or empty
// path or one longer than kPathBufferSize - 1.
bool SplitPathParts(std::string_view path, PathParts* parts);

// Creates a folder and every missing parent (mode 0755 or as given).
// Returns 0 or an errno value; an existing folder is success.
int MakeFolders(const std::string& path, unsigned mode = 0755);

// Whether the current process may create files in a folder.
bool IsFolderWritable(const std::string& path);

// The folder of the running program (no trailing '/'); empty when unknown.
std::string ProgramFolder();
// The user's home folder ($HOME, else the password database).
std::string HomeFolder();
// The user's configuration and cache folders for this program:
// $XDG_CONFIG_HOME/SQ-5 (else ~/.config/SQ-5) and $XDG_CACHE_HOME/SQ-5
// (else ~/.cache/SQ-5). Not created here.
std::string UserConfigFolder();
std::string UserCacheFolder();

// Replaces a leading drive letter ("A:" or "a:") by the mount point that
// `mountPoint` gives for the upper-case letter and turns backslashes into
// '/'. False when the drive has no mount point (the result is then empty).
// A path without a drive letter only has its backslashes turned.
bool MapDrivePath(std::string_view path,
                  const std::function<std::string(char)>& mountPoint,
                  std::string* result);

}  // namespace sq5
