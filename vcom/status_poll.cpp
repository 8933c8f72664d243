// Polling of the machine's line status on the status pipe.
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

using namespace sq5::wdm;
using sq5::vcom::Ext;
using sq5::vcom::IsGone;
using sq5::vcom::StatusPipeInUse;

namespace {

// Keeps ModemStatus in step with the machine by reading one status byte at a time. KickStatusPoll
// moves StatusIdle from 1 to 0 and starts the cycle; IssueStatusRead sends the read at once or by
// way of StatusPollTimer, and the completion maps the byte, raises events for changed lines and
// asks for the next read. With UsbComConverter set, those requests go through the worker.
// StopStatusPoll puts StatusIdle back to 1, which the next step of the cycle notices and answers
// with StatusStoppedEvent.
NTSTATUS StatusReadCompletion(DeviceObject*, Irp* irp, void* context);

NTSTATUS SendStatusRead(ComDeviceExtension* ext) {
  return SendPipeRead(ext, &ext->StatusByte, 1, &ext->StatusPipe, StatusReadCompletion);
}

std::uint32_t EventsOfChange(std::uint32_t changed) {
  std::uint32_t events = 0;
  if (changed & SERIAL_CTS_STATE) events |= SERIAL_EV_CTS;
  if (changed & SERIAL_DSR_STATE) events |= SERIAL_EV_DSR;
  if (changed & SERIAL_DCD_STATE) events |= SERIAL_EV_RLSD;
  if (changed & SERIAL_RI_STATE) events |= SERIAL_EV_RING;
  return events;
}

NTSTATUS StatusReadCompletion(DeviceObject*, Irp* irp, void* context) {
  auto* ext = static_cast<ComDeviceExtension*>(context);
  const NTSTATUS status = irp->IoStatus.Status;
  const std::size_t count = irp->IoStatus.Information;
  sq5::vcom::FreePipeRead(irp);
  const bool converter = ext->UsbComConverter != 0;
  // A cancelled read is not a failure here: it goes on to ask for the next read, and
  // IssueStatusRead ends the cycle there if a stop has set StatusIdle.
  if (!NT_SUCCESS(status) && status != STATUS_CANCELLED) {
    if (converter) PostWorkerRequests(ext, 1u << sq5::vcom::kStatusBack);
    SetEvent(ext->StatusStoppedEvent);
    return STATUS_MORE_PROCESSING_REQUIRED;
  }
  if (count > 0) {
    const std::uint32_t now = MapLineStatus(ext->StatusByte);
    const std::uint32_t before = ext->ModemStatus.exchange(now);
    // The XOR leaves just the lines that differ: a byte going from 0x01 to 0x03 raises
    // SERIAL_EV_DSR alone, and a repeated byte raises nothing.
    if (const std::uint32_t events = EventsOfChange(before ^ now)) RaiseCommEvents(ext->Self, events);
    CompleteWaitOnMask(ext->Self);
  }
  if (converter) {
    // The return and the next wish in one post: nothing of the scheduler
    // is touched after it.
    PostWorkerRequests(ext, (1u << sq5::vcom::kStatusBack) | (1u << sq5::vcom::kWantStatus));
  } else {
    IssueStatusRead(ext);
  }
  return STATUS_MORE_PROCESSING_REQUIRED;
}

}  // namespace

// The byte 0x09 gives CTS and RI; bits above 0x08 are ignored.
std::uint32_t MapLineStatus(std::uint8_t statusByte) {
  std::uint32_t bits = 0;
  if (statusByte & 0x01) bits |= SERIAL_CTS_STATE;
  if (statusByte & 0x02) bits |= SERIAL_DSR_STATE;
  if (statusByte & 0x04) bits |= SERIAL_DCD_STATE;
  if (statusByte & 0x08) bits |= SERIAL_RI_STATE;
  return bits;
}

