#include "platform/task_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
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

// The kept threads: each takes the next job of the queue; they end with
// the program.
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

  // Runs `job` on `helpers` threads of the pool (started when fewer are
  // kept).
  void Start(int helpers, const std::function<void()>& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (static_cast<int>(threads_.size()) < helpers) threads_.emplace_back([this] { Serve(); });
      for (int h = 0; h < helpers; ++h) jobs_.push_back(&job);
    }
    wake_.notify_all();
  }

 private:
  void Serve() {
    for (;;) {
      const std::function<void()>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = jobs_.front();
        jobs_.pop_front();
      }
      (*job)();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<const std::function<void()>*> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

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

void RunTasks(size_t count, const std::function<void(size_t)>& task) {
  const int limit = TaskThreads();
  const int threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(limit), count));
  if (threads < 2) {
    for (size_t i = 0; i < count; ++i) task(i);
    return;
  }
  const int helpers = threads - 1;
  std::atomic<size_t> next{0};
  std::mutex doneMutex;
  std::condition_variable doneWake;
  int running = helpers;
  const auto work = [&next, &task, count] {
    for (size_t i = next++; i < count; i = next++) task(i);
  };
  const std::function<void()> job = [&] {
    work();
    std::lock_guard<std::mutex> lock(doneMutex);
    if (--running == 0) doneWake.notify_one();
  };
  ThePool().Start(helpers, job);
  work();
  std::unique_lock<std::mutex> lock(doneMutex);
  doneWake.wait(lock, [&running] { return running == 0; });
}

}  // namespace sq5
