/*
 * Simulates interrupt levels, spin locks, waits, timers, deferred calls and work items with
 * ordinary C++ threads around one shared state. A timer that falls due only queues its deferred
 * call, and the call runs later with the state mutex released. In virtual mode PumpOnce is the
 * engine: waits on the starting thread, Advance and ShutdownKernel call it to hand a turn to a
 * worker, run a queued call or move the clock. In threaded mode DpcThreadMain does that work
 * against the steady clock. ResetKernel has to run first, because it records which thread does the
 * pumping. Broken rules are recorded through Violation and execution goes on.
 */
#include "platform/wdm/kernel.h"
#include "platform/wdm/kernel_internal.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace sq5::wdm {
namespace {

// One queued work item and its thread. While waiting is true, objects, count and deadline describe
// the wait, so that PumpOnce can judge from another thread whether the worker can go on. The
// objects array belongs to the blocked caller.
struct Worker {
  std::thread thread;
  std::thread::id id;
  WorkItemRoutine routine = nullptr;
  DeviceObject* device = nullptr;
  void* context = nullptr;
  bool started = false;
  bool finished = false;
  bool waiting = false;
  DispatcherHeader* const* objects = nullptr;
  int count = 0;
  std::int64_t deadline = INT64_MAX;
};

// State shared by all threads. m guards the clock, the queues, the workers and the turn; faults
// and violations have locks of their own, so they can be used while m is held. Timers and deferred
// calls are stored as plain pointers to memory of the callers, which must stay alive while they
// are listed.
struct KernelState {
  std::mutex m;
  // One condition variable serves waiters with different conditions, so wake-ups use notify_all
  // and each waiter tests its own condition again.
  std::condition_variable cv;
  Mode mode = Mode::Virtual;
  std::int64_t now = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::vector<Timer*> timers;
  std::uint64_t order = 0;
  std::deque<Dpc*> dpcs;
  std::thread::id pumper;
  // The thread whose turn it is in virtual mode. A worker runs only while this is its id, and
  // gives the turn back by storing pumper here.
  std::thread::id owner;
  // A list, because threads keep pointers to their Worker while further ones are added.
  std::list<Worker> workers;
  std::thread dpcThread;
  bool stopping = false;
  std::function<bool()> idleHook;

