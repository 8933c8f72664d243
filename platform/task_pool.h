// Work shared out over a few threads kept for the program: the tasks of one
// call are taken in turn by the calling thread and the pool's threads, so
// a thread done early takes the next task. Tasks of one call must not
// depend on each other's order; each writes only its own results.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace sq5 {

// task(i) for every i in [0, count); returns when every task is done. Uses
// TaskThreads() threads (the calling one among them), no more than there
// are tasks; with one, the tasks run one after another on the calling
// thread.
void RunTasks(size_t count, const std::function<void(size_t)>& task);

// Tasks handed to the pool's threads while the calling thread goes on with
// other work: Wait() runs those no thread has taken yet on the calling
// thread and returns when every one is done. With TaskThreads() under 2
// a task runs at once, on the calling thread, inside Run(). The tasks of
// one group must not depend on each other's order.
class TaskGroup {
 public:
  TaskGroup() = default;
  ~TaskGroup() { Wait(); }
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  void Run(std::function<void()> task);
  // task(i) for every i in [0, count), each a task of the group.
  void Run(size_t count, std::function<void(size_t)> task);
  void Wait();

 private:
  friend class TaskGroupAccess;
  // Tasks run and not yet done: changed under the pool's lock, read
  // without it to see that all are done.
  std::atomic<size_t> pending_{0};
};

// The most threads RunTasks uses: as many as the cores the program may run
// on (its CPU affinity, so that a program pinned to one core runs its
// tasks on the calling thread), at most 32; or the number set below.
int TaskThreads();

// The most threads RunTasks uses: 0 by the machine (as above), 1 every
// task on the calling thread (a comparison with one walk sets it).
struct TaskPoolState {
  int threads = 0;
};
extern TaskPoolState g_TaskPoolState;

}  // namespace sq5
