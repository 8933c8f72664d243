// Serial device controls: settings are stored, checked against what the
// attached device accepts and forwarded as control commands; status is
// made from the driver's own counters.
#include "vcom/transmit.h"
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

#include <atomic>
#include <cstring>

using namespace sq5::wdm;
using sq5::vcom::Complete;
using sq5::vcom::Ext;
using sq5::vcom::IsGone;

namespace {

// IoctlPipeReset turns these two codes into a pipe reset request for the lower driver.
constexpr std::uint32_t kPrivateResetInPipe = 0x1B0320;
constexpr std::uint32_t kPrivateResetOutPipe = 0x1B0324;
constexpr std::uint32_t kMaxUlong = 0xFFFFFFFFu;

// What SerialIoctlDispatch checks before a handler runs: whether a system buffer must exist,
// whether the code is refused once the device is gone, and the least input and output lengths in
// bytes. Longer buffers pass.
struct Rule {
  std::uint32_t code;
  bool buffer;
  bool refusedWhenRemoved;
  std::uint32_t in;
  std::uint32_t out;
};

// In and Out copy whole structures without looking at lengths, so a row's sizes must cover the
// type its handler uses. A new code needs a row here as well as a case in Handle; without the row
// it is refused as an invalid request.
constexpr Rule kRules[] = {
    {IOCTL_SERIAL_SET_BAUD_RATE, true, true, 4, 0},
    {IOCTL_SERIAL_GET_BAUD_RATE, true, true, 0, 4},
    {IOCTL_SERIAL_SET_QUEUE_SIZE, true, true, 8, 0},
    {IOCTL_SERIAL_SET_LINE_CONTROL, true, true, 3, 0},
    {IOCTL_SERIAL_GET_LINE_CONTROL, true, true, 0, 3},
    {IOCTL_SERIAL_SET_BREAK_ON, false, true, 0, 0},
    {IOCTL_SERIAL_SET_BREAK_OFF, false, true, 0, 0},
    {IOCTL_SERIAL_IMMEDIATE_CHAR, false, false, 1, 0},
    {IOCTL_SERIAL_SET_TIMEOUTS, true, true, 20, 0},
    {IOCTL_SERIAL_GET_TIMEOUTS, true, true, 0, 20},
    {IOCTL_SERIAL_SET_DTR, false, true, 0, 0},
    {IOCTL_SERIAL_CLR_DTR, false, true, 0, 0},
    {IOCTL_SERIAL_SET_RTS, false, true, 0, 0},
    {IOCTL_SERIAL_CLR_RTS, false, true, 0, 0},
    {IOCTL_SERIAL_GET_WAIT_MASK, true, false, 0, 4},
    {IOCTL_SERIAL_SET_WAIT_MASK, true, false, 4, 0},
    {IOCTL_SERIAL_WAIT_ON_MASK, true, true, 0, 4},
    {IOCTL_SERIAL_PURGE, true, false, 4, 0},
    {IOCTL_SERIAL_GET_CHARS, true, true, 0, 6},
    {IOCTL_SERIAL_SET_CHARS, true, true, 6, 0},
    {IOCTL_SERIAL_GET_HANDFLOW, true, true, 0, 16},
    {IOCTL_SERIAL_SET_HANDFLOW, true, true, 16, 0},
    {IOCTL_SERIAL_GET_MODEMSTATUS, true, false, 0, 4},
    {IOCTL_SERIAL_GET_COMMSTATUS, true, true, 0, 20},
    {IOCTL_SERIAL_GET_PROPERTIES, true, true, 0, 64},
    {IOCTL_SERIAL_GET_DTRRTS, false, true, 0, 4},
    {IOCTL_SERIAL_CONFIG_SIZE, true, false, 0, 4},
    {IOCTL_SERIAL_GET_STATS, true, true, 0, 24},
    {IOCTL_SERIAL_GET_MODEM_CONTROL, true, true, 0, 4},
    {IOCTL_SERIAL_SET_MODEM_CONTROL, true, true, 4, 0},
    {kPrivateResetInPipe, false, true, 0, 0},
    {kPrivateResetOutPipe, false, true, 0, 0},
};

// These codes succeed before the rule table is consulted, so they need no buffer and work even
// when the device is gone. IOCTL_SERIAL_CLEAR_STATS is the exception to the name: the dispatch
// routine zeroes two counters for it.
bool AcceptedWithoutEffect(std::uint32_t code) {
  switch (code) {
    case IOCTL_SERIAL_RESET_DEVICE:
    case IOCTL_SERIAL_SET_XOFF:
    case IOCTL_SERIAL_SET_XON:
    case IOCTL_SERIAL_XOFF_COUNTER:
    case IOCTL_SERIAL_LSRMST_INSERT:
    case IOCTL_SERIAL_SET_FIFO_CONTROL:
    case IOCTL_SERIAL_CLEAR_STATS:
      return true;
    default:
      return false;
  }
}

// Completes the request and hands the status back for the dispatch routine to return. A failure
// reports 0 bytes whatever the caller passed. The request must not be touched after this.
NTSTATUS Finish(Irp* irp, NTSTATUS status, std::uintptr_t information = 0, std::int8_t boost = IO_NO_INCREMENT) {
  Complete(irp, status, NT_SUCCESS(status) ? information : 0, boost);
  return status;
}

// Copies the input out of the system buffer, which avoids any alignment demand on it. The length
// was checked against the rule table beforehand.
template <typename T>
T In(Irp* irp) {
  T value;
  std::memcpy(&value, irp->SystemBuffer, sizeof(T));
  return value;
}

// The answer goes into the same system buffer that carried the input, so a handler that needs its
// input must read it first.
template <typename T>
NTSTATUS Out(Irp* irp, const T& value, std::int8_t boost = IO_NO_INCREMENT) {
  std::memcpy(irp->SystemBuffer, &value, sizeof(T));
  return Finish(irp, STATUS_SUCCESS, sizeof(T), boost);
}

// Sends the whole line state as one byte: bit 1 is RTS, bit 2 DTR and bit 4 break. The handlers
// therefore change their own bit in ModemLines and leave the others alone.
NTSTATUS SendModemLines(ComDeviceExtension* ext) {
  std::uint8_t cmd[2] = {1, ext->ModemLines};
  return SendControlCommand(ext, cmd, 2);
}

// Stores a setting and applies it; a setting the device refuses is taken
// back, so the stored state keeps matching the device.
template <typename T>
NTSTATUS StoreAndApply(DeviceObject* device, T& field, const T& value) {
  const T previous = field;
  // ApplyLineSettings gets just the device, so the new value has to be in its field before the
  // call.
  field = value;
  const NTSTATUS status = ApplyLineSettings(device);
  if (!NT_SUCCESS(status)) field = previous;
  return status;
}

NTSTATUS IoctlBaudRate(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_GET_BAUD_RATE) return Out(irp, ext->BaudRate);
  const auto rate = In<std::uint32_t>(irp);
  // With NoBaudCheck set, any rate passes, for example 57600, which is otherwise refused. The
  // rates up to 38400 listed below pass in either case; 76800 and 115200 also need a device
  // without a converter.
  bool accepted = ext->NoBaudCheck != 0;
  switch (rate) {
    case 600: case 1200: case 2400: case 4800: case 9600: case 19200: case 38400:
      accepted = true;
      break;
    case 76800: case 115200:
      accepted = accepted || ext->UsbComConverter == 0;
      break;
    default:
      break;
  }
  if (!accepted) return Finish(irp, STATUS_INVALID_PARAMETER);
  return Finish(irp, StoreAndApply(device, ext->BaudRate, rate));
}

