// Advisory file locks (flock) with a time limit, and whole-file replacement
// by temporary file and rename.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

namespace sq5 {

// Takes an flock lock (LOCK_EX or LOCK_SH) on an open file, trying again
// until `timeoutMs` has passed. Returns 0 or an errno value (ETIMEDOUT).
int LockWithTimeout(int fd, int operation, int timeoutMs);

// An exclusive lock on a file that is replaced by rename while others wait:
// after the lock is had, the path must still name the locked file, else the
// newer file is opened and locked in its place. Creates the file (empty)
// when it does not exist.
class ExclusiveFileLock {
 public:
  ExclusiveFileLock() = default;
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  // Returns 0 or an errno value. `openFlags` is O_RDONLY or O_RDWR. Only a
  // regular file is opened (EISDIR or kNotRegularFile else).
  int Acquire(const std::string& path, int timeoutMs, int openFlags = 0);
  void Release();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Error of a named file that exists but is not a regular file (a folder
// gives EISDIR): a FIFO, a device or a socket is never read or replaced.
inline constexpr int kNotRegularFile = ENODEV;

// True when `path` names a regular file or does not exist (a symbolic link
// is followed). False with EISDIR or kNotRegularFile in `*error` otherwise.
bool RegularOrMissing(const std::string& path, int* error);

// Opens a named file without blocking (a FIFO or a terminal would wait for
// a peer) and keeps the descriptor only for a regular file; the descriptor
// is then blocking again. -1 with errno set (EISDIR, kNotRegularFile or
// the error of open) else. `flags` as for open(); close-on-exec is added.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0);

// Reads a whole file into `data`, at most `limit` bytes (EFBIG beyond).
// Returns 0 or an errno value (ENOENT for a missing file). The named file
// is opened without blocking and must be a regular file (EISDIR or
// kNotRegularFile else), so a FIFO or a device never stalls the caller.
int ReadWholeFile(int fd, std::string* data, size_t limit);
int ReadWholeFile(const std::string& path, std::string* data, size_t limit);

// Writes `data` to a temporary file beside `path` and renames it over
// `path`; the new file gets `mode` (or the mode of the file it replaces when
// `keepMode` is true and the file exists). Returns 0 or an errno value; on
// failure the original file is untouched and no temporary file is left.
// Anything but a regular file (or a link to one) at `path` is never
// replaced: EISDIR or kNotRegularFile.
int ReplaceFile(const std::string& path, std::string_view data,
                unsigned mode = 0644, bool keepMode = true);

}  // namespace sq5