NTSTATUS ReadLineStatusNow(ComDeviceExtension* ext) {
  if (!StatusPipeInUse(ext)) {
    // Without a status pipe the port reports CTS, DSR and DCD on and RI off.
    ext->StatusByte = 7;
    ext->ModemStatus = MapLineStatus(7);
    return STATUS_SUCCESS;
  }
  Irp* irp = AllocateIrp(ext->Self->StackSize);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
  Mdl* mdl = AllocateMdl(&ext->StatusByte, 1);
  if (!mdl) {
    FreeIrp(irp);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  BuildMdlForNonPagedPool(mdl);
  irp->MdlAddress = mdl;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_READ;
  next->Length = 1;
  next->ByteOffset = 0;
  next->File = &ext->StatusPipe.File;
  const NTSTATUS status = sq5::vcom::SendAndWait(ext, irp);
  UnlockPages(mdl);
  FreeMdl(mdl);
  if (NT_SUCCESS(status)) ext->ModemStatus = MapLineStatus(ext->StatusByte);
  return status;
}

NTSTATUS KickStatusPoll(ComDeviceExtension* ext) {
  if (ext->StatusStopRequested.load() || !ext->StatusIdle.load()) return STATUS_SUCCESS;
  if (ext->PortPowerState.load() == 2) return STATUS_POWER_STATE_INVALID;
  std::uint8_t idle = 1;
  // Of several callers that passed the check above, one wins this exchange, so a single cycle
  // runs.
  if (!ext->StatusIdle.compare_exchange_strong(idle, 0)) return STATUS_SUCCESS;
  // Cleared before a read can go out; clearing later could wipe the signal of a read that had
  // already ended.
  ClearEvent(ext->StatusStoppedEvent);
  if (!StatusPipeInUse(ext)) {
    SetEvent(ext->StatusStoppedEvent);
    return STATUS_SUCCESS;
  }
  if (ext->UsbComConverter) return PostWorkerRequest(ext, sq5::vcom::kWantStatus);
  return IssueStatusRead(ext);
}

NTSTATUS IssueStatusRead(ComDeviceExtension* ext) {
  if (!StatusPipeInUse(ext)) return STATUS_SUCCESS;
  if (ext->StatusIdle.load() || ext->StatusStopRequested.load()) {
    ext->StatusIdle = 1;
    SetEvent(ext->StatusStoppedEvent);
    return STATUS_CANCELLED;
  }
  if (IsGone(ext)) {
    SetEvent(ext->StatusStoppedEvent);
    return STATUS_DELETE_PENDING;
  }
  if (ext->CtlPollPeriod == 0) {
    const NTSTATUS status = SendStatusRead(ext);
    if (!NT_SUCCESS(status)) SetEvent(ext->StatusStoppedEvent);
    return status;
  }
  SetTimer(ext->StatusPollTimer, RelativeMs(ext->CtlPollPeriod), &ext->StatusPollDpcObject);
  return STATUS_SUCCESS;
}

void StatusPollDpc(Dpc*, void* context, void*, void*) {
  ComDeviceExtension* ext = Ext(static_cast<DeviceObject*>(context));
  // A stop may have come while the timer was running. The event set here is what ends its wait in
  // that case.
  if (ext->StatusIdle.load() || IsGone(ext)) {
    SetEvent(ext->StatusStoppedEvent);
    return;
  }
  if (!NT_SUCCESS(SendStatusRead(ext))) {
    if (ext->UsbComConverter) PostWorkerRequest(ext, sq5::vcom::kStatusBack);
    SetEvent(ext->StatusStoppedEvent);
  }
}

NTSTATUS StopStatusPoll(ComDeviceExtension* ext) {
  if (!StatusPipeInUse(ext)) return STATUS_SUCCESS;
  // The flag goes up before the abort, so a completion caused by the abort finds it and sends no
  // further read.
  if (ext->StatusIdle.exchange(1) == 1) return STATUS_SUCCESS;
  DeviceObject* self = ext->Self;
  AbortPipe(self, &ext->StatusPipe);
  if (ext->UsbComConverter && ext->Worker.load()) {
    DispatcherHeader* objects[2] = {&ext->StatusStoppedEvent.header, &ext->WorkerStatusIdleEvent.header};
    WaitForAny(objects, 2);
  } else {
    // The abort is repeated every 10 ms because StatusPollDpc may have tested StatusIdle just
    // before it was set and sent its read after the first abort.
    while (WaitForObject(&ext->StatusStoppedEvent.header, RelativeMs(10)) == STATUS_TIMEOUT)
      AbortPipe(self, &ext->StatusPipe);
  }
  // Timer first, then DPC: in the other order the timer could queue the DPC again.
  CancelTimer(ext->StatusPollTimer);
  RemoveQueuedDpc(ext->StatusPollDpcObject);
  ResetPipe(self, &ext->StatusPipe);
  return STATUS_SUCCESS;
}