NTSTATUS IoctlQueueSize(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  const auto sizes = In<SERIAL_QUEUE_SIZE>(irp);
  // The receive loop feeds the ring, so it is brought to rest before the storage is exchanged.
  NTSTATUS status = StopReceive(ext);
  if (!NT_SUCCESS(status)) return Finish(irp, status);
  NTSTATUS resize = STATUS_SUCCESS;
  // The ring never shrinks: asking for 1024 when it has 4096 succeeds and changes nothing.
  if (sizes.InSize > ext->InQueueSize) resize = RingResize(&ext->ReceiveRing, sizes.InSize);
  // Read back from the ring, so that after a failed resize InQueueSize still tells the real size,
  // which IoctlHandflow uses as its limit.
  ext->InQueueSize = static_cast<std::uint32_t>(sq5::vcom::RingSize(&ext->ReceiveRing));
  ext->OutQueueSize = sizes.OutSize;
  ClearEvent(ext->RxStoppedEvent);
  // Reception is started again even if the resize failed; that failure is reported afterwards.
  KickReceive(ext);
  return Finish(irp, NT_SUCCESS(resize) ? STATUS_SUCCESS : resize);
}

NTSTATUS IoctlLineControl(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_GET_LINE_CONTROL) return Out(irp, ext->LineControl);
  const auto lc = In<SERIAL_LINE_CONTROL>(irp);
  // Seven data bits are accepted only without a converter. The test below also refuses 1.5 stop
  // bits (value 1) and mark and space parity (values 3 and 4).
  const bool wordOk = lc.WordLength == 8 || (lc.WordLength == 7 && ext->UsbComConverter == 0);
  if ((lc.StopBits != 0 && lc.StopBits != 2) || lc.Parity > 2 || !wordOk)
    return Finish(irp, STATUS_INVALID_PARAMETER);
  return Finish(irp, StoreAndApply(device, ext->LineControl, lc));
}

