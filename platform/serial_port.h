// Serial ports: the small interface the link protocols (ROM writer, online
// transfer) run over, and its implementation on a POSIX terminal device
// (/dev/ttyS0, /dev/ttyUSB0, a pseudo-terminal). One object is used by one
// thread at a time; the protocol that opens a port owns it until it closes
// it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sq5 {

// Line settings with the numbering of the settings file: parity 0 none,
// 1 odd, 2 even; stopBits 1 or 2.
struct SerialLineSettings {
  int baud = 9600;
  int dataBits = 8;
  int parity = 0;
  int stopBits = 1;
  bool ctsFlowControl = false;  // hardware output flow control (RTS/CTS)
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual bool IsOpen() const = 0;
  // Applies the line settings. False only when the device refuses the speed
  // or the character size; parity and flow control that a device cannot do
  // (a pseudo-terminal) are not an error.
  virtual bool Configure(const SerialLineSettings& settings) = 0;
  // Writes every byte (waiting while the output queue is full, at most a
  // few seconds); false on failure.
  virtual bool Write(const void* data, int count) = 0;
  // Bytes waiting to be read, or -1 when the device failed (hung up).
  virtual int BytesWaiting() = 0;
  // Reads what is waiting, at most `capacity` bytes, without blocking:
  // the count read (0 nothing), or -1 when the device failed.
  virtual int Read(void* buffer, int capacity) = 0;
  // Waits at most `timeoutMs` for a byte to read: true when one is there
  // (or the device failed, which the next read reports). The plain form
  // only looks once.
  virtual bool WaitReadable(int timeoutMs) {
    (void)timeoutMs;
    return BytesWaiting() != 0;
  }
  // Raises or drops DTR; a device without modem lines ignores it.
  virtual void SetDtr(bool on) = 0;
  // Waits at most `timeoutMs` until the bytes written have left the port.
  virtual void Drain(int timeoutMs) { (void)timeoutMs; }
  // Drops both queues.
  virtual void Purge() = 0;
  // Closes the device; later calls fail (IsOpen() false). Idempotent.
  virtual void Close() = 0;
};

// A terminal device opened exclusively, raw, non-blocking.
class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort() = default;
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  // Opens the device at `path`; false when it cannot be opened, is not a
  // terminal or is in exclusive use.
  bool Open(const std::string& path);

  bool IsOpen() const override { return fd_ >= 0; }
  bool Configure(const SerialLineSettings& settings) override;
  bool Write(const void* data, int count) override;
  int BytesWaiting() override;
  int Read(void* buffer, int capacity) override;
  bool WaitReadable(int timeoutMs) override;
  void SetDtr(bool on) override;
  void Drain(int timeoutMs) override;
  void Purge() override;
  void Close() override;

 private:
  int fd_ = -1;
};

// Opens a device as a PosixSerialPort; null when it cannot be opened.
std::unique_ptr<SerialPort> OpenSerialDevice(const std::string& path);

}  // namespace sq5
