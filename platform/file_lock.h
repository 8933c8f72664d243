// Advisory file locks (flock) with a time limit, and whole-file replacement
// by temporary file and rename.
#pragma once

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

  // Returns 0 or an errno value. `openFlags` is O_RDONLY or O_RDWR.
  int Acquire(const std::string& path, int timeoutMs, int openFlags = 0);
  void Release();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Reads a whole file into `data`, at most `limit` bytes (EFBIG beyond).
// Returns 0 or an errno value (ENOENT for a missing file).
int ReadWholeFile(int fd, std::string* data, size_t limit);
int ReadWholeFile(const std::string& path, std::string* data, size_t limit);

// Writes `data` to a temporary file beside `path` and renames it over
// `path`; the new file gets `mode` (or the mode of the file it replaces when
// `keepMode` is true and the file exists). Returns 0 or an errno value; on
// failure the original file is untouched and no temporary file is left.
int ReplaceFile(const std::string& path, std::string_view data,
                unsigned mode = 0644, bool keepMode = true);

}  // namespace sq5
