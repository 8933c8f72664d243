/*
 * Lays the edited pattern out on a page and draws it, in two separate stages. Planning reads the
 * settings, documents and view globals on the calling thread and copies the result, in paper
 * units, into a PrintPagePlan; drawing works from that plan and so can run on a worker thread.
 * Within planning the order matters: the layer offset, the extent and then g_PrintScale have to be
 * set before a point is converted to paper. PrintOnPrinter joins the stages, handing the drawing
 * to RunPageJob, and the print commands and PrintToPdf go through it.
 */
#include "view/ui/print_page.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QApplication>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "kernel/hit_test.h"
#include "kernel/rounding.h"
#include "platform/resource_text.h"
#include "view/command_router.h"
#include "view/edit_rules.h"
#include "view/marks.h"
#include "view/tool_host.h"
#include "view/ui/faces.h"
#include "view/ui/print_job.h"
#include "view/ui/print_preview.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

// Which flag governs the mark of a kind, which its parameter texts.
struct MarkRule {
  // markFlag and paramFlag are indices into g_McnPrintFlags; a paramFlag of -1 means that no
  // parameter text is printed for the kind.
  int kind;
  int markFlag;
  int paramFlag;
};
// For example kind 4 gets its mark when flag 2 is set, and its parameter text when flag 28 is set
// as well. Kinds 12 and 13 share flag 23, and 17 and 18 share flag 13, so those pairs are switched
// together.
constexpr MarkRule kMarkRules[] = {
    {1, 0, -1},   {2, 4, -1},   {3, 3, -1},   {4, 2, 28},   {5, 5, 29},   {6, 9, -1},
    {7, 6, 30},   {8, 7, 31},   {9, 8, 32},   {10, 10, -1}, {11, 25, 42}, {12, 23, -1},
    {13, 23, -1}, {14, 24, -1}, {15, 11, 33}, {16, 12, -1}, {17, 13, -1}, {18, 13, -1},
    {19, 26, 43}, {20, 14, 34}, {21, 15, 35}, {22, 16, 36}, {23, 17, 37}, {24, 27, 44},
    {25, 18, -1}, {26, 19, 38}, {27, 20, 39}, {28, 21, 40}, {29, 22, 41},
};
// Indexes the same flags as the table, where no row uses 1.
constexpr int kReferencePointFlag = 1;

// A kind without a row gives null: PlanLayer then leaves the mark out, and the flag queries answer
// -1.
const MarkRule* RuleOf(int kind) {
  for (const MarkRule& r : kMarkRules)
    if (r.kind == kind) return &r;
  return nullptr;
}

QString Label(int k) {
  std::string utf8;
  // A missing entry gives an empty string, and text that the UI code page cannot convert is taken
  // as Latin-1, so a label never stops the page from being laid out.
  const char* text = TableTextAt(g_PrintLabelTable, k);
  if (text == nullptr) return QString();
  if (!UiCodePageToUtf8(CurrentUiCodePage(), text, &utf8)) return QString::fromLatin1(text);
  return QString::fromStdString(utf8);
}

// The page's face (the installed face for the one the bundle names) at a
// size in page units.
QFont PageFont(int pixelSize) {
  QFont font(PrintFace(Label(6), CurrentUiCodePage()));
  // Set in pixels, not points, so that the size is in the painter's logical units and grows with
  // the page transform instead of with the resolution of the device.
  font.setPixelSize(pixelSize);
  return font;
}

QString CodePage(const char* text) {
  std::string utf8;
  if (text == nullptr) return QString();
  if (!UiCodePageToUtf8(CurrentUiCodePage(), text, &utf8)) return QString::fromLatin1(text);
  return QString::fromStdString(utf8);
}

bool ColourMode() { return g_PatternSettings.printFlags[3] == 2; }

// Outside colour mode each pen colour passed here becomes plain black, the light greys of shapes
// and stitches included. The grid does not come through here; it has its own grey conversion.
QColor Pick(const QColor& colour) { return ColourMode() ? colour : QColor(0, 0, 0); }

// A paper coordinate truncated to an int; what lies beyond the int range
// (no page reaches it) is held at its edge instead of converted out of range.
int PaperUnits(double v) {
  constexpr double kEdge = 1 << 30;
  if (!(v > -kEdge)) return -(1 << 30);  // NaN too
  if (v > kEdge) return 1 << 30;
  return static_cast<int>(v);
}

// A display point (view units) on paper: back to data units, scaled and
// truncated.
QPoint Paper(const IntPoint& view) {
  // Rounding after the division by the zoom recovers the whole data unit before the print scale is
  // applied. At zoom 2 and scale 0.333, a view x of 300 is 150 in data units and 49.95 on paper,
  // truncated to 49. A zoom of 0 or less counts as 1.
  const double zoom = g_Zoom > 0 ? g_Zoom : 1.0;
  return {PaperUnits(RoundHalfAway(view.x / zoom) * g_PrintScale),
          PaperUnits(RoundHalfAway(view.y / zoom) * g_PrintScale)};
}
// For points already in data units, which must not be divided by the zoom as display points are.
QPoint PaperData(int x, int y) { return {PaperUnits(x * g_PrintScale), PaperUnits(y * g_PrintScale)}; }

void Circle(QPainter& p, const QPoint& c, int r) { p.drawEllipse(c, r, r); }


// The longest prefix of `text` narrower than `width` in the font.
int FittingPrefixOf(const QFontMetrics& metrics, const QString& text, int width) {
  // The common case, a text that fits, is settled with one measurement. Otherwise the prefix grows
  // by one character at a time until the next would reach the width; the comparison is strict, so
  // a text exactly as wide as the column is cut.
  if (metrics.horizontalAdvance(text) < width) return static_cast<int>(text.size());
  int n = 0;
  while (n < text.size() && metrics.horizontalAdvance(text.left(n + 1)) < width) ++n;
  return n;
}

QPen Pen(const QColor& colour, int width, Qt::PenStyle style = Qt::SolidLine) {
  // Qt takes a pen of width 0 as one device pixel at each scale. The minimum of 1 and the
  // non-cosmetic setting make line widths scale with the page like the rest of the drawing.
  QPen pen(colour, std::max(width, 1), style);
  pen.setCosmetic(false);
  return pen;
}

// The extents in steps: data of the edited document (with the other layer
// when both are shown), else or with the edit area.
struct Extent {
  // The maxima come first. The brace initialisers in PrintExtent depend on this order, and the
  // upper and lower bounds of the documents are passed in the same way.
  int maxX = 0, maxY = 0, minX = 0, minY = 0;
};

