// I/O part of the kernel stand-in: driver and device objects, file objects,
// request packets with their stack locations, completion and cancel,
// device queues, remove locks, buffer descriptions, the object name space
// with symbolic links and device interfaces.
#pragma once

#include "platform/wdm/kernel.h"
#include "platform/wdm/ntstatus.h"
#include "platform/wdm/pool.h"
#include "platform/wdm/unicode.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Major functions.
constexpr std::uint8_t IRP_MJ_CREATE = 0x00;
constexpr std::uint8_t IRP_MJ_CLOSE = 0x02;
constexpr std::uint8_t IRP_MJ_READ = 0x03;
constexpr std::uint8_t IRP_MJ_WRITE = 0x04;
constexpr std::uint8_t IRP_MJ_FLUSH_BUFFERS = 0x09;
constexpr std::uint8_t IRP_MJ_DEVICE_CONTROL = 0x0e;
constexpr std::uint8_t IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0f;
constexpr std::uint8_t IRP_MJ_CLEANUP = 0x12;
constexpr std::uint8_t IRP_MJ_POWER = 0x16;
constexpr std::uint8_t IRP_MJ_SYSTEM_CONTROL = 0x17;
constexpr std::uint8_t IRP_MJ_PNP = 0x1b;
constexpr std::uint8_t IRP_MJ_MAXIMUM_FUNCTION = 0x1b;

// Plug and Play minor functions.
constexpr std::uint8_t IRP_MN_START_DEVICE = 0x00;
constexpr std::uint8_t IRP_MN_QUERY_REMOVE_DEVICE = 0x01;
constexpr std::uint8_t IRP_MN_REMOVE_DEVICE = 0x02;
constexpr std::uint8_t IRP_MN_CANCEL_REMOVE_DEVICE = 0x03;
constexpr std::uint8_t IRP_MN_STOP_DEVICE = 0x04;
constexpr std::uint8_t IRP_MN_QUERY_STOP_DEVICE = 0x05;
constexpr std::uint8_t IRP_MN_CANCEL_STOP_DEVICE = 0x06;
constexpr std::uint8_t IRP_MN_QUERY_CAPABILITIES = 0x09;
constexpr std::uint8_t IRP_MN_SURPRISE_REMOVAL = 0x17;

// Power minor functions and states.
constexpr std::uint8_t IRP_MN_WAIT_WAKE = 0x00;
constexpr std::uint8_t IRP_MN_POWER_SEQUENCE = 0x01;
constexpr std::uint8_t IRP_MN_SET_POWER = 0x02;
constexpr std::uint8_t IRP_MN_QUERY_POWER = 0x03;
enum POWER_STATE_TYPE { SystemPowerState = 0, DevicePowerState = 1 };
enum DEVICE_POWER_STATE { PowerDeviceUnspecified = 0, PowerDeviceD0, PowerDeviceD1, PowerDeviceD2, PowerDeviceD3 };

// Device object flags, type and priority boosts.
constexpr std::uint32_t DO_BUFFERED_IO = 0x0004;
constexpr std::uint32_t DO_EXCLUSIVE = 0x0008;
constexpr std::uint32_t DO_DIRECT_IO = 0x0010;
constexpr std::uint32_t DO_DEVICE_INITIALIZING = 0x0080;
constexpr std::uint32_t DO_POWER_PAGABLE = 0x2000;
constexpr std::uint32_t DO_POWER_INRUSH = 0x4000;
constexpr std::uint32_t FILE_DEVICE_SERIAL_PORT = 0x1b;
constexpr std::uint32_t FILE_DEVICE_UNKNOWN = 0x22;
constexpr std::int8_t IO_NO_INCREMENT = 0;
constexpr std::int8_t IO_SERIAL_INCREMENT = 2;

namespace sq5::wdm {

struct DriverObject;
struct DeviceObject;
struct Irp;

using DispatchRoutine = NTSTATUS (*)(DeviceObject* device, Irp* irp);
using AddDeviceRoutine = NTSTATUS (*)(DriverObject* driver, DeviceObject* pdo);
using UnloadRoutine = void (*)(DriverObject* driver);
using CompletionRoutine = NTSTATUS (*)(DeviceObject* device, Irp* irp, void* context);
using CancelRoutine = void (*)(DeviceObject* device, Irp* irp);

struct DriverObject {
  DispatchRoutine MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1] = {};
  AddDeviceRoutine AddDevice = nullptr;
  UnloadRoutine DriverUnload = nullptr;
  std::string name;
};

