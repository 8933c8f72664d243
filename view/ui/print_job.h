// A page drawn on a thread of its own while the window goes on repainting:
// the print (to a printer or a PDF file) and the print preview's page.
// Where the page takes more than half a second a progress window shows how
// far it got, with Cancel.
#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "view/ui/print_page.h"

class QProgressDialog;
class QTimer;
class QWidget;

namespace sq5 {

// The texts of the print's and the preview's windows (the dialogs table of
// the language bundle, the print preview's block).
enum PrintText : int {
  kTextPreviewCaption = 48000,
  kTextPreviewPrint = 48001,
  kTextPreviewPageSetup = 48002,
  kTextPreviewZoomIn = 48003,
  kTextPreviewZoomOut = 48004,
  kTextPreviewWholePage = 48005,
  kTextPreviewClose = 48006,
  kTextDrawingPreview = 48007,
  kTextDrawingPrint = 48008,
  kTextWritingPage = 48009,
  kTextCancel = 48010,
};
QString PrintWindowText(int id);

// A page's work on a thread of its own: `work` gets the progress to count
// into and to stop at; it may end early when asked to stop. The thread is
// waited for when the job is destroyed (after asking it to stop).
class PageJob {
 public:
  explicit PageJob(std::function<bool(PageProgress&)> work, int64_t total);
  ~PageJob();
  PageJob(const PageJob&) = delete;
  PageJob& operator=(const PageJob&) = delete;

  PageProgress& progress() { return progress_; }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // The work's result once finished: false also when it was asked to stop.
  bool Succeeded() const { return Finished() && result_ && !progress_.cancel.load(); }
  void Cancel() { progress_.cancel.store(true); }
  // Calls `done` on the thread of `context` when the work has ended
  // (nothing when the context is gone by then). Set before Start.
  void OnFinished(QObject* context, std::function<void()> done);
  void Start();

 private:
  std::function<bool(PageProgress&)> work_;
  PageProgress progress_;
  std::atomic<bool> finished_{false};
  bool result_ = false;
  QObject* context_ = nullptr;
  std::function<void()> done_;
  std::thread thread_;
};

// The progress window of a page job: shown once the job has run for half
// a second, its bar the points drawn (busy while the page is written out),
// Cancel stopping the job (and calling `cancelled`). Modal (only Cancel
// takes input), or a window beside its owner that goes on taking input.
// Gone with the job's end or this object.
class PageJobProgress {
 public:
  PageJobProgress(QWidget* owner, PageJob* job, const QString& label,
                  std::function<void()> cancelled = nullptr, bool modal = true);
  ~PageJobProgress();
  PageJobProgress(const PageJobProgress&) = delete;
  PageJobProgress& operator=(const PageJobProgress&) = delete;
  // The window, once it has been shown (tests).
  QProgressDialog* window() const { return window_; }

 private:
  void Update();

  QWidget* owner_;
  PageJob* job_;
  QString label_;
  std::function<void()> cancelled_;
  bool modal_;
  std::unique_ptr<QTimer> timer_;
  QProgressDialog* window_ = nullptr;
  int64_t started_ = 0;
};

// Runs the job while the calling thread runs its event loop (the window
// repaints, user input waits; the progress window takes Cancel), and
// returns its result. Without an application the job runs at once.
bool RunPageJob(QWidget* owner, const QString& label, std::function<bool(PageProgress&)> work,
                int64_t total);

}  // namespace sq5
