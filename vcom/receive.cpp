// Receive loop on the in pipe and application reads under the serial
// time-out rules.
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

using namespace sq5::wdm;
using sq5::vcom::Complete;
using sq5::vcom::Ext;
using sq5::vcom::IsGone;
using sq5::vcom::RingCount;
using sq5::vcom::RingSize;

namespace {

// As a read interval this value selects a read mode rather than a duration, so FillStepLocked
// starts no interval timer for it.
constexpr std::uint32_t kMaxUlong = 0xFFFFFFFFu;
constexpr std::int64_t kRetryAfterErrorMs = 100;

// The timer goes first, so that it cannot expire and queue the DPC again after the removal. A DPC
// that is already running is not stopped by this, which is why EndReadByTimeout checks generations
// under the cancel spin lock.
void StopTimer(Timer& timer, Dpc& dpc) {
  CancelTimer(timer);
  RemoveQueuedDpc(dpc);
}

// Length times multiplier can reach about 1.8e19 ms. The cap, about 9.2e14 ms, is the largest
// count that still fits a signed 64-bit value once it is multiplied by 10000, the number of 100 ns
// units in a millisecond.
std::int64_t ClampMs(std::uint64_t ms) {
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX / 10000);
  return static_cast<std::int64_t>(std::min(ms, kMax));
}

std::uint32_t ReadLength(Irp* irp) { return CurrentStack(irp)->Length; }

// Under the cancel spin lock: the next queued read becomes current with its
// total timer armed, or there is none and both timers stop.
void StartNextReadLocked(ComDeviceExtension* ext) {
  Irp* next = RemoveDeviceQueue(ext->ReadQueue);
  ext->CurrentRead = next;
  if (next) {
    // The new number must be in place before ArmReadTotalTimer copies it. If the new read needs no
    // total timer, one still running for the previous read carries the old number and ends
    // nothing.
    ++ext->ReadGeneration;
    ArmReadTotalTimer(ext);
    // The interval timer measures the gap between bytes, so it stays off until FillStepLocked
    // moves the first bytes into the new read.
    StopTimer(ext->IntervalTimer, ext->IntervalTimerDpc);
  } else {
    StopTimer(ext->TotalTimer, ext->TotalTimerDpc);
    StopTimer(ext->IntervalTimer, ext->IntervalTimerDpc);
  }
}

// Under the cancel spin lock: moves ring bytes into the current read. Returns
// the read when it is finished (detached, to be completed by the caller).
Irp* FillStepLocked(ComDeviceExtension* ext, NTSTATUS* status) {
  Irp* read = ext->CurrentRead;
  if (!read) return nullptr;
  if (!read->SystemBuffer) {
    // A null result means a cancel has already taken the routine and is waiting for the lock.
    // ReadCancelRoutine then owns the read, so it must stay current and must not be completed
    // here.
    if (SetCancelRoutine(read, nullptr) == nullptr) return nullptr;
    StartNextReadLocked(ext);
    read->IoStatus.Information = 0;
    *status = STATUS_INSUFFICIENT_RESOURCES;
    return read;
  }
  const std::uint32_t length = ReadLength(read);
  auto* buffer = static_cast<std::uint8_t*>(read->SystemBuffer);
  // Information doubles as the fill position across calls. With a length of 10, 4 bytes done and 3
  // in the ring, 3 bytes go to offset 4 and Information becomes 7.
  const std::uintptr_t done = read->IoStatus.Information;
  const std::size_t moved = RingGet(buffer + done, &ext->ReceiveRing, length - done);
  read->IoStatus.Information = done + moved;
  sq5::vcom::ResumeReceiveIfLow(ext);
  const bool full = read->IoStatus.Information == length;
  const std::uint32_t interval = ext->Timeouts.ReadIntervalTimeout;
  // New bytes restart the interval timer, stamped with the current generation. An interval of 0
  // means no interval time-out, and a full read needs none because it finishes below.
  if (moved > 0 && !full && interval != 0 && interval != kMaxUlong) {
    ext->IntervalTimerGeneration = ext->ReadGeneration;
    SetTimer(ext->IntervalTimer, RelativeMs(interval), &ext->IntervalTimerDpc);
  }
  // Mode 1 finishes with whatever was there, even nothing; mode 2 finishes as soon as some bytes
  // moved; the other modes wait for a full buffer or a time-out.
  const bool finished = full || ext->ReadMode == 1 || (ext->ReadMode == 2 && moved > 0);
  if (!finished) return nullptr;
  if (SetCancelRoutine(read, nullptr) == nullptr) return nullptr;  // its cancel completes it
  StartNextReadLocked(ext);
  *status = STATUS_SUCCESS;
  return read;
}

