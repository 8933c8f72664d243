// The lower USB driver of the machine link as this driver sees it: three
// pipes named by file objects, and private device controls.
#pragma once

#include "platform/wdm/io.h"

#include <cstdint>

// Private device controls of the lower driver.
constexpr std::uint32_t IOCTL_LOWER_RESET_PIPE = 0x222008;
constexpr std::uint32_t IOCTL_LOWER_CONTROL_COMMAND = 0x22201c;
constexpr std::uint32_t IOCTL_LOWER_ABORT_PIPE = 0x222020;
constexpr std::uint32_t IOCTL_LOWER_PACKET_SIZE = 0x222028;
constexpr std::uint32_t IOCTL_LOWER_TRANSMIT = 0x222040;

constexpr const char16_t* kOutPipeName = u"\\PIPE00";
constexpr const char16_t* kInPipeName = u"\\PIPE01";
constexpr const char16_t* kStatusPipeName = u"\\PIPE02";

// One pipe: its name and the file object that names it to the lower driver.
struct PipeRecord {
  char16_t Name[10];
  sq5::wdm::FileObject File;
};

struct ComDeviceExtension;

// Fills a pipe record; STATUS_BUFFER_OVERFLOW for a name of 10 characters
// or more.
NTSTATUS InitPipeRecord(PipeRecord* pipe, const char16_t* name, sq5::wdm::DeviceObject* device);

NTSTATUS SendPipeCreateClose(sq5::wdm::DeviceObject* device, PipeRecord* pipe, bool open);
NTSTATUS SendControlCommand(ComDeviceExtension* ext, std::uint8_t* bytes, std::uint32_t length);
NTSTATUS AbortPipe(sq5::wdm::DeviceObject* device, PipeRecord* pipe);
NTSTATUS ResetPipe(sq5::wdm::DeviceObject* device, PipeRecord* pipe);
NTSTATUS QueryPipePacketSize(sq5::wdm::DeviceObject* device, PipeRecord* pipe, std::uint32_t* size);
// Asynchronous read of a pipe into `buffer` with a completion routine that
// runs on success, error and cancel; the request carries a locked buffer
// description that the completion routine unlocks and frees (FreePipeRead).
NTSTATUS SendPipeRead(ComDeviceExtension* ext, void* buffer, std::uint32_t length, PipeRecord* pipe,
                      sq5::wdm::CompletionRoutine completion);

namespace sq5::vcom {
// Sends a request of the driver's own to the lower device and waits for it
// without a time limit; the request is freed; returns its final status and
// the count.
NTSTATUS SendAndWait(ComDeviceExtension* ext, sq5::wdm::Irp* irp, std::uintptr_t* information = nullptr);
// Frees a read built by SendPipeRead (buffer description and request).
void FreePipeRead(sq5::wdm::Irp* irp);
// Switches the link on and, on a machine without a converter, raises the
// modem lines as well.
void SendLinkOnAndLines(ComDeviceExtension* ext);
}  // namespace sq5::vcom
