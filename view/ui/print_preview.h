// File > Print preview: the page as the printer gets it, drawn on a thread
// of its own into an image of the size it is shown at (the whole page in
// the window, or zoomed in), while the window goes on; a progress window
// with Cancel once a page takes more than half a second. Its bar prints,
// sets the page up (the pattern's page set-up, which closes the preview and
// opens it again), zooms and closes.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPrinter>

#include <cstdint>
#include <memory>

class QScrollArea;

namespace sq5 {

struct PrintPagePlan;
class PageJob;
class PageJobProgress;
class PreviewPage;

class PrintPreviewWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PrintPreviewWindow(QWidget* owner);
  ~PrintPreviewWindow() override;

  // The printer the preview's Print button prints on, its page set up from
  // the pattern's page set-up.
  QPrinter* printer() { return &printer_; }
  // The page shown last (null before the first is drawn) and the size of
  // the page being drawn now.
  const QImage& page() const { return page_; }
  QSize pageSize() const;
  // The page's pixels per 0.1 mm of paper at the present zoom.
  double scale() const;

  void ZoomIn();
  void ZoomOut();
  void WholePage();

 signals:
  // A page was drawn and shown.
  void pageShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void Draw();
  void Drawn();
  void Print();

  std::shared_ptr<const PrintPagePlan> plan_;
  QPrinter printer_;
  QScrollArea* scroll_ = nullptr;
  PreviewPage* view_ = nullptr;
  QImage page_, drawing_;
  int zoomSteps_ = 0;  // steps in from the whole page
  uint64_t generation_ = 0;  // of the page being drawn: an earlier one's end is ignored
  std::unique_ptr<PageJob> job_;
  std::unique_ptr<PageJobProgress> progress_;
};

// Opens the print preview of the current pattern (modal, until it is
// closed) over `owner`; closes the one open.
void OpenPrintPreview(QWidget* owner);
void ClosePrintPreview();

}  // namespace sq5
