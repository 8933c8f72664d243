// Shared part of the two transmit engines: write arrival, the write total
// time-out, stopping and resuming the transmit side.
#include "vcom/transmit.h"

#include <algorithm>
#include <atomic>

using namespace sq5::wdm;
using sq5::vcom::Complete;
using sq5::vcom::Ext;
using sq5::vcom::IsGone;

namespace sq5::vcom {

// Keeps the count of bytes still to send and holds the steps both engines use around a write.
// RefuseWrite adds a write's length to AmountInOutQueue when it lets the write in, and
// CompleteWrite takes it off again, so a write that was let in has to end through CompleteWrite.
// StopTransmit turns new writes away, cancels the old ones and waits for TransmitIdleEvent;
// ResumeTransmit opens the port again.
void AddOutQueue(ComDeviceExtension* ext, std::int64_t delta) {
  std::atomic_ref<std::uint32_t> amount(ext->CommStatus.AmountInOutQueue);
  if (delta >= 0) {
    amount.fetch_add(static_cast<std::uint32_t>(delta));
  } else {
    amount.fetch_sub(static_cast<std::uint32_t>(-delta));
  }
}

std::uint32_t WriteLength(Irp* irp) { return CurrentStack(irp)->Length; }

void CompleteWrite(ComDeviceExtension* ext, Irp* irp, NTSTATUS status, std::uintptr_t count,
                   std::int8_t boost) {
  // The whole length comes off whatever was sent: a 100-byte write that timed out after 40 bytes
  // lowers the amount by 100. It is read before Complete, which gives the request away.
  AddOutQueue(ext, -static_cast<std::int64_t>(WriteLength(irp)));
  Complete(irp, status, count, boost);
}

void ArmWriteTimer(ComDeviceExtension* ext) {
  Irp* write = ext->CurrentWrite;
  if (!write) return;
  const SERIAL_TIMEOUTS& t = ext->Timeouts;
  // In milliseconds: a multiplier of 2, 100 bytes and a constant of 500 give 700. The 64-bit
  // product cannot overflow; a total of 0 means no time-out.
  std::uint64_t total = std::uint64_t(t.WriteTotalTimeoutMultiplier) * WriteLength(write) +
                        t.WriteTotalTimeoutConstant;
  if (total == 0) return;
  total = std::min<std::uint64_t>(total, INT64_MAX / 10000);
  // Lets the time-out DPC tell this write's expiry from a late one of an earlier write.
  ext->WriteTimerGeneration = ext->WriteGeneration;
  SetTimer(ext->WriteTimer, RelativeMs(static_cast<std::int64_t>(total)), &ext->WriteTimerDpc);
}

void CancelWriteTimer(ComDeviceExtension* ext) {
  CancelTimer(ext->WriteTimer);
  RemoveQueuedDpc(ext->WriteTimerDpc);
}

// Common checks of a write's arrival; true when the write was completed.
bool RefuseWrite(ComDeviceExtension* ext, Irp* irp, NTSTATUS* result) {
  if (IsGone(ext)) {
    Complete(irp, STATUS_DELETE_PENDING, 0, IO_NO_INCREMENT);
    *result = STATUS_DELETE_PENDING;
    return true;
  }
  if (ext->TransmitStopped.load() || WriteLength(irp) == 0 || !irp->SystemBuffer) {
    // Ended with Complete, not CompleteWrite, since its length has not been counted yet.
    Complete(irp, STATUS_SUCCESS, 0, IO_NO_INCREMENT);
    *result = STATUS_SUCCESS;
    return true;
  }
  AddOutQueue(ext, WriteLength(irp));
  irp->IoStatus.Information = 0;
  return false;
}

}  // namespace sq5::vcom

using namespace sq5::vcom;

namespace {

void InitWriteEngine(ComDeviceExtension* ext, DpcRoutine timeout) {
  InitTimer(ext->WriteTimer);
  InitDpc(ext->WriteTimerDpc, timeout, ext);
  InitSpinLock(ext->WriteQueueLock, kWriteQueueLockRank, "WriteQueueLock");
  InitializeListHead(&ext->WriteQueue);
  ext->CurrentWrite = nullptr;
  ext->TxBytesDone = 0;
  ext->TxSource = nullptr;
  ext->TransferState = 0;
  ext->CancelClaim = 0;
  ext->TransferBusy = 0;
  ext->TxStaged = 0;
  ext->TransmitStopped = 1;
  // Starts signalled because no transfer is out, so a stop before the first write does not hang.
  InitEvent(ext->TransmitIdleEvent, NotificationEvent, true);
}

}  // namespace

void InitWriteEngineSync(ComDeviceExtension* ext) { InitWriteEngine(ext, WriteTimeoutDpcSync); }
void InitWriteEngineAsync(ComDeviceExtension* ext) { InitWriteEngine(ext, WriteTimeoutDpcAsync); }

void CancelAllWrites(ComDeviceExtension* ext) {
  ListEntry taken;
  InitializeListHead(&taken);
  KIRQL old = AcquireSpinLock(ext->WriteQueueLock);
  while (ListEntry* e = RemoveHeadList(&ext->WriteQueue)) {
    Irp* write = IrpFromEntry(e);
    // A null return means the write's cancel routine has already started and will complete it.
    if (SetCancelRoutine(write, nullptr) != nullptr) InsertTailList(&taken, e);
  }
  Irp* current = ext->CurrentWrite;
  if (!ext->TxAsync) {
    std::int32_t zero = 0, one = 1;
    if (current && ext->CancelClaim.compare_exchange_strong(zero, kClaimedByStop) &&
        ext->TransferState.compare_exchange_strong(one, 3)) {
      ReleaseSpinLock(ext->WriteQueueLock, old);
      IoCancelIrp(current);
      // Finding 2 means the completion ran during IoCancelIrp and left the request to this side.
      // Otherwise the completion is still to come, finds 4 and finishes the write itself.
      if (ext->TransferState.exchange(4) == 2) {
        CompleteWrite(ext, current, STATUS_CANCELLED, 0, IO_SERIAL_INCREMENT);
        StartNextWriteSync(ext);
      }
    } else {
      ReleaseSpinLock(ext->WriteQueueLock, old);
    }
  } else {
    ReleaseSpinLock(ext->WriteQueueLock, old);
    // Called without the lock, because the cancel routine takes it.
    if (current) IoCancelIrp(current);
  }
  while (ListEntry* e = RemoveHeadList(&taken)) CompleteWrite(ext, IrpFromEntry(e), STATUS_CANCELLED, 0, IO_NO_INCREMENT);
}

void StopTransmit(ComDeviceExtension* ext) {
  ext->TransmitStopped = 1;
  CancelAllWrites(ext);
  AbortPipe(ext->Self, &ext->OutPipe);
  ext->TransmitStopped = 1;
  if (ext->TxAsync) {
    ClearEvent(ext->TransmitIdleEvent);
    CancelTimer(ext->KickTimer);
    RemoveQueuedDpc(ext->KickTimerDpcObject);
    // With no transfer out, BeginTransfer sees TransmitStopped and sets the idle event itself;
    // with one out, its completion does. Either way the wait below ends.
    KickTransmit(ext);
  }
  WaitForObject(&ext->TransmitIdleEvent.header);
  ResetPipe(ext->Self, &ext->OutPipe);
}

void ResumeTransmit(ComDeviceExtension* ext) { ext->TransmitStopped = 0; }
