// A pseudo-terminal pair for the serial tests: the product opens the
// terminal side by its path like any serial device; the simulated peer
// reads and writes the controlling side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace sq5test {

class PtyPair {
 public:
  PtyPair() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    path_ = name;
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyPair() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int master() const { return master_; }
  // The terminal side's device path (/dev/pts/N).
  const std::string& path() const { return path_; }

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open so the controlling side never sees a hang-up
  std::string path_;
};

// Writes every byte on the controlling side of a non-blocking pty, waiting
// while the terminal's queue is full, until `stop` is set.
inline void WriteAll(int fd, const void* data, size_t size, const std::atomic<bool>& stop) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size && !stop.load()) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 2);
    }
  }
}

}  // namespace sq5test
