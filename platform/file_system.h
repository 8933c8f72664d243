// The operating system's file-system and system calls that the layers above
// need, so that no code outside platform/ calls POSIX itself.
#pragma once

#include <string>

namespace sq5 {

// Whether a path names an existing regular file (links followed).
bool IsRegularFile(const std::string& path);
// Whether anything exists at a path (links followed).
bool PathExists(const std::string& path);
// Whether a path names an existing folder that the process may enter.
bool IsEnterableFolder(const std::string& path);

// The current folder; empty when it cannot be read or is longer than
// kPathBufferSize - 1 bytes.
std::string CurrentFolder();
// Makes a folder the current folder. False when it cannot be entered.
bool EnterFolder(const std::string& path);
// The absolute path with every link resolved; empty when the path does not
// exist or cannot be resolved.
std::string ResolvedPath(const std::string& path);

// Removes a file. False when it could not be removed.
bool RemoveFile(const std::string& path);
// Removes a folder when it is empty. False when it was not removed.
bool RemoveEmptyFolder(const std::string& path);

// The user id of the running process.
unsigned CurrentUserId();

// The operating system's name, release, version and machine type.
struct SystemName {
  std::string systemName;
  std::string release;
  std::string version;
  std::string machine;
};
// False (and every part empty) when the system does not tell.
bool ReadSystemName(SystemName* name);

}  // namespace sq5
