#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_lock.h"
#include "platform/paths.h"

namespace sq5 {
namespace {

constexpr int kMaxNumber = 9999;

std::string NumberLockPath(const std::string& folder, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/inst%.3d.lock", number);
  return folder + name;
}

// Number in the first four bytes of the counter file; -1 when empty.
int ReadCounter(int fd) {
  char text[5] = {};
  const ssize_t n = pread(fd, text, 4, 0);
  if (n <= 0) return -1;
  return std::atoi(text);
}

bool WriteCounter(int fd, int number) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%.4d", number);
  return pwrite(fd, text, static_cast<size_t>(n), 0) == n &&
         ftruncate(fd, n) == 0;
}

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  if (numberFd_ >= 0) close(numberFd_);
  if (mutexFd_ >= 0) close(mutexFd_);
  numberFd_ = mutexFd_ = -1;
}

// Holds the lock of `candidate` or the next free number above it; returns
// the number held or 0.
int InstanceLock::ClaimNumber(const std::string& folder, int candidate) {
  for (int n = candidate; n <= kMaxNumber; ++n) {
    const int fd = open(NumberLockPath(folder, n).c_str(),
                        O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return 0;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      numberFd_ = fd;
      return n;
    }
    close(fd);
  }
  return 0;
}

int InstanceLock::ClaimAnyNumber(const std::string& folder) {
  if (folder.empty() || MakeFolders(folder, 0700) != 0) return 0;
  // The fallback may lie in a folder that every user can write: use it only
  // when it is a real folder of this user.
  struct stat st{};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != getuid()) {
    return 0;
  }
  return ClaimNumber(folder, 1);
}

int InstanceLock::AcquireCounted(const Options& options) {
  const std::string& folder = options.folder;
  ExclusiveFileLock counter;
  if (counter.Acquire(folder + "/MCNT.TMP", options.timeoutMs, O_RDWR) != 0) {
    return 0;
  }
  const int mutexFd = open((folder + "/hPrevInstance.lock").c_str(),
                           O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (mutexFd < 0) return 0;
  int candidate = 0;
  bool first = false;
  if (flock(mutexFd, LOCK_EX | LOCK_NB) == 0) {
    first = true;  // nobody else holds the shared lock: the only copy
    candidate = 1;
  } else {
    int last = ReadCounter(counter.fd());
    if (last < 0) last = options.readMirror ? options.readMirror() : 0;
    candidate = (last < 0 ? 0 : last) + 1;
    if (candidate > kMaxNumber) candidate = 1;
  }
  // Only starting copies, which queue on the counter, ever lock the mutex
  // file exclusively, so this shared lock comes at once.
  if (LockWithTimeout(mutexFd, LOCK_SH, options.timeoutMs) != 0) {
    close(mutexFd);
    return 0;
  }
  int number = ClaimNumber(folder, candidate);
  if (number == 0 && candidate > 1) number = ClaimNumber(folder, 1);
  if (number == 0) {
    close(mutexFd);
    return 0;
  }
  WriteCounter(counter.fd(), number);
  if (options.writeMirror) options.writeMirror(number);
  mutexFd_ = mutexFd;
  first_ = first;
  return number;
}

int InstanceLock::Acquire(const Options& options) {
  Release();
  first_ = counted_ = false;
  if (!options.folder.empty() && MakeFolders(options.folder, 0700) == 0) {
    number_ = AcquireCounted(options);
    if (number_ > 0) {
      counted_ = true;
      return number_;
    }
  }
  number_ = ClaimAnyNumber(options.fallbackFolder);
  if (number_ > 0) return number_;
  number_ = static_cast<int>(getpid() % 999) + 1;
  return number_;
}

}  // namespace sq5
