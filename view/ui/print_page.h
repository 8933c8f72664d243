// Printing the pattern on one page: the data fitted and centred between
// the margins of the page set-up, the management-information header, the
// grid, the axes, the edit-area frame, then the origin mark, shapes, point
// shapes, sewing elements and machine-command marks (chosen by the command
// print flags). Logical units are 0.1 mm with y growing upwards; the page
// set-up members of g_PatternSettings decide what is printed.
#pragma once

#include <QString>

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

// Draws the page (OnPrint) on a painter whose device is `pageWidthPixels`
// wide for the paper's width; sets g_PrintScale and the print globals.
void PrintPattern(QPainter& painter, double pixelsPerTenthMm);
// Prints the current pattern to a printer set up from the page set-up.
void PrintOnPrinter(QPrinter& printer);
// Prints to a PDF file (tests, the replay tool). True when written.
bool PrintToPdf(const QString& path);
// Whether the system has a default printer.
bool HasDefaultPrinter();

// The print and print-preview commands of the view.
void RegisterPrintCommands(QWidget* view);

}  // namespace sq5