  std::mutex faultLock;
  std::map<std::string, std::deque<std::pair<int, NTSTATUS>>> faults;
  std::mutex violationLock;
  std::vector<std::string> violations;
};

KernelState& K() {
  static KernelState* k = new KernelState;  // lives to process exit
  return *k;
}

thread_local KIRQL t_irql = PASSIVE_LEVEL;
// Locks held by this thread in the order taken; the order check looks at these only, not at locks
// of other threads.
thread_local std::vector<SpinLock*> t_held;

// Clock in units of 100 ns: 1 ms of real time is 1,000,000 ns and gives 10,000. Needs k.m held,
// since virtual time is a plain field.
std::int64_t NowLocked(KernelState& k) {
  if (k.mode == Mode::Virtual) return k.now;
  auto d = std::chrono::steady_clock::now() - k.start;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count() / 100;
}

// Turns a time-out into an absolute time. At time 50000 a time-out of -20000 gives 70000, 0 gives
// 50000 (a poll) and 70000 stays 70000. kInfinite is tested first because negating INT64_MIN would
// overflow.
std::int64_t ToDeadline(KernelState& k, std::int64_t timeout) {
  if (timeout == kInfinite) return INT64_MAX;
  if (timeout <= 0) return NowLocked(k) - timeout;
  return timeout;
}

// The lowest index wins when several objects are signalled, so the order of the array is a
// priority.
int SatisfiedIndex(DispatcherHeader* const* objects, int count) {
  for (int i = 0; i < count; ++i)
    if (objects[i]->signal > 0) return i;
  return -1;
}

// Takes the signal a successful wait uses up. A notification event is left signalled, so it goes
// on releasing waiters until ClearEvent.
void Consume(DispatcherHeader* object) {
  if (object->type == ObjectType::SynchronizationEvent) object->signal = 0;
  if (object->type == ObjectType::Semaphore) --object->signal;
}

// A call that is already queued is not queued twice, so two timers that share a Dpc and fire
// together give one run.
void QueueDpcLocked(KernelState& k, Dpc* dpc) {
  if (dpc->queued) return;
  dpc->queued = true;
  k.dpcs.push_back(dpc);
}

void FireTimersLocked(KernelState& k, std::int64_t now) {
  // Due timers are gathered first, as erasing from k.timers inside the loop over it would
  // invalidate the iteration.
  std::vector<Timer*> due;
  for (Timer* t : k.timers)
    if (t->due <= now) due.push_back(t);
  if (due.empty()) return;
  // Earliest due time first, then the order of setting: (due 300, order 2), (200, 5), (300, 1)
  // fire as 200, then 300 with order 1, then 300 with order 2.
  std::sort(due.begin(), due.end(), [](Timer* a, Timer* b) {
    return a->due != b->due ? a->due < b->due : a->order < b->order;
  });
  for (Timer* t : due) {
    k.timers.erase(std::find(k.timers.begin(), k.timers.end(), t));
    // Cleared before the deferred call runs, so its routine can set the same timer again.
    t->set = false;
    if (t->dpc) QueueDpcLocked(k, t->dpc);
  }
}

// Must be called without k.m, because the routine may itself set timers, events or further
// deferred calls, all of which take that mutex.
void RunDpcUnlocked(Dpc* dpc, void* context, void* a1, void* a2, DpcRoutine routine) {
  KIRQL old = RaiseIrql(DISPATCH_LEVEL);
  routine(dpc, context, a1, a2);
  if (!t_held.empty()) Violation("deferred call returned holding a spin lock");
  LowerIrql(old);
}

// Runs one deferred call from the queue; k.m is held on entry and exit.
bool RunOneDpc(KernelState& k, std::unique_lock<std::mutex>& lk) {
  if (k.dpcs.empty()) return false;
  Dpc* dpc = k.dpcs.front();
  k.dpcs.pop_front();
  // Everything needed is settled before the unlock. With queued already false the routine can
  // queue the same Dpc again, and the copied arguments stay as they were even if that stores new
  // ones.
  dpc->queued = false;
  DpcRoutine routine = dpc->routine;
  void *ctx = dpc->context, *a1 = dpc->arg1, *a2 = dpc->arg2;
  lk.unlock();
  if (routine) RunDpcUnlocked(dpc, ctx, a1, a2, routine);
  lk.lock();
  return true;
}

// Virtual mode, on the starting thread: one step of progress that does not
// move time past `limit`. Returns false when nothing can be done.
bool PumpOnce(KernelState& k, std::unique_lock<std::mutex>& lk, std::int64_t limit) {
  for (Worker& w : k.workers) {
    if (w.finished) continue;
    // A worker can go on if it has not begun, if one of its objects is signalled, or if its
    // deadline has come.
    bool runnable = !w.started ||
                    (w.waiting && (SatisfiedIndex(w.objects, w.count) >= 0 || k.now >= w.deadline));
    if (!runnable) continue;
    w.started = true;
    k.owner = w.id;
    k.cv.notify_all();
    // Waiting releases k.m, which lets the worker run until it blocks in WaitForAny or finishes;
    // both give the turn back.
    k.cv.wait(lk, [&] { return k.owner == k.pumper; });
    return true;
  }
  if (RunOneDpc(k, lk)) return true;
  // With nothing left to run now, time jumps to the nearest timer or worker deadline. At time 100
  // with a timer at 500, a worker deadline at 300 and limit 400, the clock goes to 300 and the
  // next step wakes the worker; the timer at 500 stays beyond the limit.
  std::int64_t next = INT64_MAX;
  for (Timer* t : k.timers) next = std::min(next, t->due);
  for (Worker& w : k.workers)
    if (!w.finished && w.waiting) next = std::min(next, w.deadline);
  if (next == INT64_MAX || next > limit) return false;
  // A timer set for a time already past must not turn the clock back.
  k.now = std::max(k.now, next);
  FireTimersLocked(k, k.now);
  return true;
}

// Thread of the threaded mode. It holds k.m except while a routine runs or it sleeps, and looks at
// stopping between calls, so calls still queued at the stop are left for ShutdownKernel to drop.
void DpcThreadMain() {
  KernelState& k = K();
  t_irql = DISPATCH_LEVEL;
  std::unique_lock<std::mutex> lk(k.m);
  while (!k.stopping) {
    if (RunOneDpc(k, lk)) continue;
    std::int64_t now = NowLocked(k);
    std::int64_t next = INT64_MAX;
    for (Timer* t : k.timers) next = std::min(next, t->due);
    if (next <= now) {
      FireTimersLocked(k, now);
      continue;
    }
    if (next == INT64_MAX) {
      // No condition is needed here: after any wake-up the loop works out the queue and the next
      // due time again. SetTimer, QueueDpc and ShutdownKernel notify for that reason.
      k.cv.wait(lk);
    } else {
      k.cv.wait_until(lk, k.start + std::chrono::nanoseconds(next * 100));
    }
  }
}

void WorkerMainVirtual(Worker* w) {
  KernelState& k = K();
  std::unique_lock<std::mutex> lk(k.m);
  // QueueWorkItem holds k.m until it has stored w->id, so the id is set by the time this
  // comparison reads it.
  k.cv.wait(lk, [&] { return k.owner == w->id; });
  lk.unlock();
  t_irql = PASSIVE_LEVEL;
  w->routine(w->device, w->context);
  if (!t_held.empty()) Violation("work item returned holding a spin lock");
  lk.lock();
  // Finished is set in the same locked stretch that returns the turn, so the pumping thread cannot
  // pick this worker again.
  w->finished = true;
  k.owner = k.pumper;
  k.cv.notify_all();
}

}  // namespace