NTSTATUS IoctlBreak(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  // Where EndPointCaps is not 2, a break request succeeds without changing ModemLines or sending
  // anything.
  if (ext->EndPointCaps != 2) return Finish(irp, STATUS_SUCCESS);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_SET_BREAK_ON) {
    ext->ModemLines |= 4;
  } else {
    ext->ModemLines &= static_cast<std::uint8_t>(~4);
  }
  return Finish(irp, SendModemLines(ext));
}

// Runs when the lower driver is done with the immediate character, whether it was sent, failed or
// was cancelled, and undoes what IoctlImmediateChar set up.
NTSTATUS ImmediateCharCompletion(DeviceObject*, Irp* irp, void* context) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  KIRQL old = AcquireSpinLock(ext->StatusLock);
  ext->CommStatus.WaitForImmediate = 0;
  ReleaseSpinLock(ext->StatusLock, old);
  // fetch_sub returns the value before the subtraction, so 1 means that this character was the
  // last one waiting and the output queue is now empty.
  const std::uint32_t before =
      std::atomic_ref<std::uint32_t>(ext->CommStatus.AmountInOutQueue).fetch_sub(1);
  if (before == 1) {
    RaiseCommEvents(ext->Self, SERIAL_EV_TXEMPTY);
    CompleteWaitOnMask(ext->Self);
  }
  // A completion routine that lets completion go on has to pass the pending mark up to its own
  // stack location.
  if (irp->PendingReturned) MarkPending(irp);
  return STATUS_SUCCESS;
}

