// All state of one COM port, kept in the extension of its device object.
#pragma once

#include "platform/wdm/io.h"
#include "platform/wdm/kernel.h"
#include "platform/wdm/pool.h"
#include "platform/wdm/serial.h"
#include "vcom/ring_buffer.h"
#include "vcom/usb_lower.h"

#include <atomic>
#include <cstdint>

constexpr std::size_t kTransmitStagingSize = 4096;

struct ComDeviceExtension {
  sq5::wdm::DeviceObject* Self;
  std::int32_t PnpState;
  std::int32_t PreviousPnpState;
  std::atomic<std::uint8_t> Removed;
  std::atomic<std::uint8_t> SurpriseRemoved;
  sq5::wdm::RemoveLock RemoveLock;
  sq5::wdm::DeviceObject* Pdo;
  sq5::wdm::UnicodeString DeviceName;
  sq5::wdm::UnicodeString DosName;
  sq5::wdm::UnicodeString InterfaceName;
  std::atomic<std::int32_t> OpenCount;
  std::uint32_t EndPointCaps;

  // Receive side.
  RingBuffer ReceiveRing;
  std::atomic<std::uint8_t> RxAllowed;
  std::uint32_t RxReqSize;
  sq5::wdm::DeviceQueue ReadQueue;
  sq5::wdm::Irp* CurrentRead;
  // Each read that becomes current gets a new number; a time-out whose
  // number is not the current read's is stale and ends nothing.
  std::uint32_t ReadGeneration;
  std::uint32_t TotalTimerGeneration;
  std::uint32_t IntervalTimerGeneration;
  PipeRecord InPipe;
  std::uint8_t* RxBuffer;
  std::atomic<std::uint8_t> RxIdle;
  std::atomic<std::uint8_t> RxStopRequested;
  sq5::wdm::Event RxStoppedEvent;
  std::size_t RxChunkLength;
  std::size_t RxHeld;
  sq5::wdm::Timer RxPollTimer;
  sq5::wdm::Dpc RxPollDpc;
  std::uint32_t RxPollPeriod;

  // Status side.
  PipeRecord StatusPipe;
  std::uint8_t StatusByte;
  std::atomic<std::uint8_t> StatusIdle;
  std::atomic<std::uint8_t> StatusStopRequested;
  sq5::wdm::Event StatusStoppedEvent;
  sq5::wdm::Timer StatusPollTimer;
  sq5::wdm::Dpc StatusPollDpcObject;
  std::int32_t CtlPollPeriod;

  // Transmit side.
  PipeRecord OutPipe;
  std::uint32_t TxPacketSize;
  std::uint8_t TransmitStaging[kTransmitStagingSize];
  std::uint32_t TxKickThreshold;
  sq5::wdm::Timer WriteTimer;
  sq5::wdm::Dpc WriteTimerDpc;
  std::atomic<std::uint8_t> TransmitStopped;
  sq5::wdm::Event TransmitIdleEvent;
  std::uint32_t TxAsync;
  std::uint32_t TxAllowNullPacket;
  sq5::wdm::Irp* CurrentWrite;
  std::uint64_t TxBytesDone;
  const std::uint8_t* TxSource;
  std::atomic<std::int32_t> TransferState;
  sq5::wdm::ListEntry WriteQueue;
  sq5::wdm::SpinLock WriteQueueLock;
  std::atomic<std::int32_t> CancelClaim;
  std::atomic<std::int32_t> TransferBusy;
  std::uint32_t WriteGeneration;       // as for reads, per current write
  std::uint32_t WriteTimerGeneration;
  std::size_t TxStaged;                // bytes in TransmitStaging not yet accepted below

  std::atomic<std::int32_t> PortPowerState;
  RingBuffer TransmitRing;

  // Wait-on-mask.
  sq5::wdm::SpinLock EventLock;
  sq5::wdm::Irp* WaitIrp;
  std::uint32_t WaitMask;
  std::uint32_t PendingEvents;

  std::uint8_t ModemLines;
  std::atomic<std::uint32_t> ModemStatus;
  SERIALPERF_STATS PerfStats;
  std::uint32_t InQueueSize;
  std::uint32_t OutQueueSize;
  std::uint32_t BaudRate;
  SERIAL_TIMEOUTS Timeouts;
  std::int32_t ReadMode;
  sq5::wdm::Timer TotalTimer;
  sq5::wdm::Dpc TotalTimerDpc;
  sq5::wdm::Timer IntervalTimer;
  sq5::wdm::Dpc IntervalTimerDpc;
  SERIAL_LINE_CONTROL LineControl;
  SERIAL_CHARS Chars;
  SERIAL_HANDFLOW HandFlow;
  SERIAL_STATUS CommStatus;
  sq5::wdm::SpinLock StatusLock;
  sq5::wdm::DeviceObject* LowerDevice;
  sq5::wdm::Timer KickTimer;
  sq5::wdm::Dpc KickTimerDpcObject;
  std::int64_t KickPeriod;
  std::uint32_t NoBaudCheck;
  std::uint32_t UsbComConverter;
  std::atomic<std::uint32_t*> Worker;
  sq5::wdm::Event WorkerRxIdleEvent;
  sq5::wdm::Event WorkerStatusIdleEvent;
  sq5::wdm::Event WorkerEndedEvent;
  sq5::wdm::Semaphore OpenCloseSemaphore;
  std::atomic<std::uint8_t> Opening;
};

NTSTATUS InitDeviceExtension(sq5::wdm::DeviceObject* device, std::uint32_t endPointCaps);
NTSTATUS ReadDeviceRegistryDword(sq5::wdm::DeviceObject* pdo, const char16_t* valueName,
                                 std::uint32_t* value);

namespace sq5::vcom {

// Pool type of every non-paged allocation, chosen at driver entry.
extern POOL_TYPE g_PoolType;
void ChoosePoolType();

// Lock ranks: the cancel spin lock (10) is taken before the worker's request
// lock, that before WriteQueueLock; ring locks, EventLock and StatusLock are
// leaves.
constexpr std::uint8_t kWorkerLockRank = 20;
constexpr std::uint8_t kWriteQueueLockRank = 30;

inline ComDeviceExtension* Ext(sq5::wdm::DeviceObject* device) {
  return static_cast<ComDeviceExtension*>(device->DeviceExtension);
}

inline bool IsGone(const ComDeviceExtension* ext) {
  return ext->Removed.load() || ext->SurpriseRemoved.load();
}

// The status pipe is in use when the device has one and polling is on.
inline bool StatusPipeInUse(const ComDeviceExtension* ext) {
  return ext->EndPointCaps != 0 && ext->CtlPollPeriod >= 0;
}

}  // namespace sq5::vcom