// ---- levels ---------------------------------------------------------------
KIRQL CurrentIrql() { return t_irql; }

// Returns the level to restore. The level changes even when a violation is recorded.
KIRQL RaiseIrql(KIRQL level) {
  KIRQL old = t_irql;
  if (level < old) Violation("raise to a lower level");
  t_irql = level;
  return old;
}

void LowerIrql(KIRQL level) {
  if (level > t_irql) Violation("lower to a higher level");
  t_irql = level;
}

// ---- spin locks -----------------------------------------------------------
void InitSpinLock(SpinLock& lock, std::uint8_t rank, const char* name) {
  lock.word.store(0);
  lock.rank = rank;
  lock.name = name;
}

void AcquireSpinLockAtDpcLevel(SpinLock& lock) {
  if (t_irql < DISPATCH_LEVEL) Violation("spin lock taken below dispatch level");
  // All checks come before the spin, so a mistake is printed even if the lock never comes free.
  // Holding rank 10 and taking 20 passes; holding 20 and taking 20 is reported, and so is taking
  // 120 under 100, since 100 is already a leaf.
  for (SpinLock* h : t_held) {
    const char* hn = h->name ? h->name : "?";
    const char* ln = lock.name ? lock.name : "?";
    if (h == &lock) {
      Violation(std::string("spin lock taken twice: ") + ln);
    } else if (h->rank == 0 || h->rank >= kLeafRank || lock.rank == 0 || h->rank >= lock.rank) {
      Violation(std::string("lock order: ") + ln + " taken while holding " + hn);
    }
  }
  while (lock.word.exchange(1, std::memory_order_acquire) != 0) std::this_thread::yield();
  t_held.push_back(&lock);
}

