// Advisory file locks (flock) with a time limit, and whole-file replacement
// by temporary file and rename.
#pragma once

#include <cerrno>
#include <cstdio>
#include <functional>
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

// The one way every writer of a user's file writes it: `write` fills a
// temporary file beside `path` (returning 0 or an errno value), which is
// then flushed to the disk (fsync) and renamed over `path`; the new file
// gets `mode` (or the mode of the file it replaces when `keepMode` is true
// and the file exists). Returns 0 or an errno value; on failure the
// original file is untouched and no temporary file is left.
// Never replaced: anything but a regular file (or a link to one) at `path`
// (EISDIR or kNotRegularFile), and a file the user cannot write or that
// carries no write permission for anyone, as a read-only file is kept by
// an editor (EACCES, or the error that says why it cannot be written).
int ReplaceFileWith(const std::string& path, const std::function<int(std::FILE*)>& write,
                    unsigned mode = 0644, bool keepMode = true);
// The temporary files of earlier replacements of `path` that never ended
// (a save killed half-way leaves its "PATH.sq5-save-XXXXXX" beside the
// untouched target) are removed: those of this user that no running save
// holds. ReplaceFileWith does it before each replacement. Returns how many.
int RemoveLeftoverReplacements(const std::string& path);
// The same with the bytes of `data`.
int ReplaceFile(const std::string& path, std::string_view data,
                unsigned mode = 0644, bool keepMode = true);
// The file a replacement took the place of is let go of (its storage freed
// when nothing else holds it) on the task pool's threads, after the
// functions above return: returns once every file replaced so far is.
void WaitForReplacedFiles();
// 0 when `path` does not exist or names a file that may be replaced by
// the functions above, else the errno value they would refuse it with.
int CheckReplaceable(const std::string& path);
// Why `path` cannot be opened for reading (its errno value: ENOENT,
// EACCES, EISDIR, kNotRegularFile, ...), 0 when it can.
int OpenForReadingError(const std::string& path);
// Why a file cannot be written at `path` (a read-only or non-regular file,
// a missing or unwritable folder), 0 when nothing is known against it.
int WriteTargetError(const std::string& path);
// The system's text of an errno value; for kNotRegularFile the words
// "not a regular file" (the system has none of its own for it).
std::string FileErrorText(int error);
// Whether a write to `path` refused with `error` was refused by its folder:
// a refused access (EACCES, EPERM, EROFS) where the file is missing or is
// itself one that may be replaced (CheckReplaceable), so that the folder
// takes no new file.
bool IsFolderWriteRefusal(const std::string& path, int error);
// Why a write to `path` failed with `error`, as the document's failure
// text: "cannot write PATH: " and the system's text, or, where the folder
// refused it (IsFolderWriteRefusal), "the folder FOLDER cannot be written"
// before it.
std::string WriteFailureText(const std::string& path, int error);

}  // namespace sq5
