/*
 * Drives a serial line through a non-blocking POSIX descriptor. Open takes the device, Configure
 * sets the line, and then Write, Read and the waiting calls move bytes, using poll where they have
 * to wait. All of them share fd_, where a negative value means closed, and each method tests it
 * first. Configure needs an open port, and until it succeeds the line keeps the settings it was
 * found with.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace sq5 {

namespace {

bool SpeedOf(int baud, speed_t* speed) {
  static const struct {
    int baud;
    speed_t speed;
  } kSpeeds[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},
                 {9600, B9600},     {19200, B19200},   {38400, B38400},
                 {57600, B57600},   {115200, B115200}, {230400, B230400}};
  for (const auto& s : kSpeeds)
    if (s.baud == baud) {
      *speed = s.speed;
      return true;
    }
  return false;
}

// The longest a write waits for room in the output queue.
constexpr int kWriteWaitMs = 5000;

}  // namespace

PosixSerialPort::~PosixSerialPort() { Close(); }

bool PosixSerialPort::Open(const std::string& path) {
  Close();
  // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
  // at once; O_NOCTTY keeps the device from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // TIOCEXCL makes further opens of the device by ordinary processes fail while this one holds it.
  if (!::isatty(fd) || ::ioctl(fd, TIOCEXCL) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool PosixSerialPort::Configure(const SerialLineSettings& settings) {
  if (fd_ < 0) return false;
  speed_t speed;
  if (!SpeedOf(settings.baud, &speed)) return false;
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  // cfmakeraw leaves stop bits and hardware flow control as it found them, so they are cleared
  // here before the wanted ones are added.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD | (settings.dataBits == 7 ? CS7 : CS8);
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
  // `tio` stays the plain line, with speed and data bits only, for the second attempt below.
  termios full = tio;
  if (settings.parity == 1) full.c_cflag |= PARENB | PARODD;
  if (settings.parity == 2) full.c_cflag |= PARENB;
  if (settings.stopBits == 2) full.c_cflag |= CSTOPB;
  if (settings.ctsFlowControl) full.c_cflag |= CRTSCTS;
  if (::tcsetattr(fd_, TCSANOW, &full) == 0) return true;
  // A device that refuses parity, stop bits or flow control (a
  // pseudo-terminal) still carries the bytes: take the plain line.
  return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

// False does not mean that nothing was sent: part of the data may already be queued. A count of 0
// succeeds.
bool PosixSerialPort::Write(const void* data, int count) {
  if (fd_ < 0 || count < 0) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  int done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p{fd_, POLLOUT, 0};
    // The limit applies to each wait for room, not to the whole write, so a slow line that keeps
    // taking bytes is not cut off.
    const int ready = ::poll(&p, 1, kWriteWaitMs);
    if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  return true;
}

int PosixSerialPort::BytesWaiting() {
  if (fd_ < 0) return -1;
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0) return -1;
  // Bytes that arrived before a hang-up are still reported, so they can be read before -1 appears.
  if (n > 0) return n;
  // No byte: tell a hung-up device from a quiet one.
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
  return 0;
}

// A result of 0 means no byte now, and a hung-up line may give it too; BytesWaiting is the call
// that tells the two apart.
int PosixSerialPort::Read(void* buffer, int capacity) {
  if (fd_ < 0 || capacity < 0) return -1;
  if (capacity == 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(capacity));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

// True means that waiting longer is pointless, not that a byte is there: a closed port, a hang-up
// or a poll error also gives true. A negative timeout counts as 0, where poll itself would wait
// without end.
bool PosixSerialPort::WaitReadable(int timeoutMs) {
  if (fd_ < 0) return true;
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready != 0;
  }
}

void PosixSerialPort::SetDtr(bool on) {
  if (fd_ < 0) return;
  int bits = TIOCM_DTR;
  (void)::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);  // refused by a pty: no modem lines
}

// Each pass sleeps about a millisecond, so timeoutMs is counted in passes. The caller is not told
// whether the queue emptied or the time ran out.
void PosixSerialPort::Drain(int timeoutMs) {
  // A write returns once the bytes are queued; they are on the line when
  // the output queue is empty. A pseudo-terminal hands them over at once.
  for (int waited = 0; fd_ >= 0 && waited < timeoutMs; ++waited) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    ::usleep(1000);
  }
}

// Discards both the received bytes not yet read and the written bytes not yet sent, so call Drain
// first if the output matters.
void PosixSerialPort::Purge() {
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

// May be called repeatedly; setting fd_ to -1 keeps a second call from closing a descriptor number
// that has since been reused.
void PosixSerialPort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

// The port returned is open but not configured; null means the device could not be opened, is not
// a terminal or refused exclusive use.
std::unique_ptr<SerialPort> OpenSerialDevice(const std::string& path) {
  auto port = std::make_unique<PosixSerialPort>();
  if (!port->Open(path)) return nullptr;
  return port;
}

}  // namespace sq5