void ReleaseSpinLockFromDpcLevel(SpinLock& lock) {
  auto it = std::find(t_held.begin(), t_held.end(), &lock);
  if (it == t_held.end()) {
    Violation(std::string("spin lock released but not held: ") + (lock.name ? lock.name : "?"));
  } else {
    t_held.erase(it);
  }
  lock.word.store(0, std::memory_order_release);
}

KIRQL AcquireSpinLock(SpinLock& lock) {
  // The maximum keeps a thread that is already above dispatch level where it is, instead of
  // reporting a raise to a lower level.
  KIRQL old = RaiseIrql(std::max<KIRQL>(t_irql, DISPATCH_LEVEL));
  AcquireSpinLockAtDpcLevel(lock);
  return old;
}

void ReleaseSpinLock(SpinLock& lock, KIRQL old) {
  // The lock is given up before the level drops, so it is not held below dispatch level.
  ReleaseSpinLockFromDpcLevel(lock);
  LowerIrql(old);
}

int HeldSpinLockCount() { return static_cast<int>(t_held.size()); }

// ---- dispatcher objects ---------------------------------------------------
void InitEvent(Event& event, EventType type, bool signalled) {
  std::lock_guard<std::mutex> g(K().m);
  event.header.type =
      type == NotificationEvent ? ObjectType::NotificationEvent : ObjectType::SynchronizationEvent;
  event.header.signal = signalled ? 1 : 0;
  event.header.limit = 1;
}

// Setting twice before a wait counts once, as signal is stored and not added to. In virtual mode a
// waiting worker does not run at once; PumpOnce finds its object signalled at a later step.
void SetEvent(Event& event) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  event.header.signal = 1;
  k.cv.notify_all();
}

void ClearEvent(Event& event) {
  std::lock_guard<std::mutex> g(K().m);
  event.header.signal = 0;
}

bool ReadEvent(const Event& event) {
  std::lock_guard<std::mutex> g(K().m);
  return event.header.signal > 0;
}

void InitSemaphore(Semaphore& sem, std::int32_t count, std::int32_t limit) {
  std::lock_guard<std::mutex> g(K().m);
  sem.header.type = ObjectType::Semaphore;
  sem.header.signal = count;
  sem.header.limit = limit;
}

void ReleaseSemaphore(Semaphore& sem) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  // With limit 3 and count 3 the count stays 3 and no waiter is woken.
  if (sem.header.signal >= sem.header.limit) {
    Violation("semaphore released beyond its limit");
    return;
  }
  ++sem.header.signal;
  k.cv.notify_all();
}

