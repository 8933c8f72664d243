// Buffered transmit engine: writes complete once their bytes are in the
// transmit ring; the ring drains through the staging buffer, one transfer
// at a time.
#include "vcom/transmit.h"

#include <atomic>
#include <cstring>

using namespace sq5::wdm;
using namespace sq5::vcom;

namespace {

// Copies writes into TransmitRing and completes each once its last byte is in the ring, not once
// it is sent. A write that does not fit stays as CurrentWrite, with TxSource and TxBytesDone
// marking where to go on, and later ones wait in WriteQueue; WriteQueueLock guards these.
// KickTransmit moves ring bytes to the staging buffer and sends them, and TransmitCompletionAsync
// feeds the current write and decides on the next transfer. TransferBusy lets one transfer out at
// a time, and its holder owns the staging buffer.
NTSTATUS TransmitCompletionAsync(DeviceObject*, Irp* irp, void* context);

void WriteCancelRoutineAsync(DeviceObject* device, Irp* irp) {
  ReleaseCancelSpinLock(irp->CancelIrql);
  ComDeviceExtension* ext = Ext(device);
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  RemoveEntryList(&irp->Entry);
  // A cancelled current write makes room for the next one, which has to be started here; a queued
  // one just leaves the list. Bytes already copied stay in the ring, though the count reported is
  // 0.
  if (irp == ext->CurrentWrite) {
    CancelWriteTimer(ext);
    ext->CurrentWrite = nullptr;
    ext->TxSource = nullptr;
    ext->TxBytesDone = 0;
    ReleaseSpinLock(ext->WriteQueueLock, old);
    CompleteWrite(ext, irp, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
    StartNextWriteAsync(ext);
    return;
  }
  ReleaseSpinLock(ext->WriteQueueLock, old);
  CompleteWrite(ext, irp, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
}

// Raised when no write is waiting to enter the ring; the ring itself may still hold bytes.
void RaiseTxEmpty(ComDeviceExtension* ext) {
  RaiseCommEvents(ext->Self, SERIAL_EV_TXEMPTY);
  CompleteWaitOnMask(ext->Self);
}

// Steps common to a data transfer and a zero-length one; returns a request
// ready to be filled, or nullptr with `status` set.
Irp* BeginTransfer(ComDeviceExtension* ext, NTSTATUS* status) {
  // A transfer already out is no error: its completion looks at the ring again. A caller that gets
  // a request holds TransferBusy and must either send the request or free it and clear the flag.
  if (ext->TransferBusy.exchange(1) == 1) {
    *status = STATUS_SUCCESS;
    return nullptr;
  }
  if (IsGone(ext)) {
    SetEvent(ext->TransmitIdleEvent);
    ext->TransferBusy = 0;
    *status = STATUS_DELETE_PENDING;
    return nullptr;
  }
  if (ext->TransmitStopped.load()) {
    SetEvent(ext->TransmitIdleEvent);
    ext->TransferBusy = 0;
    *status = STATUS_UNSUCCESSFUL;
    return nullptr;
  }
  Irp* irp = AllocateIrp(ext->Self->StackSize);
  if (!irp) {
    // Nothing was taken from the ring yet: try again a little later.
    ext->TransferBusy = 0;
    SetTimer(ext->KickTimer, ext->KickPeriod, &ext->KickTimerDpcObject);
    *status = STATUS_INSUFFICIENT_RESOURCES;
  }
  return irp;
}

void SendTransfer(ComDeviceExtension* ext, Irp* irp, std::uint32_t length) {
  irp->SystemBuffer = length ? ext->TransmitStaging : nullptr;
  // The completion reads the length back from here; 0 marks an empty packet, which has no staged
  // bytes to account for.
  irp->DriverContext[0] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(length));
  // A request allocated here has no current stack location until this call, and the lines below
  // fill one in to copy down.
  SetNextStackLocation(irp);
  StackLocation* own = CurrentStack(irp);
  own->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  own->IoControlCode = IOCTL_LOWER_TRANSMIT;
  own->InputBufferLength = length;
  own->OutputBufferLength = 0;
  own->Device = ext->Self;
  CopyCurrentStackToNext(irp);
  NextStack(irp)->File = &ext->OutPipe.File;
  // Asked for on success, error and cancel alike, since the completion alone frees the request and
  // clears TransferBusy.
  SetCompletionRoutine(irp, TransmitCompletionAsync, ext, true, true, true);
  CallDriver(ext->LowerDevice, irp);
}

NTSTATUS SendNullPacketAsync(ComDeviceExtension* ext) {
  NTSTATUS status;
  Irp* irp = BeginTransfer(ext, &status);
  if (!irp) return status;
  ClearEvent(ext->TransmitIdleEvent);
  SendTransfer(ext, irp, 0);
  return STATUS_SUCCESS;
}

// Drops the bytes the lower driver took from the front of the staging
// buffer; what it did not take stays for the next transfer.
void AcceptStaged(ComDeviceExtension* ext, std::size_t accepted) {
  if (accepted >= ext->TxStaged) {
    ext->TxStaged = 0;
    return;
  }
  // With 100 bytes staged and 60 accepted, the last 40 move to the front. The ranges can overlap,
  // hence memmove.
  std::memmove(ext->TransmitStaging, ext->TransmitStaging + accepted, ext->TxStaged - accepted);
  ext->TxStaged -= accepted;
}

// Moves more of the current write into the ring; completes it when all of
// it is there.
void FeedCurrentWrite(ComDeviceExtension* ext) {
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  Irp* write = ext->CurrentWrite;
  // A write being cancelled gets no more bytes into the ring; its cancel routine takes it away.
  if (write && !write->Cancel.load()) {
    const std::uint32_t length = WriteLength(write);
    const std::size_t put = RingPut(&ext->TransmitRing, ext->TxSource, length - ext->TxBytesDone);
    ext->TxSource += put;
    ext->TxBytesDone += put;
    // If the cancel routine has already started, CurrentWrite stays set, so that routine
    // recognises the write and starts the next one.
    if (ext->TxBytesDone == length && SetCancelRoutine(write, nullptr) != nullptr) {
      ext->CurrentWrite = nullptr;
      ReleaseSpinLock(ext->WriteQueueLock, old);
      CancelWriteTimer(ext);
      CompleteWrite(ext, write, STATUS_SUCCESS, length, IO_SERIAL_INCREMENT);
      StartNextWriteAsync(ext);
      return;
    }
  }
  ReleaseSpinLock(ext->WriteQueueLock, old);
}

NTSTATUS TransmitCompletionAsync(DeviceObject*, Irp* irp, void* context) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  const NTSTATUS status = irp->IoStatus.Status;
  const std::size_t requested = reinterpret_cast<std::uintptr_t>(irp->DriverContext[0]);
  // Capped at the length asked for, so that a larger count from below does not inflate the
  // statistics.
  const std::size_t sent = std::min<std::size_t>(irp->IoStatus.Information, requested);
  std::atomic_ref<std::uint32_t>(ext->PerfStats.TransmittedCount).fetch_add(static_cast<std::uint32_t>(sent));
  if (Mdl* mdl = irp->MdlAddress) {
    if (mdl->Locked) UnlockPages(mdl);
    FreeMdl(mdl);
    irp->MdlAddress = nullptr;
  }
  // Since the request is freed here, both returns give STATUS_MORE_PROCESSING_REQUIRED, which
  // keeps the I/O manager from touching it again.
  FreeIrp(irp);
  // Accepted bytes have left; a transfer that failed keeps its bytes for the
  // next one, so nothing reported as written is lost. A cancelled one (stop,
  // purge) drops them.
  bool retry = false;
  if (requested > 0) {
    if (NT_SUCCESS(status)) {
      AcceptStaged(ext, sent);
    } else if (status == STATUS_CANCELLED || ext->TransmitStopped.load()) {
      ext->TxStaged = 0;
    } else {
      AcceptStaged(ext, sent);
      retry = true;
    }
  }
  // Cleared after the staging buffer is settled, because the next holder may use it at once, and
  // before KickTransmit below, which would otherwise be turned away.
  ext->TransferBusy = 0;
  FeedCurrentWrite(ext);
  CancelTimer(ext->KickTimer);
  if (IsGone(ext) || ext->TransmitStopped.load()) {
    SetEvent(ext->TransmitIdleEvent);
    return STATUS_MORE_PROCESSING_REQUIRED;
  }
  const std::size_t waiting = RingCount(&ext->TransmitRing) + ext->TxStaged;
  if (retry) {
    // A failed transfer is repeated after KickPeriod rather than at once.
    SetTimer(ext->KickTimer, ext->KickPeriod, &ext->KickTimerDpcObject);
  } else if (waiting >= ext->TxKickThreshold && waiting > 0) {
    KickTransmit(ext);
  } else if (waiting > 0) {
    SetTimer(ext->KickTimer, ext->KickPeriod, &ext->KickTimerDpcObject);
  } else if (ext->TxAllowNullPacket && sent > 0 && ext->TxPacketSize && sent % ext->TxPacketSize == 0) {
    SendNullPacketAsync(ext);
  }
  return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS QueueWriteAsync(ComDeviceExtension* ext, Irp* irp) {
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  SetCancelRoutine(irp, WriteCancelRoutineAsync);
  // The routine is set before Cancel is read, so a cancel that came earlier is still noticed. If
  // the routine has already been taken, it is waiting for this lock and will complete the write.
  if (irp->Cancel.load() && SetCancelRoutine(irp, nullptr) != nullptr) {
    ReleaseSpinLock(ext->WriteQueueLock, old);
    CompleteWrite(ext, irp, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
    return STATUS_CANCELLED;
  }
  // A new write may not overtake queued ones or one that is only partly in the ring.
  if (ext->CurrentWrite || !IsListEmpty(&ext->WriteQueue)) {
    // Marked before the lock is released, as the write may be completed right after.
    MarkPending(irp);
    InsertTailList(&ext->WriteQueue, &irp->Entry);
    ReleaseSpinLock(ext->WriteQueueLock, old);
    return STATUS_PENDING;
  }
  const std::uint32_t length = WriteLength(irp);
  const auto* data = static_cast<const std::uint8_t*>(irp->SystemBuffer);
  const std::size_t put = RingPut(&ext->TransmitRing, data, length);
  if (put == length) {
    if (SetCancelRoutine(irp, nullptr) == nullptr) {
      MarkPending(irp);  // its cancel routine completes it
      ReleaseSpinLock(ext->WriteQueueLock, old);
      return STATUS_PENDING;
    }
    ReleaseSpinLock(ext->WriteQueueLock, old);
    CompleteWrite(ext, irp, STATUS_SUCCESS, length, IO_SERIAL_INCREMENT);
    RaiseTxEmpty(ext);
    KickTransmit(ext);
    return STATUS_SUCCESS;
  }
  MarkPending(irp);
  ext->CurrentWrite = irp;
  ++ext->WriteGeneration;
  // If the ring takes 60 of 100 bytes, TxBytesDone is 60 and TxSource points at byte 60;
  // FeedCurrentWrite copies the other 40 as room appears.
  ext->TxBytesDone = put;
  ext->TxSource = data + put;
  // Needs CurrentWrite and the new generation in place, since it reads both.
  ArmWriteTimer(ext);
  ReleaseSpinLock(ext->WriteQueueLock, old);
  KickTransmit(ext);
  return STATUS_PENDING;
}

}  // namespace

NTSTATUS StartWriteAsync(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  NTSTATUS result;
  if (RefuseWrite(ext, irp, &result)) return result;
  return QueueWriteAsync(ext, irp);
}

NTSTATUS KickTransmit(ComDeviceExtension* ext) {
  NTSTATUS status;
  Irp* irp = BeginTransfer(ext, &status);
  if (!irp) return status;
  // Bytes left over from an earlier transfer go out before the ring is read, which keeps them in
  // order.
  if (ext->TxStaged == 0) ext->TxStaged = RingGet(ext->TransmitStaging, &ext->TransmitRing, kTransmitStagingSize);
  if (ext->TxStaged == 0) {
    FreeIrp(irp);
    ext->TransferBusy = 0;
    return STATUS_SUCCESS;
  }
  SendTransfer(ext, irp, static_cast<std::uint32_t>(ext->TxStaged));
  return STATUS_SUCCESS;
}

// Call without WriteQueueLock. With room for 100 bytes and writes of 30, 50 and 40 queued, the
// first two complete and the third becomes current with 20 bytes copied.
void StartNextWriteAsync(ComDeviceExtension* ext) {
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  while (ListEntry* e = RemoveHeadList(&ext->WriteQueue)) {
    Irp* write = IrpFromEntry(e);
    const std::uint32_t length = WriteLength(write);
    const auto* data = static_cast<const std::uint8_t*>(write->SystemBuffer);
    ext->CurrentWrite = write;
    ++ext->WriteGeneration;
    const std::size_t put = RingPut(&ext->TransmitRing, data, length);
    if (put < length) {
      ext->TxBytesDone = put;
      ext->TxSource = data + put;
      ArmWriteTimer(ext);
      ReleaseSpinLock(ext->WriteQueueLock, old);
      return;
    }
    ext->CurrentWrite = nullptr;
    if (SetCancelRoutine(write, nullptr) == nullptr) continue;  // left to its cancel routine
    ReleaseSpinLock(ext->WriteQueueLock, old);
    CompleteWrite(ext, write, STATUS_SUCCESS, put, IO_SERIAL_INCREMENT);
    // The lock was dropped for the completion, so the list may have changed; the loop reads its
    // head afresh.
    old = AcquireSpinLock(ext->WriteQueueLock);
  }
  ReleaseSpinLock(ext->WriteQueueLock, old);
  RaiseTxEmpty(ext);
}

void WriteTimeoutDpcAsync(Dpc*, void* context, void*, void*) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  Irp* write = ext->CurrentWrite;
  const bool stale = ext->WriteTimerGeneration != ext->WriteGeneration || TimerIsSet(ext->WriteTimer);
  // The cancel routine is taken off last, once the write is known to be the one that expired; a
  // stale DPC would otherwise strip it from a live write.
  if (!write || stale || SetCancelRoutine(write, nullptr) == nullptr) {
    ReleaseSpinLock(ext->WriteQueueLock, old);
    return;
  }
  ext->CurrentWrite = nullptr;
  // Counts the bytes copied into the ring. They stay there and are still sent after the time-out.
  const auto done = static_cast<std::uintptr_t>(ext->TxBytesDone);
  ReleaseSpinLock(ext->WriteQueueLock, old);
  CompleteWrite(ext, write, STATUS_TIMEOUT, done, IO_NO_INCREMENT);
  StartNextWriteAsync(ext);
}

// Sends bytes that stayed below the threshold and repeats failed transfers.
void KickTimerDpc(Dpc*, void* context, void*, void*) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  if (!IsGone(ext)) KickTransmit(ext);
}
