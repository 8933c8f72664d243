#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/file_lock.h"
#include "platform/temp_dir.h"

namespace {

using sq5::InstanceLock;
using sq5test::TempDir;

// A running copy in a child process: it takes its number as soon as the
// start pipe opens, reports it and holds it until told to end.
class Copy {
 public:
  // `mirror` is the folder of a one-line file standing in for the settings
  // file's mirror of the counter.
  Copy(const std::string& folder, const std::string& fallback,
       const std::string& mirror, int startFd) {
    int report[2], stop[2];
    if (pipe(report) != 0 || pipe(stop) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Keep only this copy's own pipe ends, so that no other copy's stop
      // pipe stays open through this one.
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != report[1] && fd != stop[0] && fd != startFd) close(fd);
      }
      char go;
      if (startFd >= 0 && read(startFd, &go, 1) < 0) _exit(3);
      InstanceLock lock;
      InstanceLock::Options options;
      options.folder = folder;
      options.fallbackFolder = fallback;
      options.timeoutMs = 2000;
      options.readMirror = [mirror] {
        int value = 0;
        if (FILE* f = std::fopen(mirror.c_str(), "r")) {
          if (std::fscanf(f, "%d", &value) != 1) value = 0;
          std::fclose(f);
        }
        return value;
      };
      options.writeMirror = [mirror](int n) {
        if (FILE* f = std::fopen(mirror.c_str(), "w")) {
          std::fprintf(f, "%d", n);
          std::fclose(f);
        }
      };
      const int number = lock.Acquire(options);
      const int reportValues[2] = {number, lock.counted() ? 1 : 0};
      if (write(report[1], reportValues, sizeof reportValues) < 0) _exit(4);
      while (read(stop[0], &go, 1) > 0) {
      }
      lock.Release();
      _exit(0);
    }
    close(report[1]);
    close(stop[0]);
    reportFd_ = report[0];
    stopFd_ = stop[1];
  }
  ~Copy() { End(); }

  // Waits for the number the copy took (0 when it reported none).
  int Number() {
    if (number_ == 0 && reportFd_ >= 0) {
      int values[2] = {0, 0};
      if (read(reportFd_, values, sizeof values) == sizeof values) {
        number_ = values[0];
        counted_ = values[1] != 0;
      }
    }
    return number_;
  }
  bool counted() { Number(); return counted_; }

  void End() {
    if (pid_ <= 0) return;
    close(stopFd_);
    close(reportFd_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int reportFd_ = -1;
  int stopFd_ = -1;
  int number_ = 0;
  bool counted_ = false;
};

TEST(InstanceLockTest, CopiesStartedTogetherGetOneAndTwo) {
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    const std::string mirror = dir.File("mirror");
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    Copy a(dir.path(), "", mirror, start[0]);
    Copy b(dir.path(), "", mirror, start[0]);
    // Both are blocked on the same pipe; two bytes release them at once.
    ASSERT_EQ(write(start[1], "gg", 2), 2);
    std::vector<int> numbers = {a.Number(), b.Number()};
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    EXPECT_TRUE(a.counted() && b.counted());
    EXPECT_EQ(sq5test::ReadText(dir.File("MCNT.TMP")), "0002");
    EXPECT_EQ(sq5test::ReadText(mirror), "2");
    close(start[0]);
    close(start[1]);
  }
}

TEST(InstanceLockTest, NumbersCountOnWhileAnyCopyRunsAndRestartAtOne) {
  TempDir dir;
  const std::string mirror = dir.File("mirror");
  auto first = std::make_unique<Copy>(dir.path(), "", mirror, -1);
  EXPECT_EQ(first->Number(), 1);
  Copy second(dir.path(), "", mirror, -1);
  EXPECT_EQ(second.Number(), 2);
  first.reset();  // the first copy ends
  // The counter file is gone (an ended copy deletes it): it is rebuilt from
  // the mirror, and the next copy takes 3.
  std::filesystem::remove(dir.File("MCNT.TMP"));
  Copy third(dir.path(), "", mirror, -1);
  EXPECT_EQ(third.Number(), 3);
  second.End();
  third.End();
  // No copy runs: the next one is the first again, despite a stale counter.
  sq5test::WriteText(dir.File("MCNT.TMP"), "0007");
  Copy fresh(dir.path(), "", mirror, -1);
  EXPECT_EQ(fresh.Number(), 1);
  fresh.End();
  EXPECT_EQ(sq5test::ReadText(dir.File("MCNT.TMP")), "0001");
}

TEST(InstanceLockTest, ALostCounterWithAStaleMirrorNeverRepeatsANumber) {
  TempDir dir;
  const std::string mirror = dir.File("mirror");
  Copy a(dir.path(), "", mirror, -1);
  ASSERT_EQ(a.Number(), 1);
  Copy b(dir.path(), "", mirror, -1);
  ASSERT_EQ(b.Number(), 2);
  std::filesystem::remove(dir.File("MCNT.TMP"));
  sq5test::WriteText(mirror, "0");  // the settings could not be written
  Copy c(dir.path(), "", mirror, -1);
  EXPECT_EQ(c.Number(), 3);  // 1 and 2 are held by running copies
}

TEST(InstanceLockTest, AnUnwritableFolderDoesNotHangTheStart) {
  TempDir dir;
  sq5test::WriteText(dir.File("plain"), "x");
  const std::string blocked = dir.File("plain") + "/work";
  const auto started = std::chrono::steady_clock::now();
  Copy a(blocked, dir.File("fallback"), dir.File("mirror"), -1);
  Copy b(blocked, dir.File("fallback"), dir.File("mirror"), -1);
  const int na = a.Number();
  const int nb = b.Number();
  EXPECT_GE(na, 1);
  EXPECT_GE(nb, 1);
  EXPECT_NE(na, nb);
  EXPECT_FALSE(a.counted());
  // Without any usable folder a number still comes at once.
  Copy c(blocked, "", dir.File("mirror"), -1);
  EXPECT_GE(c.Number(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started,
            std::chrono::seconds(2));
}

TEST(InstanceLockTest, AHeldCounterTimesOutIntoTheFallback) {
  TempDir dir;
  // Another process holds the counter lock and never lets go.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    sq5::ExclusiveFileLock held;
    held.Acquire(dir.File("MCNT.TMP"), 1000);
    if (write(ready[1], "r", 1) < 0) _exit(1);
    pause();
    _exit(0);
  }
  char r;
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  InstanceLock lock;
  InstanceLock::Options options;
  options.folder = dir.path();
  options.fallbackFolder = dir.File("fallback");
  options.timeoutMs = 200;
  EXPECT_GE(lock.Acquire(options), 1);
  EXPECT_FALSE(lock.counted());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

}  // namespace
