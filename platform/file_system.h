// The operating system's file-system and system calls that the layers above
// need, so that no code outside platform/ calls POSIX itself.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace sq5 {

// Whether a path names an existing regular file (links followed).
bool IsRegularFile(const std::string& path);
// Whether anything exists at a path (links followed).
bool PathExists(const std::string& path);
// Whether a path names an existing folder that the process may enter.
bool IsEnterableFolder(const std::string& path);

// What the system tells of a path (links followed).
struct PathStatus {
  bool exists = false;       // the look-up succeeded
  int error = 0;             // the errno of a failed look-up (ENOENT, EACCES, ...)
  bool regularFile = false;
  int64_t size = -1;         // in bytes; -1 when the look-up failed
  std::time_t modified = 0;  // the time of the last change of the contents
};
PathStatus StatusOf(const std::string& path);
// The time a file was created (its birth time where the file system keeps
// one, else the last change of its contents); false when the path cannot be
// looked up.
bool CreationTimeOf(const std::string& path, std::time_t* created);

// Whether the process may read or write what a path names; false when the
// path does not exist.
bool IsReadable(const std::string& path);
bool IsWritable(const std::string& path);

// The names in a folder in the order the system lists them, without "."
// and "..". False, with no names, when the folder cannot be opened.
bool ListFolder(const std::string& folder, std::vector<std::string>* names);

// The bytes the process may still write on the file system of a folder; -1
// when the system does not tell.
int64_t FreeSpace(const std::string& folder);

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
// Whether the user running the process is known: the account database has
// its effective user id, or the process has a login name.
bool CurrentUserKnown();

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