Extent PrintExtent(int* dx, int* dy) {
  // The edit margins are divided by the resolution to bring them to steps, the unit of the data
  // bounds; a resolution that is not positive counts as 1.
  const int r = g_Resolution > 0 ? g_Resolution : 1;
  Extent area{g_EditMarginMaxX / r, g_EditMarginMaxY / r, g_EditMarginMinX / r,
              g_EditMarginMinY / r};
  *dx = *dy = 0;
  if (g_PreviewState == 0 && g_ActiveLayer == 2) {
    *dx = g_Layer2Offset.x;
    *dy = g_Layer2Offset.y;
    // With layer 2 active the edit area moves by that layer's offset. The same dx and dy go back
    // to the caller, which shifts the printed edit-area frame by them, so frame and extent stay
    // together.
    area = {area.maxX + *dx, area.maxY + *dy, area.minX + *dx, area.minY + *dy};
  }
  Extent data;
  bool hasData = false;
  if (CVRD42KDoc* doc = GetEditDoc()) {
    IntPoint upper{}, lower{};
    // A result of 0 means that the document has bounds. With another result hasData stays false
    // and the edit area stands in below.
    if (doc->GetDataBounds(0, &upper, &lower) == 0) {
      data = {upper.x, upper.y, lower.x, lower.y};
      hasData = true;
    }
  }
  if (g_PreviewState == 0 && g_ShowBothLayers) {
    if (CVRD42KDoc* other = GetLayerDoc()) {
      IntPoint upper{}, lower{};
      if (other->GetDataBounds(1, &upper, &lower) == 0) {
        if (hasData) {
          data = {std::max(data.maxX, upper.x), std::max(data.maxY, upper.y),
                  std::min(data.minX, lower.x), std::min(data.minY, lower.y)};
        } else {
          data = {upper.x, upper.y, lower.x, lower.y};
          hasData = true;
        }
      }
    }
  }
  // Without the edit-area frame the page is fitted to the data alone. Data with a size in just one
  // direction, such as a vertical line with minX equal to maxX, still counts, since PrintScaleFor
  // can scale by the other direction. A single point has no size at all, so the edit area is used.
  if (g_PatternSettings.printFlags[1] == 0) {
    if (hasData && data.maxX != data.minX && data.maxY != data.minY) return data;
    if (hasData && (data.maxX != data.minX || data.maxY != data.minY)) return data;
    return area;
  }
  if (!hasData) return area;
  // With the frame printed the extent is the union of both, so that neither the frame nor data
  // lying outside it falls off the page.
  return {std::max(data.maxX, area.maxX), std::max(data.maxY, area.maxY),
          std::min(data.minX, area.minX), std::min(data.minY, area.minY)};
}


// The outline of a shape on paper: arcs and circles as the kernel samples
// them over the shape's own points (a buffer sized from the shape).
QPolygon ShapeOutline(const CShape& shape) {
  // The points are converted to paper first and sampled afterwards, so the curve is as fine as the
  // paper needs, whatever the zoom of the view.
  std::vector<IntPoint> paper;
  paper.reserve(shape.displayPoints.size());
  for (const IntPoint& v : shape.displayPoints) {
    const QPoint q = Paper(v);
    paper.push_back({q.x(), q.y()});
  }
  QPolygon out;
  if ((shape.kind == kShapeArc || shape.kind == kShapeCircle) && paper.size() >= 3) {
    const int mode = shape.kind == kShapeCircle ? 0 : 1;
    // A circle is given by its first three points, an arc by all of its points. Either kind with
    // fewer than three points skips this branch and is drawn as straight lines below.
    const int n = mode == 0 ? 3 : static_cast<int>(paper.size());
    std::vector<IntPoint> sampled(4096);
    int count = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
      const KernelResult rc = GetArcOutlinePoints(mode, n, paper.data(),
                                                  static_cast<int>(sampled.size()), &count,
                                                  sampled.data());
      // Code 4 is answered by a buffer four times as large and another try: 4096, 16384, 65536,
      // then 262144 points. Another code ends the loop at once.
      if (rc == 4) {
        sampled.resize(sampled.size() * 4);
        continue;
      }
      if (rc != 0) count = 0;  // a degenerate arc is left out
      break;
    }
    for (int i = 0; i < count; ++i) out << QPoint(sampled[static_cast<size_t>(i)].x,
                                                  sampled[static_cast<size_t>(i)].y);
    if (!out.isEmpty() || count > 0) return out;
    return out;
  }
  for (const IntPoint& q : paper) out << QPoint(q.x, q.y);
  // The outline is drawn as a polyline, which does not close itself, so closed kinds get their
  // first point again at the end.
  if (shape.kind == kShapePolygon || shape.kind == kShapeClosedSpline ||
      shape.kind == kShapeClosedCompound)
    if (!out.isEmpty()) out << out.front();
  return out;
}


std::string Format(const char* format, double a) {
  char text[64];
  std::snprintf(text, sizeof text, format, a);
  return text;
}
std::string Int(long v) { return std::to_string(v); }

// The parameter lines printed under a mark.
void ParameterTexts(const CMachine& c, std::string* first, std::string* second) {
  const auto table = [](const TextTable& t, int k) {
    const char* text = TableTextAt(t, k);
    return std::string(text != nullptr ? text : "");
  };
  // Kinds with a base print the parameter and its sum with the base: parameter 5 over a base of
  // 100 reads "5:105". Stop and thickness detection fill both lines; the others leave the second
  // one empty.
  switch (c.kind) {
    case kCmdStop:
      *first = table(g_StopLiftTable, c.parameter1);
      *second = table(g_StopPositionTable, static_cast<int>(c.parameter2));
      break;
    case kCmdActiveTension:
      *first = Int(c.parameter1) + ":" + Int(c.parameter1 + g_ActiveTensionBase);
      break;
    // Stored in tenths: 15 is printed as 1.5.
    case kCmdEasing: *first = Format("%.1f", c.parameter1 / 10.0); break;
    case kCmdPresserIncrement:
      *first = Int(c.parameter1) + ":" + Int(c.parameter1 + g_PresserHeightBase);
      break;
    case kCmdMachineStop: *first = table(g_StopPositionTable, c.parameter1); break;
    case kCmdSewingSpeed: *first = Int(MapMaxSpeed(c.parameter1)); break;
    // A stored 0 is printed as 50.
    case kCmdFeedSpeed: *first = Int(c.parameter1 == 0 ? 50 : c.parameter1); break;
    case kCmdActiveTension2:
      *first = Int(c.parameter1) + ":" + Int(c.parameter1 + g_ActiveTension2Base);
      break;
    case kCmdThicknessDetection:
      *first = Int(c.parameter1);
      *second = Int(static_cast<long>(c.parameter2));
      break;
    default: *first = Int(c.parameter1); break;
  }
  // The limit of 39 counts bytes of the UI code page, as the caller converts the texts afterwards.
  if (first->size() > 39) first->resize(39);
  if (second->size() > 39) second->resize(39);
}

}  // namespace

