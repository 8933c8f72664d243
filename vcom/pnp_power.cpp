// Plug and Play, power and removal of the port's device.
#include "vcom/transmit.h"
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

#include <atomic>

using namespace sq5::wdm;
using sq5::vcom::Complete;
using sq5::vcom::Ext;

namespace {

// Follows the port through Plug and Play and power changes and tears it down on removal. PnpState
// takes 1 when started, 2 and 4 when a stop or a removal is queried, 3 when stopped, 5 after
// surprise removal and 6 on removal; the value before is kept so that a cancelled query can go
// back to it. Power changes take OpenCloseSemaphore, so they do not overlap a close or cleanup,
// and they stop or restart the loops of an open port. Requests are either passed down or, where
// the result matters, sent down and awaited.
void SaveState(ComDeviceExtension* ext, std::int32_t next) {
  ext->PreviousPnpState = ext->PnpState;
  ext->PnpState = next;
}

void ClearErrorWord(ComDeviceExtension* ext) {
  KIRQL old = AcquireSpinLock(ext->StatusLock);
  ext->CommStatus.Errors = 0;
  ReleaseSpinLock(ext->StatusLock, old);
}

// Sends the request down and waits for it; returns the lower driver's
// status with the request back in this driver's hands.
NTSTATUS ForwardAndWait(ComDeviceExtension* ext, Irp* irp) {
  // The event lives on this stack frame, so a pending request must be waited for before returning.
  // The completion routine is called on success, error and cancellation alike, so the wait ends in
  // each case.
  Event done;
  InitEvent(done, NotificationEvent, false);
  CopyCurrentStackToNext(irp);
  SetCompletionRoutine(irp, SignalEventCompletion, &done, true, true, true);
  if (CallDriver(ext->LowerDevice, irp) == STATUS_PENDING) WaitForObject(&done.header);
  return irp->IoStatus.Status;
}

NTSTATUS PassDownWith(DeviceObject* device, Irp* irp, NTSTATUS status) {
  irp->IoStatus.Status = status;
  return PassDownIrp(device, irp);
}

NTSTATUS StartDevice(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  NTSTATUS status = ForwardAndWait(ext, irp);
  if (NT_SUCCESS(status)) {
    SaveState(ext, 1);
    // A previous state of 3 means a restart after a stop, which left the COM name published, so it
    // is not created again. A first start publishes it.
    if (ext->PreviousPnpState != 3) {
      status = CreateComPortLink(device);
      if (NT_SUCCESS(status)) ext->PortPowerState = 1;
    }
  }
  Complete(irp, status, 0, IO_NO_INCREMENT);
  return status;
}

NTSTATUS SurpriseRemoval(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  // Set first, so that new opens are refused while the name is withdrawn and the waiting requests
  // are cancelled.
  ext->SurpriseRemoved = 1;
  ClearErrorWord(ext);
  SaveState(ext, 5);
  sq5::vcom::WithdrawComName(ext);
  CancelAllReads(ext);
  CancelWaitOnMask(ext);
  return PassDownWith(device, irp, STATUS_SUCCESS);
}

NTSTATUS RemoveDevice(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  if (!ext->Removed.load()) {
    ext->Removed = 1;
    ClearErrorWord(ext);
    // Waits until the holders of the lock have let go, among them an open handle, which keeps it
    // until its close.
    ReleaseRemoveLockAndWait(ext->RemoveLock, ext);
  }
  // The request goes down while LowerDevice is still attached; DeleteComDevice detaches it and
  // destroys the extension, so nothing may use ext after that.
  const NTSTATUS status = PassDownWith(device, irp, STATUS_SUCCESS);
  SaveState(ext, 6);
  DeleteComDevice(device);
  return status;
}

// The port back at full power while open: the link, the lines, the stored
// settings and the loops come back.
void RestartOpenPort(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  ext->PortPowerState = 1;
  sq5::vcom::SendLinkOnAndLines(ext);
  if (ext->UsbComConverter) StartConverterScheduler(ext);
  ApplyLineSettings(device);
  KickStatusPoll(ext);
  KickReceive(ext);
  // Bytes left from before the power change are dropped, in the ring and in the staging buffer,
  // before transmission resumes.
  RingReset(&ext->TransmitRing);
  ext->TxStaged = 0;
  ResumeTransmit(ext);
}

void PowerDownPort(ComDeviceExtension* ext) {
  ext->PortPowerState = 2;
  StopReceiving(ext);
  StopTransmit(ext);
}

NTSTATUS PassDownPower(DeviceObject* device, Irp* irp) {
  StartNextPowerIrp(irp);
  SkipCurrentStack(irp);
  return CallPowerDriver(Ext(device)->LowerDevice, irp);
}

NTSTATUS SetPowerLow(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  WaitForObject(&ext->OpenCloseSemaphore.header);
  // Whether the port is open is noted before the power-down, because it decides how a refused
  // change is undone: a full restart for an open port, only the power state for a closed one.
  const bool open = ext->OpenCount.load() != 0 && !ext->Opening.load();
  // The loops stop while the device still has power, before the request goes down.
  PowerDownPort(ext);
  NTSTATUS status = ForwardAndWait(ext, irp);
  StartNextPowerIrp(irp);
  // A power change the device refuses leaves the port working, not dead.
  if (!NT_SUCCESS(status)) {
    if (open) {
      RestartOpenPort(device);
    } else {
      ext->PortPowerState = 1;
    }
  }
  ReleaseSemaphore(ext->OpenCloseSemaphore);
  Complete(irp, status, irp->IoStatus.Information, IO_NO_INCREMENT);
  return status;
}

NTSTATUS SetPowerD0(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  WaitForObject(&ext->OpenCloseSemaphore.header);
  if (ext->OpenCount.load() != 0 && !ext->Opening.load()) {
    // The lower driver must finish powering the device before commands are sent to it, so an open
    // port waits here instead of just passing the request down.
    const NTSTATUS status = ForwardAndWait(ext, irp);
    StartNextPowerIrp(irp);
    // The status was saved beforehand, since the request must not be touched once it is complete.
    Complete(irp, status, irp->IoStatus.Information, IO_NO_INCREMENT);
    RestartOpenPort(device);
    ReleaseSemaphore(ext->OpenCloseSemaphore);
    return status;
  }
  // A port that is closed or still opening has no loops to bring back, so only the state is
  // recorded.
  ext->PortPowerState = 1;
  ReleaseSemaphore(ext->OpenCloseSemaphore);
  return PassDownPower(device, irp);
}

}  // namespace

