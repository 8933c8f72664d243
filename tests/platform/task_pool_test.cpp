// The task pool: every task of a call runs exactly once, whatever the
// number of tasks and threads, and the call returns only when all are done;
// the pool's threads serve call after call. A group's tasks run while the
// caller goes on, each once, and its Wait returns only when all are done.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/task_pool.h"

namespace {

TEST(TaskPool, EveryTaskRunsOnceBeforeTheCallReturns) {
  for (int threads : {0, 1, 2, 4}) {
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(7), size_t(1000)}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " tasks");
      sq5::g_TaskPoolState.threads = threads;
      std::vector<std::atomic<int>> runs(count);
      // Plain writes, read after the call: the call is done only when they are.
      std::vector<size_t> results(count, 0);
      sq5::RunTasks(count, [&](size_t i) {
        ++runs[i];
        results[i] = i * i + 1;
      });
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << i;
        EXPECT_EQ(results[i], i * i + 1) << i;
      }
    }
  }
  sq5::g_TaskPoolState.threads = 0;
}

TEST(TaskPool, OneThreadRunsTheTasksInOrderOnTheCaller) {
  sq5::g_TaskPoolState.threads = 1;
  std::vector<size_t> order;
  std::set<std::thread::id> ran;
  sq5::RunTasks(5, [&](size_t i) {
    order.push_back(i);
    ran.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(ran, std::set<std::thread::id>{std::this_thread::get_id()});
  sq5::g_TaskPoolState.threads = 0;
}

TEST(TaskPool, CallAfterCallAndFromSeveralThreads) {
  sq5::g_TaskPoolState.threads = 4;
  std::atomic<long> sum{0};
  const auto calls = [&sum] {
    for (int call = 0; call < 50; ++call)
      sq5::RunTasks(64, [&sum](size_t i) { sum += static_cast<long>(i); });
  };
  std::thread other(calls);
  calls();
  other.join();
  EXPECT_EQ(sum.load(), 2L * 50 * (63 * 64 / 2));
  sq5::g_TaskPoolState.threads = 0;
}

TEST(TaskPool, GroupTasksRunOnceAndAreDoneAtTheWait) {
  for (int threads : {1, 2, 4}) {
    for (size_t count : {size_t(0), size_t(1), size_t(5), size_t(300)}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " tasks");
      sq5::g_TaskPoolState.threads = threads;
      std::vector<std::atomic<int>> runs(count);
      std::vector<size_t> results(count, 0);
      std::set<std::thread::id> ran;
      std::mutex ranMutex;
      sq5::TaskGroup group;
      for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < count; ++i)
          group.Run([&, i] {
            ++runs[i];
            results[i] += i * i + 1;
            std::lock_guard<std::mutex> lock(ranMutex);
            ran.insert(std::this_thread::get_id());
          });
        // A RunTasks call between the group's tasks and its wait.
        std::atomic<long> sum{0};
        sq5::RunTasks(16, [&sum](size_t i) { sum += static_cast<long>(i); });
        EXPECT_EQ(sum.load(), 120);
        group.Wait();
        for (size_t i = 0; i < count; ++i) {
          EXPECT_EQ(runs[i].load(), round + 1) << i;
          EXPECT_EQ(results[i], (round + 1) * (i * i + 1)) << i;
        }
      }
      // One thread: every task ran on the caller, inside Run.
      if (threads == 1 && count > 0) {
        EXPECT_EQ(ran, std::set<std::thread::id>{std::this_thread::get_id()});
      }
    }
  }
  sq5::g_TaskPoolState.threads = 0;
}

// Groups of two threads at once, with RunTasks calls in between, and a
// group left to its destructor.
TEST(TaskPool, GroupsOfSeveralThreads) {
  sq5::g_TaskPoolState.threads = 4;
  std::atomic<long> sum{0};
  const auto calls = [&sum] {
    for (int call = 0; call < 30; ++call) {
      sq5::TaskGroup group;
      for (int i = 0; i < 20; ++i) group.Run([&sum, i] { sum += i; });
      sq5::RunTasks(8, [&sum](size_t i) { sum += static_cast<long>(i); });
      if (call % 2 == 0) group.Wait();
    }
  };
  std::thread other(calls);
  calls();
  other.join();
  EXPECT_EQ(sum.load(), 2L * 30 * (190 + 28));
  sq5::g_TaskPoolState.threads = 0;
}

}  // namespace