// What a page shows, in paper units (0.1 mm, y up, from the pattern's
// origin on the page) but for the header (y down, from the page's corner).
struct PrintPagePlan {
  // Filled last of all with the sums over the layers, after its size, scale and origin were set;
  // callers read it through GeometryOf without needing the plan's layout.
  PrintPageGeometry geometry;
  QFont headerFont;
  // Each entry is the left end of a text's baseline, with the text already cut to its column.
  std::vector<std::pair<QPoint, QString>> headerLines;
  // Grid, axes and edit-area frame.
  QPen gridPen;
  std::vector<QLine> gridLines;
  QPen axesPen;
  std::vector<QLine> axes;
  QPen framePen;
  QPolygon frame;
  // The layers in the order they are drawn (the other one first).
  struct Shape {
    std::vector<QPoint> marks;  // a shape-point mark at each
    QPolygon outline;
  };
  struct Sewing {
    // A feed element is never given a jump: PlanLayer sets jump just for elements that are not
    // feeds, and jumpLine has a meaning only with it.
    bool feed = false;
    bool jump = false;
    QLine jumpLine;
    QPolygon line;
  };
  struct Mark {
    // Set for the first mark of a chain; the marks following it stand beside it and have no line
    // of their own to the needle point.
    bool leader = false;
    QLine leaderLine;
    QPoint at;
    QString letter, first, second;  // the parameter texts, when printed
  };
  struct Layer {
    QPoint origin;
    std::vector<Shape> shapes;
    std::vector<std::vector<QPoint>> pointShapes;
    std::vector<Sewing> sewing;
    std::vector<Mark> marks;
    bool reference = false;
    QPoint referenceAt;
  };
  std::vector<Layer> layers;
  QColor shapeColour, sewingColour, feedColour, needleColour, leaderColour;
  int shapeLineWidth = 1, sewingLineWidth = 1;
  QFont markFont, paramFont;
};

namespace {

// The layer of the edited document on paper (OnPrint's layer sequence).
PrintPagePlan::Layer PlanLayer(bool referenceMark) {
  // Takes its document from GetEditDoc and its scale from g_PrintScale and g_PrintLayerOffset as
  // they stand, so the caller sets these first. To plan the other layer the caller exchanges the
  // edit document around the call.
  PrintPagePlan::Layer layer;
  layer.origin = QPoint(RoundHalfAway(g_PrintLayerOffset.x * g_PrintScale),
                        RoundHalfAway(g_PrintLayerOffset.y * g_PrintScale));
  // The reference point is asked for with the edited layer alone. Where it coincides with the
  // layer's origin it is left out, as the origin mark already shows that place.
  if (referenceMark && g_McnPrintFlags[kReferencePointFlag] != 0 &&
      (g_PatternOrigin.x != g_PrintLayerOffset.x || g_PatternOrigin.y != g_PrintLayerOffset.y)) {
    layer.reference = true;
    layer.referenceAt = PaperData(g_PatternOrigin.x, g_PatternOrigin.y);
  }
  const CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return layer;
  for (const CShape* shape : doc->shapeList) {
    // A single display point makes no line, so such a shape gets neither outline nor point marks.
    if (shape == nullptr || shape->displayPoints.size() < 2) continue;
    PrintPagePlan::Shape s;
    s.marks.reserve(shape->displayPoints.size());
    for (const IntPoint& v : shape->displayPoints) s.marks.push_back(Paper(v));
    s.outline = ShapeOutline(*shape);
    layer.shapes.push_back(std::move(s));
  }
  for (const CPntShape* shape : doc->pointShapeList) {
    if (shape == nullptr) continue;
    std::vector<QPoint> points;
    for (const IntPoint& v : shape->displayPoints) points.push_back(Paper(v));
    layer.pointShapes.push_back(std::move(points));
  }
  for (const CSewing* e : doc->sewingList) {
    if (e == nullptr || e->displayPoints.empty()) continue;
    PrintPagePlan::Sewing s;
    s.feed = e->kind == kSewFeed;
    // Sized once and filled through one pointer: appending would check for growth and sharing at
    // each of what may be very many stitch points.
    s.line.resize(static_cast<qsizetype>(e->displayPoints.size()));
    QPoint* out = s.line.data();
    for (const IntPoint& v : e->displayPoints) *out++ = Paper(v);
    // The first step is the way that leads to the element's start. With the start at (100, 50) and
    // a first step of (30, 0), the jump line runs from (70, 50) to (100, 50). A zero step has no
    // way to show.
    if (!s.feed && !e->steps.empty() && (e->steps[0].x != 0 || e->steps[0].y != 0)) {
      s.jump = true;
      s.jumpLine = QLine(PaperData(e->startPoint.x - e->steps[0].x, e->startPoint.y - e->steps[0].y),
                         PaperData(e->startPoint.x, e->startPoint.y));
    }
    layer.sewing.push_back(std::move(s));
  }
  for (const CMachine* c : doc->commandList) {
    if (c == nullptr) continue;
    const MarkRule* rule = RuleOf(c->kind);
    if (rule == nullptr || g_McnPrintFlags[rule->markFlag] == 0) continue;
    // Commands at one place are chained through prev, and the chain's head holds the point where
    // the row of marks begins. The walk counts how far down the chain this command is; its limit
    // ends it even on a chain that loops.
    int predecessors = 0;
    const CMachine* head = c;
    while (head->prev != nullptr && predecessors < 100000) {
      head = head->prev;
      ++predecessors;
    }
    PrintPagePlan::Mark mark;
    mark.at = Paper(head->markPoint);
    if (predecessors == 0) {
      // Without an owner, or with a needle index outside the owner's points, the leader line
      // starts from the pattern's origin (0, 0).
      QPoint needle(0, 0);
      if (c->owner != nullptr && c->needleIndex >= 0 &&
          static_cast<size_t>(c->needleIndex) < c->owner->displayPoints.size())
        needle = Paper(c->owner->displayPoints[static_cast<size_t>(c->needleIndex)]);
      mark.leader = true;
      mark.leaderLine = QLine(needle, mark.at);
    } else {
      // A mark's box is 28 units wide, so this sets the boxes edge to edge: the third command of a
      // chain has two predecessors and stands 56 units to the right of the head.
      mark.at.rx() += predecessors * 28;
    }
    mark.letter = QString::fromLatin1(CommandMarkLetter(c->kind));
    if (rule->paramFlag >= 0 && g_McnPrintFlags[rule->paramFlag] != 0) {
      std::string first, second;
      ParameterTexts(*c, &first, &second);
      if (!first.empty()) mark.first = CodePage(first.c_str());
      if (!second.empty()) mark.second = CodePage(second.c_str());
    }
    layer.marks.push_back(std::move(mark));
  }
  return layer;
}

// The points of a layer the progress of a page counts: its shapes' and
// its stitches'.
int64_t LayerWork(const PrintPagePlan::Layer& layer) {
  // Must count exactly what DrawShapes and DrawSewing report to Progress::Drew; otherwise the
  // progress bar would stop short of its end or reach it early. Point shapes and command marks are
  // in neither count.
  int64_t n = 0;
  for (const auto& s : layer.shapes) n += int64_t(s.marks.size()) + s.outline.size();
  for (const auto& s : layer.sewing) n += s.line.size();
  return n;
}

QColor GridColour() {
  const uint32_t c = static_cast<uint32_t>(g_PatternSettings.gridPrintColour);
  // Red is in the lowest byte, then green, then blue, so 0x0000FF is pure red.
  const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (ColourMode()) return QColor(r, g, b);
  // Weighted by brightness, so grids of different colours stay distinguishable on a grey page.
  // Pure red, 255 with weight 0.3, gives 76.
  const int grey = static_cast<int>(0.59 * g + 0.3 * r + 0.11 * b) % 256;
  return QColor(grey, grey, grey);
}

// A pattern whose page was never set up (all print fields 0: an import, a
// conversion, machine data) is laid out on the page of a new pattern; its
// own fields are left as they are.
class NewPatternPageWhileUnset {
 public:
  // The whole settings are copied, but the destructor writes back just the print fields, so that a
  // change made to other fields in the meantime is kept.
  NewPatternPageWhileUnset() : saved_(g_PatternSettings) {
    unset_ = !HasPageSetup(g_PatternSettings);
    if (unset_) SetNewPatternPrintFields(g_PatternSettings);
  }
  ~NewPatternPageWhileUnset() {
    if (!unset_) return;
    PatternSettings& s = g_PatternSettings;
    // The list has to cover the fields that SetNewPatternPrintFields changes. One missing here
    // would leave the new-pattern value in the user's pattern after printing.
    s.paperSize = saved_.paperSize;
    s.orientation = saved_.orientation;
    std::copy(std::begin(saved_.margins), std::end(saved_.margins), std::begin(s.margins));
    std::copy(std::begin(saved_.printFlags), std::end(saved_.printFlags), std::begin(s.printFlags));
    s.sewingLineWidth = saved_.sewingLineWidth;
    s.shapeLineWidth = saved_.shapeLineWidth;
    s.gridPrinted = saved_.gridPrinted;
    s.gridPrintStyle = saved_.gridPrintStyle;
    s.gridPrintInterval = saved_.gridPrintInterval;
    s.gridPrintColour = saved_.gridPrintColour;
  }
  NewPatternPageWhileUnset(const NewPatternPageWhileUnset&) = delete;
  NewPatternPageWhileUnset& operator=(const NewPatternPageWhileUnset&) = delete;