struct DeviceObject {
  DriverObject* Driver = nullptr;
  void* DeviceExtension = nullptr;
  std::size_t ExtensionSize = 0;
  std::uint32_t Flags = 0;
  std::uint32_t Characteristics = 0;
  std::uint32_t DeviceType = 0;
  std::int8_t StackSize = 1;
  bool Exclusive = false;
  DeviceObject* AttachedDevice = nullptr;  // the device above, if any
  DeviceObject* AttachedTo = nullptr;      // the device below, if any
  std::u16string Name;
};

struct FileObject {
  UnicodeString FileName;
  DeviceObject* Device = nullptr;
  void* FsContext = nullptr;
  void* FsContext2 = nullptr;
};

struct ListEntry {
  ListEntry* Flink = nullptr;
  ListEntry* Blink = nullptr;
};
void InitializeListHead(ListEntry* head);
bool IsListEmpty(const ListEntry* head);
void InsertTailList(ListEntry* head, ListEntry* entry);
ListEntry* RemoveHeadList(ListEntry* head);
void RemoveEntryList(ListEntry* entry);

// Buffer description of direct I/O.
struct Mdl {
  void* Address = nullptr;
  std::uint32_t Length = 0;
  bool Locked = false;
};
Mdl* AllocateMdl(void* address, std::uint32_t length);
void BuildMdlForNonPagedPool(Mdl* mdl);
void UnlockPages(Mdl* mdl);
void FreeMdl(Mdl* mdl);

struct IoStatusBlock {
  NTSTATUS Status = STATUS_SUCCESS;
  std::uintptr_t Information = 0;
};

constexpr std::uint8_t SL_PENDING_RETURNED = 0x01;
constexpr std::uint8_t SL_INVOKE_ON_CANCEL = 0x20;
constexpr std::uint8_t SL_INVOKE_ON_SUCCESS = 0x40;
constexpr std::uint8_t SL_INVOKE_ON_ERROR = 0x80;

struct StackLocation {
  std::uint8_t MajorFunction = 0;
  std::uint8_t MinorFunction = 0;
  std::uint8_t Flags = 0;
  std::uint8_t Control = 0;
  // Read and write.
  std::uint32_t Length = 0;
  std::int64_t ByteOffset = 0;
  // Device control.
  std::uint32_t OutputBufferLength = 0;
  std::uint32_t InputBufferLength = 0;
  std::uint32_t IoControlCode = 0;
  // Power.
  POWER_STATE_TYPE PowerType = SystemPowerState;
  int PowerState = 0;
  DeviceObject* Device = nullptr;
  FileObject* File = nullptr;
  CompletionRoutine Completion = nullptr;
  void* Context = nullptr;
};

constexpr int kMaxStackLocations = 8;

struct Irp {
  IoStatusBlock IoStatus;
  void* SystemBuffer = nullptr;
  Mdl* MdlAddress = nullptr;
  std::atomic<CancelRoutine> CancelSlot{nullptr};
  std::atomic<bool> Cancel{false};
  KIRQL CancelIrql = PASSIVE_LEVEL;
  bool PendingReturned = false;
  ListEntry Entry;          // for the owner's own lists
  ListEntry QueueEntry;     // for a device queue
  bool Queued = false;
  void* DriverContext[4] = {};
  std::int8_t StackCount = 0;
  std::int8_t CurrentLocation = 0;
  StackLocation Stack[kMaxStackLocations];
  // Book-keeping of the stand-in.
  std::atomic<bool> Completed{false};
  std::int8_t Boost = 0;
  void (*OnComplete)(Irp* irp, void* context) = nullptr;  // originator's notice
  void* OnCompleteContext = nullptr;
};

Irp* IrpFromEntry(ListEntry* entry);

// Requests.
Irp* AllocateIrp(std::int8_t stackSize);
void FreeIrp(Irp* irp);
// Makes the request usable again with its stack size.
void ReuseIrp(Irp* irp, NTSTATUS status);
StackLocation* CurrentStack(Irp* irp);
StackLocation* NextStack(Irp* irp);
void SkipCurrentStack(Irp* irp);
void CopyCurrentStackToNext(Irp* irp);
void SetNextStackLocation(Irp* irp);
void SetCompletionRoutine(Irp* irp, CompletionRoutine routine, void* context, bool onSuccess,
                          bool onError, bool onCancel);
