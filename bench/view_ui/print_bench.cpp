// Print and print preview of a large pattern as the user waits for them,
// beside their floors, in the program's own window (on the offscreen
// platform) started with the plot-made pattern of bench/plot_passes.h
// (500 strokes of 20 passes of 200 mm imported on UXM-2516: about
// 1,010,000 needle drops; --pattern_kind= takes another, see
// program_window.h). Its page was never set up, so it prints on a new
// pattern's page: A4 landscape, needle points marked.
//
// BM_Print: File > Print to a PDF file (sq5::PrintToPdf, what sq5-replay's
// `print` does): the page laid out, drawn on its own thread and written,
// the counter `bytes` the file's size. BM_PrintFloor: a plain QPainter on
// an A4 QPdfWriter page of the same orientation and resolution (0.1 mm)
// drawing the same needle polylines and shape outlines, scaled and placed
// as the page places them, with a circle of the print's at every needle
// point where the page marks them (the print's pens): time and `bytes`.
//
// BM_PreviewFirstPage: File > Print preview's window (1366x768) from its
// opening until its first page is drawn and shown (the page in the
// window, laid out, drawn on its own thread into an image of the size
// shown); `page_pixels` that size. BM_PreviewFloor: the PDF floor's
// drawing into an image of that size.
//
// Figures: BM_Print / BM_PrintFloor in time and in bytes, and
// BM_PreviewFirstPage / BM_PreviewFloor, on one core (taskset -c N).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <cmath>
#include <string>
#include <vector>

#include "bench/view_ui/program_window.h"
#include "app/pattern_header.h"
#include "kernel/rounding.h"
#include "view/ui/print_page.h"
#include "view/ui/print_preview.h"

namespace {

using namespace sq5bench;

// The page's needle polylines and shape outlines on paper, as the print
// converts display points (back to steps, scaled, truncated).
struct FloorPage {
  sq5::PrintPageGeometry page;
  int shapeLineWidth = 1, sewingLineWidth = 1;
  std::vector<QPolygon> outlines, stitches;
};

FloorPage& Floor() {
  static FloorPage floor = [] {
    ProgramView();
    FloorPage f;
    f.page = sq5::GeometryOf(*sq5::PlanPrintPage());
    PatternSettings page = g_PatternSettings;
    if (!HasPageSetup(page)) SetNewPatternPrintFields(page);
    f.shapeLineWidth = page.shapeLineWidth;
    f.sewingLineWidth = page.sewingLineWidth;
    const auto paper = [&f](const IntPoint& v) {
      return QPoint(int(RoundHalfAway(v.x / g_Zoom) * f.page.scale),
                    int(RoundHalfAway(v.y / g_Zoom) * f.page.scale));
    };
    for (const CShape* shape : GetEditDoc()->shapeList) {
      QPolygon line;
      for (const IntPoint& v : shape->displayPoints) line << paper(v);
      f.outlines.push_back(line);
    }
    for (const CSewing* s : GetEditDoc()->sewingList) {
      QPolygon line;
      for (const IntPoint& v : s->displayPoints) line << paper(v);
      f.stitches.push_back(line);
    }
    return f;
  }();
  return floor;
}

// A pen of the print's: `width` paper units wide.
QPen PaperPen(const QColor& colour, int width) {
  QPen pen(colour, std::max(1, width));
  pen.setCosmetic(false);
  return pen;
}

// The floor's drawing at `k` pixels per 0.1 mm: the outlines, the
// stitches and a needle circle at every drop, with the print's pens (the
// page set-up's widths, those of a new pattern's page where it was never
// set up).
void DrawFloor(QPainter& p, const FloorPage& f, double k) {
  p.setTransform(QTransform(k, 0, 0, -k, f.page.ox * k, f.page.oy * k));
  const QColor grey = f.page.colour ? QColor(192, 192, 192) : QColor(0, 0, 0);
  p.setPen(PaperPen(grey, f.shapeLineWidth));
  for (const QPolygon& line : f.outlines) p.drawPolyline(line);
  p.setPen(PaperPen(grey, f.sewingLineWidth));
  for (const QPolygon& line : f.stitches) p.drawPolyline(line);
  if (!f.page.needleMarks) return;
  p.setPen(PaperPen(f.page.colour ? QColor(255, 0, 0) : QColor(0, 0, 0), 3));
  for (const QPolygon& line : f.stitches)
    for (const QPoint& c : line) p.drawEllipse(c, 4, 4);
}

std::string PdfPath(const char* name) { return (ProgramFolder() / name).string(); }

double FileBytes(const std::string& path) { return double(QFile(QString::fromStdString(path)).size()); }

void BM_PrintFloor(benchmark::State& state) {
  const FloorPage& f = Floor();
  const std::string path = PdfPath("floor.pdf");
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(f.page.orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(254);
    QPainter painter(&writer);
    DrawFloor(painter, f, 1.0);
  }
  state.counters["bytes"] = FileBytes(path);
  state.counters["needle_drops"] = double(f.page.needlePoints);
}
BENCHMARK(BM_PrintFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Print(benchmark::State& state) {
  const FloorPage& f = Floor();
  const std::string path = PdfPath("print.pdf");
  for (auto _ : state)
    if (!sq5::PrintToPdf(QString::fromStdString(path))) state.SkipWithError("not printed");
  state.counters["bytes"] = FileBytes(path);
  state.counters["needle_drops"] = double(f.page.needlePoints);
}
BENCHMARK(BM_Print)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The preview's window over the program's, 1366x768, opened until its
// first page is shown; the page's size.
QSize ShowFirstPreviewPage(CVRD42KView* view) {
  QEventLoop loop;
  sq5::PrintPreviewWindow preview(view->window());
  preview.resize(1366, 768);
  QObject::connect(&preview, &sq5::PrintPreviewWindow::pageShown, &loop, &QEventLoop::quit);
  preview.show();
  loop.exec();
  return preview.page().size();
}

void BM_PreviewFirstPage(benchmark::State& state) {
  CVRD42KView* view = ProgramView();
  QSize page;
  for (auto _ : state) {
    page = ShowFirstPreviewPage(view);
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["page_pixels"] = double(page.width()) * page.height();
  state.SetLabel(std::to_string(page.width()) + "x" + std::to_string(page.height()));
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PreviewFloor(benchmark::State& state) {
  const FloorPage& f = Floor();
  const QSize page = ShowFirstPreviewPage(ProgramView());
  const double k = page.width() / double(f.page.width);
  for (auto _ : state) {
    QImage image(page, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawFloor(painter, f, k);
  }
  state.SetLabel(std::to_string(page.width()) + "x" + std::to_string(page.height()));
}
BENCHMARK(BM_PreviewFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  g_PatternKind = PatternKind::kPlot;
  if (const int bad = TakePatternOptions(argc, argv); bad != 0) return bad;
  return RunInProgram(argc, argv);
}