// Under the cancel spin lock (released here): queues a read or makes it
// current. Returns the status for the dispatch routine.
NTSTATUS QueueReadLocked(ComDeviceExtension* ext, Irp* irp, KIRQL cancelIrql);

// Entered with the cancel spin lock held. Cancelling the current read promotes the next one, while
// a read that is still waiting is just taken out of the queue.
void ReadCancelRoutine(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  bool fillNext = false;
  if (irp == ext->CurrentRead) {
    StartNextReadLocked(ext);
    // Remembered rather than acted on here, because FillCurrentRead takes the cancel spin lock
    // itself and must run after the release.
    fillNext = ext->CurrentRead != nullptr;
  } else {
    RemoveEntryDeviceQueue(ext->ReadQueue, irp);
  }
  ReleaseCancelSpinLock(irp->CancelIrql);
  // The bytes already moved into the read stay reported with it, so the
  // caller does not lose them.
  Complete(irp, STATUS_CANCELLED, irp->IoStatus.Information, IO_SERIAL_INCREMENT);
  if (fillNext) sq5::vcom::FillCurrentRead(ext);
}

NTSTATUS QueueReadLocked(ComDeviceExtension* ext, Irp* irp, KIRQL cancelIrql) {
  // A cancel that came before the routine was installed would find nothing to call, so it is
  // caught here. Holding the cancel spin lock from this test to SetCancelRoutine leaves no gap
  // between the two.
  if (irp->Cancel.load()) {
    ReleaseCancelSpinLock(cancelIrql);
    Complete(irp, STATUS_CANCELLED, 0, IO_SERIAL_INCREMENT);
    return STATUS_CANCELLED;
  }
  if (IsGone(ext)) {
    ReleaseCancelSpinLock(cancelIrql);
    Complete(irp, STATUS_DELETE_PENDING, 0, IO_NO_INCREMENT);
    return STATUS_DELETE_PENDING;
  }
  // Marked before the lock is released: from then on another thread may complete the read, and the
  // dispatch routine has to return STATUS_PENDING without touching it again.
  MarkPending(irp);
  SetCancelRoutine(irp, ReadCancelRoutine);
  // True means the queue was busy and the read now waits in it. False means the queue was idle: it
  // is now marked busy, the read was not inserted, and it becomes current below.
  if (InsertDeviceQueue(ext->ReadQueue, irp)) {
    ReleaseCancelSpinLock(cancelIrql);
    return STATUS_PENDING;
  }
  ext->CurrentRead = irp;
  ++ext->ReadGeneration;
  ArmReadTotalTimer(ext);
  StopTimer(ext->IntervalTimer, ext->IntervalTimerDpc);
  ReleaseCancelSpinLock(cancelIrql);
  // The ring may already hold bytes, too few to have finished the read in StartRead; they are
  // moved now and, where an interval is set, start its timer.
  sq5::vcom::FillCurrentRead(ext);
  return STATUS_PENDING;
}

