// Opening and closing the port, cleanup, flush and passing requests down.
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

using namespace sq5::wdm;
using sq5::vcom::Complete;
using sq5::vcom::Ext;
using sq5::vcom::StatusPipeInUse;

namespace sq5::vcom {

// Opens, closes, cleans up and flushes the port, and holds the shared helper that completes a
// request. CreateCloseDispatch admits one opener at a time through OpenCount, guarded by
// OpenCloseSemaphore, and OpenPipes then acquires the scheduler, pipes, ring and buffer in steps
// that EndOpenEarly can undo. When the handle goes away, cleanup ends the pending requests first,
// and the close request then shuts the pipes and frees the receive memory.
void Complete(Irp* irp, NTSTATUS status, std::uintptr_t information, std::int8_t boost) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  CompleteRequest(irp, boost);
}

}  // namespace sq5::vcom

namespace {

constexpr std::uint32_t kRxBufferTag = PoolTag("crea");

// Rounds up to whole packets, with one packet as the minimum: with 64-byte packets, 10 gives 64,
// 64 stays 64 and 100 gives 128. The packet size must not be zero; SizeTransfers ensures that with
// its fallback of 64.
std::uint32_t RoundToPacket(std::uint32_t value, std::uint32_t packet) {
  if (value < packet) return packet;
  return (value + packet - 1) / packet * packet;
}

void FreeRxBuffer(ComDeviceExtension* ext) {
  if (ext->RxBuffer) FreePool(ext->RxBuffer, kRxBufferTag);
  ext->RxBuffer = nullptr;
}

// Each flag is set only after its step has succeeded, so EndOpenEarly closes exactly what this
// open has opened.
struct OpenProgress {
  bool scheduler = false;
  bool outPipe = false;
  bool inPipe = false;
  bool statusPipe = false;
};

// Undoes an open that ended early; only pipes that were opened are closed.
NTSTATUS EndOpenEarly(DeviceObject* device, const OpenProgress& done, NTSTATUS status) {
  ComDeviceExtension* ext = Ext(device);
  // Buffer and ring have no progress flag; they are released however far the open got.
  FreeRxBuffer(ext);
  RingFree(&ext->ReceiveRing);
  if (done.scheduler) StopConverterScheduler(ext);
  if (done.outPipe) SendPipeCreateClose(device, &ext->OutPipe, false);
  if (done.inPipe) SendPipeCreateClose(device, &ext->InPipe, false);
  if (done.statusPipe) SendPipeCreateClose(device, &ext->StatusPipe, false);
  return status;
}

void ResetOpenState(ComDeviceExtension* ext) {
  const std::int32_t size = static_cast<std::int32_t>(sq5::vcom::RingSize(&ext->ReceiveRing));
  // For a ring of 4096 bytes the limits become 2048 and 512.
  ext->HandFlow.XonLimit = size / 2;
  ext->HandFlow.XoffLimit = size / 8;
  // EventLock and StatusLock are leaf locks, so they are taken one after the other and never
  // nested.
  KIRQL old = AcquireSpinLock(ext->EventLock);
  ext->WaitIrp = nullptr;
  ext->PendingEvents = 0;
  ReleaseSpinLock(ext->EventLock, old);
  ext->ModemStatus = 0;
  old = AcquireSpinLock(ext->StatusLock);
  ext->CommStatus.AmountInInQueue = 0;
  ext->CommStatus.AmountInOutQueue = 0;
  ReleaseSpinLock(ext->StatusLock, old);
  // Cleanup raises the stop flags; they are cleared here before OpenPipes kicks the receive and
  // status loops.
  ext->RxIdle = 1;
  ext->RxStopRequested = 0;
  ext->StatusIdle = 1;
  ext->StatusStopRequested = 0;
  InitEvent(ext->RxStoppedEvent, NotificationEvent, false);
  InitEvent(ext->StatusStoppedEvent, NotificationEvent, false);
}

void SizeTransfers(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  std::uint32_t size = 0;
  if (!NT_SUCCESS(QueryPipePacketSize(device, &ext->OutPipe, &size)) || size == 0) size = 64;
  ext->TxPacketSize = size;
  // The rounded value replaces the stored one. A reopen with the same packet size leaves it
  // unchanged, since a whole multiple rounds to itself.
  ext->TxKickThreshold = RoundToPacket(ext->TxKickThreshold, size);
  size = 0;
  if (!NT_SUCCESS(QueryPipePacketSize(device, &ext->InPipe, &size)) || size == 0) size = 64;
  ext->RxReqSize = RoundToPacket(ext->RxReqSize, size);
}

}  // namespace

