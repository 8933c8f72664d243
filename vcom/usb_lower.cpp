// Requests this driver sends to the lower USB driver for its own purposes.
#include "vcom/usb_lower.h"

#include "vcom/device_extension.h"

using namespace sq5::wdm;

namespace {

// Returning STATUS_MORE_PROCESSING_REQUIRED stops the I/O manager from completing the request any
// further, so it still belongs to SendAndWait, which reads its status and frees it. The request
// must not be touched after SetEvent, because the waiter may free it at once.
NTSTATUS SignalDone(DeviceObject*, Irp*, void* context) {
  SetEvent(*static_cast<Event*>(context));
  return STATUS_MORE_PROCESSING_REQUIRED;
}

Irp* NewOwnRequest(DeviceObject* device) { return AllocateIrp(device->StackSize); }

}  // namespace

namespace sq5::vcom {

// Takes ownership of `irp` and frees it whatever the outcome, so callers must not use it
// afterwards. The wait has no limit, so the caller must run at an IRQL that allows blocking.
NTSTATUS SendAndWait(ComDeviceExtension* ext, Irp* irp, std::uintptr_t* information) {
  Event done;
  InitEvent(done, NotificationEvent, false);
  SetCompletionRoutine(irp, SignalDone, &done, true, true, true);
  // The return value is not needed: SignalDone runs on success, error and cancel, so the wait ends
  // whether the request finishes at once or pends.
  CallDriver(ext->LowerDevice, irp);
  WaitForObject(&done.header);
  // Status and count live in the request and have to be copied out before FreeIrp.
  const NTSTATUS status = irp->IoStatus.Status;
  if (information) *information = irp->IoStatus.Information;
  FreeIrp(irp);
  return status;
}

// Releases what SendPipeRead allocated; the data buffer itself is not freed here.
void FreePipeRead(Irp* irp) {
  if (Mdl* mdl = irp->MdlAddress) {
    UnlockPages(mdl);
    FreeMdl(mdl);
    irp->MdlAddress = nullptr;
  }
  FreeIrp(irp);
}

}  // namespace sq5::vcom

using sq5::vcom::Ext;
using sq5::vcom::SendAndWait;

// FileName.Buffer points into the record's own Name array, so a record must stay where it was
// filled: a copy would still point at the old one. For "\PIPE00", n is 7, Length 14 bytes and
// MaximumLength 16 with the terminator.
NTSTATUS InitPipeRecord(PipeRecord* pipe, const char16_t* name, DeviceObject* device) {
  std::size_t n = 0;
  while (name[n]) ++n;
  // Name holds 9 characters and the terminator. The test comes before the first write, so a
  // refused name leaves the record unchanged.
  if (n >= 10) return STATUS_BUFFER_OVERFLOW;
  for (std::size_t i = 0; i <= n; ++i) pipe->Name[i] = name[i];
  pipe->File = FileObject{};
  pipe->File.FileName.Buffer = pipe->Name;
  pipe->File.FileName.Length = static_cast<std::uint16_t>(n * 2);
  pipe->File.FileName.MaximumLength = static_cast<std::uint16_t>(n * 2 + 2);
  pipe->File.Device = device;
  return STATUS_SUCCESS;
}

NTSTATUS SendPipeCreateClose(DeviceObject* device, PipeRecord* pipe, bool open) {
  ComDeviceExtension* ext = Ext(device);
  Irp* irp = NewOwnRequest(device);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = open ? IRP_MJ_CREATE : IRP_MJ_CLOSE;
  next->File = &pipe->File;
  return SendAndWait(ext, irp);
}

// `bytes` serves as both input and output, so the lower driver may overwrite it. Stack arrays will
// do, because the call returns only after the request has finished.
NTSTATUS SendControlCommand(ComDeviceExtension* ext, std::uint8_t* bytes, std::uint32_t length) {
  if (!ext->LowerDevice) return STATUS_DELETE_PENDING;
  if (!bytes) return STATUS_INVALID_PARAMETER;
  Irp* irp = NewOwnRequest(ext->Self);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
  irp->SystemBuffer = bytes;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  next->IoControlCode = IOCTL_LOWER_CONTROL_COMMAND;
  next->InputBufferLength = length;
  next->OutputBufferLength = length;
  return SendAndWait(ext, irp);
}

// The file object tells the lower driver which pipe is meant and `code` what to do with it; no
// data goes either way.
static NTSTATUS SendPipeControl(DeviceObject* device, PipeRecord* pipe, std::uint32_t code) {
  Irp* irp = NewOwnRequest(device);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  next->IoControlCode = code;
  next->File = &pipe->File;
  return SendAndWait(Ext(device), irp);
}

// Neither result is checked, so ModemLines holds 3 even when the second command fails.
void sq5::vcom::SendLinkOnAndLines(ComDeviceExtension* ext) {
  std::uint8_t linkOn[2] = {3, 1};
  SendControlCommand(ext, linkOn, 2);
  if (!ext->UsbComConverter) {
    ext->ModemLines = 3;
    std::uint8_t lines[2] = {1, 3};
    SendControlCommand(ext, lines, 2);
  }
}

NTSTATUS AbortPipe(DeviceObject* device, PipeRecord* pipe) {
  return SendPipeControl(device, pipe, IOCTL_LOWER_ABORT_PIPE);
}

NTSTATUS ResetPipe(DeviceObject* device, PipeRecord* pipe) {
  return SendPipeControl(device, pipe, IOCTL_LOWER_RESET_PIPE);
}

NTSTATUS QueryPipePacketSize(DeviceObject* device, PipeRecord* pipe, std::uint32_t* size) {
  ComDeviceExtension* ext = Ext(device);
  if (sq5::vcom::IsGone(ext)) return STATUS_DELETE_PENDING;
  if (!size) return STATUS_INVALID_PARAMETER;
  Irp* irp = NewOwnRequest(device);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
  std::uint32_t value = 0;
  irp->SystemBuffer = &value;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  next->IoControlCode = IOCTL_LOWER_PACKET_SIZE;
  next->OutputBufferLength = sizeof value;
  next->File = &pipe->File;
  const NTSTATUS status = SendAndWait(ext, irp);
  // The answer lands in a local first, so a failed query leaves the caller's *size as it was.
  if (NT_SUCCESS(status)) *size = value;
  return status;
}

// STATUS_SUCCESS means only that the request was sent; the outcome of the read reaches
// `completion`, with `ext` as its context. On an error return the completion routine never runs.
NTSTATUS SendPipeRead(ComDeviceExtension* ext, void* buffer, std::uint32_t length, PipeRecord* pipe,
                      CompletionRoutine completion) {
  if (!buffer || length == 0 || !pipe) return STATUS_INVALID_PARAMETER;
  Irp* irp = NewOwnRequest(ext->Self);
  if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
  Mdl* mdl = AllocateMdl(buffer, length);
  if (!mdl) {
    // Nothing has been sent yet, so no completion routine will free the request.
    FreeIrp(irp);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  // This call suits nonpaged memory only, and the buffer must stay valid until the completion
  // routine has run.
  BuildMdlForNonPagedPool(mdl);
  irp->MdlAddress = mdl;
  StackLocation* next = NextStack(irp);
  next->MajorFunction = IRP_MJ_READ;
  next->Length = length;
  next->ByteOffset = 0;
  next->File = &pipe->File;
  SetCompletionRoutine(irp, completion, ext, true, true, true);
  // The completion routine may run and free the request before CallDriver returns, so `irp` must
  // not be used below this line.
  CallDriver(ext->LowerDevice, irp);
  return STATUS_SUCCESS;
}