// Three ways to wait: threaded callers sleep on the condition variable, the pumping thread drives
// the kernel itself, and a worker gives up its turn. Each tests the objects before the deadline,
// so a signalled object wins over an expired time-out.
NTSTATUS WaitForAny(DispatcherHeader* const* objects, int count, std::int64_t timeout) {
  // A time-out of 0 only polls, so it is allowed at raised level and under a spin lock.
  if (timeout != 0 && (t_irql >= DISPATCH_LEVEL || !t_held.empty()))
    Violation("wait at raised level or under a spin lock");
  KernelState& k = K();
  std::unique_lock<std::mutex> lk(k.m);
  // Fixed once, so wake-ups for other reasons do not stretch a relative time-out.
  const std::int64_t deadline = ToDeadline(k, timeout);
  if (k.mode == Mode::Threaded) {
    for (;;) {
      int i = SatisfiedIndex(objects, count);
      if (i >= 0) {
        Consume(objects[i]);
        return STATUS_WAIT_0 + i;
      }
      if (NowLocked(k) >= deadline) return STATUS_TIMEOUT;
      if (deadline == INT64_MAX) {
        k.cv.wait(lk);
      } else {
        k.cv.wait_until(lk, k.start + std::chrono::nanoseconds(deadline * 100));
      }
    }
  }
  const std::thread::id me = std::this_thread::get_id();
  if (me == k.pumper) {
    for (;;) {
      int i = SatisfiedIndex(objects, count);
      if (i >= 0) {
        Consume(objects[i]);
        return STATUS_WAIT_0 + i;
      }
      // Even a poll gets here when its objects are unsignalled, so it runs whatever is already due
      // before it reports a time-out.
      if (PumpOnce(k, lk, deadline)) continue;
      if (k.now >= deadline) return STATUS_TIMEOUT;
      if (k.idleHook) {
        // The hook is copied and called without k.m, so it can signal events, or replace itself
        // through SetIdleHook, without locking the mutex twice.
        auto hook = k.idleHook;
        lk.unlock();
        bool progress = hook();
        lk.lock();
        if (progress) continue;
      }
      if (deadline == INT64_MAX) {
        std::fprintf(stderr, "wdm: wait without limit can never end (deadlock)\n");
        std::abort();
      }
      // Nothing can happen before the deadline, so time jumps there and the loop makes one last
      // check before timing out.
      k.now = deadline;
    }
  }
  Worker* self = nullptr;
  for (Worker& w : k.workers)
    if (w.id == me) self = &w;
  if (!self) {
    Violation("wait on a thread the kernel does not know");
    return STATUS_TIMEOUT;
  }
  for (;;) {
    int i = SatisfiedIndex(objects, count);
    if (i >= 0) {
      Consume(objects[i]);
      // From here the caller may discard its objects array, so the worker no longer counts as
      // waiting on it.
      self->waiting = false;
      return STATUS_WAIT_0 + i;
    }
    if (k.now >= deadline) {
      self->waiting = false;
      return STATUS_TIMEOUT;
    }
    self->waiting = true;
    self->objects = objects;
    self->count = count;
    self->deadline = deadline;
    // Hands the turn back; PumpOnce returns it once an object is signalled or the deadline is
    // reached, and the loop then decides which of the two it was.
    k.owner = k.pumper;
    k.cv.notify_all();
    k.cv.wait(lk, [&] { return k.owner == me; });
  }
}

NTSTATUS WaitForObject(DispatcherHeader* object, std::int64_t timeout) {
  DispatcherHeader* objects[1] = {object};
  return WaitForAny(objects, 1, timeout);
}

// Waits on an object no one else can reach, so only the time-out ends it. On the pumping thread
// timers and work items due in the meantime run during the delay.
void DelayExecution(std::int64_t timeout) {
  DispatcherHeader never;
  never.signal = 0;
  WaitForObject(&never, timeout);
}

// ---- clock ----------------------------------------------------------------
std::int64_t QuerySystemTime() {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  return NowLocked(k);
}

// Rounds down: 19999 units give 1 ms.
std::int64_t NowMs() { return QuerySystemTime() / 10000; }

// ---- deferred calls and timers --------------------------------------------
void InitDpc(Dpc& dpc, DpcRoutine routine, void* context) {
  dpc.routine = routine;
  dpc.context = context;
  dpc.arg1 = dpc.arg2 = nullptr;
  dpc.queued = false;
}

// Returns false if the call is already queued, and the arguments given first then stand.
bool QueueDpc(Dpc& dpc, void* arg1, void* arg2) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  if (dpc.queued) return false;
  dpc.arg1 = arg1;
  dpc.arg2 = arg2;
  QueueDpcLocked(k, &dpc);
  k.cv.notify_all();
  return true;
}

// False can also mean that the routine is running right now, as queued is cleared before the call.
// This does not wait for it to end.
bool RemoveQueuedDpc(Dpc& dpc) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  if (!dpc.queued) return false;
  k.dpcs.erase(std::find(k.dpcs.begin(), k.dpcs.end(), &dpc));
  dpc.queued = false;
  return true;
}

void InitTimer(Timer& timer) {
  timer.set = false;
  timer.due = 0;
  timer.dpc = nullptr;
}

