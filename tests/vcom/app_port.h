// The application's side of the COM port: requests as the I/O manager
// builds them, and the serial calls of an application turned into those
// requests.
#pragma once

#include "platform/wdm/io.h"
#include "platform/wdm/serial.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sq5::test {

// One request in flight; its buffer is the system buffer (buffered I/O).
struct Request {
  wdm::Irp* irp = nullptr;
  std::vector<std::uint8_t> buffer;
  NTSTATUS returned = STATUS_PENDING;  // what the dispatch routine returned
  ~Request();
  bool Done() const { return irp->Completed.load(); }
  NTSTATUS Status() const { return irp->IoStatus.Status; }
  std::size_t Count() const { return irp->IoStatus.Information; }
  std::int8_t Boost() const { return irp->Boost; }
  std::string Text() const { return std::string(buffer.begin(), buffer.begin() + Count()); }
  std::uint32_t Word() const;
};

struct Dcb {
  std::uint32_t BaudRate = 115200;
  std::uint8_t ByteSize = 8;
  std::uint8_t Parity = 0;    // 0 none, 1 odd, 2 even
  std::uint8_t StopBits = 0;  // 0 one, 2 two
  bool OutxCtsFlow = false;
  bool RtsHandshake = false;
  bool DtrEnable = true;
  bool RtsEnable = true;
  bool OutX = false;
  bool InX = false;
  std::uint8_t XonChar = 0x11, XoffChar = 0x13, ErrorChar = 0, EofChar = 0, EvtChar = 0;
};

class AppPort {
 public:
  explicit AppPort(wdm::DeviceObject* top) : top_(top) {}

  std::unique_ptr<Request> Send(std::uint8_t major, std::uint32_t code, const std::vector<std::uint8_t>& in,
                                std::uint32_t outLength, std::uint32_t length = 0);
  NTSTATUS Open();
  NTSTATUS Close();
  NTSTATUS Cleanup();
  NTSTATUS Flush();
  std::unique_ptr<Request> Read(std::uint32_t n);
  std::unique_ptr<Request> Write(const std::vector<std::uint8_t>& bytes);
  std::unique_ptr<Request> Write(const std::string& text) {
    return Write(std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // A device control waited for at once (it must complete).
  NTSTATUS Ioctl(std::uint32_t code, const std::vector<std::uint8_t>& in = {}, std::uint32_t outLength = 0,
                 std::vector<std::uint8_t>* out = nullptr);
  template <typename T>
  NTSTATUS Set(std::uint32_t code, const T& value) {
    std::vector<std::uint8_t> in(sizeof(T));
    std::memcpy(in.data(), &value, sizeof(T));
    return Ioctl(code, in);
  }
  template <typename T>
  NTSTATUS Get(std::uint32_t code, T* value) {
    std::vector<std::uint8_t> out;
    NTSTATUS s = Ioctl(code, {}, sizeof(T), &out);
    if (NT_SUCCESS(s)) std::memcpy(value, out.data(), sizeof(T));
    return s;
  }

  // Serial calls of an application.
  bool SetupComm(std::uint32_t inSize, std::uint32_t outSize);
  bool GetCommState(Dcb* dcb);
  bool SetCommState(const Dcb& dcb);
  bool SetCommTimeouts(const SERIAL_TIMEOUTS& t);
  bool SetCommMask(std::uint32_t mask);
  std::unique_ptr<Request> WaitCommEvent();
  bool ClearCommError(SERIAL_STATUS* status);
  bool PurgeComm(std::uint32_t flags);
  bool EscapeSetDtr();

 private:
  wdm::DeviceObject* top_;
};

}  // namespace sq5::test
