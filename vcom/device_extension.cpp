// Filling the device extension: serial defaults, pipes, timers, deferred
// calls and the tunables of the device's hardware key.
#include "vcom/device_extension.h"

#include "platform/wdm/registry.h"
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

#include <cstring>

using namespace sq5::wdm;

namespace sq5::vcom {

POOL_TYPE g_PoolType = NonPagedPool;

// The no-execute pool type exists only from Windows 8 (0x06020000) on. Call this before pool is
// allocated with g_PoolType, since a block keeps the type it was allocated with.
void ChoosePoolType() {
  g_PoolType = IsNtDdiVersionAvailable(0x06020000) ? NonPagedPoolNx : NonPagedPool;
}

}  // namespace sq5::vcom

// Writes *value only on success, so a caller can preset a default and ignore the status. Names of
// up to 255 characters fit; longer ones are refused.
NTSTATUS ReadDeviceRegistryDword(DeviceObject* pdo, const char16_t* valueName, std::uint32_t* value) {
  KeyHandle key = nullptr;
  NTSTATUS status = OpenDeviceRegistryKey(pdo, PLUGPLAY_REGKEY_DEVICE, KEY_ALL_ACCESS, &key);
  if (!NT_SUCCESS(status)) return status;
  char16_t name[256];
  std::size_t n = 0;
  while (valueName[n]) {
    if (n + 1 >= 256) {
      CloseKey(key);
      return STATUS_BUFFER_OVERFLOW;
    }
    name[n] = valueName[n];
    ++n;
  }
  name[n] = 0;
  UnicodeString nameString;
  nameString.Buffer = name;
  nameString.Length = static_cast<std::uint16_t>(n * 2);
  nameString.MaximumLength = static_cast<std::uint16_t>(n * 2 + 2);
  // Room for the 20-byte fixed part of the full-information record, the name and a 4-byte value,
  // with 4 bytes to spare. "RxReqSize" has 9 characters: 18 bytes, 20 with the terminator, 48 in
  // all.
  const std::uint32_t length = nameString.MaximumLength + 28;
  auto* info = static_cast<std::uint8_t*>(AllocatePool(PagedPool, length, PoolTag("filt")));
  if (!info) {
    CloseKey(key);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  std::uint32_t result = 0;
  status = QueryValueFull(key, nameString, info, length, &result);
  if (NT_SUCCESS(status)) {
    // Byte 8 of the record holds the offset of the data, counted from the start of the record.
    std::uint32_t offset;
    std::memcpy(&offset, info + 8, 4);
    if (offset + 4u <= length) {
      std::memcpy(value, info + offset, 4);
    } else {
      status = STATUS_BUFFER_OVERFLOW;
    }
  }
  FreePool(info, PoolTag("filt"));
  CloseKey(key);
  return status;
}

namespace {

// Most statuses are ignored on purpose: a value missing from the registry leaves the field as it
// was. Pdo must be set beforehand.
void ReadTunables(ComDeviceExtension* ext) {
  DeviceObject* pdo = ext->Pdo;
  ext->CtlPollPeriod = 10;
  ext->TxAllowNullPacket = 1;
  ReadDeviceRegistryDword(pdo, u"UsbComConverter", &ext->UsbComConverter);
  ReadDeviceRegistryDword(pdo, u"RxReqSize", &ext->RxReqSize);
  ReadDeviceRegistryDword(pdo, u"RxPollPeriod", &ext->RxPollPeriod);
  std::uint32_t ctl = 10;
  ReadDeviceRegistryDword(pdo, u"CtlPollPeriod", &ctl);
  ext->CtlPollPeriod = static_cast<std::int32_t>(ctl);
  std::uint32_t kick = 0;
  // Limits apply only to a value that was read: 0 becomes 1, 4095 stays, 4096 becomes 2048. A
  // threshold of 0 therefore means that none was read.
  if (NT_SUCCESS(ReadDeviceRegistryDword(pdo, u"TxKickThreshold", &kick))) {
    if (kick == 0) kick = 1;
    if (kick >= 4096) kick = 2048;
  }
  ext->TxKickThreshold = kick;
  ReadDeviceRegistryDword(pdo, u"TxAsync", &ext->TxAsync);
  ReadDeviceRegistryDword(pdo, u"NoBaudCheck", &ext->NoBaudCheck);
  ReadDeviceRegistryDword(pdo, u"TxAllowNullPacket", &ext->TxAllowNullPacket);
}

void SetSerialDefaults(ComDeviceExtension* ext) {
  ext->InQueueSize = 4096;
  ext->OutQueueSize = 4096;
  ext->BaudRate = 115200;
  // By the Windows serial convention, a maximal interval with zero read totals makes a read return
  // at once with whatever has arrived.
  ext->Timeouts = SERIAL_TIMEOUTS{0xFFFFFFFFu, 0, 0, 0, 0};
  ext->ReadMode = 1;
  // One stop bit, no parity, 8 data bits.
  ext->LineControl = SERIAL_LINE_CONTROL{0, 0, 8};
  ext->RxIdle = 1;
  ext->StatusIdle = 1;
  ext->KickPeriod = RelativeMs(10);
}

// Timers are only prepared here, not started. The deferred calls receive the device object, except
// the kick timer's, which receives the extension; each routine's context cast must match.
void InitKernelObjects(ComDeviceExtension* ext) {
  DeviceObject* self = ext->Self;
  InitSemaphore(ext->OpenCloseSemaphore, 1, 1);
  InitDeviceQueue(ext->ReadQueue);
  InitEvent(ext->RxStoppedEvent, NotificationEvent, false);
  InitEvent(ext->StatusStoppedEvent, NotificationEvent, false);
  InitEvent(ext->WorkerRxIdleEvent, NotificationEvent, false);
  InitEvent(ext->WorkerStatusIdleEvent, NotificationEvent, false);
  InitEvent(ext->WorkerEndedEvent, NotificationEvent, false);
  InitSpinLock(ext->EventLock, kLeafRank, "EventLock");
  InitSpinLock(ext->StatusLock, kLeafRank, "StatusLock");
  InitTimer(ext->RxPollTimer);
  InitDpc(ext->RxPollDpc, ReceivePollDpc, self);
  InitTimer(ext->StatusPollTimer);
  InitDpc(ext->StatusPollDpcObject, StatusPollDpc, self);
  InitTimer(ext->TotalTimer);
  InitDpc(ext->TotalTimerDpc, ReadTotalTimeoutDpc, self);
  InitTimer(ext->IntervalTimer);
  InitDpc(ext->IntervalTimerDpc, ReadIntervalTimeoutDpc, self);
  InitTimer(ext->KickTimer);
  InitDpc(ext->KickTimerDpcObject, KickTimerDpc, ext);
}

}  // namespace

// The caller must have set Pdo and LowerDevice before this. The order inside matters too: the
// tunables decide which write engine is set up, and the serial defaults supply the size of the
// transmit ring.
NTSTATUS InitDeviceExtension(DeviceObject* device, std::uint32_t endPointCaps) {
  ComDeviceExtension* ext = sq5::vcom::Ext(device);
  device->Flags |= DO_BUFFERED_IO;
  // Power flags are copied from the device below, as WDM expects the devices of a stack to agree
  // on them.
  if (ext->LowerDevice) device->Flags |= ext->LowerDevice->Flags & (DO_POWER_PAGABLE | DO_POWER_INRUSH);
  ext->Self = device;
  ext->EndPointCaps = endPointCaps;

  NTSTATUS status = InitPipeRecord(&ext->InPipe, kInPipeName, device);
  if (NT_SUCCESS(status)) status = InitPipeRecord(&ext->OutPipe, kOutPipeName, device);
  if (NT_SUCCESS(status) && endPointCaps != 0) status = InitPipeRecord(&ext->StatusPipe, kStatusPipeName, device);
  if (!NT_SUCCESS(status)) return status;

  ReadTunables(ext);

  InitRemoveLock(ext->RemoveLock, PoolTag("VRCM"), 1, 10);
  // This reference stands for the extension itself and is still held on return, so removal has to
  // release it with the same tag.
  AcquireRemoveLock(ext->RemoveLock, ext);
  SetSerialDefaults(ext);
  InitKernelObjects(ext);

  RingInit(&ext->ReceiveRing);
  RingInit(&ext->TransmitRing);
  // Only the transmit ring gets its buffer here; the receive ring is merely initialised.
  status = RingAllocate(&ext->TransmitRing, ext->OutQueueSize);
  if (!NT_SUCCESS(status)) return STATUS_INSUFFICIENT_RESOURCES;

  if (ext->TxAsync) {
    InitWriteEngineAsync(ext);
  } else {
    InitWriteEngineSync(ext);
  }
  ext->PortPowerState = 0;
  ext->PnpState = 0;
  ext->PreviousPnpState = 0;
  return STATUS_SUCCESS;
}
