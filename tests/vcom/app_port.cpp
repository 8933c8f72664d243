/*
 * Plays the application against a driver stack by turning serial calls into I/O request packets
 * sent to the top device. The calls funnel into Send, which builds one packet around a buffer
 * owned by the returned Request. Ioctl, Set and Get add status and data copying on top, and the
 * Comm calls are sequences of those. Read, Write and WaitCommEvent hand the Request back, so a
 * test can let it stay pending and look at it later.
 */
#include "tests/vcom/app_port.h"

#include <algorithm>
#include <cstring>

namespace sq5::test {

using namespace sq5::wdm;

Request::~Request() {
  if (!irp) return;
  if (!irp->Completed.load()) {
    // Not completed: cancel it; a request that still does not complete is
    // left allocated and shows up in the leak check.
    IoCancelIrp(irp);
    // Cancelling may complete the packet before the call returns, so the flag is read again. Only
    // a completed packet may be freed, since the driver still refers to a pending one.
    if (!irp->Completed.load()) return;
  }
  FreeIrp(irp);
}

std::uint32_t Request::Word() const {
  std::uint32_t v = 0;
  // A buffer shorter than four bytes leaves the rest of the value zero; on a little-endian machine
  // 05 01 reads as 0x0105.
  std::memcpy(&v, buffer.data(), std::min<std::size_t>(4, buffer.size()));
  return v;
}

std::unique_ptr<Request> AppPort::Send(std::uint8_t major, std::uint32_t code, const std::vector<std::uint8_t>& in,
                                       std::uint32_t outLength, std::uint32_t length) {
  auto r = std::make_unique<Request>();
  r->irp = AllocateIrp(top_->StackSize);
  // Input and output share one system buffer, so it must fit the largest length: 4 bytes in and 12
  // out give 12.
  const std::size_t size = std::max<std::size_t>({in.size(), outLength, length});
  r->buffer.assign(std::max<std::size_t>(size, 1), 0);
  std::copy(in.begin(), in.end(), r->buffer.begin());
  if (size) r->irp->SystemBuffer = r->buffer.data();
  StackLocation* next = NextStack(r->irp);
  next->MajorFunction = major;
  next->IoControlCode = code;
  next->InputBufferLength = static_cast<std::uint32_t>(in.size());
  next->OutputBufferLength = outLength;
  next->Length = length;
  // The dispatch result is kept apart from the packet's own status, because a pending request gets
  // its final status later.
  r->returned = CallDriver(top_, r->irp);
  return r;
}

static NTSTATUS Simple(AppPort& port, std::uint8_t major) {
  auto r = port.Send(major, 0, {}, 0);
  // The request dies on return, so one still pending is cancelled by its destructor.
  return r->Done() ? r->Status() : STATUS_PENDING;
}

NTSTATUS AppPort::Open() { return Simple(*this, IRP_MJ_CREATE); }
NTSTATUS AppPort::Close() { return Simple(*this, IRP_MJ_CLOSE); }
NTSTATUS AppPort::Cleanup() { return Simple(*this, IRP_MJ_CLEANUP); }
NTSTATUS AppPort::Flush() { return Simple(*this, IRP_MJ_FLUSH_BUFFERS); }

std::unique_ptr<Request> AppPort::Read(std::uint32_t n) { return Send(IRP_MJ_READ, 0, {}, 0, n); }

std::unique_ptr<Request> AppPort::Write(const std::vector<std::uint8_t>& bytes) {
  return Send(IRP_MJ_WRITE, 0, bytes, 0, static_cast<std::uint32_t>(bytes.size()));
}

NTSTATUS AppPort::Ioctl(std::uint32_t code, const std::vector<std::uint8_t>& in, std::uint32_t outLength,
                        std::vector<std::uint8_t>* out) {
  auto r = Send(IRP_MJ_DEVICE_CONTROL, code, in, outLength);
  if (!r->Done()) return STATUS_PENDING;
  // The completion count is clamped to the buffer, so a larger count cannot make the copy run past
  // its end.
  if (out) out->assign(r->buffer.begin(), r->buffer.begin() + std::min<std::size_t>(r->Count(), r->buffer.size()));
  return r->Status();
}

bool AppPort::SetupComm(std::uint32_t inSize, std::uint32_t outSize) {
  return NT_SUCCESS(Set(IOCTL_SERIAL_SET_QUEUE_SIZE, SERIAL_QUEUE_SIZE{inSize, outSize}));
}

bool AppPort::GetCommState(Dcb* dcb) {
  std::uint32_t baud = 0;
  SERIAL_LINE_CONTROL lc{};
  SERIAL_CHARS chars{};
  SERIAL_HANDFLOW hf{};
  if (!NT_SUCCESS(Get(IOCTL_SERIAL_GET_BAUD_RATE, &baud)) || !NT_SUCCESS(Get(IOCTL_SERIAL_GET_LINE_CONTROL, &lc)) ||
      !NT_SUCCESS(Get(IOCTL_SERIAL_GET_CHARS, &chars)) || !NT_SUCCESS(Get(IOCTL_SERIAL_GET_HANDFLOW, &hf)))
    return false;
  // Reached only when all four queries succeed, so a failure leaves the caller's structure
  // untouched.
  dcb->BaudRate = baud;
  dcb->ByteSize = lc.WordLength;
  dcb->Parity = lc.Parity;
  dcb->StopBits = lc.StopBits;
  dcb->XonChar = chars.XonChar;
  dcb->XoffChar = chars.XoffChar;
  dcb->ErrorChar = chars.ErrorChar;
  dcb->EofChar = chars.EofChar;
  dcb->EvtChar = chars.EventChar;
  dcb->OutxCtsFlow = (hf.ControlHandShake & SERIAL_CTS_HANDSHAKE) != 0;
  // RTS control is a field of several values, so it is masked and compared, not tested as a single
  // bit.
  dcb->RtsHandshake = (hf.FlowReplace & SERIAL_RTS_MASK) == SERIAL_RTS_HANDSHAKE;
  dcb->OutX = (hf.FlowReplace & SERIAL_AUTO_TRANSMIT) != 0;
  dcb->InX = (hf.FlowReplace & SERIAL_AUTO_RECEIVE) != 0;
  return true;
}

bool AppPort::SetCommState(const Dcb& dcb) {
  Dcb current;
  if (!GetCommState(&current)) return false;
  SERIAL_HANDFLOW hf{};
  // Read first so that the Xon and Xoff limits go back unchanged; only the two flag words are
  // replaced below.
  if (!NT_SUCCESS(Get(IOCTL_SERIAL_GET_HANDFLOW, &hf))) return false;
  if (!NT_SUCCESS(Set(IOCTL_SERIAL_SET_BAUD_RATE, dcb.BaudRate))) return false;
  if (!NT_SUCCESS(Set(IOCTL_SERIAL_SET_LINE_CONTROL, SERIAL_LINE_CONTROL{dcb.StopBits, dcb.Parity, dcb.ByteSize})))
    return false;
  SERIAL_CHARS chars{dcb.EofChar, dcb.ErrorChar, 0, dcb.EvtChar, dcb.XonChar, dcb.XoffChar};
  if (!NT_SUCCESS(Set(IOCTL_SERIAL_SET_CHARS, chars))) return false;
  // Both words are rebuilt from zero. A default Dcb gives 0x01 here and 0x40 in FlowReplace.
  hf.ControlHandShake = (dcb.OutxCtsFlow ? SERIAL_CTS_HANDSHAKE : 0) | (dcb.DtrEnable ? 0x01 : 0);
  hf.FlowReplace = (dcb.RtsHandshake ? SERIAL_RTS_HANDSHAKE : (dcb.RtsEnable ? 0x40 : 0)) |
                   (dcb.OutX ? SERIAL_AUTO_TRANSMIT : 0) | (dcb.InX ? SERIAL_AUTO_RECEIVE : 0);
  if (!NT_SUCCESS(Set(IOCTL_SERIAL_SET_HANDFLOW, hf))) return false;
  if (!NT_SUCCESS(Ioctl(dcb.DtrEnable ? IOCTL_SERIAL_SET_DTR : IOCTL_SERIAL_CLR_DTR))) return false;
  // Under RTS handshake the driver drives the line itself, so no explicit set or clear is sent.
  if (!dcb.RtsHandshake && !NT_SUCCESS(Ioctl(dcb.RtsEnable ? IOCTL_SERIAL_SET_RTS : IOCTL_SERIAL_CLR_RTS)))
    return false;
  return true;
}

bool AppPort::SetCommTimeouts(const SERIAL_TIMEOUTS& t) { return NT_SUCCESS(Set(IOCTL_SERIAL_SET_TIMEOUTS, t)); }
bool AppPort::SetCommMask(std::uint32_t mask) { return NT_SUCCESS(Set(IOCTL_SERIAL_SET_WAIT_MASK, mask)); }

// The four output bytes receive the event mask, which Word reads once the wait completes.
std::unique_ptr<Request> AppPort::WaitCommEvent() { return Send(IRP_MJ_DEVICE_CONTROL, IOCTL_SERIAL_WAIT_ON_MASK, {}, 4); }

bool AppPort::ClearCommError(SERIAL_STATUS* status) { return NT_SUCCESS(Get(IOCTL_SERIAL_GET_COMMSTATUS, status)); }
bool AppPort::PurgeComm(std::uint32_t flags) { return NT_SUCCESS(Set(IOCTL_SERIAL_PURGE, flags)); }
bool AppPort::EscapeSetDtr() { return NT_SUCCESS(Ioctl(IOCTL_SERIAL_SET_DTR)); }

}  // namespace sq5::test
