// Pending comm events and the one wait-on-mask request.
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

#include <cstring>

using namespace sq5::wdm;
using sq5::vcom::Complete;
using sq5::vcom::Ext;
using sq5::vcom::IsGone;

namespace {

// The result goes back in the request's buffered system buffer, so callers must first have checked
// that the output length is at least 4 bytes.
void WriteResult(Irp* irp, std::uint32_t events) { std::memcpy(irp->SystemBuffer, &events, 4); }

// Runs with the system's cancel spin lock held and must release it first, at the level saved in
// the request. Taking EventLock then makes it wait until IoctlWaitOnMask has finished storing the
// request, so the slot is cleared before the request is completed.
void WaitOnMaskCancelRoutine(DeviceObject* device, Irp* irp) {
  ReleaseCancelSpinLock(irp->CancelIrql);
  ComDeviceExtension* ext = Ext(device);
  KIRQL old = AcquireSpinLock(ext->EventLock);
  if (ext->WaitIrp == irp) ext->WaitIrp = nullptr;
  ReleaseSpinLock(ext->EventLock, old);
  Complete(irp, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
}

}  // namespace

// Only records the events, including those outside the current mask. A waiting request is not
// finished until CompleteWaitOnMask is called.
NTSTATUS RaiseCommEvents(DeviceObject* device, std::uint32_t events) {
  ComDeviceExtension* ext = Ext(device);
  KIRQL old = AcquireSpinLock(ext->EventLock);
  ext->PendingEvents |= events;
  ReleaseSpinLock(ext->EventLock, old);
  return STATUS_SUCCESS;
}

// Finishes the waiting request if a recorded event is in its mask. With mask 0x5 and pending 0x6
// the caller gets 0x4, and all pending bits are cleared, 0x2 too.
NTSTATUS CompleteWaitOnMask(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  KIRQL old = AcquireSpinLock(ext->EventLock);
  const std::uint32_t met = ext->WaitMask & ext->PendingEvents;
  Irp* wait = ext->WaitIrp;
  // A null return from SetCancelRoutine means cancellation has already claimed the request. Its
  // cancel routine will complete it, so completing it here would do so twice; the events stay
  // pending.
  if (met == 0 || !wait || SetCancelRoutine(wait, nullptr) == nullptr) {
    ReleaseSpinLock(ext->EventLock, old);
    return STATUS_SUCCESS;
  }
  ext->WaitIrp = nullptr;
  ext->PendingEvents = 0;
  ReleaseSpinLock(ext->EventLock, old);
  WriteResult(wait, met);
  Complete(wait, STATUS_SUCCESS, 4, IO_SERIAL_INCREMENT);
  return STATUS_SUCCESS;
}

NTSTATUS IoctlWaitMask(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  StackLocation* loc = CurrentStack(irp);
  if (loc->IoControlCode == IOCTL_SERIAL_GET_WAIT_MASK) {
    if (loc->OutputBufferLength < 4) {
      Complete(irp, STATUS_INVALID_PARAMETER, 0, IO_NO_INCREMENT);
      return STATUS_INVALID_PARAMETER;
    }
    KIRQL old = AcquireSpinLock(ext->EventLock);
    const std::uint32_t mask = ext->WaitMask;
    ReleaseSpinLock(ext->EventLock, old);
    WriteResult(irp, mask);
    Complete(irp, STATUS_SUCCESS, 4, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
  }
  if (loc->InputBufferLength < 4) {
    Complete(irp, STATUS_INVALID_PARAMETER, 0, IO_NO_INCREMENT);
    return STATUS_INVALID_PARAMETER;
  }
  std::uint32_t mask;
  std::memcpy(&mask, irp->SystemBuffer, 4);
  KIRQL old = AcquireSpinLock(ext->EventLock);
  ext->WaitMask = mask;
  // A new mask ends the wait made under the old one: that request succeeds with an event value of
  // 0.
  Irp* wait = ext->WaitIrp;
  if (wait && SetCancelRoutine(wait, nullptr) != nullptr) {
    ext->WaitIrp = nullptr;
    ReleaseSpinLock(ext->EventLock, old);
    WriteResult(wait, 0);
    Complete(wait, STATUS_SUCCESS, 4, IO_NO_INCREMENT);
  } else {
    ReleaseSpinLock(ext->EventLock, old);
  }
  Complete(irp, STATUS_SUCCESS, 0, IO_NO_INCREMENT);
  return STATUS_SUCCESS;
}

NTSTATUS IoctlWaitOnMask(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (CurrentStack(irp)->OutputBufferLength < 4) {
    Complete(irp, STATUS_INVALID_PARAMETER, 0, IO_NO_INCREMENT);
    return STATUS_INVALID_PARAMETER;
  }
  KIRQL old = AcquireSpinLock(ext->EventLock);
  NTSTATUS refusal = STATUS_SUCCESS;
  if (IsGone(ext)) {
    refusal = STATUS_DELETE_PENDING;
  } else if (ext->WaitMask == 0 || ext->WaitIrp) {
    refusal = STATUS_INVALID_PARAMETER;
  }
  if (refusal != STATUS_SUCCESS) {
    ReleaseSpinLock(ext->EventLock, old);
    Complete(irp, refusal, 0, IO_NO_INCREMENT);
    return refusal;
  }
  const std::uint32_t met = ext->WaitMask & ext->PendingEvents;
  if (met != 0) {
    ext->PendingEvents = 0;
    ReleaseSpinLock(ext->EventLock, old);
    WriteResult(irp, met);
    Complete(irp, STATUS_SUCCESS, 4, IO_SERIAL_INCREMENT);
    return STATUS_SUCCESS;
  }
  // The cancel routine is set before Cancel is tested, so a cancel arriving in between is not
  // missed. If the second SetCancelRoutine returns null, the cancel routine is already running and
  // waiting for EventLock; the request is then stored as usual and that routine removes and
  // completes it.
  SetCancelRoutine(irp, WaitOnMaskCancelRoutine);
  if (irp->Cancel.load() && SetCancelRoutine(irp, nullptr) != nullptr) {
    ReleaseSpinLock(ext->EventLock, old);
    Complete(irp, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
    return STATUS_CANCELLED;
  }
  ext->WaitIrp = irp;
  // Must come before the lock is released, since another thread may complete the request right
  // after that.
  MarkPending(irp);
  ReleaseSpinLock(ext->EventLock, old);
  return STATUS_PENDING;
}

void CancelWaitOnMask(ComDeviceExtension* ext) {
  KIRQL old = AcquireSpinLock(ext->EventLock);
  Irp* wait = ext->WaitIrp;
  if (!wait || SetCancelRoutine(wait, nullptr) == nullptr) {
    ReleaseSpinLock(ext->EventLock, old);
    return;
  }
  ext->WaitIrp = nullptr;
  ReleaseSpinLock(ext->EventLock, old);
  Complete(wait, STATUS_CANCELLED, 0, IO_NO_INCREMENT);
}