NTSTATUS OpenPipes(DeviceObject* device, Irp*) {
  ComDeviceExtension* ext = Ext(device);
  OpenProgress done;
  NTSTATUS status;
  if (ext->UsbComConverter) {
    status = StartConverterScheduler(ext);
    // Nothing has been acquired yet, so this failure returns directly.
    if (!NT_SUCCESS(status)) return status;
    done.scheduler = true;
  }
  status = SendPipeCreateClose(device, &ext->OutPipe, true);
  if (!NT_SUCCESS(status)) return EndOpenEarly(device, done, status);
  done.outPipe = true;
  status = SendPipeCreateClose(device, &ext->InPipe, true);
  if (!NT_SUCCESS(status)) return EndOpenEarly(device, done, status);
  done.inPipe = true;
  if (StatusPipeInUse(ext)) {
    status = SendPipeCreateClose(device, &ext->StatusPipe, true);
    if (NT_SUCCESS(status)) {
      done.statusPipe = true;
    } else {
      ext->CtlPollPeriod = -1;  // no status pipe for the life of the device
      // An invalid handle is taken to mean that the device has no status pipe, and the open goes
      // on without it. Other errors end the open. With the period at -1, StatusPipeInUse is false
      // from here on, so the reset and the close leave that pipe alone.
      if (status != STATUS_INVALID_HANDLE) return EndOpenEarly(device, done, status);
    }
  }
  ext->InQueueSize = 4096;
  ext->OutQueueSize = 4096;
  status = RingAllocate(&ext->ReceiveRing, ext->InQueueSize);
  if (!NT_SUCCESS(status)) return EndOpenEarly(device, done, status);
  ext->RxAllowed = 1;
  ext->RxHeld = 0;
  // This must follow RingAllocate, because the flow limits are derived from the ring's size.
  ResetOpenState(ext);

  ResetPipe(device, &ext->OutPipe);
  ResetPipe(device, &ext->InPipe);
  if (StatusPipeInUse(ext)) ResetPipe(device, &ext->StatusPipe);
  // The packet size fixes RxReqSize, which is the size of the buffer allocated next.
  SizeTransfers(device);

  ext->RxBuffer = static_cast<std::uint8_t*>(AllocatePool(sq5::vcom::g_PoolType, ext->RxReqSize, kRxBufferTag));
  if (!ext->RxBuffer) return EndOpenEarly(device, done, STATUS_INSUFFICIENT_RESOURCES);

  // The loops start last, when ring, buffer and transfer sizes are in place.
  sq5::vcom::SendLinkOnAndLines(ext);
  KickReceive(ext);
  ReadLineStatusNow(ext);
  KickStatusPoll(ext);
  return STATUS_SUCCESS;
}

NTSTATUS StopReceiving(ComDeviceExtension* ext) {
  const NTSTATUS status = StopReceive(ext);
  StopStatusPoll(ext);
  StopConverterScheduler(ext);
  return status;
}

NTSTATUS ClosePipes(DeviceObject* device, Irp*) {
  ComDeviceExtension* ext = Ext(device);
  // Receiving stops and the queued reads are cancelled before the ring and the buffer are freed,
  // as both are in use until then.
  StopReceiving(ext);
  CancelAllReads(ext);
  RingFree(&ext->ReceiveRing);
  std::uint8_t linkOff[2] = {3, 0};
  // The link-off command goes out while the pipes are still open.
  SendControlCommand(ext, linkOff, 2);
  NTSTATUS status = SendPipeCreateClose(device, &ext->OutPipe, false);
  status = SendPipeCreateClose(device, &ext->InPipe, false);
  if (StatusPipeInUse(ext)) status = SendPipeCreateClose(device, &ext->StatusPipe, false);
  FreeRxBuffer(ext);
  return status;
}

