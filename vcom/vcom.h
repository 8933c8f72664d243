// Routines of the virtual COM-port driver: entry, dispatch routines and the
// steps they share.
#pragma once

#include "platform/wdm/registry.h"
#include "vcom/device_extension.h"

using sq5::wdm::DeviceObject;
using sq5::wdm::DriverObject;
using sq5::wdm::Irp;

// Driver entry, device creation and naming.
NTSTATUS DriverEntry(DriverObject* driver, const sq5::wdm::UnicodeString* registryPath);
// Has the shape of a WDM AddDevice routine, which the Plug and Play manager calls with the
// physical device object of a device it has found.
NTSTATUS AddComDevice(DriverObject* driver, DeviceObject* pdo);
// The new device comes back through `device`, so test the status before using it.
NTSTATUS CreateComDevice(DriverObject* driver, DeviceObject* pdo, DeviceObject** device);
NTSTATUS CreateComPortLink(DeviceObject* device);
// The signature carries no size for `name`; the caller's buffer must be as large as the routine
// expects.
NTSTATUS ReadPortName(sq5::wdm::KeyHandle key, char16_t* name);
void UnloadDriver(DriverObject* driver);

// Open, close, cleanup and flush.
NTSTATUS CreateCloseDispatch(DeviceObject* device, Irp* irp);
NTSTATUS OpenPipes(DeviceObject* device, Irp* irp);
NTSTATUS ClosePipes(DeviceObject* device, Irp* irp);
NTSTATUS CleanupDispatch(DeviceObject* device, Irp* irp);
NTSTATUS FlushDispatch(DeviceObject* device, Irp* irp);
NTSTATUS PassDownIrp(DeviceObject* device, Irp* irp);
// Routines that take the extension instead of the device object can be reached from either side:
// Ext(device) gives the extension, and its Self field leads back to the device.
NTSTATUS StopReceiving(ComDeviceExtension* ext);
void PurgeOnCleanup(ComDeviceExtension* ext);

// Plug and Play and power.
NTSTATUS PnpDispatch(DeviceObject* device, Irp* irp);
NTSTATUS PowerDispatch(DeviceObject* device, Irp* irp);
// Has the signature of a completion routine. `event` is the context pointer given when the routine
// is set, so the event must outlive the request.
NTSTATUS SignalEventCompletion(DeviceObject* device, Irp* irp, void* event);
NTSTATUS DeleteComDevice(DeviceObject* device);
NTSTATUS StopComDevice(DeviceObject* device);

// Receive path and reads.
NTSTATUS ReadWriteDispatch(DeviceObject* device, Irp* irp);
NTSTATUS StartRead(DeviceObject* device, Irp* irp);
void CancelAllReads(ComDeviceExtension* ext);
NTSTATUS KickReceive(ComDeviceExtension* ext);
NTSTATUS IssueReceive(ComDeviceExtension* ext);
NTSTATUS StopReceive(ComDeviceExtension* ext);
void ArmReadTotalTimer(ComDeviceExtension* ext);

// Converter request scheduler.
NTSTATUS StartConverterScheduler(ComDeviceExtension* ext);
// `bit` is a bit number, not a mask: kWantReceive is 0 and kStatusBack is 3. The plural form below
// takes the bits already combined, so these two together are 1 | 8 = 9.
NTSTATUS PostWorkerRequest(ComDeviceExtension* ext, unsigned bit);
// Several request bits in one post.
NTSTATUS PostWorkerRequests(ComDeviceExtension* ext, std::uint32_t bits);
void StopConverterScheduler(ComDeviceExtension* ext);

// Line-status polling.
std::uint32_t MapLineStatus(std::uint8_t statusByte);
NTSTATUS ReadLineStatusNow(ComDeviceExtension* ext);
NTSTATUS KickStatusPoll(ComDeviceExtension* ext);
NTSTATUS IssueStatusRead(ComDeviceExtension* ext);
NTSTATUS StopStatusPoll(ComDeviceExtension* ext);

// Serial requests.
NTSTATUS SerialIoctlDispatch(DeviceObject* device, Irp* irp);

// Transmit engines.
NTSTATUS StartWriteSync(DeviceObject* device, Irp* irp);
NTSTATUS StartWriteAsync(DeviceObject* device, Irp* irp);
// Stopping and resuming return nothing, so a caller cannot learn of a failure from the call.
void StopTransmit(ComDeviceExtension* ext);
void ResumeTransmit(ComDeviceExtension* ext);
void InitWriteEngineSync(ComDeviceExtension* ext);
void InitWriteEngineAsync(ComDeviceExtension* ext);
NTSTATUS KickTransmit(ComDeviceExtension* ext);

// Comm events.
NTSTATUS RaiseCommEvents(DeviceObject* device, std::uint32_t events);
NTSTATUS CompleteWaitOnMask(DeviceObject* device);
NTSTATUS IoctlWaitMask(DeviceObject* device, Irp* irp);
NTSTATUS IoctlWaitOnMask(DeviceObject* device, Irp* irp);
void CancelWaitOnMask(ComDeviceExtension* ext);

// Line settings.
NTSTATUS ApplyLineSettings(DeviceObject* device);
// The variants share the signature of ApplyLineSettings. The settings are not parameters, so they
// must be in place before the call.
NTSTATUS LineSettingsV0(DeviceObject* device);
NTSTATUS LineSettingsV1(DeviceObject* device);
NTSTATUS LineSettingsV2(DeviceObject* device);
NTSTATUS LineSettingsV3(DeviceObject* device);