NTSTATUS IoctlImmediateChar(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (!irp->SystemBuffer) return Finish(irp, STATUS_INVALID_PARAMETER);
  KIRQL old = AcquireSpinLock(ext->StatusLock);
  // One immediate character may be under way at a time. Test and set happen under the same lock,
  // so of two simultaneous requests one is refused.
  if (ext->CommStatus.WaitForImmediate) {
    ReleaseSpinLock(ext->StatusLock, old);
    return Finish(irp, STATUS_INVALID_PARAMETER);
  }
  ext->CommStatus.WaitForImmediate = 1;
  ReleaseSpinLock(ext->StatusLock, old);
  // The request may be completed before CallDriver returns, so it is marked pending first and
  // STATUS_PENDING is returned whatever CallDriver reports.
  MarkPending(irp);
  StackLocation* next = NextStack(irp);
  *next = *CurrentStack(irp);
  next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  next->IoControlCode = IOCTL_LOWER_TRANSMIT;
  next->InputBufferLength = 1;
  next->OutputBufferLength = 0;
  next->File = &ext->OutPipe.File;
  // The location was copied whole, so the control flags that belong to this driver's own location,
  // the pending mark among them, are cleared in the copy.
  next->Control = 0;
  // Counted before the request is sent, because the completion routine subtracts 1 and may run
  // inside CallDriver.
  sq5::vcom::AddOutQueue(ext, 1);
  // The three true values ask for the routine on success, error and cancel alike; otherwise
  // WaitForImmediate could stay set and block later characters.
  SetCompletionRoutine(irp, ImmediateCharCompletion, ext, true, true, true);
  CallDriver(ext->LowerDevice, irp);
  return STATUS_PENDING;
}

NTSTATUS IoctlTimeouts(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_GET_TIMEOUTS) return Out(irp, ext->Timeouts);
  const auto t = In<SERIAL_TIMEOUTS>(irp);
  const std::uint32_t ri = t.ReadIntervalTimeout, rm = t.ReadTotalTimeoutMultiplier, rc = t.ReadTotalTimeoutConstant;
  if (ri == kMaxUlong && rm == kMaxUlong && rc == kMaxUlong) return Finish(irp, STATUS_INVALID_PARAMETER);
  // The read path uses ReadMode and Timeouts under this lock, so mode and values change together
  // for it.
  KIRQL irql = AcquireCancelSpinLock();
  // Interval, multiplier and constant choose the mode. All ones, 0, 0 gives 1: return at once with
  // what is there. All ones, all ones, 500 gives 2: return with the first bytes or after 500 ms.
  // Three zeros give -1: wait without a total time-out. Other combinations give 0, the ordinary
  // timed read.
  if (ri == kMaxUlong && rm == 0 && rc == 0) {
    ext->ReadMode = 1;
  } else if (ri == kMaxUlong && rm == kMaxUlong && rc > 0 && rc < kMaxUlong) {
    ext->ReadMode = 2;
  } else if (ri == 0 && rm == 0 && rc == 0) {
    ext->ReadMode = -1;
  } else {
    ext->ReadMode = 0;
  }
  ext->Timeouts = t;
  // A read that is already waiting gets a total timer by the new values, counted from now.
  ArmReadTotalTimer(ext);
  ReleaseCancelSpinLock(irql);
  return Finish(irp, STATUS_SUCCESS);
}

NTSTATUS IoctlDtr(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  // Under DTR handshake the line follows the flow control and must not be set by hand. IoctlRts
  // keeps the same rule for RTS.
  if ((ext->HandFlow.ControlHandShake & SERIAL_DTR_MASK) == SERIAL_DTR_HANDSHAKE)
    return Finish(irp, STATUS_INVALID_PARAMETER);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_SET_DTR) {
    ext->ModemLines |= 2;
  } else {
    ext->ModemLines &= static_cast<std::uint8_t>(~2);
  }
  // With EndPointCaps 0 the new state is just remembered, and a later query reports it.
  return Finish(irp, ext->EndPointCaps ? SendModemLines(ext) : STATUS_SUCCESS);
}

NTSTATUS IoctlRts(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if ((ext->HandFlow.FlowReplace & SERIAL_RTS_MASK) == SERIAL_RTS_HANDSHAKE)
    return Finish(irp, STATUS_INVALID_PARAMETER);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_SET_RTS) {
    ext->ModemLines |= 1;
  } else {
    ext->ModemLines &= static_cast<std::uint8_t>(~1);
  }
  return Finish(irp, ext->EndPointCaps ? SendModemLines(ext) : STATUS_SUCCESS);
}

