// Printing the pattern on one page: the data fitted and centred between
// the margins of the page set-up, the management-information header, the
// grid, the axes, the edit-area frame, then the origin mark, shapes, point
// shapes, sewing elements and machine-command marks (chosen by the command
// print flags). Logical units are 0.1 mm with y growing upwards; the page
// set-up members of g_PatternSettings decide what is printed.
//
// A page is laid out first (PlanPrintPage, on the window's thread: it reads
// the pattern and the settings) and then drawn from what the layout keeps
// (DrawPrintPage, on any thread), so that a page of a million needle drops
// is drawn while the window goes on (view/ui/print_job.h).
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace sq5 {

// The page in 0.1 mm for a paper code (8 A3, 9 A4, 12 B4; any other code
// prints on A4) and an orientation (2 landscape).
void PrintPageSize(int paper, int orientation, int* width, int* height);
// 0.985 times the smaller of the fitting factors of the axes that have an
// extent; a pattern that is a line takes its factor from its length alone,
// and an extent of nothing prints at 1 paper unit per step.
double PrintScaleFor(double printableWidth, double printableHeight, double extentWidth,
                     double extentHeight);
// The grid step on paper (0.1 mm) for the spacing (0.1 mm), the scale and
// the resolution; below 5 (0.5 mm) no grid is printed.
double PrintGridStep(int spacing, double scale, int resolution);

// The indexes of a command kind's mark and parameter flags in
// g_McnPrintFlags (-1 none); its letter is CommandMarkLetter (view/marks.h).
int CommandMarkFlag(int kind);
int CommandParameterFlag(int kind);

// The longest prefix of `text` (in characters) narrower than `width`
// for the painter's font.
int FittingPrefix(const QPainter& painter, const QString& text, int width);

// A page laid out: all it shows in paper units, with its pens and fonts.
struct PrintPagePlan;
// The page's paper and where the pattern lies on it.
struct PrintPageGeometry {
  int paper = 9, orientation = 2;  // the page set-up's codes
  bool colour = false;             // colour print (else monochrome)
  int width = 0, height = 0;       // the page in 0.1 mm, as it lies
  int ox = 0, oy = 0;              // the pattern's origin on the page (y down)
  double scale = 1.0;              // paper units (0.1 mm) per step
  bool needleMarks = false;        // a circle at every needle point
  int64_t needlePoints = 0;        // needle points of the layers printed
  int64_t work = 0;                // the points a page's progress counts
};

// Lays out the current pattern's page (OnPrint's layout): sets
// g_PrintScale, the print globals and g_NeedlePointDisplay as OnPrint does.
// A pattern whose page was never set up (every print field 0: an import, a
// conversion, machine data) is laid out on the page of a new pattern; its
// own fields are left as they are. On the window's thread.
std::shared_ptr<const PrintPagePlan> PlanPrintPage();
PrintPageGeometry GeometryOf(const PrintPagePlan& plan);

// How far a page being drawn on another thread has got (needle and shape
// points drawn, of `total`), whether it is being written out (the PDF's
// compression, the printer's job: no more stopping), and the request to
// stop.
struct PageProgress {
  std::atomic<int64_t> done{0};
  int64_t total = 1;
  std::atomic<bool> writing{false};
  std::atomic<bool> cancel{false};
};

// Draws a laid-out page on a painter whose device has `pixelsPerTenthMm`
// pixels for 0.1 mm of paper, reading nothing but the plan (any thread).
// False when `progress` asked it to stop (the page is then unfinished).
bool DrawPrintPage(QPainter& painter, const PrintPagePlan& plan, double pixelsPerTenthMm,
                   PageProgress* progress = nullptr);

// The printer set up for a laid-out page: the paper's own size, its
// orientation and colour, the whole paper.
void SetUpPrinter(QPrinter& printer, const PrintPageGeometry& page);

// Lays out and draws the page at once (OnPrint) on the calling thread.
void PrintPattern(QPainter& painter, double pixelsPerTenthMm);
// Prints the current pattern to a printer set up from the page set-up,
// the page drawn on another thread while the window goes on, with a
// progress window (and Cancel) when it takes more than half a second.
// False when it was cancelled or the printer could not start.
bool PrintOnPrinter(QPrinter& printer);
// Prints to a PDF file (tests, the replay tool). True when written.
bool PrintToPdf(const QString& path);
// Whether the system has a default printer.
bool HasDefaultPrinter();

// The print and print-preview commands of the view.
void RegisterPrintCommands(QWidget* view);

}  // namespace sq5