NTSTATUS SignalEventCompletion(DeviceObject*, Irp* irp, void* event) {
  // ForwardAndWait waits only when the call returned pending, so the event is needed only then.
  // The returned status halts completion and keeps the request valid for the caller, who reads its
  // status and completes it.
  if (irp->PendingReturned) SetEvent(*static_cast<Event*>(event));
  return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS PnpDispatch(DeviceObject* device, Irp* irp) {
  ComDeviceExtension* ext = Ext(device);
  switch (CurrentStack(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE:
      return StartDevice(device, irp);
    case IRP_MN_QUERY_REMOVE_DEVICE:
      SaveState(ext, 4);
      return PassDownWith(device, irp, STATUS_SUCCESS);
    case IRP_MN_REMOVE_DEVICE:
      return RemoveDevice(device, irp);
    case IRP_MN_CANCEL_REMOVE_DEVICE:
      // Only a state set by the matching query is undone: from 1 the query gives 4 with 1
      // remembered, and the cancel returns to 1. Without the query the state stays as it is.
      if (ext->PnpState == 4) ext->PnpState = ext->PreviousPnpState;
      return PassDownWith(device, irp, STATUS_SUCCESS);
    case IRP_MN_STOP_DEVICE:
      ClearErrorWord(ext);
      SaveState(ext, 3);
      return PassDownWith(device, irp, STATUS_SUCCESS);
    case IRP_MN_QUERY_STOP_DEVICE:
      SaveState(ext, 2);
      return PassDownWith(device, irp, STATUS_SUCCESS);
    case IRP_MN_CANCEL_STOP_DEVICE:
      if (ext->PnpState == 2) ext->PnpState = ext->PreviousPnpState;
      return PassDownWith(device, irp, STATUS_SUCCESS);
    case IRP_MN_SURPRISE_REMOVAL:
      return SurpriseRemoval(device, irp);
    default:
      return PassDownIrp(device, irp);
  }
}

NTSTATUS PowerDispatch(DeviceObject* device, Irp* irp) {
  StackLocation* loc = CurrentStack(irp);
  const bool deviceState = loc->PowerType == DevicePowerState;
  if (loc->MinorFunction == IRP_MN_SET_POWER && deviceState) {
    // Higher values mean less power, so everything above D0 is a power-down.
    if (loc->PowerState > PowerDeviceD0) return SetPowerLow(device, irp);
    if (loc->PowerState == PowerDeviceD0) return SetPowerD0(device, irp);
  }
  // A query for a lower state stops nothing: the port keeps working until
  // the state is really set, so a refused query leaves it alive.
  return PassDownPower(device, irp);
}

NTSTATUS StopComDevice(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  // Both directions stop before the rings and the receive buffer are freed, because the loops use
  // them.
  StopReceiving(ext);
  CancelAllReads(ext);
  StopTransmit(ext);
  CancelWaitOnMask(ext);
  RingFree(&ext->ReceiveRing);
  if (ext->TxAsync) std::atomic_ref<std::uint32_t>(ext->CommStatus.AmountInOutQueue).store(0);
  RingFree(&ext->TransmitRing);
  if (ext->RxBuffer) {
    FreePool(ext->RxBuffer, PoolTag("crea"));
    ext->RxBuffer = nullptr;
  }
  sq5::vcom::WithdrawComName(ext);
  return STATUS_SUCCESS;
}

NTSTATUS DeleteComDevice(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  StopComDevice(device);
  sq5::vcom::WithdrawComName(ext);
  DetachDevice(ext->LowerDevice);
  // The device name goes only after the COM name is withdrawn, which needs it to find the
  // SERIALCOMM value.
  sq5::vcom::FreeDeviceName(ext);
  ext->~ComDeviceExtension();
  DeleteDevice(device);
  return STATUS_SUCCESS;
}