// A time-out ended the current read: the next read becomes current and is
// filled at once. Stale time-outs (of an earlier read) end nothing.
void EndReadByTimeout(ComDeviceExtension* ext, bool total) {
  KIRQL irql = AcquireCancelSpinLock();
  Irp* read = ext->CurrentRead;
  const std::uint32_t generation = total ? ext->TotalTimerGeneration : ext->IntervalTimerGeneration;
  // A timer that is set again was restarted after this DPC was queued, for instance because more
  // bytes arrived, so this expiry belongs to an older deadline.
  const bool rearmed = TimerIsSet(total ? ext->TotalTimer : ext->IntervalTimer);
  if (!read || generation != ext->ReadGeneration || rearmed) {
    ReleaseCancelSpinLock(irql);
    return;
  }
  if (SetCancelRoutine(read, nullptr) == nullptr) {
    ReleaseCancelSpinLock(irql);
    return;
  }
  StartNextReadLocked(ext);
  const bool fillNext = ext->CurrentRead != nullptr;
  ReleaseCancelSpinLock(irql);
  // A time-out still reports the bytes moved so far: a read of 10 that got 7 completes with
  // STATUS_TIMEOUT and 7.
  Complete(read, STATUS_TIMEOUT, read->IoStatus.Information, IO_SERIAL_INCREMENT);
  if (fillNext) sq5::vcom::FillCurrentRead(ext);
}

// With a converter the receive is requested from the worker, which schedules it; otherwise it goes
// to the pipe directly.
void SendNextReceive(ComDeviceExtension* ext) {
  if (ext->UsbComConverter) {
    PostWorkerRequest(ext, sq5::vcom::kWantReceive);
  } else {
    IssueReceive(ext);
  }
}

void SetRxPoll(ComDeviceExtension* ext, std::int64_t ms) {
  SetTimer(ext->RxPollTimer, RelativeMs(ms), &ext->RxPollDpc);
}

// The loop ends; a later read request or kick may start it again.
void EndReceiveLoop(ComDeviceExtension* ext) {
  // Set before the event, so that whoever the event wakes already finds the loop idle.
  ext->RxIdle = 1;
  SetEvent(ext->RxStoppedEvent);
}

// Takes one receive back and decides how the loop goes on: at once, through the poll timer, or not
// at all. The request is freed here, hence STATUS_MORE_PROCESSING_REQUIRED on each path, which
// keeps the I/O manager from touching it again.
NTSTATUS ReceiveCompletion(DeviceObject*, Irp* irp, void* context) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  // Status and count are copied out first because FreePipeRead gives the request back.
  const NTSTATUS status = irp->IoStatus.Status;
  const std::size_t count = irp->IoStatus.Information;
  sq5::vcom::FreePipeRead(irp);
  std::atomic_ref<std::uint32_t>(ext->PerfStats.ReceivedCount).fetch_add(static_cast<std::uint32_t>(count));
  // With a converter the scheduler hears of the return in one post, made
  // before anything can let a stop go on, and nothing of the scheduler is
  // touched after it.
  const bool converter = ext->UsbComConverter != 0;
  auto tellScheduler = [&](bool wantNext) {
    if (!converter) return;
    PostWorkerRequests(ext, (1u << sq5::vcom::kReceiveBack) | (wantNext ? 1u << sq5::vcom::kWantReceive : 0));
  };
  if (ext->RxIdle.load()) {
    tellScheduler(false);
    SetEvent(ext->RxStoppedEvent);
    return STATUS_MORE_PROCESSING_REQUIRED;
  }
  // A cancelled receive is not treated as an error: bytes it brought are handled like others, and
  // without bytes it takes the empty branch below.
  if (!NT_SUCCESS(status) && status != STATUS_CANCELLED) {
    tellScheduler(false);
    // A failed receive does not end reception while the port is open: the
    // loop tries again a little later, unless the device went away.
    if (IsGone(ext) || ext->RxStopRequested.load()) {
      EndReceiveLoop(ext);
    } else {
      SetRxPoll(ext, kRetryAfterErrorMs);
    }
    return STATUS_MORE_PROCESSING_REQUIRED;
  }
  if (count == 0) {
    tellScheduler(false);
    // An empty receive goes on through the poll DPC, due at once when no poll period is set and
    // otherwise after 10 ms.
    SetRxPoll(ext, ext->RxPollPeriod == 0 ? 0 : 10);
    return STATUS_MORE_PROCESSING_REQUIRED;
  }
  RaiseCommEvents(ext->Self, SERIAL_EV_RXCHAR);
  // RxChunkLength stays fixed for this chunk while RxHeld falls as bytes reach the ring; their
  // difference is the offset of the first byte still waiting.
  ext->RxChunkLength = count;
  ext->RxHeld = count;
  // The flag is false because SERIAL_EV_RXCHAR was already raised above for this chunk.
  if (ext->RxAllowed.load()) sq5::vcom::StoreHeldBytes(ext, false);
  sq5::vcom::FillCurrentRead(ext);
  CompleteWaitOnMask(ext->Self);
  // The next receive writes into the same RxBuffer, so it may go out only when no held bytes are
  // left there. Otherwise the poll DPC retries after the poll period, or after 5 ms if that is 0.
  const bool atOnce = ext->RxPollPeriod == 0 && ext->RxHeld == 0 && ext->RxAllowed.load();
  if (!atOnce) SetRxPoll(ext, ext->RxPollPeriod == 0 ? 5 : ext->RxPollPeriod);
  if (converter) {
    tellScheduler(atOnce);
  } else if (atOnce) {
    IssueReceive(ext);
  }
  return STATUS_MORE_PROCESSING_REQUIRED;
}

}  // namespace