NTSTATUS IoctlPurge(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  const auto mask = In<std::uint32_t>(irp);
  // The mask bits are independent and may be combined. Waiting reads are cancelled before the ring
  // is emptied, and they complete with the bytes they had already received.
  if (mask & SERIAL_PURGE_RXABORT) CancelAllReads(ext);
  if (mask & SERIAL_PURGE_RXCLEAR) RingReset(&ext->ReceiveRing);
  if (mask & SERIAL_PURGE_TXABORT) {
    // The stop is followed by a resume at once, so that aborting the current output does not leave
    // transmission stopped.
    StopTransmit(ext);
    ResumeTransmit(ext);
  }
  if (mask & SERIAL_PURGE_TXCLEAR) PurgeOnCleanup(ext);
  return Finish(irp, STATUS_SUCCESS);
}

NTSTATUS IoctlChars(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_GET_CHARS) return Out(irp, ext->Chars);
  const SERIAL_CHARS previous = ext->Chars;
  ext->Chars = In<SERIAL_CHARS>(irp);
  std::uint8_t flow[3] = {2, ext->Chars.XonChar, ext->Chars.XoffChar};
  SendControlCommand(ext, flow, 3);
  const std::uint8_t e = (ext->HandFlow.FlowReplace & SERIAL_ERROR_CHAR) ? 1 : 0;
  // The middle byte tells the device whether error replacement is on, which depends on the stored
  // flow settings and not on this request.
  std::uint8_t error[3] = {4, e, ext->Chars.ErrorChar};
  const NTSTATUS status = SendControlCommand(ext, error, 3);
  if (!NT_SUCCESS(status)) ext->Chars = previous;
  return Finish(irp, status);
}

NTSTATUS IoctlHandflow(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_GET_HANDFLOW) return Out(irp, ext->HandFlow);
  const auto h = In<SERIAL_HANDFLOW>(irp);
  // Widened to 64 bits so that the signed limits compare correctly with the unsigned queue size.
  // With a queue of 4096, limits from 0 to 4096 are accepted. The receive path compares these
  // limits with the ring's fill level and free space.
  const auto limit = static_cast<std::int64_t>(ext->InQueueSize);
  if ((h.ControlHandShake & SERIAL_CONTROL_INVALID) || (h.FlowReplace & SERIAL_FLOW_INVALID) || h.XonLimit < 0 ||
      h.XoffLimit < 0 || h.XonLimit > limit || h.XoffLimit > limit)
    return Finish(irp, STATUS_INVALID_PARAMETER);
  return Finish(irp, StoreAndApply(device, ext->HandFlow, h));
}

NTSTATUS IoctlCommStatus(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  SERIAL_STATUS status;
  KIRQL old = AcquireSpinLock(ext->StatusLock);
  status.Errors = ext->CommStatus.Errors;
  status.HoldReasons = ext->CommStatus.HoldReasons;
  status.EofReceived = ext->CommStatus.EofReceived;
  status.WaitForImmediate = ext->CommStatus.WaitForImmediate;
  // Read atomically because ImmediateCharCompletion changes this count after it has released
  // StatusLock.
  status.AmountInOutQueue = std::atomic_ref<std::uint32_t>(ext->CommStatus.AmountInOutQueue).load();
  // Reading the status clears the errors. Copy and clear share one hold of the lock, so an error
  // recorded under it in between cannot be lost.
  ext->CommStatus.Errors = 0;
  ReleaseSpinLock(ext->StatusLock, old);
  status.AmountInInQueue = static_cast<std::uint32_t>(sq5::vcom::RingCount(&ext->ReceiveRing));
  // With asynchronous writes the bytes waiting in the transmit ring are reported in place of the
  // counter.
  if (ext->TxAsync) status.AmountInOutQueue = static_cast<std::uint32_t>(sq5::vcom::RingCount(&ext->TransmitRing));
  return Out(irp, status);
}