void MarkPending(Irp* irp);
NTSTATUS CallDriver(DeviceObject* device, Irp* irp);
void CompleteRequest(Irp* irp, std::int8_t boost);

// Cancel.
KIRQL AcquireCancelSpinLock();
void ReleaseCancelSpinLock(KIRQL irql);
SpinLock& CancelSpinLock();
CancelRoutine SetCancelRoutine(Irp* irp, CancelRoutine routine);

// Power requests.
void StartNextPowerIrp(Irp* irp);
NTSTATUS CallPowerDriver(DeviceObject* device, Irp* irp);

// Device queue: a list of requests and a busy flag; callers guard it.
struct DeviceQueue {
  ListEntry Head;
  bool Busy = false;
};
void InitDeviceQueue(DeviceQueue& q);
// False when the queue was not busy: it becomes busy and the request is
// not inserted (the caller starts it). True when inserted.
bool InsertDeviceQueue(DeviceQueue& q, Irp* irp);
// The oldest request, or nullptr (the queue is then not busy).
Irp* RemoveDeviceQueue(DeviceQueue& q);
bool RemoveEntryDeviceQueue(DeviceQueue& q, Irp* irp);

// Remove lock.
struct RemoveLock {
  std::int32_t Count = 0;
  bool Removed = false;
  Event Drained;
  std::uint32_t Tag = 0;
  std::uint32_t MaxLockedMinutes = 0;
  std::uint32_t HighWatermark = 0;
  SpinLock Guard;
  void* Tags[16] = {};
};
void InitRemoveLock(RemoveLock& lock, std::uint32_t tag, std::uint32_t maxMinutes,
                    std::uint32_t highWatermark);
NTSTATUS AcquireRemoveLock(RemoveLock& lock, void* tag);
void ReleaseRemoveLock(RemoveLock& lock, void* tag);
// Marks the lock removed, releases `tag` and the initial reference and waits
// until every reference is released.
void ReleaseRemoveLockAndWait(RemoveLock& lock, void* tag);

// Devices and names.
NTSTATUS CreateDevice(DriverObject* driver, std::size_t extensionSize, const UnicodeString* name,
                      std::uint32_t type, std::uint32_t characteristics, bool exclusive,
                      DeviceObject** out);
void DeleteDevice(DeviceObject* device);
DeviceObject* AttachDeviceToDeviceStack(DeviceObject* source, DeviceObject* target);
void DetachDevice(DeviceObject* lower);
NTSTATUS CreateSymbolicLink(const UnicodeString& link, const UnicodeString& target);
NTSTATUS DeleteSymbolicLink(const UnicodeString& link);

struct Guid {
  std::uint32_t Data1;
  std::uint16_t Data2, Data3;
  std::uint8_t Data4[8];
};
// The link name is allocated; free it with FreeUnicodeString.
NTSTATUS RegisterDeviceInterface(DeviceObject* pdo, const Guid& guid, const UnicodeString* reference,
                                 UnicodeString* linkName);
NTSTATUS SetDeviceInterfaceState(const UnicodeString& linkName, bool enable);
void FreeUnicodeString(UnicodeString& s);

// Looks at the name space (tests).
DeviceObject* FindDevice(const std::u16string& name);
// The target of a symbolic link, or empty.
std::u16string SymbolicLinkTarget(const std::u16string& link);
// The device on top of the stack that a link or device name leads to.
DeviceObject* ResolveForOpen(const std::u16string& name);
struct InterfaceRecord {
  std::u16string link;
  DeviceObject* pdo;
  bool enabled;
};
std::vector<InterfaceRecord> DeviceInterfaces();
int DeviceObjectCount();

// Loads a driver: a new driver object given to its entry routine.
using DriverEntryRoutine = NTSTATUS (*)(DriverObject* driver, const UnicodeString* registryPath);
DriverObject* LoadDriver(DriverEntryRoutine entry, const std::string& name, NTSTATUS* status);
void UnloadDriverObject(DriverObject* driver);

}  // namespace sq5::wdm

// Cancels a request: marks it cancelled and calls its cancel routine, if it
// still has one, with the cancel spin lock held (the routine releases it).
bool IoCancelIrp(sq5::wdm::Irp* irp);
