#include "view/ui/print_preview.h"

#include <QAction>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/command_ids.h"
#include "view/command_router.h"
#include "view/ui/print_job.h"
#include "view/ui/print_page.h"

namespace sq5 {

namespace {

// Room around the page, in pixels.
constexpr int kMargin = 12;
// A zoom step, and the most pixels the page's longer side is drawn with
// (A3 at about 250 dots per inch).
constexpr double kZoomStep = 1.25;
constexpr int kMostPixels = 4096;

}  // namespace

// The page shown in the preview's scroll area: grey around it, the page's
// image (scaled while one of another size is drawn) inside a frame.
class PreviewPage : public QWidget {
 public:
  explicit PreviewPage(PrintPreviewWindow* window) : QWidget(nullptr), window_(window) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect page(QPoint(kMargin, kMargin), window_->pageSize());
    p.fillRect(page.translated(3, 3), Qt::black);
    p.fillRect(page, Qt::white);
    const QImage& image = window_->page();
    if (!image.isNull()) {
      if (image.size() == page.size()) {
        p.drawImage(page.topLeft(), image);
      } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(page, image);
      }
    }
    p.setPen(Qt::black);
    p.drawRect(page.adjusted(0, 0, -1, -1));
  }

 private:
  PrintPreviewWindow* window_;
};

PrintPreviewWindow::PrintPreviewWindow(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("PrintPreview"));
  setWindowTitle(PrintWindowText(kTextPreviewCaption));
  plan_ = PlanPrintPage();
  SetUpPrinter(printer_, GeometryOf(*plan_));
  auto* bar = new QToolBar(this);
  const auto add = [this, bar](const char* name, int text, auto slot) {
    QAction* action = bar->addAction(PrintWindowText(text));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  add("PreviewPrint", kTextPreviewPrint, [this] { Print(); });
  // The page set-up of the pattern (not a printer's page dialog, whose
  // choice the page's layout would override): it closes this preview and
  // opens it again.
  add("PreviewPageSetup", kTextPreviewPageSetup, [] { RouteViewCommand(cmd::kPreviewPageSetup); });
  bar->addSeparator();
  add("PreviewZoomIn", kTextPreviewZoomIn, [this] { ZoomIn(); });
  add("PreviewZoomOut", kTextPreviewZoomOut, [this] { ZoomOut(); });
  add("PreviewWholePage", kTextPreviewWholePage, [this] { WholePage(); });
  bar->addSeparator();
  add("PreviewClose", kTextPreviewClose, [this] { reject(); });
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new PreviewPage(this);
  scroll_->setWidget(view_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(scroll_);
  // Over the main window, as large.
  if (owner != nullptr) resize(owner->window()->size());
}

PrintPreviewWindow::~PrintPreviewWindow() {
  progress_.reset();
  job_.reset();
}

double PrintPreviewWindow::scale() const {
  const PrintPageGeometry g = GeometryOf(*plan_);
  const QSize room = scroll_->viewport()->size() - QSize(2 * kMargin + 4, 2 * kMargin + 4);
  const double whole = std::max(1e-3, std::min(room.width() / double(g.width),
                                               room.height() / double(g.height)));
  const double most = kMostPixels / double(std::max(g.width, g.height));
  return std::min(whole * std::pow(kZoomStep, zoomSteps_), std::max(whole, most));
}

QSize PrintPreviewWindow::pageSize() const {
  const PrintPageGeometry g = GeometryOf(*plan_);
  const double k = scale();
  return QSize(std::max(1, int(std::lround(g.width * k))), std::max(1, int(std::lround(g.height * k))));
}

void PrintPreviewWindow::ZoomIn() {
  const double before = scale();
  ++zoomSteps_;
  if (scale() == before) --zoomSteps_;  // as large as it gets
  else Draw();
}

void PrintPreviewWindow::ZoomOut() {
  if (zoomSteps_ == 0) return;
  --zoomSteps_;
  Draw();
}

void PrintPreviewWindow::WholePage() {
  if (zoomSteps_ == 0) return;
  zoomSteps_ = 0;
  Draw();
}

void PrintPreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once the window is laid out: the page at the size it is shown.
  if (page_.isNull() && job_ == nullptr) QTimer::singleShot(0, this, [this] { Draw(); });
}

void PrintPreviewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!isVisible() || (page_.isNull() && job_ == nullptr)) return;
  // The whole page follows the window's size once it settles.
  static constexpr int kSettleMs = 150;
  if (zoomSteps_ == 0) {
    view_->setFixedSize(pageSize() + QSize(2 * kMargin + 4, 2 * kMargin + 4));
    QTimer::singleShot(kSettleMs, this, [this, size = pageSize()] {
      if (size == pageSize() && (page_.size() != size || job_ != nullptr)) Draw();
    });
  }
}

void PrintPreviewWindow::Draw() {
  // The page being drawn for another size is stopped first.
  progress_.reset();
  job_.reset();
  const QSize size = pageSize();
  view_->setFixedSize(size + QSize(2 * kMargin + 4, 2 * kMargin + 4));
  view_->update();
  if (page_.size() == size) return;
  drawing_ = QImage(size, QImage::Format_RGB32);
  drawing_.fill(Qt::white);
  const std::shared_ptr<const PrintPagePlan> plan = plan_;
  QImage* image = &drawing_;
  const double k = size.width() / double(GeometryOf(*plan).width);
  job_ = std::make_unique<PageJob>(
      [plan, image, k](PageProgress& progress) {
        QPainter painter(image);
        return DrawPrintPage(painter, *plan, k, &progress);
      },
      GeometryOf(*plan).work);
  const uint64_t generation = ++generation_;
  job_->OnFinished(this, [this, generation] {
    if (generation == generation_) Drawn();
  });
  // Cancel leaves the preview.
  progress_ = std::make_unique<PageJobProgress>(this, job_.get(), PrintWindowText(kTextDrawingPreview),
                                                [this] { QTimer::singleShot(0, this, [this] { reject(); }); },
                                                false);
  job_->Start();
}

void PrintPreviewWindow::Drawn() {
  const bool drawn = job_ != nullptr && job_->Succeeded();
  progress_.reset();
  job_.reset();
  if (!drawn) return;
  page_ = std::move(drawing_);
  drawing_ = QImage();
  view_->update();
  emit pageShown();
}

void PrintPreviewWindow::Print() {
  QPrintDialog dialog(&printer_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintOnPrinter(printer_);
}

void PrintPreviewWindow::done(int result) {
  ++generation_;
  progress_.reset();
  job_.reset();
  QDialog::done(result);
}

namespace {

QPointer<PrintPreviewWindow>& OpenWindow() {
  static QPointer<PrintPreviewWindow> open;
  return open;
}

}  // namespace

void OpenPrintPreview(QWidget* owner) {
  PrintPreviewWindow preview(owner);
  OpenWindow() = &preview;
  preview.exec();
}

void ClosePrintPreview() {
  if (PrintPreviewWindow* preview = OpenWindow()) preview->reject();
}

}  // namespace sq5
