#include "platform/file_lock.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/task_pool.h"

namespace sq5 {

int LockWithTimeout(int fd, int operation, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (Clock::now() >= deadline) return ETIMEDOUT;
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(50)) pause *= 2;
  }
}

ExclusiveFileLock::~ExclusiveFileLock() { Release(); }

void ExclusiveFileLock::Release() {
  if (fd_ >= 0) {
    close(fd_);  // closing the last descriptor drops the lock
    fd_ = -1;
  }
}

bool RegularOrMissing(const std::string& path, int* error) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  *error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
  return false;
}

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  int rc = 0;
  if (!RegularOrMissing(path, &rc)) {
    errno = rc;
    return -1;
  }
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    rc = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    close(fd);
    errno = rc;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int ExclusiveFileLock::Acquire(const std::string& path, int timeoutMs,
                               int openFlags) {
  Release();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = OpenRegularFile(path, openFlags | O_CREAT, 0644);
    if (fd < 0) return errno;
    const int rc = LockWithTimeout(fd, LOCK_EX, timeoutMs);
    if (rc != 0) {
      close(fd);
      return rc;
    }
    struct stat held{}, named{};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      return 0;
    }
    close(fd);  // replaced or removed meanwhile: lock the file now there
  }
  return EAGAIN;
}

int ReadWholeFile(int fd, std::string* data, size_t limit) {
  data->clear();
  // One allocation of the file's size, read into without a copy; a file
  // still growing is read on in chunks, up to the limit.
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // A regular file is read straight into the string, up to its size.
    const size_t expected = std::min(static_cast<size_t>(info.st_size), limit);
    data->resize(expected);
    size_t got = 0;
    while (got < expected) {
      const ssize_t n = read(fd, data->data() + got, expected - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        data->resize(got);
        return error;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    data->resize(got);
    if (got < expected) return 0;  // the file was cut while read
  }
  std::vector<char> chunk(65536);
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (data->size() + static_cast<size_t>(n) > limit) return EFBIG;
    data->append(chunk.data(), static_cast<size_t>(n));
  }
}

int ReadWholeFile(const std::string& path, std::string* data, size_t limit) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) {
    data->clear();
    return errno;
  }
  const int rc = ReadWholeFile(fd, data, limit);
  close(fd);
  return rc;
}

int CheckReplaceable(const std::string& path) {
  int refused = 0;
  if (!RegularOrMissing(path, &refused)) return refused;
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return 0;  // a new file
  if (access(path.c_str(), W_OK) != 0) return errno;
  // Read-only for everyone: kept even where the permission check lets the
  // user through (the superuser).
  if ((st.st_mode & 0222) == 0) return EACCES;
  return 0;
}

int OpenForReadingError(const std::string& path) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int WriteTargetError(const std::string& path) {
  if (const int refused = CheckReplaceable(path)) return refused;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st{};
  if (stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (access(folder.c_str(), W_OK) != 0) return errno;
  return 0;
}

std::string FileErrorText(int error) {
  if (error == kNotRegularFile) return "not a regular file (a pipe, a device or a socket)";
  return std::strerror(error);
}

bool IsFolderWriteRefusal(const std::string& path, int error) {
  if (error != EACCES && error != EPERM && error != EROFS) return false;
  struct stat st{};
  return stat(path.c_str(), &st) != 0 || CheckReplaceable(path) == 0;
}

std::string WriteFailureText(const std::string& path, int error) {
  std::string text = "cannot write " + path + ": ";
  if (IsFolderWriteRefusal(path, error)) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    text += "the folder " + folder + " cannot be written (" + FileErrorText(error) + ")";
  } else {
    text += FileErrorText(error);
  }
  return text;
}

namespace {

// The files that renames replaced, let go of on the task pool's threads.
// The last reference to a replaced file frees its blocks and drops its
// pages from the cache, in time that grows with the file (about a
// millisecond a megabyte here); a descriptor held across the rename moves
// that work from the rename to the descriptor's close, made here. The
// caller's file is in place and on the disk before either.
TaskGroup& ReplacedFiles() {
  static TaskGroup files;
  return files;
}

}  // namespace

void WaitForReplacedFiles() { ReplacedFiles().Wait(); }

namespace {

// The temporary file of a replacement: the target's name, this suffix and
// six characters of mkostemp. Its writer holds an exclusive flock on it
// until it is renamed or removed, so a file of that name that can be
// locked is the leftover of a save that never ended (a process killed
// half-way).
constexpr char kReplacementSuffix[] = ".sq5-save-";

bool IsTempCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A temporary file beside `path`, created and locked: its descriptor (-1
// with errno set).
int CreateLockedTemp(const std::string& path, std::string* temp) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    *temp = path + kReplacementSuffix + "XXXXXX";
    const int fd = mkostemp(temp->data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // A leftover removal may have taken the new file for a leftover in
    // the moment before the lock: then its name is gone, and another is
    // made.
    struct stat mine{}, named{};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
        lstat(temp->c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
        mine.st_dev == named.st_dev)
      return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace

int RemoveLeftoverReplacements(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string prefix =
      (slash == std::string::npos ? path : path.substr(slash + 1)) + kReplacementSuffix;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        std::all_of(name.begin() + static_cast<ptrdiff_t>(prefix.size()), name.end(), IsTempCharacter))
      names.push_back(name);
  }
  closedir(dir);
  int removed = 0;
  for (const std::string& name : names) {
    const std::string leftover = folder + "/" + name;
    const int fd = open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st{};
    // Only a regular file of this user that no save holds.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(leftover.c_str()) == 0)
      ++removed;
    close(fd);
  }
  return removed;
}

int ReplaceFileWith(const std::string& path, const std::function<int(std::FILE*)>& write,
                    unsigned mode, bool keepMode) {
  if (const int refused = CheckReplaceable(path)) return refused;
  struct stat st{};
  if (keepMode && stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  RemoveLeftoverReplacements(path);
  std::string temp;
  const int fd = CreateLockedTemp(path, &temp);
  if (fd < 0) return errno;
  // A second descriptor keeps the lock from the file's close to its rename.
  const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  std::FILE* file = held >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    const int rc = errno;
    close(fd);
    unlink(temp.c_str());
    if (held >= 0) close(held);
    return rc;
  }
  int rc = write(file);
  if (rc == 0 && std::fflush(file) != 0) rc = errno != 0 ? errno : EIO;
  if (rc == 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) rc = errno;
  if (rc == 0 && fsync(fd) != 0) rc = errno;
  if (std::fclose(file) != 0 && rc == 0) rc = errno != 0 ? errno : EIO;
  // What `path` names now, held across the rename (see ReplacedFiles).
  const int replaced = rc == 0 ? open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
  if (rc == 0 && rename(temp.c_str(), path.c_str()) != 0) rc = errno;
  if (replaced >= 0) ReplacedFiles().Run([replaced] { close(replaced); });
  if (rc != 0) unlink(temp.c_str());
  close(held);
  return rc;
}

int ReplaceFile(const std::string& path, std::string_view data, unsigned mode,
                bool keepMode) {
  return ReplaceFileWith(
      path,
      [data](std::FILE* file) {
        if (data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size()) return 0;
        return errno != 0 ? errno : EIO;
      },
      mode, keepMode);
}

}  // namespace sq5
