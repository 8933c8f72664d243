#include "platform/task_pool.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/state_reset.h"

namespace sq5 {

TaskPoolState g_TaskPoolState;

namespace {

const StateReset kTaskPoolReset("platform/task pool", kStateOrderPlatform,
                                [] { g_TaskPoolState = TaskPoolState{}; });

// The most threads (the calling one among them) by the machine: beyond
// this many a call's tasks are too few for more to help.
constexpr int kMaxThreads = 32;

}  // namespace

// The pool's access to a group's count of tasks not yet done.
class TaskGroupAccess {
 public:
  static std::atomic<size_t>& Pending(TaskGroup& group) { return group.pending_; }
};

namespace {

// The kept threads: each takes the next job of the queue (a group's task);
// they end with the program.
class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Queues a group's tasks task(0) .. task(count - 1) for `helpers` kept
  // threads.
  void Add(int helpers, TaskGroup* group, size_t count,
           const std::shared_ptr<const std::function<void(size_t)>>& task) {
    if (count == 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Keep(helpers);
      KeepOffCaller();
      TaskGroupAccess::Pending(*group) += count;
      for (size_t i = 0; i < count; ++i) jobs_.push_back({[task, i] { (*task)(i); }, group});
    }
    if (count == 1) wake_.notify_one();
    else wake_.notify_all();
  }

  // Runs the group's tasks still queued on the calling thread, then waits
  // until those the threads took are done.
  void Finish(TaskGroup* group) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const auto mine = std::find_if(jobs_.begin(), jobs_.end(),
                                     [group](const Job& job) { return job.group == group; });
      if (mine == jobs_.end()) break;
      std::function<void()> task = std::move(mine->task);
      jobs_.erase(mine);
      lock.unlock();
      task();
      lock.lock();
      --TaskGroupAccess::Pending(*group);
    }
    done_.wait(lock, [group] { return TaskGroupAccess::Pending(*group) == 0; });
  }

 private:
  // A group's task.
  struct Job {
    std::function<void()> task;
    TaskGroup* group;
  };

  void Keep(int helpers) {
    while (static_cast<int>(threads_.size()) < helpers) threads_.emplace_back([this] { Serve(); });
  }

  // Keeps the kept threads off the core of the thread that hands them work
  // (the painting thread, which goes on working): woken onto that core, a
  // thread can share it with the painting thread for many milliseconds
  // while another core stands idle (seen on virtual machines, whose idle
  // cores the scheduler takes for busy), and two cores then draw no faster
  // than one. Only that one core is left out, and only while the program
  // may run on others; it is looked at again when the caller moves.
  // Called with the mutex held.
  void KeepOffCaller() {
    if (t_poolThread) return;
    const int cpu = sched_getcpu();
    if (cpu < 0 || cpu == offCpu_ || !CPU_ISSET(cpu, &allowed_) || CPU_COUNT(&allowed_) < 2) return;
    offCpu_ = cpu;
    for (const pid_t tid : tids_) KeepOff(tid);
  }
  void KeepOff(pid_t tid) const {
    cpu_set_t set = allowed_;
    CPU_CLR(offCpu_, &set);
    sched_setaffinity(tid, sizeof set, &set);
  }

  void Serve() {
    t_poolThread = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tids_.push_back(gettid());
      if (offCpu_ >= 0) KeepOff(tids_.back());
    }
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job.task();
      bool last = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        last = --TaskGroupAccess::Pending(*job.group) == 0;
      }
      if (last) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;  // a group's last task done
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
  // The cores the program may run on, the kept threads' ids and the core
  // they are kept off (-1: none).
  cpu_set_t allowed_ = AllowedCores();
  std::vector<pid_t> tids_;
  int offCpu_ = -1;

  static cpu_set_t AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) CPU_ZERO(&set);
    return set;
  }
  static thread_local bool t_poolThread;
};
thread_local bool Pool::t_poolThread = false;

Pool& ThePool() {
  static Pool pool;
  return pool;
}

// The cores the program may run on, read once.
int MachineThreads() {
  static const int threads = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMaxThreads);
  }();
  return threads;
}

}  // namespace

int TaskThreads() {
  return g_TaskPoolState.threads > 0 ? g_TaskPoolState.threads : MachineThreads();
}

void TaskGroup::Run(std::function<void()> task) {
  Run(1, [task = std::move(task)](size_t) { task(); });
}

void TaskGroup::Run(size_t count, std::function<void(size_t)> task) {
  const int threads = TaskThreads();
  if (threads < 2) {
    for (size_t i = 0; i < count; ++i) task(i);
    return;
  }
  ThePool().Add(threads - 1, this, count,
                std::make_shared<const std::function<void(size_t)>>(std::move(task)));
}

void TaskGroup::Wait() {
  if (pending_.load() == 0) return;
  ThePool().Finish(this);
}

void RunTasks(size_t count, const std::function<void(size_t)>& task) {
  const int limit = TaskThreads();
  const int threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(limit), count));
  if (threads < 2) {
    for (size_t i = 0; i < count; ++i) task(i);
    return;
  }
  // Each helper's share takes the next task until none is left. The
  // shares are a group's tasks: at the end the calling thread takes those
  // no thread started yet (they find nothing left to do) and waits only for
  // the ones started, so a helper the system has not run yet (its core
  // busy with other work) holds nothing up.
  std::atomic<size_t> next{0};
  const auto work = [&next, &task, count] {
    for (size_t i = next++; i < count; i = next++) task(i);
  };
  TaskGroup shares;
  shares.Run(size_t(threads - 1), [&work](size_t) { work(); });
  work();
  shares.Wait();
}

}  // namespace sq5