 private:
  PatternSettings saved_;
  bool unset_ = false;
};

// The plan of the page with the settings as they stand (OnPrint's steps).
std::shared_ptr<PrintPagePlan> PlanWithSettings() {
  auto plan = std::make_shared<PrintPagePlan>();
  const PatternSettings& s = g_PatternSettings;
  // Margins of whole millimetres from 0 to 50; a value beyond (a damaged
  // setting) is held there rather than overflowing the page arithmetic.
  auto margin = [&](int i) { return std::clamp(s.margins[i], 0, 50); };
  // The stored order is left, top, right, bottom.
  const int L = margin(0), T = margin(1), R = margin(2), B = margin(3);
  GetLayerOffset(&g_PrintLayerOffset, 0);
  int dx = 0, dy = 0;
  const Extent e = PrintExtent(&dx, &dy);
  int W = 0, H = 0;
  PrintPageSize(s.paperSize, s.orientation, &W, &H);
  const int offx = 0, offy = 0;  // the whole paper is the page
  const bool machinePreview = g_PreviewState != 0 && g_TemplatePreview == 0;
  // Still in millimetres: the header takes 24, room for its seven lines of 3.5 mm, and the two
  // lines of a machine-data preview take 20.
  const int T2 = T + (s.printFlags[4] ? 24 : 0) + (machinePreview ? 20 : 0);
  // The printable field in 0.1 mm. A4 upright with margins of 10 mm and the header has AW = 2100 -
  // 200 = 1900 and AH = 2970 - (10 + 34) * 10 = 2530.
  const int AW = W - 2 * offx - (R + L) * 10;
  const int AH = H - offy - (B + T2) * 10;
  // From here on Paper and PaperData may be used, since both read this global. The extents are
  // subtracted as doubles so that far-apart bounds do not overflow an int.
  g_PrintScale = PrintScaleFor(AW, AH, double(e.maxX) - e.minX, double(e.maxY) - e.minY);
  PrintPageGeometry& geometry = plan->geometry;
  geometry.paper = s.paperSize;
  geometry.orientation = s.orientation;
  geometry.colour = s.printFlags[3] == 2;
  geometry.width = W;
  geometry.height = H;
  geometry.scale = g_PrintScale;

  // Header: device y downwards, window origin (0, 0).
  QFont font = PageFont(35);
  // The header's lines are 35 units apart: a face whose lines are taller
  // (the Japanese and Chinese ones) is taken smaller, so the lines do not
  // run into each other.
  while (font.pixelSize() > 10 && QFontMetrics(font).height() > 35) font.setPixelSize(font.pixelSize() - 1);
  plan->headerFont = font;
  // Measured after the font has been reduced, so the texts are cut for the size in which they are
  // really drawn.
  const QFontMetrics metrics(font);
  const auto fitting = [&metrics](const QString& text, int width) {
    return FittingPrefixOf(metrics, text, width);
  };
  int firstLine = 0;
  if (machinePreview) {
    const QString lines[2] = {Label(7) + CodePage(TableTextAt(g_MediaNameTable, g_PreviewMedium)),
                              Label(8) + QString::number(g_PreviewPatternNumber)};
    // A line wider than the field is left out whole, unlike the header lines below, which are cut.
    // The 30 units added lead from the top of a line to its baseline.
    for (int i = 0; i < 2; ++i)
      if (metrics.horizontalAdvance(lines[i]) <= AW)
        plan->headerLines.emplace_back(QPoint(L * 10, T * 10 + i * 35 + 30), lines[i]);
    firstLine = 3;
  }
  if (s.printFlags[4]) {
    const bool twoColumns = g_PreviewState == 0 && g_ShowBothLayers;
    int column = AW;
    if (twoColumns) {
      // Half of the field less a gap of 40 units, made even. A field of 1900 gives 930; with a
      // left margin of 10 mm the first column ends at 1030 and the second starts at 1090.
      column = (AW - 40) / 2;
      if (column % 2 != 0) --column;
    }
    for (int col = 0; col < (twoColumns ? 2 : 1); ++col) {
      // The second column shows the settings of the layer that is not active, the first those of
      // the edited one.
      const PatternSettings& t =
          col == 0 ? s : (g_ActiveLayer == 1 ? g_Layer2PatternSettings : g_Layer1PatternSettings);
      const int x = col == 0 ? L * 10 : AW / 2 + (L + 4) * 10;
      QString comment = CodePage(t.comment);
      QString lines[7];
      const QString head = Label(1);
      QString line0 = head + comment;
      QString rest;
      // The comment is split by width, at a character and not at a word. What is left goes to the
      // second line, which is itself cut to the column below, so a comment runs over two lines at
      // most.
      const int cut = fitting(line0, column);
      if (cut < line0.size()) {
        rest = line0.mid(cut);
        line0 = line0.left(cut);
      }
      lines[0] = line0;
      // The comment's second line only when the comment runs on (alone, its
      // label's colon stood on a line of its own).
      if (!rest.isEmpty()) lines[1] = Label(10) + rest;
      lines[2] = Label(2) + CodePage(t.createdDate);
      lines[3] = Label(3) + CodePage(t.createdBy);
      lines[4] = Label(4) + CodePage(t.updatedDate);
      lines[5] = Label(5) + CodePage(t.updatedBy);
      // The interval is in tenths of a millimetre: 25 is printed as 2.5mm.
      if (col == 0 && g_PreviewState == 0 && s.gridPrinted == 1)
        lines[6] = Label(9) + QString::asprintf("%.1fmm", s.gridPrintInterval / 10.0);
      // Empty lines are added too, so a field keeps its place on the page whether or not the ones
      // above it have text.
      for (int i = 0; i < 7; ++i)
        plan->headerLines.emplace_back(QPoint(x, T * 10 + (i + firstLine) * 35 + 30),
                                       lines[i].left(fitting(lines[i], column)));
    }
  }

  // The pattern: logical 0.1 mm, y up, centred between the margins.
  const int ox = PaperUnits(((L - R) * 10 - offx + W) / 2 -
                            ((e.maxX + double(e.minX)) / 2) * g_PrintScale);
  // In this direction the middle of the pattern is added, because y runs up on the pattern and
  // down on the page. For x it is subtracted: margins of 20 and 10 mm on a width of 2100 centre at
  // 1100, and a pattern from 0 to 1000 at scale 1 then gets ox = 600 and covers 600 to 1600.
  const int oy = PaperUnits(((e.maxY + double(e.minY)) / 2) * g_PrintScale +
                            ((T2 - B) * 10 - offy + H) / 2);
  geometry.ox = ox;
  geometry.oy = oy;
  // The grid starts from the layer's own origin, so that its lines pass through the origin mark.
  g_PrintGridOrigin = {RoundHalfAway(g_PrintLayerOffset.x * g_PrintScale),
                       RoundHalfAway(g_PrintLayerOffset.y * g_PrintScale)};
  // The field's edges in pattern coordinates, where the grid and the axes are drawn: x0 is the
  // left margin seen from the pattern's origin. y1 is the upper edge, as y runs up, and lies a
  // further 240 units down when the header is printed.
  const int x0 = static_cast<int>((L * 10 - ox) * 0.985);
  const int x1 = x0 + AW;
  const int y1 = s.printFlags[4] ? oy - T * 10 - 240 : oy - T * 10;
  const int y0 = y1 - AH;
  if (g_PreviewState == 0 && s.gridPrinted == 1) {
    const double step = PrintGridStep(s.gridPrintInterval, g_PrintScale, g_Resolution);
    // Lines closer than 5 units, half a millimetre, would run together into a grey area, so no
    // grid is planned at all. The test also keeps the loops below from running without progress on
    // a zero step.
    if (step >= 5.0) {
      plan->gridPen = Pen(GridColour(), 1);
      const QPoint o(g_PrintGridOrigin.x, g_PrintGridOrigin.y);
      std::vector<int> xs{o.x()}, ys{o.y()};
      // Goes outwards from the origin in both directions until both have left the field. Each
      // place is computed from i * step and rounded by itself, so errors do not add up: a step of
      // 12.4 gives 12, 25, 37 and not 12, 24, 36.
      for (int i = 1;; ++i) {
        const int a = RoundHalfAway(o.x() + i * step), b = RoundHalfAway(o.x() - i * step);
        if (a > x1 && b < x0) break;
        if (a <= x1) xs.push_back(a);
        if (b >= x0) xs.push_back(b);
      }
      for (int i = 1;; ++i) {
        const int a = RoundHalfAway(o.y() + i * step), b = RoundHalfAway(o.y() - i * step);
        if (a > y1 && b < y0) break;
        if (a <= y1) ys.push_back(a);
        if (b >= y0) ys.push_back(b);
      }
      if (s.gridPrintStyle == 1) {
        // Starts at 1 because entry 0 is the origin, where the axes run when they are printed.
        for (size_t i = 1; i < xs.size(); ++i) plan->gridLines.emplace_back(xs[i], y0, xs[i], y1);
        for (size_t i = 1; i < ys.size(); ++i) plan->gridLines.emplace_back(x0, ys[i], x1, ys[i]);
      } else {
        for (int x : xs)
          for (int y : ys) {
            // The lists are bounded on one side for each direction, so with an origin outside the
            // field they can hold places beyond the opposite edge. Those are dropped here.
            if (x < x0 || x > x1 || y < y0 || y > y1) continue;
            plan->gridLines.emplace_back(x - 20, y, x + 20, y);
            plan->gridLines.emplace_back(x, y - 20, x, y + 20);
          }
      }
    }
  }
  if (s.printFlags[0]) {
    plan->axesPen = Pen(Pick(QColor(255, 0, 128)), 1);
    const QPoint c(RoundHalfAway(g_PrintLayerOffset.x * g_PrintScale),
                   RoundHalfAway(g_PrintLayerOffset.y * g_PrintScale));
    // One line across the full width of the field and one down its full height, crossing at the
    // layer's origin.
    plan->axes = {QLine(x0, c.y(), x0 + AW, c.y()), QLine(c.x(), y1, c.x(), y1 - AH)};
  }
  if (s.printFlags[1]) {
    plan->framePen = Pen(Pick(QColor(128, 128, 128)), 1, Qt::DotLine);
    const int r = g_Resolution > 0 ? g_Resolution : 1;
    const QPoint a(RoundHalfAway((g_EditArea[0] / r + dx) * g_PrintScale),
                   RoundHalfAway((g_EditArea[1] / r + dy) * g_PrintScale));
    const QPoint b(RoundHalfAway((g_EditArea[2] / r + dx) * g_PrintScale),
                   RoundHalfAway((g_EditArea[3] / r + dy) * g_PrintScale));
    // The first corner is repeated at the end to close the frame, which is drawn as a polyline.
    plan->frame = QPolygon({a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a});
  }
  // A side effect on a global of the view: a caller that must keep the screen's setting saves it
  // before planning, as PrintOnPrinter does. Drawing itself relies on the copy in the geometry.
  g_NeedlePointDisplay = s.printFlags[2] != 0 ? 1 : 0;
  geometry.needleMarks = g_NeedlePointDisplay == 1;
  plan->shapeColour = Pick(QColor(192, 192, 192));
  plan->sewingColour = Pick(QColor(192, 192, 192));
  plan->feedColour = Pick(QColor(0, 0, 255));
  plan->leaderColour = Pick(QColor(0, 0, 255));
  plan->needleColour = Pick(QColor(255, 0, 0));
  plan->shapeLineWidth = s.shapeLineWidth;
  plan->sewingLineWidth = s.sewingLineWidth;
  plan->markFont = PageFont(40);
  plan->paramFont = PageFont(30);
  if (g_PreviewState == 0 && g_Layer2InUse && g_ShowBothLayers) {
    // PlanLayer works on the edited document, so the other layer is made the edited one for the
    // length of the call. Both globals are put back before the edited layer is planned, and also
    // when there was no other document.
    CVRD42KDoc* saved = g_EditDoc;
    const int layer = g_ActiveLayer;
    if (CVRD42KDoc* other = GetLayerDoc()) {
      g_EditDoc = other;
      g_ActiveLayer = layer == 1 ? 2 : 1;
      plan->layers.push_back(PlanLayer(false));
    }
    g_EditDoc = saved;
    g_ActiveLayer = layer;
  }
  // Planned last and therefore drawn over the other layer.
  plan->layers.push_back(PlanLayer(true));
  for (const PrintPagePlan::Layer& l : plan->layers) {
    // Feed elements are included in this count, just as they are in the work total that the
    // progress is measured against.
    for (const PrintPagePlan::Sewing& sewing : l.sewing) geometry.needlePoints += sewing.line.size();
    geometry.work += LayerWork(l);
  }
  return plan;
}

// Counts the points drawn and answers whether to stop.
class Progress {
 public:
  // The pointer may be null: the page is then drawn without counting and cannot be stopped.
  explicit Progress(PageProgress* progress) : progress_(progress) {}
  bool Stop() const {
    // Relaxed order is enough, since neither the flag nor the count announces other data to the
    // reading thread.
    return progress_ != nullptr && progress_->cancel.load(std::memory_order_relaxed);
  }
  void Drew(int64_t points) {
    if (progress_ != nullptr) progress_->done.fetch_add(points, std::memory_order_relaxed);
  }

