// The kernel stand-in itself: the virtual clock, timers and deferred calls,
// work items, cancel, remove locks, the registry layout and the rules it
// checks.
#include "platform/wdm/io.h"
#include "platform/wdm/kernel.h"
#include "platform/wdm/pool.h"
#include "platform/wdm/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sq5::wdm;

// Gives each test a fresh kernel. TearDown discards violations without failing, so a test that
// cares about them has to call TakeViolations itself.
class WdmTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKernel(); }
  void TearDown() override {
    ShutdownKernel();
    TakeViolations();
  }
  // Matches part of a message, so the tests do not depend on its full wording.
  static bool Has(const std::vector<std::string>& v, const std::string& part) {
    for (const auto& s : v)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
};

// Record appends the number that InitDpc was given as a context pointer. The list outlives a test,
// so a test clears it before use.
std::vector<int> g_fired;
void Record(Dpc*, void* context, void*, void*) { g_fired.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(context))); }

TEST_F(WdmTest, TimersFireInDueOrderOnlyWhenTimeIsAdvanced) {
  g_fired.clear();
  Timer t1, t2, t3;
  Dpc d1, d2, d3;
  InitDpc(d1, Record, reinterpret_cast<void*>(1));
  InitDpc(d2, Record, reinterpret_cast<void*>(2));
  InitDpc(d3, Record, reinterpret_cast<void*>(3));
  InitTimer(t1);
  InitTimer(t2);
  InitTimer(t3);
  SetTimer(t1, RelativeMs(30), &d1);
  SetTimer(t2, RelativeMs(10), &d2);
  SetTimer(t3, RelativeMs(10), &d3);
  // The first cancel finds the timer active; the second finds nothing to cancel and returns false.
  EXPECT_TRUE(CancelTimer(t1));
  EXPECT_FALSE(CancelTimer(t1));
  // Timer 1 is now due at 20 instead of 30. At 9 nothing is due. Advancing by 11 reaches 20 and
  // passes 10 on the way, so 2 and 3 fire first, in the order they were set, and then 1.
  SetTimer(t1, RelativeMs(20), &d1);
  Advance(9);
  EXPECT_TRUE(g_fired.empty());
  Advance(11);
  EXPECT_EQ(g_fired, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(NowMs(), 20);
  EXPECT_EQ(ActiveTimerCount(), 0);
}

TEST_F(WdmTest, WaitWithATimeOutMovesTheClock) {
  Event e;
  InitEvent(e, NotificationEvent, false);
  // Nothing signals the event, so the wait itself moves the virtual clock by 250 ms. The later
  // wait finds the event set and returns without waiting.
  EXPECT_EQ(WaitForObject(&e.header, RelativeMs(250)), STATUS_TIMEOUT);
  EXPECT_EQ(NowMs(), 250);
  SetEvent(e);
  EXPECT_EQ(WaitForObject(&e.header, RelativeMs(250)), STATUS_WAIT_0);
  Semaphore s;
  // The semaphore starts with a count of 1 and a limit of 1. The first wait takes the count, so
  // the second, with a time-out of 0, fails at once. One release brings the count back to the
  // limit and the next exceeds it.
  InitSemaphore(s, 1, 1);
  EXPECT_EQ(WaitForObject(&s.header, 0), STATUS_WAIT_0);
  EXPECT_EQ(WaitForObject(&s.header, 0), STATUS_TIMEOUT);
  ReleaseSemaphore(s);
  ReleaseSemaphore(s);  // beyond the limit
  EXPECT_TRUE(Has(TakeViolations(), "semaphore"));
}

// Lives on the test's stack, so the test must wait for done before it returns. A wokeAt of -1
// means the worker has not got past its delay.
struct WorkState {
  Event go;
  Event done;
  std::int64_t wokeAt = -1;
};

void Worker(DeviceObject*, void* context) {
  auto* w = static_cast<WorkState*>(context);
  WaitForObject(&w->go.header);
  DelayExecution(RelativeMs(10));
  w->wokeAt = NowMs();
  SetEvent(w->done);
}

TEST_F(WdmTest, WorkItemsRunWhileTheStartingThreadWaits) {
  WorkState w;
  InitEvent(w.go, SynchronizationEvent, false);
  InitEvent(w.done, NotificationEvent, false);
  WorkItem* item = AllocateWorkItem(nullptr);
  QueueWorkItem(item, Worker, &w);
  // Time moves to 5 while the worker is still blocked on go. Once go is set, its 10 ms delay
  // starts at 5, so it wakes at 15. The wait for done is what lets the worker run and moves the
  // clock.
  Advance(5);
  EXPECT_EQ(w.wokeAt, -1);
  SetEvent(w.go);
  EXPECT_EQ(WaitForObject(&w.done.header), STATUS_WAIT_0);
  EXPECT_EQ(w.wokeAt, 15);
  FreeWorkItem(item);
}

// Locks must be taken in rising rank: 20 then 30 passes, 30 then 20 is reported, and a leaf allows
// no ranked lock under it. Each release hands back the level its own acquire returned, in reverse
// order.
TEST_F(WdmTest, LockOrderAndCallsUnderLocksAreReported) {
  SpinLock outer, inner, leaf;
  InitSpinLock(outer, 20, "outer");
  InitSpinLock(inner, 30, "inner");
  InitSpinLock(leaf, kLeafRank, "leaf");
  KIRQL a = AcquireSpinLock(outer);
  KIRQL b = AcquireSpinLock(inner);
  ReleaseSpinLock(inner, b);
  ReleaseSpinLock(outer, a);
  EXPECT_TRUE(TakeViolations().empty());
  a = AcquireSpinLock(inner);
  b = AcquireSpinLock(outer);  // wrong order
  ReleaseSpinLock(outer, b);
  ReleaseSpinLock(inner, a);
  EXPECT_TRUE(Has(TakeViolations(), "lock order"));
  a = AcquireSpinLock(leaf);
  b = AcquireSpinLock(inner);  // nothing under a leaf
  ReleaseSpinLock(inner, b);
  Irp* irp = AllocateIrp(1);
  irp->IoStatus.Status = STATUS_SUCCESS;
  CompleteRequest(irp, 0);  // completion under a lock
  ReleaseSpinLock(leaf, a);
  // Kept in a local because taking the violations clears them and two checks need the same list.
  auto v = TakeViolations();
  EXPECT_TRUE(Has(v, "lock order"));
  EXPECT_TRUE(Has(v, "completed under a spin lock"));
  // The completion under the lock broke a rule but still counted, so this one is the second.
  CompleteRequest(irp, 0);
  EXPECT_TRUE(Has(TakeViolations(), "completed twice"));
  FreeIrp(irp);
}

// Returning STATUS_MORE_PROCESSING_REQUIRED stops completion here and leaves the IRP to the test,
// which still reads its status and frees it.
NTSTATUS CountCompletion(DeviceObject*, Irp*, void* context) {
  ++*static_cast<int*>(context);
  return STATUS_MORE_PROCESSING_REQUIRED;
}

// Leaves the request pending until it is cancelled. The cancel routine is entered with the cancel
// spin lock held and must release it, with the level saved in the IRP, before completing.
NTSTATUS PendForever(DeviceObject*, Irp* irp) {
  MarkPending(irp);
  SetCancelRoutine(irp, [](DeviceObject*, Irp* r) {
    ReleaseCancelSpinLock(r->CancelIrql);
    r->IoStatus.Status = STATUS_CANCELLED;
    CompleteRequest(r, 0);
  });
  return STATUS_PENDING;
}

TEST_F(WdmTest, CancelReachesThePendingRequestOnce) {
  DriverObject* lower = LoadDriver(nullptr, "lower", nullptr);
  lower->MajorFunction[IRP_MJ_READ] = PendForever;
  DeviceObject* device = nullptr;
  ASSERT_EQ(CreateDevice(lower, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, false, &device), STATUS_SUCCESS);
  Irp* irp = AllocateIrp(1);
  int completions = 0;
  NextStack(irp)->MajorFunction = IRP_MJ_READ;
  SetCompletionRoutine(irp, CountCompletion, &completions, true, true, true);
  EXPECT_EQ(CallDriver(device, irp), STATUS_PENDING);
  EXPECT_TRUE(IoCancelIrp(irp));
  EXPECT_EQ(completions, 1);
  // The first cancel used up the cancel routine, so this one finds none and the completion count
  // stays at 1.
  EXPECT_FALSE(IoCancelIrp(irp));
  EXPECT_EQ(irp->IoStatus.Status, STATUS_CANCELLED);
  FreeIrp(irp);
  DeleteDevice(device);
  EXPECT_TRUE(TakeViolations().empty());
}

TEST_F(WdmTest, RemoveLockWaitsForEveryReference) {
  RemoveLock lock;
  InitRemoveLock(lock, PoolTag("VRCM"), 1, 10);
  int self = 0, handle = 0;
  ASSERT_EQ(AcquireRemoveLock(lock, &self), STATUS_SUCCESS);
  ASSERT_EQ(AcquireRemoveLock(lock, &handle), STATUS_SUCCESS);
  bool released = false;
  // Only this hook drops the handle reference, so released being true after the wait shows that
  // the wait really depended on it. The early return keeps a second call from releasing the
  // reference twice.
  SetIdleHook([&] {
    if (released) return false;
    released = true;
    ReleaseRemoveLock(lock, &handle);
    return true;
  });
  ReleaseRemoveLockAndWait(lock, &self);
  EXPECT_TRUE(released);
  // Once the wait is over the lock refuses new references.
  EXPECT_EQ(AcquireRemoveLock(lock, &handle), STATUS_DELETE_PENDING);
}

TEST_F(WdmTest, RegistryQueryGivesTheFullInformationLayout) {
  DeviceObject* pdo = nullptr;
  ASSERT_EQ(CreateDevice(nullptr, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, false, &pdo), STATUS_SUCCESS);
  SetHardwareDword(pdo, "Value", 0x12345678);
  KeyHandle key;
  ASSERT_EQ(OpenDeviceRegistryKey(pdo, PLUGPLAY_REGKEY_DEVICE, KEY_READ, &key), STATUS_SUCCESS);
  UnicodeString name = ConstString(u"value");  // names ignore case
  std::uint8_t buffer[64] = {};
  std::uint32_t needed = 0;
  // Ten bytes cannot hold even the 20-byte fixed part, so the query fails outright. Twenty bytes
  // hold that part but not the name and data, which gives an overflow and the size needed.
  EXPECT_EQ(QueryValueFull(key, name, buffer, 10, &needed), STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(QueryValueFull(key, name, buffer, 20, &needed), STATUS_BUFFER_OVERFLOW);
  EXPECT_EQ(needed, 36u);  // 20 + 10 name bytes, aligned to 32, + 4
  ASSERT_EQ(QueryValueFull(key, name, buffer, sizeof buffer, &needed), STATUS_SUCCESS);
  // Five 32-bit words make up the fixed part; the ones checked are the type, the data offset and
  // the data length. The offset of 32 is where the value is then read from.
  std::uint32_t header[5];
  std::memcpy(header, buffer, sizeof header);
  EXPECT_EQ(header[1], REG_DWORD);
  EXPECT_EQ(header[2], 32u);
  EXPECT_EQ(header[3], 4u);
  std::uint32_t value;
  std::memcpy(&value, buffer + header[2], 4);
  EXPECT_EQ(value, 0x12345678u);
  UnicodeString missing = ConstString(u"Missing");
  EXPECT_EQ(QueryValueFull(key, missing, buffer, sizeof buffer, &needed), STATUS_OBJECT_NAME_NOT_FOUND);
  CloseKey(key);
  EXPECT_EQ(OpenKeyCount(), 0);
  DeleteDevice(pdo);
}

TEST_F(WdmTest, PoolTracksTagsAndInjectedFailures) {
  void* p = AllocatePool(NonPagedPoolNx, 16, PoolTag("test"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(OutstandingAllocations().size(), 1u);
  EXPECT_EQ(OutstandingAllocations()[0].tag, "test");
  // The 1 lets one more allocation through: q succeeds and the one after it returns null.
  InjectFault("pool:test", STATUS_INSUFFICIENT_RESOURCES, 1);
  void* q = AllocatePool(NonPagedPool, 8, PoolTag("test"));
  EXPECT_NE(q, nullptr);
  EXPECT_EQ(AllocatePool(NonPagedPool, 8, PoolTag("test")), nullptr);
  FreePool(q, PoolTag("test"));
  // A wrong tag is reported, but the block is freed all the same, so nothing is outstanding at the
  // end.
  FreePool(p, PoolTag("oops"));
  EXPECT_TRUE(Has(TakeViolations(), "freed with tag"));
  EXPECT_TRUE(OutstandingAllocations().empty());
}

}  // namespace
