/*
 * Runs the drawing of a page on a worker thread while the caller's event loop goes on. PageJob
 * owns the thread and shares a PageProgress with it: counts travel out of the work, the cancel
 * flag travels in. PageJobProgress polls the job on a timer and opens a dialog when it takes long,
 * and RunPageJob ties both together and returns once the work has ended. OnFinished has to come
 * before Start, since the thread reads the callback without a lock.
 */
#include "view/ui/print_job.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "app/message_tables.h"
#include "platform/resource_bundle.h"

namespace sq5 {

namespace {

// After this long a page job shows its progress window.
constexpr int kProgressAfterMs = 500;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

QString PrintWindowText(int id) {
  const std::string* text = ActiveLanguageLibrary().TextUtf8("dialogs", id);
  return text != nullptr ? QString::fromStdString(*text) : QString();
}

PageJob::PageJob(std::function<bool(PageProgress&)> work, int64_t total) : work_(std::move(work)) {
  // At least 1, because Update divides by the total.
  progress_.total = std::max<int64_t>(total, 1);
}

PageJob::~PageJob() {
  // The stop request comes before the join, or the wait would last for the whole page. Destroying
  // a std::thread that is still joinable would end the program.
  Cancel();
  if (thread_.joinable()) thread_.join();
}

void PageJob::OnFinished(QObject* context, std::function<void()> done) {
  context_ = context;
  done_ = std::move(done);
}

void PageJob::Start() {
  QPointer<QObject> context(context_);
  thread_ = std::thread([this, context] {
    // The result is stored before the release on finished_, so a thread that sees Finished() true
    // also sees the final result_.
    result_ = work_(progress_);
    finished_.store(true, std::memory_order_release);
    // Queued to the context's thread; dropped when the context is gone.
    if (context != nullptr && done_) QMetaObject::invokeMethod(context, done_, Qt::QueuedConnection);
  });
}

PageJobProgress::PageJobProgress(QWidget* owner, PageJob* job, const QString& label,
                                 std::function<void()> cancelled, bool modal)
    : owner_(owner), job_(job), label_(label), cancelled_(std::move(cancelled)), modal_(modal),
      timer_(std::make_unique<QTimer>()), started_(NowMs()) {
  timer_->setInterval(50);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Update(); });
  timer_->start();
}

PageJobProgress::~PageJobProgress() {
  timer_->stop();
  delete window_;
}

void PageJobProgress::Update() {
  if (job_->Finished()) {
    timer_->stop();
    if (window_ != nullptr) window_->hide();
    return;
  }
  if (window_ == nullptr) {
    if (NowMs() - started_ < kProgressAfterMs) return;
    window_ = new QProgressDialog(owner_);
    window_->setObjectName(QStringLiteral("PrintProgress"));
    window_->setWindowTitle(PrintWindowText(kTextPreviewCaption));
    window_->setLabelText(label_);
    // (Without the bundle's text the dialog keeps its own Cancel.)
    if (const QString cancel = PrintWindowText(kTextCancel); !cancel.isEmpty())
      window_->setCancelButtonText(cancel);
    window_->setWindowModality(modal_ ? Qt::ApplicationModal : Qt::NonModal);
    // With these on, the dialog would reset and hide itself on reaching its maximum, while the
    // work may still be running.
    window_->setAutoClose(false);
    window_->setAutoReset(false);
    window_->setMinimumDuration(0);
    window_->setRange(0, 1000);
    QObject::connect(window_, &QProgressDialog::canceled, [this] {
      job_->Cancel();
      if (cancelled_) cancelled_();
    });
    window_->show();
  }
  const PageProgress& p = job_->progress();
  if (p.writing.load(std::memory_order_relaxed)) {
    // The page is being written out: no count to show, and no stopping.
    window_->setLabelText(PrintWindowText(kTextWritingPage));
    window_->setCancelButton(nullptr);
    window_->setRange(0, 0);
    return;
  }
  // Scaled to the dialog's 0 to 1000: 250 of 2000 points give 125. A count beyond the total is
  // held at it.
  const int64_t done = std::min(p.done.load(std::memory_order_relaxed), p.total);
  window_->setValue(int(done * 1000 / p.total));
}

bool RunPageJob(QWidget* owner, const QString& label, std::function<bool(PageProgress&)> work,
                int64_t total) {
  if (QCoreApplication::instance() == nullptr) {
    PageProgress progress;
    progress.total = std::max<int64_t>(total, 1);
    return work(progress);
  }
  PageJob job(std::move(work), total);
  QEventLoop loop;
  job.OnFinished(&loop, [&loop] { loop.quit(); });
  PageJobProgress progress(owner, &job, label);
  job.Start();
  // Until the progress window shows, the window repaints and user input
  // waits; with it, its Cancel is the one input taken (it is modal).
  QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents;
  // The wait sleeps until an event comes. The 50 ms timer and the queued quit both wake it, so the
  // end of the job and a newly shown window are noticed, and the flags are chosen afresh on each
  // pass.
  while (!job.Finished()) {
    if (progress.window() != nullptr && progress.window()->isVisible())
      flags = QEventLoop::AllEvents;
    loop.processEvents(flags | QEventLoop::WaitForMoreEvents);
  }
  return job.Succeeded();
}

}  // namespace sq5