 private:
  PageProgress* progress_;
};

void DrawOriginMark(QPainter& p, const QPoint& c) {
  p.setPen(Pen(Qt::black, 2));
  // The circle is left open so that the cross shows inside it. The brush is then filled for the
  // four bars, which run from 10 to 30 units out on each side, and cleared again so that later
  // circles are not filled.
  p.setBrush(Qt::NoBrush);
  Circle(p, c, 7);
  p.drawLine(c.x() - 7, c.y(), c.x() + 7, c.y());
  p.drawLine(c.x(), c.y() - 7, c.x(), c.y() + 7);
  p.setBrush(Qt::black);
  p.drawRect(c.x() + 10, c.y() - 3, 20, 6);
  p.drawRect(c.x() - 30, c.y() - 3, 20, 6);
  p.drawRect(c.x() - 3, c.y() + 10, 6, 20);
  p.drawRect(c.x() - 3, c.y() - 30, 6, 20);
  p.setBrush(Qt::NoBrush);
}

bool DrawShapes(QPainter& p, const PrintPagePlan& plan, const PrintPagePlan::Layer& layer,
                Progress& progress) {
  const QPen markPen = Pen(plan.shapeColour, 4), linePen = Pen(plan.shapeColour, plan.shapeLineWidth);
  for (const PrintPagePlan::Shape& shape : layer.shapes) {
    // Cancel is looked at once for each shape, so a shape already begun is finished first.
    if (progress.Stop()) return false;
    p.setPen(markPen);
    for (const QPoint& c : shape.marks) {
      Circle(p, c, 5);
      p.drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
      p.drawLine(c.x() - 5, c.y() + 2, c.x() + 5, c.y() + 2);
      p.drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
    }
    p.setPen(linePen);
    p.drawPolyline(shape.outline);
    // Reported after the shape is drawn, with the same sum as in LayerWork.
    progress.Drew(int64_t(shape.marks.size()) + shape.outline.size());
  }
  return true;
}

void DrawPointShapes(QPainter& p, const PrintPagePlan::Layer& layer) {
  for (const std::vector<QPoint>& shape : layer.pointShapes) {
    for (const QPoint& c : shape) {
      p.setPen(Pen(Qt::black, 4));
      Circle(p, c, 4);
      p.setPen(Pen(Qt::black, 2));
      p.drawLine(c.x() - 8, c.y(), c.x() + 8, c.y());
      p.drawLine(c.x(), c.y() - 8, c.x(), c.y() + 8);
    }
  }
}

bool DrawSewing(QPainter& p, const PrintPagePlan& plan, const PrintPagePlan::Layer& layer,
                Progress& progress) {
  const QPen feedLine = Pen(plan.feedColour, 1, Qt::DotLine), feedMark = Pen(plan.feedColour, 5);
  const QPen stitches = Pen(plan.sewingColour, plan.sewingLineWidth), dot = Pen(Qt::white, 1);
  const QPen needle = Pen(plan.needleColour, 3);
  // Kept across the elements so that its memory is used again instead of being allocated for each
  // one.
  std::vector<QPoint> dots;
  for (const PrintPagePlan::Sewing& e : layer.sewing) {
    if (progress.Stop()) return false;
    const QPolygon& line = e.line;
    if (e.feed) {
      p.setPen(feedLine);
      p.drawPolyline(line);
      p.setPen(feedMark);
      for (const QPoint& c : line) Circle(p, c, 3);
    } else {
      if (e.jump) {
        p.setPen(feedLine);
        p.drawLine(e.jumpLine);
      }
      p.setPen(stitches);
      p.drawPolyline(line);
      // A white pixel at each needle point before a step of more than 2
      // units, all of the element's at once.
      dots.clear();
      for (int i = 0; i + 1 < line.size(); ++i) {
        // The step is measured in each direction by itself: (3, 0) gets a dot, (2, 2) does not,
        // since a dot there would wipe out most of so short a stitch. The last point has no step
        // after it and gets none.
        const QPoint d = line[i + 1] - line[i];
        if (std::abs(d.x()) > 2 || std::abs(d.y()) > 2) dots.push_back(line[i]);
      }
      if (!dots.empty()) {
        p.setPen(dot);
        p.drawPoints(dots.data(), static_cast<int>(dots.size()));
      }
      // Drawn after the line and the dots, so that the needle circles lie on top of both.
      if (plan.geometry.needleMarks) {
        p.setPen(needle);
        for (const QPoint& c : line) Circle(p, c, 4);
      }
    }
    progress.Drew(line.size());
  }
  return true;
}

void DrawCommandMarks(QPainter& p, const PrintPagePlan& plan, const PrintPagePlan::Layer& layer) {
  for (const PrintPagePlan::Mark& mark : layer.marks) {
    const QPoint at = mark.at;
    // The leader line runs to the middle of the box, so it has to come before the white fill that
    // covers its end.
    if (mark.leader) {
      p.setPen(Pen(plan.leaderColour, 1));
      p.drawLine(mark.leaderLine);
    }
    const QRect box(QPoint(at.x() - 14, at.y() - 14), QPoint(at.x() + 14, at.y() + 14));
    p.fillRect(box, Qt::white);
    p.setPen(Pen(Qt::black, 1));
    p.drawRect(box);
    // Text runs downwards on paper: drawn with the y axis turned back.
    p.save();
    // The page transform has y running up, which would print letters upside down and mirrored. The
    // origin moves to the upper left of the letter's field, 17 above the middle, and the flip then
    // lets the 34 high text rectangle run down evenly past the mark.
    p.translate(at.x() - 7, at.y() + 17);
    p.scale(1, -1);
    p.setFont(plan.markFont);
    p.drawText(QRect(0, 0, 28, 34), Qt::AlignLeft | Qt::AlignTop, mark.letter);
    p.restore();
    if (!mark.first.isEmpty() || !mark.second.isEmpty()) {
      p.save();
      p.setFont(plan.paramFont);
      p.scale(1, -1);
      // After the flip y has the opposite sign, so the page's at.y becomes -at.y. The baselines
      // come to 45 and 73 units below the middle of the mark, which leaves 28 from the first text
      // to the second.
      if (!mark.first.isEmpty()) p.drawText(QPoint(at.x() - 7, -(at.y() - 15) + 30), mark.first);
      if (!mark.second.isEmpty()) p.drawText(QPoint(at.x() - 7, -(at.y() - 43) + 30), mark.second);
      p.restore();
    }
  }
}

void DrawReferencePoint(QPainter& p, const QPoint& c) {
  p.setPen(Pen(Qt::black, 1));
  p.drawLine(c.x() - 22, c.y(), c.x() + 22, c.y());
  p.drawLine(c.x(), c.y() - 22, c.x(), c.y() + 22);
  // One arrowhead, its tip 24 units from the centre, is turned through the four quarters. The save
  // and restore inside the loop keep the rotations from adding up.
  for (int quarter = 0; quarter < 4; ++quarter) {
    p.save();
    p.translate(c);
    p.rotate(90.0 * quarter);
    p.drawLine(6, 12, 0, 24);
    p.drawLine(-6, 12, 0, 24);
    p.restore();
  }
}

bool DrawLayer(QPainter& p, const PrintPagePlan& plan, const PrintPagePlan::Layer& layer,
               Progress& progress) {
  // What is drawn later covers what came before: stitches lie over shapes, and the command marks
  // with their white boxes over both.
  DrawOriginMark(p, layer.origin);
  if (!DrawShapes(p, plan, layer, progress)) return false;
  DrawPointShapes(p, layer);
  if (!DrawSewing(p, plan, layer, progress)) return false;
  DrawCommandMarks(p, plan, layer);
  if (layer.reference) DrawReferencePoint(p, layer.referenceAt);
  // Catches a cancel that came in during the last element or the marks, so a stopped page is not
  // reported as whole.
  return !progress.Stop();
}

}  // namespace