NTSTATUS CreateCloseDispatch(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  StackLocation* loc = CurrentStack(irp);
  if (!loc) {
    Complete(irp, STATUS_INVALID_PARAMETER, 0, IO_NO_INCREMENT);
    return STATUS_INVALID_PARAMETER;
  }
  NTSTATUS status;
  if (loc->MajorFunction == IRP_MJ_CREATE) {
    if (sq5::vcom::IsGone(ext)) {  // a removed port takes no new handle
      Complete(irp, STATUS_DELETE_PENDING, 0, IO_NO_INCREMENT);
      return STATUS_DELETE_PENDING;
    }
    WaitForObject(&ext->OpenCloseSemaphore.header);
    // fetch_add returns the earlier count: 0 admits this opener, while 1 means the port is already
    // open, so the increment is taken back and the request is denied.
    if (ext->OpenCount.fetch_add(1) >= 1) {
      ext->OpenCount.fetch_sub(1);
      ReleaseSemaphore(ext->OpenCloseSemaphore);
      Complete(irp, STATUS_ACCESS_DENIED, 0, IO_NO_INCREMENT);
      return STATUS_ACCESS_DENIED;
    }
    // Opening is raised before the semaphore is released. A power change that arrives during
    // OpenPipes then sees a count of 1 but does not treat the port as open and does not restart
    // it.
    ext->Opening = 1;
    ReleaseSemaphore(ext->OpenCloseSemaphore);
    status = OpenPipes(device, irp);
    if (!NT_SUCCESS(status)) {
      ext->Opening = 0;
      ext->OpenCount.fetch_sub(1);
    } else {
      ResumeTransmit(ext);
      ext->Opening = 0;
      // The lock is held for as long as the handle is open and released by the close branch;
      // RemoveDevice waits for that.
      AcquireRemoveLock(ext->RemoveLock, device);
    }
  } else {
    WaitForObject(&ext->OpenCloseSemaphore.header);
    StopTransmit(ext);
    status = ClosePipes(device, irp);
    // The count drops only after the pipes are closed, so no new opener gets in while they are
    // being shut.
    ext->OpenCount.fetch_sub(1);
    ext->RxIdle = 1;
    ext->RxStopRequested = 0;
    ext->StatusIdle = 1;
    ext->StatusStopRequested = 0;
    ReleaseSemaphore(ext->OpenCloseSemaphore);
    ReleaseRemoveLock(ext->RemoveLock, device);
  }
  Complete(irp, status, 0, IO_NO_INCREMENT);
  return status;
}

void PurgeOnCleanup(ComDeviceExtension* ext) {
  if (!ext->RxAllowed) ext->RxHeld = 0;
  RingReset(&ext->TransmitRing);
}

NTSTATUS CleanupDispatch(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  WaitForObject(&ext->OpenCloseSemaphore.header);
  // The flags are raised ahead of the stop calls, and the transmit ring is emptied only after
  // StopTransmit. Reads and the wait-on-mask request must end here, because the close request
  // arrives only once the handle's outstanding requests are complete.
  ext->RxStopRequested = 1;
  ext->StatusStopRequested = 1;
  StopReceiving(ext);
  CancelAllReads(ext);
  StopTransmit(ext);
  PurgeOnCleanup(ext);
  CancelWaitOnMask(ext);
  ReleaseSemaphore(ext->OpenCloseSemaphore);
  Complete(irp, STATUS_SUCCESS, 0, IO_NO_INCREMENT);
  return STATUS_SUCCESS;
}

NTSTATUS FlushDispatch(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  constexpr std::int64_t kLimit = 30LL * 1000 * 10000;  // 30 s in 100 ns units
  // In asynchronous mode the ring's fill level is polled every 10 ms; otherwise the idle event is
  // awaited, with a negative time meaning relative. The flush succeeds even when the limit runs
  // out first.
  if (ext->TxAsync) {
    const std::int64_t start = QuerySystemTime();
    while (sq5::vcom::RingCount(&ext->TransmitRing) > 0 && QuerySystemTime() - start < kLimit)
      DelayExecution(RelativeMs(10));
  } else {
    WaitForObject(&ext->TransmitIdleEvent.header, -kLimit);
  }
  Complete(irp, STATUS_SUCCESS, 0, IO_SERIAL_INCREMENT);
  return STATUS_SUCCESS;
}

NTSTATUS PassDownIrp(DeviceObject* device, Irp* irp) {
  // The lower driver reuses this stack location and no completion routine is set, so the request
  // must not be touched after the call.
  SkipCurrentStack(irp);
  return CallDriver(Ext(device)->LowerDevice, irp);
}
