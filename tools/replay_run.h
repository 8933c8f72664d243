// sq5-replay's run: the editor's main frame started and ended as the
// program starts and ends, and what stops a run at once (a line that does
// not end, a window no line answers).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/main_frame.h"

namespace replay {

namespace fs = std::filesystem;

// A line that failed: why (the run stops there, status 1).
struct Failure {
  std::string why;
};

// What stops a run at once from inside the editor's own event loops (an
// unanswered window, a line that does not end): the failed line on stderr,
// the run's folder removed, status 1.
struct RunAbort {
  std::string script;
  fs::path work;
  std::mutex mutex;
  std::string window;  // the class of the modal window open, if any

  [[noreturn]] void Fail(int number, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), number, why.c_str());
    std::error_code error;
    fs::remove_all(work, error);
    std::_Exit(1);
  }
};

// A line that has not ended after this long fails (a window the editor
// waits on that no line can answer, a link that never ends).
constexpr auto kLineLimit = std::chrono::seconds(60);
// A modal window with buttons that no answer was given for fails its line
// after this long; a window that closes by itself within it is no failure.
constexpr auto kUnansweredLimit = std::chrono::milliseconds(2000);

// Fails the line that is running when it takes longer than kLineLimit.
class LineClock {
 public:
  explicit LineClock(RunAbort* abort) : abort_(abort), thread_([this] { Loop(); }) {}
  ~LineClock() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Start(int line) {
    std::lock_guard<std::mutex> lock(mutex_);
    line_ = line;
    deadline_ = std::chrono::steady_clock::now() + kLineLimit;
    wake_.notify_all();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    line_ = 0;
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      if (line_ == 0) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && line_ != 0 && !stop_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        std::string window;
        {
          std::lock_guard<std::mutex> w(abort_->mutex);
          window = abort_->window;
        }
        abort_->Fail(line_, "the line did not end within " +
                                std::to_string(kLineLimit.count()) + " s" +
                                (window.empty() ? std::string() : " (open window: " + window + ")"));
      }
    }
  }

  RunAbort* abort_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  int line_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

// The editor's main frame, made and ended as the program starts and ends.
class EditorRun {
 public:
  EditorRun(fs::path programFolder, fs::path work)
      : programFolder_(std::move(programFolder)), work_(std::move(work)) {}
  ~EditorRun();

  // Starts the editor (the first time with a new settings file, which the
  // start writes as a first start does); false with the reason.
  bool Start(std::string* error);
  // The program ends: the frame closes without its questions.
  void End();
  CMainFrame* frame() const { return frame_.get(); }

 private:
  fs::path programFolder_;
  fs::path work_;
  std::unique_ptr<CMainFrame> frame_;
};

// The folder of the program (the bundle and the model table lie beside
// it).
fs::path ProgramFolder(const char* argv0);

}  // namespace replay