void PrintPageSize(int paper, int orientation, int* width, int* height) {
  switch (paper) {
    case 8: *width = 2970, *height = 4200; break;
    case 12: *width = 2500, *height = 3540; break;
    default: *width = 2100, *height = 2970; break;  // A4, also for unknown codes
  }
  // The sizes above are upright, in 0.1 mm. Orientation 2 turns them, A4 to 2970 by 2100; other
  // values leave them upright.
  if (orientation == 2) std::swap(*width, *height);
}

double PrintScaleFor(double printableWidth, double printableHeight, double extentWidth,
                     double extentHeight) {
  const double w = std::fabs(extentWidth), h = std::fabs(extentHeight);
  // The tighter direction decides, and 1.5 percent is left free. A field of 1900 by 2530 for an
  // extent of 3000 by 2000 gives 0.985 * min(0.633, 1.265), about 0.624.
  if (w > 0 && h > 0) return 0.985 * std::min(printableWidth / w, printableHeight / h);
  if (w > 0) return 0.985 * printableWidth / w;
  if (h > 0) return 0.985 * printableHeight / h;
  // A single point or an empty extent has nothing to fit, and dividing by it must be avoided.
  return 1.0;
}

double PrintGridStep(int spacing, double scale, int resolution) {
  if (resolution <= 0) return 0.0;
  // A spacing of 100 at scale 0.5 gives 50 paper units with a resolution of 100, and 100 units
  // with a resolution of 50. The 0 returned for an unusable resolution makes the caller leave the
  // grid out.
  return spacing * scale / (resolution / 100.0);
}