NTSTATUS IoctlProperties(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  // Zero-initialised, so that fields not set below are reported as 0 and not as leftover stack
  // content. The two queue sizes are the only values here that depend on the device's state.
  SERIAL_COMMPROP p{};
  p.PacketLength = 64;
  p.PacketVersion = 2;
  p.ServiceMask = 1;
  p.MaxBaud = 0x00020000;
  p.ProvSubType = 1;
  p.ProvCapabilities = 0xF7;
  p.SettableParams = 0x5F;
  p.SettableBaud = 0x00026B60;
  p.SettableData = 0x000C;
  p.SettableStopParity = 0x0705;
  p.CurrentTxQueue = ext->OutQueueSize;
  p.CurrentRxQueue = ext->InQueueSize;
  return Out(irp, p);
}

// Translates the driver's own line bits into the serial interface's state bits; the break bit is
// left out.
std::uint32_t LinesAsDtrRts(const ComDeviceExtension* ext) {
  std::uint32_t v = 0;
  if (ext->ModemLines & 2) v |= SERIAL_DTR_STATE;
  if (ext->ModemLines & 1) v |= SERIAL_RTS_STATE;
  return v;
}

NTSTATUS IoctlModemControl(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (CurrentStack(irp)->IoControlCode == IOCTL_SERIAL_GET_MODEM_CONTROL)
    return Out(irp, LinesAsDtrRts(ext), IO_SERIAL_INCREMENT);
  const auto value = In<std::uint32_t>(irp);
  // Keeps the break bit and rebuilds the other two. With ModemLines 7 and a value that holds only
  // SERIAL_MCR_RTS, 4 is kept, 1 is added and the result is 5.
  std::uint8_t lines = ext->ModemLines & static_cast<std::uint8_t>(~3);
  if (value & SERIAL_MCR_DTR) lines |= 2;
  if (value & SERIAL_MCR_RTS) lines |= 1;
  ext->ModemLines = lines;
  return Finish(irp, SendModemLines(ext), 0, IO_SERIAL_INCREMENT);
}

NTSTATUS IoctlPipeReset(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  const bool in = CurrentStack(irp)->IoControlCode == kPrivateResetInPipe;
  // The request is not completed here. It travels on with a changed code and pipe, without a
  // completion routine, so the lower driver completes it and its status is returned unchanged.
  CopyCurrentStackToNext(irp);
  StackLocation* next = NextStack(irp);
  next->IoControlCode = IOCTL_LOWER_RESET_PIPE;
  next->File = in ? &ext->InPipe.File : &ext->OutPipe.File;
  return CallDriver(ext->LowerDevice, irp);
}

