// Kernel stand-in: interrupt levels, spin locks with a checked lock order,
// events, semaphores, waits, timers and deferred calls on a clock, work
// items, and the fault and violation book-keeping the tests use.
//
// Two ways to run:
// - virtual (the default): one thread of kernel code runs at a time. Time
//   moves only when the test advances it or when the thread that started the
//   kernel waits for something that only a timer can bring; deferred calls
//   run on that thread. Work items run on their own threads, handed the one
//   running turn while the starting thread waits.
// - threaded: timers fire on real time and deferred calls run on a thread of
//   their own, work items on threads of their own, all truly concurrent.
#pragma once

#include "platform/wdm/ntstatus.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Interrupt request levels used by the driver.
using KIRQL = std::uint8_t;
constexpr KIRQL PASSIVE_LEVEL = 0;
constexpr KIRQL APC_LEVEL = 1;
constexpr KIRQL DISPATCH_LEVEL = 2;

namespace sq5::wdm {

// ---- levels -------------------------------------------------------------
KIRQL CurrentIrql();
KIRQL RaiseIrql(KIRQL level);
void LowerIrql(KIRQL level);

// ---- spin locks ---------------------------------------------------------
// A lock's rank fixes the order: while holding a lock of rank r only locks of
// a higher rank may be taken; a lock of rank kLeafRank or more is a leaf
// under which nothing is taken. Rank 0 (a zeroed lock) is a root and a leaf.
constexpr std::uint8_t kLeafRank = 100;

struct SpinLock {
  std::atomic<std::uint32_t> word{0};
  std::uint8_t rank = 0;
  const char* name = nullptr;
};

void InitSpinLock(SpinLock& lock, std::uint8_t rank, const char* name);
KIRQL AcquireSpinLock(SpinLock& lock);
void ReleaseSpinLock(SpinLock& lock, KIRQL old);
void AcquireSpinLockAtDpcLevel(SpinLock& lock);
void ReleaseSpinLockFromDpcLevel(SpinLock& lock);
// Spin locks the calling thread holds now.
int HeldSpinLockCount();

// ---- dispatcher objects -------------------------------------------------
enum class ObjectType : std::uint8_t { NotificationEvent, SynchronizationEvent, Semaphore };

struct DispatcherHeader {
  ObjectType type = ObjectType::NotificationEvent;
  std::int32_t signal = 0;
  std::int32_t limit = 0;
};

struct Event {
  DispatcherHeader header;
};
struct Semaphore {
  DispatcherHeader header;
};

enum EventType { NotificationEvent, SynchronizationEvent };

void InitEvent(Event& event, EventType type, bool signalled);
void SetEvent(Event& event);
void ClearEvent(Event& event);
bool ReadEvent(const Event& event);
void InitSemaphore(Semaphore& sem, std::int32_t count, std::int32_t limit);
void ReleaseSemaphore(Semaphore& sem);

// Time-outs in 100 ns units: negative relative to now, positive an absolute
// system time; kInfinite waits without limit.
constexpr std::int64_t kInfinite = INT64_MIN;
constexpr std::int64_t RelativeMs(std::int64_t ms) { return -ms * 10000; }

// Returns STATUS_WAIT_0 + index of the object that satisfied the wait, or
// STATUS_TIMEOUT.
NTSTATUS WaitForObject(DispatcherHeader* object, std::int64_t timeout = kInfinite);
NTSTATUS WaitForAny(DispatcherHeader* const* objects, int count, std::int64_t timeout = kInfinite);
void DelayExecution(std::int64_t timeout);

// ---- clock --------------------------------------------------------------
// System time in 100 ns units since the kernel was reset.
std::int64_t QuerySystemTime();
std::int64_t NowMs();

// ---- deferred calls and timers -------------------------------------------
struct Dpc;
using DpcRoutine = void (*)(Dpc* dpc, void* context, void* arg1, void* arg2);

struct Dpc {
  DpcRoutine routine = nullptr;
  void* context = nullptr;
  void* arg1 = nullptr;
  void* arg2 = nullptr;
  bool queued = false;
};

struct Timer {
  std::int64_t due = 0;     // absolute system time while set
  std::uint64_t order = 0;  // ties fire in the order they were set
  Dpc* dpc = nullptr;
  bool set = false;
};

void InitDpc(Dpc& dpc, DpcRoutine routine, void* context);
bool QueueDpc(Dpc& dpc, void* arg1, void* arg2);
bool RemoveQueuedDpc(Dpc& dpc);
void InitTimer(Timer& timer);
// Returns whether the timer was set before (it is replaced).
bool SetTimer(Timer& timer, std::int64_t dueTime, Dpc* dpc);
// Returns whether the timer was set.
bool CancelTimer(Timer& timer);
bool TimerIsSet(const Timer& timer);

// ---- work items ---------------------------------------------------------
struct WorkItem;
struct DeviceObject;
using WorkItemRoutine = void (*)(DeviceObject* device, void* context);
WorkItem* AllocateWorkItem(DeviceObject* device);
void QueueWorkItem(WorkItem* item, WorkItemRoutine routine, void* context);
void FreeWorkItem(WorkItem* item);

// ---- running the kernel (tests) -----------------------------------------
enum class Mode { Virtual, Threaded };

// Starts a fresh kernel on the calling thread: time 0, no timers, no
// deferred calls, no recorded violations or faults.
void ResetKernel(Mode mode = Mode::Virtual);
// Ends the kernel: waits for work items to finish and stops the threads of
// the threaded mode. Timers still set are counted as violations.
void ShutdownKernel();
Mode KernelMode();
// Virtual mode: runs everything that is due, moving time forward by ms.
void Advance(std::int64_t ms);
// Virtual mode: runs what is due now (deferred calls, woken work items).
void RunPending();
// Called when a wait on the starting thread can make no progress; returns
// whether it did something that may let the wait go on (e.g. a simulated
// device completing a held request).
void SetIdleHook(std::function<bool()> hook);
// Number of timers set and deferred calls queued.
int ActiveTimerCount();

// ---- violations and faults ----------------------------------------------
// A violation of a kernel rule (lock order, a call down or a completion
// under a spin lock, a wait at raised level, a deadlock) is recorded here.
void Violation(const std::string& what);
std::vector<std::string> TakeViolations();

// Makes the next call at a named site fail with the given status, after
// `skip` calls that succeed. Sites: "pool:<tag>", "irp", "mdl", "workitem",
// "CreateDevice", "RegisterDeviceInterface", "SetDeviceInterfaceState",
// "CreateSymbolicLink", "WriteRegistryValue", "OpenDeviceRegistryKey".
void InjectFault(const std::string& site, NTSTATUS status, int skip = 0);
bool TakeFault(const std::string& site, NTSTATUS* status);
void ClearFaults();

}  // namespace sq5::wdm