namespace sq5::vcom {

// Reopens reception once the ring has drained to XonLimit: with a limit of 100 it stays shut at
// 101 bytes and opens at 100. It just sets the flag; the poll DPC sends the next receive.
void ResumeReceiveIfLow(ComDeviceExtension* ext) {
  if (ext->RxAllowed.load()) return;
  if (RingCount(&ext->ReceiveRing) <= static_cast<std::size_t>(std::max(ext->HandFlow.XonLimit, 0)))
    ext->RxAllowed = 1;
}

void StoreHeldBytes(ComDeviceExtension* ext, bool raiseRxChar) {
  if (ext->RxHeld == 0 || !ext->RxBuffer) return;
  // If a chunk of 64 finds room for 40, RxHeld drops to 24 and the next call continues at offset
  // 40.
  const std::size_t offset = ext->RxChunkLength - ext->RxHeld;
  const std::uint8_t* from = ext->RxBuffer + offset;
  const std::size_t stored = RingPut(&ext->ReceiveRing, from, ext->RxHeld);
  ext->RxHeld -= stored;
  const std::size_t size = RingSize(&ext->ReceiveRing);
  const std::size_t count = RingCount(&ext->ReceiveRing);
  // Tested before the early return, so a ring that took nothing still shuts reception. With a size
  // of 4096 and an XoffLimit of 512 that happens from 3584 bytes on.
  if (size - count <= static_cast<std::size_t>(std::max(ext->HandFlow.XoffLimit, 0))) ext->RxAllowed = 0;
  if (stored == 0) return;
  std::uint32_t events = raiseRxChar ? SERIAL_EV_RXCHAR : 0;
  // Integer percent: in a ring of 4096, 3277 bytes give 80 and raise the event, 3276 give 79 and
  // do not.
  if (size != 0 && count * 100 / size >= 80) events |= SERIAL_EV_RX80FULL;
  // The search covers just the bytes stored now; an event character among the held rest is found
  // when that part is stored.
  if (std::memchr(from, ext->Chars.EventChar, stored)) events |= SERIAL_EV_RXFLAG;
  if (events) RaiseCommEvents(ext->Self, events);
}

// Finishes one read per round and completes it outside the lock. With 10 bytes in the ring and two
// waiting reads of 4, both complete and 2 bytes stay. It must be called without the cancel spin
// lock.
void FillCurrentRead(ComDeviceExtension* ext) {
  for (;;) {
    KIRQL irql = AcquireCancelSpinLock();
    NTSTATUS status = STATUS_SUCCESS;
    Irp* done = FillStepLocked(ext, &status);
    const bool another = done && ext->CurrentRead != nullptr;
    ReleaseCancelSpinLock(irql);
    if (!done) return;
    Complete(done, status, done->IoStatus.Information, IO_SERIAL_INCREMENT);
    if (!another) return;
  }
}

}  // namespace sq5::vcom

