// Synchronous transmit engine: one write at a time, the write request itself
// goes down as the transfer.
#include "vcom/transmit.h"

using namespace sq5::wdm;
using namespace sq5::vcom;

namespace {

// Passes each write request itself down as the transfer, without copying its bytes, and keeps the
// others in WriteQueue until it returns. WriteCompletionSync completes the write and
// StartNextWriteSync sends the next or signals that the engine is idle. TransferState settles who
// completes a write that is being cancelled: 1 is out, 2 returned, 3 claimed by a canceller, 4 the
// canceller is done with the request. CancelClaim records whether a time-out or a stop made the
// claim.
NTSTATUS WriteCompletionSync(DeviceObject*, Irp* irp, void* context);

// Serves queued writes only: the routine is taken off before a write becomes current, and from
// then on a cancel is up to the lower driver.
void WriteCancelRoutineSync(DeviceObject* device, Irp* irp) {
  ReleaseCancelSpinLock(irp->CancelIrql);
  ComDeviceExtension* ext = Ext(device);
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  RemoveEntryList(&irp->Entry);
  ReleaseSpinLock(ext->WriteQueueLock, old);
  CompleteWrite(ext, irp, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
}

// Runs under WriteQueueLock. The new generation makes a late time-out DPC of the previous write
// stale.
void MakeCurrent(ComDeviceExtension* ext, Irp* irp) {
  ext->CurrentWrite = irp;
  ext->TxBytesDone = 0;
  ext->TransferState = 1;
  ext->CancelClaim = 0;
  ++ext->WriteGeneration;
}

// Sends the current write down as one transfer (called at dispatch level,
// with WriteQueueLock released).
void SendWriteSync(ComDeviceExtension* ext) {
  Irp* irp = ext->CurrentWrite;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  next->IoControlCode = IOCTL_LOWER_TRANSMIT;
  next->InputBufferLength = WriteLength(irp);
  next->OutputBufferLength = 0;
  next->File = &ext->OutPipe.File;
  ArmWriteTimer(ext);
  SetCompletionRoutine(irp, WriteCompletionSync, ext, true, true, true);
  // Cleared before the call because the completion may run inside CallDriver and set the event.
  // For the same reason the request is not touched afterwards.
  ClearEvent(ext->TransmitIdleEvent);
  CallDriver(ext->LowerDevice, irp);
}

// Reuses the write's own request, so the write completes only after the empty packet returns. That
// second pass adds no bytes and fails the n > 0 test.
void SendNullPacketSync(ComDeviceExtension* ext, Irp* irp) {
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  next->IoControlCode = IOCTL_LOWER_TRANSMIT;
  next->InputBufferLength = 0;
  next->OutputBufferLength = 0;
  next->File = &ext->OutPipe.File;
  SetCompletionRoutine(irp, WriteCompletionSync, ext, true, true, true);
  ClearEvent(ext->TransmitIdleEvent);
  CallDriver(ext->LowerDevice, irp);
}

NTSTATUS WriteCompletionSync(DeviceObject*, Irp* irp, void* context) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  const std::uintptr_t n = irp->IoStatus.Information;
  ext->TxBytesDone += n;
  if (ext->PortPowerState.load() == 1 && ext->TxAllowNullPacket && n > 0 && ext->TxPacketSize &&
      n % ext->TxPacketSize == 0) {
    SendNullPacketSync(ext, irp);
    return STATUS_MORE_PROCESSING_REQUIRED;
  }
  CancelWriteTimer(ext);
  const std::int32_t old = ext->TransferState.exchange(2);
  // The claimer may still be inside IoCancelIrp with this request, so it must not be completed
  // here.
  if (old == 3) return STATUS_MORE_PROCESSING_REQUIRED;  // the claimer completes it
  NTSTATUS status = irp->IoStatus.Status;
  // An old state of 4 means a claimer cancelled it: a time-out's claim turns into STATUS_TIMEOUT,
  // a stop's stays cancelled. With 1 nobody here claimed it and the status stands.
  if (status == STATUS_CANCELLED && old != 1 && ext->CancelClaim.load() != kClaimedByStop) status = STATUS_TIMEOUT;
  CompleteWrite(ext, irp, status, static_cast<std::uintptr_t>(ext->TxBytesDone), IO_SERIAL_INCREMENT);
  StartNextWriteSync(ext);
  return STATUS_MORE_PROCESSING_REQUIRED;
}

void QueueWriteSync(ComDeviceExtension* ext, Irp* irp) {
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  // Tested again under the lock: a stop may have emptied the queue since RefuseWrite, and a write
  // added now would be left behind.
  if (ext->TransmitStopped.load()) {
    ReleaseSpinLock(ext->WriteQueueLock, old);
    CompleteWrite(ext, irp, STATUS_SUCCESS, 0, IO_NO_INCREMENT);
    return;
  }
  SetCancelRoutine(irp, WriteCancelRoutineSync);
  if (irp->Cancel.load() && SetCancelRoutine(irp, nullptr) != nullptr) {
    ReleaseSpinLock(ext->WriteQueueLock, old);
    CompleteWrite(ext, irp, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
    return;
  }
  if (!ext->CurrentWrite && IsListEmpty(&ext->WriteQueue)) {
    if (SetCancelRoutine(irp, nullptr) != nullptr) {
      MakeCurrent(ext, irp);
      // Frees the lock but stays at dispatch level, as SendWriteSync expects; LowerIrql restores
      // the level afterwards.
      ReleaseSpinLockFromDpcLevel(ext->WriteQueueLock);
      SendWriteSync(ext);
      LowerIrql(old);
    } else {
      ReleaseSpinLock(ext->WriteQueueLock, old);
    }
    return;
  }
  InsertTailList(&ext->WriteQueue, &irp->Entry);
  ReleaseSpinLock(ext->WriteQueueLock, old);
}

}  // namespace

NTSTATUS StartWriteSync(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  NTSTATUS result;
  if (RefuseWrite(ext, irp, &result)) return result;
  // Marked first because the write may complete before QueueWriteSync returns; the result is
  // therefore STATUS_PENDING even then.
  MarkPending(irp);
  QueueWriteSync(ext, irp);
  return STATUS_PENDING;
}

void StartNextWriteSync(ComDeviceExtension* ext) {
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  ext->CurrentWrite = nullptr;
  while (ListEntry* e = RemoveHeadList(&ext->WriteQueue)) {
    Irp* next = IrpFromEntry(e);
    if (SetCancelRoutine(next, nullptr) == nullptr) continue;  // left to its cancel routine
    MakeCurrent(ext, next);
    ReleaseSpinLockFromDpcLevel(ext->WriteQueueLock);
    SendWriteSync(ext);
    LowerIrql(old);
    return;
  }
  ReleaseSpinLock(ext->WriteQueueLock, old);
  RaiseCommEvents(ext->Self, SERIAL_EV_TXEMPTY);
  CompleteWaitOnMask(ext->Self);
  // Set only when the queue has run empty; StopTransmit waits for this.
  SetEvent(ext->TransmitIdleEvent);
}

void WriteTimeoutDpcSync(Dpc*, void* context, void*, void*) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  Irp* current = ext->CurrentWrite;
  // Stale if another write has become current or the timer has been set again since this DPC was
  // queued.
  const bool stale = ext->WriteTimerGeneration != ext->WriteGeneration || TimerIsSet(ext->WriteTimer);
  ReleaseSpinLock(ext->WriteQueueLock, old);
  if (stale || !current) return;
  std::int32_t unclaimed = 0;
  if (!ext->CancelClaim.compare_exchange_strong(unclaimed, kClaimedByTimeout)) return;
  // Any state but 1 means the transfer has already returned, and its completion finishes the
  // write.
  if (ext->TransferState.exchange(3) != 1) return;
  IoCancelIrp(current);
  // While the state is 3 the completion leaves the request alone, which keeps it valid during
  // IoCancelIrp. If it returned meanwhile, the write is completed here; if not, the completion
  // does it later.
  if (ext->TransferState.exchange(4) == 2) {
    CompleteWrite(ext, current, STATUS_TIMEOUT, static_cast<std::uintptr_t>(ext->TxBytesDone), IO_SERIAL_INCREMENT);
    StartNextWriteSync(ext);
  }
}