// Expects that SerialIoctlDispatch has already checked buffer, lengths and removal; the handlers
// rely on that.
NTSTATUS Handle(DeviceObject* device, Irp* irp, std::uint32_t code) {
  ComDeviceExtension* ext = Ext(device);
  switch (code) {
    case IOCTL_SERIAL_SET_BAUD_RATE: case IOCTL_SERIAL_GET_BAUD_RATE: return IoctlBaudRate(device, irp);
    case IOCTL_SERIAL_SET_QUEUE_SIZE: return IoctlQueueSize(device, irp);
    case IOCTL_SERIAL_SET_LINE_CONTROL: case IOCTL_SERIAL_GET_LINE_CONTROL: return IoctlLineControl(device, irp);
    case IOCTL_SERIAL_SET_BREAK_ON: case IOCTL_SERIAL_SET_BREAK_OFF: return IoctlBreak(device, irp);
    case IOCTL_SERIAL_IMMEDIATE_CHAR: return IoctlImmediateChar(device, irp);
    case IOCTL_SERIAL_SET_TIMEOUTS: case IOCTL_SERIAL_GET_TIMEOUTS: return IoctlTimeouts(device, irp);
    case IOCTL_SERIAL_SET_DTR: case IOCTL_SERIAL_CLR_DTR: return IoctlDtr(device, irp);
    case IOCTL_SERIAL_SET_RTS: case IOCTL_SERIAL_CLR_RTS: return IoctlRts(device, irp);
    case IOCTL_SERIAL_GET_WAIT_MASK: case IOCTL_SERIAL_SET_WAIT_MASK: return IoctlWaitMask(device, irp);
    case IOCTL_SERIAL_WAIT_ON_MASK: return IoctlWaitOnMask(device, irp);
    case IOCTL_SERIAL_PURGE: return IoctlPurge(device, irp);
    case IOCTL_SERIAL_GET_CHARS: case IOCTL_SERIAL_SET_CHARS: return IoctlChars(device, irp);
    case IOCTL_SERIAL_GET_HANDFLOW: case IOCTL_SERIAL_SET_HANDFLOW: return IoctlHandflow(device, irp);
    case IOCTL_SERIAL_GET_MODEMSTATUS: return Out(irp, ext->ModemStatus.load());
    case IOCTL_SERIAL_GET_COMMSTATUS: return IoctlCommStatus(device, irp);
    case IOCTL_SERIAL_GET_PROPERTIES: return IoctlProperties(device, irp);
    case IOCTL_SERIAL_GET_DTRRTS: return Out(irp, LinesAsDtrRts(ext));
    case IOCTL_SERIAL_CONFIG_SIZE: return Out(irp, std::uint32_t{0});
    case IOCTL_SERIAL_GET_STATS: {
      SERIALPERF_STATS stats;
      stats.ReceivedCount = std::atomic_ref<std::uint32_t>(ext->PerfStats.ReceivedCount).load();
      stats.TransmittedCount = std::atomic_ref<std::uint32_t>(ext->PerfStats.TransmittedCount).load();
      // The driver counts just bytes received and sent, so the error counters are reported as 0.
      stats.FrameErrorCount = stats.SerialOverrunErrorCount = 0;
      stats.BufferOverrunErrorCount = stats.ParityErrorCount = 0;
      return Out(irp, stats);
    }
    case IOCTL_SERIAL_GET_MODEM_CONTROL: case IOCTL_SERIAL_SET_MODEM_CONTROL: return IoctlModemControl(device, irp);
    case kPrivateResetInPipe: case kPrivateResetOutPipe: return IoctlPipeReset(device, irp);
    default: return Finish(irp, STATUS_INVALID_DEVICE_REQUEST);
  }
}

}  // namespace

// Checks run from general to specific: codes accepted outright, unknown codes, a device that is
// gone, a missing buffer, then lengths. What passes goes to Handle.
NTSTATUS SerialIoctlDispatch(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  irp->IoStatus.Information = 0;
  StackLocation* loc = CurrentStack(irp);
  const std::uint32_t code = loc->IoControlCode;
  if (AcceptedWithoutEffect(code)) {
    if (code == IOCTL_SERIAL_CLEAR_STATS) {
      std::atomic_ref<std::uint32_t>(ext->PerfStats.ReceivedCount).store(0);
      std::atomic_ref<std::uint32_t>(ext->PerfStats.TransmittedCount).store(0);
    }
    return Finish(irp, STATUS_SUCCESS);
  }
  const Rule* rule = nullptr;
  for (const Rule& r : kRules)
    if (r.code == code) rule = &r;
  if (!rule) return Finish(irp, STATUS_INVALID_DEVICE_REQUEST);
  // Rows with false here, such as purge and the wait mask, still work after the device is gone, so
  // an application can clean up.
  if (rule->refusedWhenRemoved && IsGone(ext)) return Finish(irp, STATUS_DELETE_PENDING);
  if (rule->buffer && !irp->SystemBuffer) return Finish(irp, STATUS_INVALID_PARAMETER);
  if (loc->InputBufferLength < rule->in || loc->OutputBufferLength < rule->out)
    return Finish(irp, STATUS_INVALID_PARAMETER);
  return Handle(device, irp, code);
}