int CommandMarkFlag(int kind) {
  const MarkRule* r = RuleOf(kind);
  return r != nullptr ? r->markFlag : -1;
}
int CommandParameterFlag(int kind) {
  const MarkRule* r = RuleOf(kind);
  // -1 stands both for an unknown kind and for a known kind that has no parameter text.
  return r != nullptr ? r->paramFlag : -1;
}

int FittingPrefix(const QPainter& painter, const QString& text, int width) {
  // Measures with the font the painter has at the moment, so the font is to be set before the
  // call.
  return FittingPrefixOf(QFontMetrics(painter.font()), text, width);
}


std::shared_ptr<const PrintPagePlan> PlanPrintPage() {
  // Lives until the plan is complete; the pattern's own print fields come back on return, which
  // the finished plan no longer depends on.
  const NewPatternPageWhileUnset page;
  return PlanWithSettings();
}

PrintPageGeometry GeometryOf(const PrintPagePlan& plan) { return plan.geometry; }

bool DrawPrintPage(QPainter& painter, const PrintPagePlan& plan, double k, PageProgress* progress) {
  Progress count(progress);
  // Header: device y downwards, window origin (0, 0).
  painter.save();
  // k is the number of device dots for one paper unit. setTransform replaces the painter's
  // transform instead of adding to it, so the page is placed from the corner of the device
  // whatever was set before.
  painter.setTransform(QTransform(k, 0, 0, k, 0, 0));
  painter.setFont(plan.headerFont);
  painter.setPen(Qt::black);
  for (const auto& [at, text] : plan.headerLines) painter.drawText(at, text);
  painter.restore();
  // The pattern: logical 0.1 mm, y up, centred between the margins.
  const PrintPageGeometry& g = plan.geometry;
  painter.save();
  // A pattern point (x, y) lands at ((ox + x) * k, (oy - y) * k). With k = 2, ox = 600 and oy =
  // 1500, the point (100, 200) is drawn at (1400, 2600).
  painter.setTransform(QTransform(k, 0, 0, -k, g.ox * k, g.oy * k));
  if (!plan.gridLines.empty()) {
    painter.setPen(plan.gridPen);
    painter.drawLines(plan.gridLines.data(), static_cast<int>(plan.gridLines.size()));
  }
  if (!plan.axes.empty()) {
    painter.setPen(plan.axesPen);
    painter.drawLines(plan.axes.data(), static_cast<int>(plan.axes.size()));
  }
  if (!plan.frame.isEmpty()) {
    painter.setPen(plan.framePen);
    painter.drawPolyline(plan.frame);
  }
  // A layer that was stopped ends the loop and makes the result false; the painter's state is
  // restored in either case.
  bool whole = true;
  for (const PrintPagePlan::Layer& layer : plan.layers)
    if (!(whole = DrawLayer(painter, plan, layer, count))) break;
  painter.restore();
  return whole;
}

