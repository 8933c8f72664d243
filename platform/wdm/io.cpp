/*
 * Carries request packets down a stack of devices and back up. CallDriver lowers CurrentLocation
 * by one and runs the dispatch routine of the device it is given; CompleteRequest raises it again
 * slot by slot, running the completion routines until one keeps the request. Cancelling meets this
 * path in CancelSlot, which must be empty before a request is completed or freed. Device queues
 * hold requests that wait their turn, and remove locks let a teardown wait for outstanding
 * references. Broken calling rules are reported through Violation.
 */
#include "platform/wdm/io.h"
#include "platform/wdm/kernel_internal.h"

#include <cstddef>
#include <new>

namespace sq5::wdm {

// ---- lists ----------------------------------------------------------------
void InitializeListHead(ListEntry* head) { head->Flink = head->Blink = head; }
bool IsListEmpty(const ListEntry* head) { return head->Flink == head; }

// An empty head points to itself, so the same four writes serve the first entry. head->Blink must
// be overwritten last, because the old tail is reached through it.
void InsertTailList(ListEntry* head, ListEntry* entry) {
  entry->Blink = head->Blink;
  entry->Flink = head;
  head->Blink->Flink = entry;
  head->Blink = entry;
}

ListEntry* RemoveHeadList(ListEntry* head) {
  ListEntry* e = head->Flink;
  if (e == head) return nullptr;
  RemoveEntryList(e);
  return e;
}

void RemoveEntryList(ListEntry* entry) {
  entry->Blink->Flink = entry->Flink;
  entry->Flink->Blink = entry->Blink;
  // Linking the entry to itself makes a second removal harmless: it then rewrites only its own
  // pointers.
  entry->Flink = entry->Blink = entry;
}

// Steps back from the embedded Entry to the request around it, so the pointer must be to an Entry,
// not a QueueEntry or a list head.
Irp* IrpFromEntry(ListEntry* entry) {
  return reinterpret_cast<Irp*>(reinterpret_cast<char*>(entry) - offsetof(Irp, Entry));
}

static Irp* IrpFromQueueEntry(ListEntry* entry) {
  return reinterpret_cast<Irp*>(reinterpret_cast<char*>(entry) - offsetof(Irp, QueueEntry));
}

// ---- buffer descriptions --------------------------------------------------
Mdl* AllocateMdl(void* address, std::uint32_t length) {
  // A fault taken here looks to the caller just like an exhausted pool: nullptr.
  if (TakeFault("mdl", nullptr)) return nullptr;
  void* p = AllocatePool(NonPagedPool, sizeof(Mdl), PoolTag("Mdl "));
  if (!p) return nullptr;
  Mdl* mdl = new (p) Mdl;
  mdl->Address = address;
  mdl->Length = length;
  return mdl;
}

void BuildMdlForNonPagedPool(Mdl* mdl) { mdl->Locked = true; }
void UnlockPages(Mdl* mdl) {
  if (!mdl->Locked) Violation("unlock of a buffer description that is not locked");
  mdl->Locked = false;
}
void FreeMdl(Mdl* mdl) {
  if (mdl->Locked) Violation("buffer description freed while locked");
  FreePool(mdl, PoolTag("Mdl "));
}

// ---- requests -------------------------------------------------------------
Irp* AllocateIrp(std::int8_t stackSize) {
  if (stackSize <= 0 || stackSize > kMaxStackLocations) {
    Violation("request with an impossible stack size");
    return nullptr;
  }
  if (TakeFault("irp", nullptr)) return nullptr;
  void* p = AllocatePool(NonPagedPool, sizeof(Irp), PoolTag("Irp "));
  if (!p) return nullptr;
  Irp* irp = new (p) Irp;
  irp->StackCount = stackSize;
  // One past the last slot: no device owns a location yet, so CurrentStack gives nullptr. With a
  // stack size of 2, NextStack is slot 1 and the first CallDriver moves there.
  irp->CurrentLocation = stackSize;
  InitializeListHead(&irp->Entry);
  InitializeListHead(&irp->QueueEntry);
  return irp;
}

void FreeIrp(Irp* irp) {
  if (irp->CancelSlot.load() != nullptr) Violation("request freed with a cancel routine set");
  irp->~Irp();
  FreePool(irp, PoolTag("Irp "));
}

// Rebuilds the request in place. Buffers, stack slots, cancel state and the completion notice all
// return to their defaults, so the caller must set them again and keep its own pointer to a buffer
// description it still has to free.
void ReuseIrp(Irp* irp, NTSTATUS status) {
  std::int8_t n = irp->StackCount;
  irp->~Irp();
  new (irp) Irp;
  irp->StackCount = n;
  irp->CurrentLocation = n;
  irp->IoStatus.Status = status;
  InitializeListHead(&irp->Entry);
  InitializeListHead(&irp->QueueEntry);
}

StackLocation* CurrentStack(Irp* irp) {
  if (irp->CurrentLocation < 0 || irp->CurrentLocation >= irp->StackCount) return nullptr;
  return &irp->Stack[irp->CurrentLocation];
}

StackLocation* NextStack(Irp* irp) {
  int i = irp->CurrentLocation - 1;
  if (i < 0 || i >= irp->StackCount) {
    Violation("no next stack location");
    // Callers write through the result unchecked, so they get a valid slot even after the
    // violation.
    return &irp->Stack[0];
  }
  return &irp->Stack[i];
}

// Cancels out the decrement in CallDriver, so the next device receives this same slot, including
// the completion routine set by the driver above.
void SkipCurrentStack(Irp* irp) { ++irp->CurrentLocation; }

void CopyCurrentStackToNext(Irp* irp) {
  StackLocation* cur = CurrentStack(irp);
  StackLocation* next = NextStack(irp);
  if (!cur) return;
  *next = *cur;
  // The copied routine belongs to the driver above. Left in the lower slot, it would run once for
  // each of the two slots.
  next->Completion = nullptr;
  next->Context = nullptr;
  next->Control = 0;
}

// Gives the sender a slot of its own, which uses up one of StackCount.
void SetNextStackLocation(Irp* irp) { --irp->CurrentLocation; }

// The routine is stored in the slot of the device below, and CompleteRequest finds it when that
// slot is finished. Must therefore follow CopyCurrentStackToNext, which clears it.
void SetCompletionRoutine(Irp* irp, CompletionRoutine routine, void* context, bool onSuccess,
                          bool onError, bool onCancel) {
  StackLocation* next = NextStack(irp);
  next->Completion = routine;
  next->Context = context;
  next->Control = static_cast<std::uint8_t>((next->Control & SL_PENDING_RETURNED) |
                                            (onSuccess ? SL_INVOKE_ON_SUCCESS : 0) |
                                            (onError ? SL_INVOKE_ON_ERROR : 0) |
                                            (onCancel ? SL_INVOKE_ON_CANCEL : 0));
}

void MarkPending(Irp* irp) {
  if (StackLocation* cur = CurrentStack(irp)) cur->Control |= SL_PENDING_RETURNED;
}

NTSTATUS CallDriver(DeviceObject* device, Irp* irp) {
  if (HeldSpinLockCount() > 0) Violation("request sent down under a spin lock");
  if (irp->CurrentLocation <= 0) {
    Violation("request sent down without a stack location left");
    return STATUS_INVALID_PARAMETER;
  }
  --irp->CurrentLocation;
  StackLocation* loc = &irp->Stack[irp->CurrentLocation];
  loc->Device = device;
  DispatchRoutine routine = device->Driver ? device->Driver->MajorFunction[loc->MajorFunction] : nullptr;
  if (!routine) {
    irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    CompleteRequest(irp, IO_NO_INCREMENT);
    // The request is already completed and may be gone, so the status is returned as a constant
    // and not read back from it.
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  return routine(device, irp);
}

void CompleteRequest(Irp* irp, std::int8_t boost) {
  if (HeldSpinLockCount() > 0) Violation("request completed under a spin lock");
  if (irp->IoStatus.Status == STATUS_PENDING) Violation("request completed with STATUS_PENDING");
  if (irp->CancelSlot.load() != nullptr) Violation("request completed with its cancel routine set");
  if (irp->Completed.load()) {
    Violation("request completed twice");
    return;
  }
  // Example with two slots and CurrentLocation 0: slot 0 is finished first and its routine is
  // called with the device of slot 1; then slot 1, whose routine belongs to the originator and
  // gets a null device.
  while (irp->CurrentLocation < irp->StackCount) {
    StackLocation& loc = irp->Stack[irp->CurrentLocation];
    const bool pending = (loc.Control & SL_PENDING_RETURNED) != 0;
    irp->PendingReturned = pending;
    CompletionRoutine routine = loc.Completion;
    void* context = loc.Context;
    const std::uint8_t control = loc.Control;
    loc.Completion = nullptr;
    loc.Context = nullptr;
    // Raised before the routine runs, so that CurrentStack and MarkPending inside it act on the
    // slot of the driver that set it.
    ++irp->CurrentLocation;
    DeviceObject* upper =
        irp->CurrentLocation < irp->StackCount ? irp->Stack[irp->CurrentLocation].Device : nullptr;
    // Read anew for each slot, since a completion routine may have changed the status.
    const NTSTATUS s = irp->IoStatus.Status;
    const bool invoke = routine && ((s == STATUS_CANCELLED && (control & SL_INVOKE_ON_CANCEL)) ||
                                    (NT_SUCCESS(s) && (control & SL_INVOKE_ON_SUCCESS)) ||
                                    (!NT_SUCCESS(s) && s != STATUS_CANCELLED &&
                                     (control & SL_INVOKE_ON_ERROR)));
    if (invoke) {
      // The routine now owns the request, which may already be freed, so nothing here touches it
      // again. Completed is still false, and a later CompleteRequest goes on from the raised
      // location.
      if (routine(upper, irp, context) == STATUS_MORE_PROCESSING_REQUIRED) return;
    } else if (pending && irp->CurrentLocation < irp->StackCount) {
      // With no routine called, the pending mark is carried up here; a routine that is called has
      // to do this itself, from PendingReturned.
      irp->Stack[irp->CurrentLocation].Control |= SL_PENDING_RETURNED;
    }
  }
  irp->Boost = boost;
  // Read before Completed is set, so no field is read here once other threads can see the request
  // as finished.
  auto notice = irp->OnComplete;
  void* ctx = irp->OnCompleteContext;
  irp->Completed.store(true);
  if (notice) notice(irp, ctx);
}

// ---- cancel ---------------------------------------------------------------
SpinLock& CancelSpinLock() {
  // Created on first use and never deleted, so it stays valid during static destruction.
  static SpinLock* lock = [] {
    auto* l = new SpinLock;
    InitSpinLock(*l, 10, "cancel");
    return l;
  }();
  return *lock;
}

KIRQL AcquireCancelSpinLock() { return AcquireSpinLock(CancelSpinLock()); }
void ReleaseCancelSpinLock(KIRQL irql) { ReleaseSpinLock(CancelSpinLock(), irql); }

CancelRoutine SetCancelRoutine(Irp* irp, CancelRoutine routine) {
  // The exchange is atomic, so either this caller or IoCancelIrp gets the routine, not both.
  // Clearing with nullptr and getting nullptr back for a routine that was set means the cancel
  // path has taken it.
  return irp->CancelSlot.exchange(routine);
}

}  // namespace sq5::wdm

bool IoCancelIrp(sq5::wdm::Irp* irp) {
  using namespace sq5::wdm;
  KIRQL irql = AcquireCancelSpinLock();
  // Set before the slot is emptied, so a driver that stores its routine and then checks Cancel
  // can't miss a cancel that found the slot empty.
  irp->Cancel.store(true);
  CancelRoutine routine = irp->CancelSlot.exchange(nullptr);
  if (routine) {
    // The routine must release the cancel lock with this level. It may also complete the request,
    // which is not touched afterwards.
    irp->CancelIrql = irql;
    StackLocation* loc = CurrentStack(irp);
    routine(loc ? loc->Device : nullptr, irp);
    return true;
  }
  ReleaseCancelSpinLock(irql);
  return false;
}

namespace sq5::wdm {

// ---- power ----------------------------------------------------------------
void StartNextPowerIrp(Irp*) {}
// Power requests take the ordinary path, with no ordering among them.
NTSTATUS CallPowerDriver(DeviceObject* device, Irp* irp) { return CallDriver(device, irp); }

// ---- device queue ---------------------------------------------------------
void InitDeviceQueue(DeviceQueue& q) {
  InitializeListHead(&q.Head);
  q.Busy = false;
}

// Example: A finds the queue idle and gets false, so the caller starts it; B is queued and gets
// true. RemoveDeviceQueue then returns B, and the call after that returns nullptr and clears Busy.
bool InsertDeviceQueue(DeviceQueue& q, Irp* irp) {
  if (!q.Busy) {
    q.Busy = true;
    return false;
  }
  InsertTailList(&q.Head, &irp->QueueEntry);
  irp->Queued = true;
  return true;
}

Irp* RemoveDeviceQueue(DeviceQueue& q) {
  ListEntry* e = RemoveHeadList(&q.Head);
  if (!e) {
    q.Busy = false;
    return nullptr;
  }
  Irp* irp = IrpFromQueueEntry(e);
  irp->Queued = false;
  return irp;
}

bool RemoveEntryDeviceQueue(DeviceQueue& q, Irp* irp) {
  (void)q;
  // A request already started is not in the list, so it gives false. Busy stays as it is, since it
  // stands for the started request.
  if (!irp->Queued) return false;
  RemoveEntryList(&irp->QueueEntry);
  irp->Queued = false;
  return true;
}

// ---- remove lock ----------------------------------------------------------
void InitRemoveLock(RemoveLock& lock, std::uint32_t tag, std::uint32_t maxMinutes,
                    std::uint32_t highWatermark) {
  // The initial reference, given up only in ReleaseRemoveLockAndWait. It keeps balanced acquires
  // and releases from reaching zero earlier.
  lock.Count = 1;
  lock.Removed = false;
  lock.Tag = tag;
  lock.MaxLockedMinutes = maxMinutes;
  lock.HighWatermark = highWatermark;
  InitSpinLock(lock.Guard, kLeafRank, "remove lock");
  InitEvent(lock.Drained, NotificationEvent, false);
  for (void*& t : lock.Tags) t = nullptr;
}

NTSTATUS AcquireRemoveLock(RemoveLock& lock, void* tag) {
  KIRQL old = AcquireSpinLock(lock.Guard);
  if (lock.Removed) {
    ReleaseSpinLock(lock.Guard, old);
    return STATUS_DELETE_PENDING;
  }
  ++lock.Count;
  bool recorded = false;
  for (void*& t : lock.Tags)
    if (!t) {
      // A null entry marks a free slot, so a null tag is recorded as the address of the lock; the
      // release looks for the same value.
      t = tag ? tag : &lock;
      recorded = true;
      break;
    }
  // The initial reference is not counted: with a mark of 2, the third holder brings Count to 4,
  // and 3 > 2 is over. A mark of 0 means no limit.
  const bool over = lock.HighWatermark && std::uint32_t(lock.Count - 1) > lock.HighWatermark;
  ReleaseSpinLock(lock.Guard, old);
  if (!recorded || over) Violation("remove lock held more often than its high-water mark");
  return STATUS_SUCCESS;
}

void ReleaseRemoveLock(RemoveLock& lock, void* tag) {
  KIRQL old = AcquireSpinLock(lock.Guard);
  bool found = false;
  for (void*& t : lock.Tags)
    if (t == (tag ? tag : &lock)) {
      t = nullptr;
      found = true;
      break;
    }
  // Taken under the guard, so only one release sees the count reach zero and signals Drained.
  const std::int32_t n = --lock.Count;
  ReleaseSpinLock(lock.Guard, old);
  if (!found) Violation("remove lock released with a tag that holds no reference");
  if (n == 0) SetEvent(lock.Drained);
  if (n < 0) Violation("remove lock released more often than taken");
}

void ReleaseRemoveLockAndWait(RemoveLock& lock, void* tag) {
  KIRQL old = AcquireSpinLock(lock.Guard);
  // Must come before the releases: from here AcquireRemoveLock refuses, so the count can only
  // fall.
  lock.Removed = true;
  ReleaseSpinLock(lock.Guard, old);
  ReleaseRemoveLock(lock, tag);
  old = AcquireSpinLock(lock.Guard);
  // Drops the initial reference; the caller must have held `tag` as well. With one other holder
  // the count goes 3, 2, 1, and that holder's release reaches 0 and ends the wait.
  const std::int32_t n = --lock.Count;
  ReleaseSpinLock(lock.Guard, old);
  if (n == 0) SetEvent(lock.Drained);
  WaitForObject(&lock.Drained.header);
}

}  // namespace sq5::wdm