bool SetTimer(Timer& timer, std::int64_t dueTime, Dpc* dpc) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  bool was = timer.set;
  if (was) k.timers.erase(std::find(k.timers.begin(), k.timers.end(), &timer));
  // Zero or negative is relative to now, positive is absolute: at time 1000, -500 and 1500 both
  // mean 1500.
  timer.due = dueTime <= 0 ? NowLocked(k) - dueTime : dueTime;
  // Setting a timer again gives it a new number, so it moves behind others with the same due time.
  timer.order = k.order++;
  timer.dpc = dpc;
  timer.set = true;
  k.timers.push_back(&timer);
  k.cv.notify_all();
  return was;
}

// Stops only a timer that has not fired. A deferred call it has already queued stays queued and
// needs RemoveQueuedDpc.
bool CancelTimer(Timer& timer) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  bool was = timer.set;
  if (was) k.timers.erase(std::find(k.timers.begin(), k.timers.end(), &timer));
  timer.set = false;
  return was;
}

bool TimerIsSet(const Timer& timer) {
  std::lock_guard<std::mutex> g(K().m);
  return timer.set;
}

// ---- work items -----------------------------------------------------------
void QueueWorkItem(WorkItem* item, WorkItemRoutine routine, void* context) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  Worker& w = k.workers.emplace_back();
  w.routine = routine;
  // The device is copied out now and the item is not kept, so the routine is free to release the
  // item.
  w.device = WorkItemDevice(item);
  w.context = context;
  if (k.mode == Mode::Threaded) {
    w.started = true;
    w.thread = std::thread([&w] {
      t_irql = PASSIVE_LEVEL;
      w.routine(w.device, w.context);
      std::lock_guard<std::mutex> g2(K().m);
      w.finished = true;
    });
  } else {
    w.thread = std::thread(WorkerMainVirtual, &w);
  }
  w.id = w.thread.get_id();
}

// ---- running the kernel ---------------------------------------------------
void ResetKernel(Mode mode) {
  KernelState& k = K();
  // Ends the old kernel under its old mode, and outside the block below because it locks k.m
  // itself.
  ShutdownKernel();
  {
    std::lock_guard<std::mutex> g(k.m);
    k.mode = mode;
    k.now = 0;
    k.start = std::chrono::steady_clock::now();
    k.timers.clear();
    k.dpcs.clear();
    k.order = 0;
    k.pumper = std::this_thread::get_id();
    k.owner = k.pumper;
    k.stopping = false;
    k.idleHook = nullptr;
  }
  ClearFaults();
  TakeViolations();
  // Runs after k.m is released, since freeing devices calls CheckNoKernelObjectsIn, which locks
  // it.
  ResetObjectStore();
  t_irql = PASSIVE_LEVEL;
  t_held.clear();
  // Started last, so the thread finds the reset state and not the old timers.
  if (mode == Mode::Threaded) k.dpcThread = std::thread(DpcThreadMain);
}

void ShutdownKernel() {
  KernelState& k = K();
  if (k.dpcThread.joinable()) {
    {
      std::lock_guard<std::mutex> g(k.m);
      k.stopping = true;
      k.cv.notify_all();
    }
    // Joined without k.m, which the thread needs in order to see stopping and leave.
    k.dpcThread.join();
  }
  std::unique_lock<std::mutex> lk(k.m);
  if (k.mode == Mode::Virtual) {
    // Let work items that can still run finish.
    while (PumpOnce(k, lk, k.now)) {
    }
  }
  for (auto it = k.workers.begin(); it != k.workers.end();) {
    if (k.mode == Mode::Threaded && !it->finished) {
      // The worker needs k.m to mark itself finished, so the lock is dropped for the join. The
      // list iterator stays valid meanwhile.
      lk.unlock();
      it->thread.join();
      lk.lock();
      it = k.workers.erase(it);
      continue;
    }
    if (!it->finished) {
      Violation("work item still running at shut-down");
      it->thread.detach();
    } else if (it->thread.joinable()) {
      // Joining under k.m cannot block for long: finished was set under that mutex, so the thread
      // has already let go of it for the last time.
      it->thread.join();
    }
    it = k.workers.erase(it);
  }
  if (!k.timers.empty()) Violation("timers still set at shut-down");
  // Clearing the flags keeps a later SetTimer or CancelTimer from searching for an entry that is
  // gone.
  for (Timer* t : k.timers) t->set = false;
  k.timers.clear();
  for (Dpc* d : k.dpcs) d->queued = false;
  k.dpcs.clear();
  k.idleHook = nullptr;
}