NTSTATUS ReadWriteDispatch(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (IsGone(ext)) {
    Complete(irp, STATUS_DELETE_PENDING, 0, IO_NO_INCREMENT);
    return STATUS_DELETE_PENDING;
  }
  if (CurrentStack(irp)->MajorFunction == IRP_MJ_READ) return StartRead(device, irp);
  return ext->TxAsync ? StartWriteAsync(device, irp) : StartWriteSync(device, irp);
}

NTSTATUS StartRead(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  // The result is not used: even if reception cannot start, the read can be served from the ring
  // or wait for its time-out.
  KickReceive(ext);
  const std::uint32_t length = ReadLength(irp);
  if (!irp->SystemBuffer || length == 0) {
    Complete(irp, STATUS_SUCCESS, 0, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
  }
  irp->IoStatus.Information = 0;
  KIRQL irql = AcquireCancelSpinLock();
  // While a read is current, a later one must queue even if the ring holds enough, or it would
  // take bytes ahead of its turn.
  if (ext->CurrentRead) return QueueReadLocked(ext, irp, irql);
  const std::size_t held = RingCount(&ext->ReceiveRing);
  // Same finishing rules as FillStepLocked. In mode 0 a read of 8 with 5 bytes held goes on to
  // wait; with 8 held it completes here without becoming pending.
  if (held >= length || ext->ReadMode == 1 || (ext->ReadMode == 2 && held > 0)) {
    const std::size_t n = RingGet(static_cast<std::uint8_t*>(irp->SystemBuffer), &ext->ReceiveRing, length);
    sq5::vcom::ResumeReceiveIfLow(ext);
    StopTimer(ext->TotalTimer, ext->TotalTimerDpc);
    StopTimer(ext->IntervalTimer, ext->IntervalTimerDpc);
    ReleaseCancelSpinLock(irql);
    Complete(irp, STATUS_SUCCESS, n, IO_SERIAL_INCREMENT);
    return STATUS_SUCCESS;
  }
  return QueueReadLocked(ext, irp, irql);
}

// Called with the cancel spin lock held. A constant of 50, a multiplier of 2 and a read of 100
// bytes give 250 ms; a total of 0 means no total time-out.
void ArmReadTotalTimer(ComDeviceExtension* ext) {
  if (ext->ReadMode == -1 || !ext->CurrentRead) return;
  const SERIAL_TIMEOUTS& t = ext->Timeouts;
  std::uint64_t ms = t.ReadTotalTimeoutConstant;
  // In mode 2 the multiplier is the all-ones marker and not a factor, so the constant alone
  // counts.
  if (ext->ReadMode != 2)
    ms += std::uint64_t(ReadLength(ext->CurrentRead)) * t.ReadTotalTimeoutMultiplier;
  if (ms == 0) return;
  ext->TotalTimerGeneration = ext->ReadGeneration;
  SetTimer(ext->TotalTimer, RelativeMs(ClampMs(ms)), &ext->TotalTimerDpc);
}

void ReadTotalTimeoutDpc(Dpc*, void* context, void*, void*) {
  EndReadByTimeout(Ext(static_cast<DeviceObject*>(context)), true);
}

void ReadIntervalTimeoutDpc(Dpc*, void* context, void*, void*) {
  EndReadByTimeout(Ext(static_cast<DeviceObject*>(context)), false);
}

void CancelAllReads(ComDeviceExtension* ext) {
  StopTimer(ext->IntervalTimer, ext->IntervalTimerDpc);
  std::vector<Irp*> reads;
  KIRQL irql = AcquireCancelSpinLock();
  if (Irp* current = ext->CurrentRead) {
    // If a cancel already owns the current read, CurrentRead is left set, so that
    // ReadCancelRoutine recognises it and moves the queue on.
    if (SetCancelRoutine(current, nullptr) != nullptr) {
      reads.push_back(current);
      ext->CurrentRead = nullptr;
    }
  }
  while (Irp* queued = RemoveDeviceQueue(ext->ReadQueue)) {
    if (SetCancelRoutine(queued, nullptr) != nullptr) reads.push_back(queued);
  }
  // With no current read the queue must not stay busy, or the next read would be queued with
  // nothing to make it current.
  if (!ext->CurrentRead) ext->ReadQueue.Busy = false;
  ReleaseCancelSpinLock(irql);
  StopTimer(ext->TotalTimer, ext->TotalTimerDpc);
  for (Irp* read : reads) Complete(read, STATUS_CANCELLED, read->IoStatus.Information, IO_SERIAL_INCREMENT);
}

NTSTATUS KickReceive(ComDeviceExtension* ext) {
  if (ext->RxStopRequested.load() || !ext->RxIdle.load()) return STATUS_SUCCESS;
  if (!ext->RxBuffer) return STATUS_UNSUCCESSFUL;
  if (ext->PortPowerState.load() == 2) return STATUS_POWER_STATE_INVALID;
  std::uint8_t idle = 1;
  // Several threads may get this far together; the one that changes RxIdle from 1 to 0 starts the
  // loop, so two receives never share RxBuffer through a double start.
  if (!ext->RxIdle.compare_exchange_strong(idle, 0)) return STATUS_SUCCESS;
  ClearEvent(ext->RxStoppedEvent);
  if (ext->UsbComConverter) return PostWorkerRequest(ext, sq5::vcom::kWantReceive);
  return IssueReceive(ext);
}

NTSTATUS IssueReceive(ComDeviceExtension* ext) {
  if (ext->RxIdle.load() || ext->RxStopRequested.load()) {
    EndReceiveLoop(ext);
    return STATUS_CANCELLED;
  }
  if (IsGone(ext)) {
    SetEvent(ext->RxStoppedEvent);
    return STATUS_DELETE_PENDING;
  }
  const NTSTATUS status = SendPipeRead(ext, ext->RxBuffer, ext->RxReqSize, &ext->InPipe, ReceiveCompletion);
  if (status == STATUS_INSUFFICIENT_RESOURCES || status == STATUS_INVALID_PARAMETER) {
    if (ext->UsbComConverter) {
      SetEvent(ext->RxStoppedEvent);
    } else {
      EndReceiveLoop(ext);
    }
  }
  return status;
}

// Held bytes are stored first and reads filled next, since filling drains the ring and may reopen
// reception. The next receive goes out only after that, when RxBuffer is free; otherwise the DPC
// runs again in 10 ms.
void ReceivePollDpc(Dpc*, void* context, void*, void*) {
  ComDeviceExtension* ext = Ext(static_cast<DeviceObject*>(context));
  if (ext->RxIdle.load() || IsGone(ext)) {
    SetEvent(ext->RxStoppedEvent);
    return;
  }
  if (!ext->RxAllowed.load()) sq5::vcom::ResumeReceiveIfLow(ext);
  if (ext->RxAllowed.load() && ext->RxHeld > 0) sq5::vcom::StoreHeldBytes(ext, true);
  sq5::vcom::FillCurrentRead(ext);
  CompleteWaitOnMask(ext->Self);
  if (ext->RxHeld == 0 && ext->RxAllowed.load()) {
    SendNextReceive(ext);
  } else {
    SetRxPoll(ext, 10);
  }
}

NTSTATUS StopReceive(ComDeviceExtension* ext) {
  // If the loop was already idle there is nothing to wait for, and the pipe is left alone.
  if (ext->RxIdle.exchange(1) == 1) return STATUS_SUCCESS;
  DeviceObject* self = ext->Self;
  AbortPipe(self, &ext->InPipe);
  if (ext->UsbComConverter && ext->Worker.load()) {
    DispatcherHeader* objects[2] = {&ext->RxStoppedEvent.header, &ext->WorkerRxIdleEvent.header};
    WaitForAny(objects, 2);
  } else {
    // A receive may reach the pipe just after an abort, so the abort is repeated every 10 ms until
    // the loop reports that it stopped.
    while (WaitForObject(&ext->RxStoppedEvent.header, RelativeMs(10)) == STATUS_TIMEOUT)
      AbortPipe(self, &ext->InPipe);
  }
  StopTimer(ext->RxPollTimer, ext->RxPollDpc);
  ResetPipe(self, &ext->InPipe);
  return STATUS_SUCCESS;
}