void PrintPattern(QPainter& painter, double k) { DrawPrintPage(painter, *PlanWithSettings(), k); }

// The paper's own size: a size near a standard one (B4 250 x 354 mm) is
// not replaced by it, the layout is computed for this one.
void SetUpPrinter(QPrinter& printer, const PrintPageGeometry& page) {
  int W = 0, H = 0;
  // Asked for upright whatever the page's orientation, because the printer turns the paper itself
  // from the orientation set below. A size already turned would be turned twice.
  PrintPageSize(page.paper, 1, &W, &H);
  // Puts the origin at the corner of the paper instead of the printer's printable area; the plan
  // measures its margins from the paper's edge.
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QSizeF(W / 10.0, H / 10.0), QPageSize::Millimeter, QString(),
                                QPageSize::ExactMatch));
  printer.setPageOrientation(page.orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
  printer.setColorMode(page.colour ? QPrinter::Color : QPrinter::GrayScale);
}

namespace {

QWidget* ProgressOwner() {
  // A modal dialog comes first, so that a progress window opened while it is up belongs to it and
  // is not blocked behind it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// The busy pointer while a page is laid out and drawn.
class BusyPointer {
 public:
  // Override cursors are kept on a stack, so each one set needs one restored. Constructor and
  // destructor make the same test and stay paired; without a GUI application neither does
  // anything.
  BusyPointer() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyPointer() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
      QGuiApplication::restoreOverrideCursor();
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

bool PrintOnPrinter(QPrinter& printer) {
  const BusyPointer busy;
  // The needle-point display is the printer's only while the page is laid
  // out; the page keeps what it needs.
  const int saved = g_NeedlePointDisplay;
  // Planned here on the calling thread, since it reads and sets the view's globals. The work below
  // shares ownership of the finished plan and does not touch them.
  const std::shared_ptr<const PrintPagePlan> plan = PlanPrintPage();
  g_NeedlePointDisplay = saved;
  SetUpPrinter(printer, plan->geometry);
  // 254 paper units of 0.1 mm make an inch: 600 dots per inch give a k of about 2.36.
  const double k = printer.resolution() / 254.0;
  const QString label = PrintWindowText(kTextDrawingPrint);
  const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
  if (toFile) {
    // A file is drawn straight into; a cancelled one is removed.
    const bool printed = RunPageJob(ProgressOwner(), label, [&printer, plan, k](PageProgress& progress) {
      QPainter painter(&printer);
      // The painter is not active when the file could not be opened for writing; the job then
      // counts as failed.
      if (!painter.isActive()) return false;
      const bool whole = DrawPrintPage(painter, *plan, k, &progress);
      // Set before end(), which completes the file, so that the progress window changes to its
      // busy display and takes its Cancel away for that time.
      progress.writing.store(true);
      painter.end();
      return whole;
    }, plan->geometry.work);
    // Applies to a failed print as well as to a cancelled one. RunPageJob returns after the work
    // has ended, so the painter has let go of the file by then.
    if (!printed) QFile::remove(printer.outputFileName());
    return printed;
  }
  // A printer's job goes out once its page is begun: the page is drawn
  // into a picture first, where Cancel can still stop it, then sent.
  return RunPageJob(ProgressOwner(), label, [&printer, plan, k](PageProgress& progress) {
    QPicture picture;
    {
      // The block ends the recording, which must be complete before the picture is played. A
      // cancel returns from inside it, before a painter is opened on the printer, so nothing is
      // sent.
      QPainter recorder(&picture);
      if (!DrawPrintPage(recorder, *plan, k, &progress)) return false;
    }
    progress.writing.store(true);
    QPainter painter(&printer);
    if (!painter.isActive()) return false;
    painter.drawPicture(0, 0, picture);
    // end() finishes the page, and its result becomes that of the job.
    return painter.end();
  }, plan->geometry.work);
}

bool PrintToPdf(const QString& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  // At 254 dots per inch one dot is exactly one paper unit, so k is 1 and the plan's coordinates
  // go into the PDF unscaled.
  printer.setResolution(254);
  if (!PrintOnPrinter(printer)) return false;
  QFile file(path);
  // The file itself is checked too, so that success means there is something in it.
  return file.exists() && file.size() > 0;
}

bool HasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

void RegisterPrintCommands(QWidget* view) {
  // The print and preview handlers below keep the view pointer, so the view has to outlive their
  // registration.
  RegisterCommandHandler(cmd::kClosePrintPreview, [] { ClosePrintPreview(); });
  RegisterCommandHandler(cmd::kFilePrint, [view] {
    ResetToolState(2);
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, view);
    if (dialog.exec() != QDialog::Accepted) return;
    // Printer and copies come from the dialog; paper size, orientation and colour are then set
    // from the pattern's page by SetUpPrinter, over what was chosen there.
    PrintOnPrinter(printer);
  });
  RegisterCommandHandler(cmd::kPrintPreview, [view] {
    ResetToolState(2);
    OpenPrintPreview(view);
  });
}

}  // namespace sq5