Mode KernelMode() { return K().mode; }

void Advance(std::int64_t ms) {
  KernelState& k = K();
  if (k.mode != Mode::Virtual) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  std::unique_lock<std::mutex> lk(k.m);
  // Advance(5) at time 20000 gives 70000. Each due time on the way is visited in turn, so routines
  // see their own due time on the clock, which ends at the limit even if nothing was due.
  const std::int64_t limit = k.now + ms * 10000;
  while (PumpOnce(k, lk, limit)) {
  }
  k.now = std::max(k.now, limit);
}

void RunPending() { Advance(0); }

void SetIdleHook(std::function<bool()> hook) {
  std::lock_guard<std::mutex> g(K().m);
  K().idleHook = std::move(hook);
}

// A timer that fires moves its count from the timers to the queued calls, so the sum reaches zero
// only after the call has been taken from the queue.
int ActiveTimerCount() {
  std::lock_guard<std::mutex> g(K().m);
  return static_cast<int>(K().timers.size() + K().dpcs.size());
}

void CheckNoKernelObjectsIn(const void* begin, std::size_t size) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.m);
  // Tests the start address against a half-open range: for 0x1000 and size 0x100, 0x10ff is inside
  // and 0x1100 is not. Integers are used because ordering pointers to unrelated objects is not
  // defined by the language.
  auto inside = [&](const void* p) {
    auto b = reinterpret_cast<std::uintptr_t>(begin);
    auto a = reinterpret_cast<std::uintptr_t>(p);
    return a >= b && a < b + size;
  };
  for (auto it = k.timers.begin(); it != k.timers.end();) {
    if (inside(*it)) {
      Violation("a timer is still set in freed memory");
      (*it)->set = false;
      it = k.timers.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = k.dpcs.begin(); it != k.dpcs.end();) {
    if (inside(*it)) {
      Violation("a deferred call is still queued in freed memory");
      it = k.dpcs.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- violations and faults ------------------------------------------------
void Violation(const std::string& what) {
  KernelState& k = K();
  std::fprintf(stderr, "wdm violation: %s\n", what.c_str());
  // A separate lock, because callers such as ReleaseSemaphore report while they hold k.m.
  std::lock_guard<std::mutex> g(k.violationLock);
  k.violations.push_back(what);
}

std::vector<std::string> TakeViolations() {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.violationLock);
  std::vector<std::string> out;
  out.swap(k.violations);
  return out;
}

// Faults for a site line up, and skip starts to count only when the entry reaches the front. After
// (A, skip 2) and (B, skip 0) the first two calls pass, the third gets A, the fourth B and the
// fifth passes.
void InjectFault(const std::string& site, NTSTATUS status, int skip) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.faultLock);
  k.faults[site].push_back({skip, status});
}

bool TakeFault(const std::string& site, NTSTATUS* status) {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.faultLock);
  auto it = k.faults.find(site);
  if (it == k.faults.end() || it->second.empty()) return false;
  auto& front = it->second.front();
  if (front.first > 0) {
    --front.first;
    return false;
  }
  // Callers that report failure without a status, such as AllocateWorkItem, pass null.
  if (status) *status = front.second;
  it->second.pop_front();
  return true;
}

void ClearFaults() {
  KernelState& k = K();
  std::lock_guard<std::mutex> g(k.faultLock);
  k.faults.clear();
}

}  // namespace sq5::wdm
