/*
 * Draws the marks that editing tools lay over the view and supplies the lookups they need.
 * DrawToolOverlay wraps the painter in a canvas and passes it to the current tool, which calls
 * back the canvas methods at the end; these forward to the painters above them. The current
 * element and command are held as list positions and are looked up by walking the edited
 * document's lists. Picks are read afresh from the shared tool input, and the marker coordinates
 * come from globals that must be set before painting.
 */
#include "view/ui/marks_overlays.h"

#include <algorithm>

#include "app/editor_globals.h"
#include "view/identical_points.h"
#include "view/tool_table.h"
#include "view/paint_state.h"
#include "view/ui/layer_markers.h"
#include "view/ui/marks_paint.h"
#include "view/ui/marks_points_paint.h"
#include "view/ui/overlay_canvas_qt.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
#include "view/tool.h"
#include "view/view_globals.h"

namespace sq5 {

// The saved position is only compared, never followed, so one that is not in this list gives null.
// The reported list position is 1-based, 3 for the third element, and 0 when nothing is found.
CSewing* CurrentOverlaySewing(int* listPosition) {
  CVRD42KDoc* doc = GetEditDoc();
  *listPosition = 0;
  if (doc == nullptr || g_CurSewingPos == nullptr) return nullptr;
  int k = 0;
  for (POSITION p = doc->sewingList.GetHeadPosition(); p != nullptr;) {
    // GetNext moves p on, so the position of the element it returns has to be kept first.
    POSITION here = p;
    CSewing* s = doc->sewingList.GetNext(p);
    ++k;
    if (here == g_CurSewingPos) {
      *listPosition = k;
      return s;
    }
  }
  return nullptr;
}

void RedPointMarker(QPainter* dc, int x, int y) {
  DrawPointMarker(dc, x, y, RGB(255, 0, 0), R2_COPYPEN);
}

void CurrentPointPickMarkers(QPainter* dc) {
  int position = 0;
  CSewing* current = CurrentOverlaySewing(&position);
  if (current != nullptr)
    DrawCurrentPointMarkers(dc, current, g_CurPointScreenX, g_CurPointScreenY, -1, position, 0);
  RedPointMarker(dc, g_CurPointScreenX, g_CurPointScreenY);
  // The picked element may be null here; MatchingLayerPoint then finds nothing and no marker is
  // drawn.
  DrawLayerPointMarker(dc, g_PickedElement, g_CurNeedleIndex, 1);
}

namespace {
// Compares the exact runtime class, so an object of a class derived from T is rejected as well;
// the cast depends on this test.
template <class T>
T* PickAs(int k) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  CObject* e = nullptr;
  int needle = 0;
  if (!ToolPick(in, k, &e, &needle) || e == nullptr) return nullptr;
  return e->GetRuntimeClass() == &T::runtimeClass ? static_cast<T*>(e) : nullptr;
}
}  // namespace

// The first pick fills the needle index, the second one only checks the class. The index can be
// set even when null is returned, so callers must test the element.
CSewing* PickedSewing(int k, int* needle) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  CObject* e = nullptr;
  if (!ToolPick(in, k, &e, needle)) return nullptr;
  return PickAs<CSewing>(k);
}


// On failure the output point is left unchanged.
bool NeedleView(const CSewing* element, int needle, IntPoint* out) {
  if (element == nullptr || needle < 0 || needle >= UsableNeedleCount(*element)) return false;
  *out = element->displayPoints[static_cast<size_t>(needle)];
  return true;
}

// Neighbouring parts share a point. With counts 4 and 3, part 0 covers indices 0 to 3 and part 1
// covers 3 to 6; index 3 goes to part 1 and index 6, the very last, stays in it. The kind is
// written only when a part is found.
int CompositePartOf(const CShape* shape, int index, int* kind) {
  if (shape == nullptr) return -1;
  // Neither a negative point count nor one larger than the stored points can lead to an index
  // outside the array.
  const int n = std::min(std::max(shape->pointCount, 0), static_cast<int>(shape->points.size()));
  if (index < 0 || index >= n) return -1;
  const CMltLine* t = shape->segmentTable;
  // A shape without a segment table counts as one polyline, part 0.
  if (t == nullptr || t->segmentCounts.empty()) {
    *kind = kSegmentPolyline;
    return 0;
  }
  const size_t parts = std::min(t->segmentCounts.size(), t->segmentKinds.size());
  int first = 0;
  for (size_t p = 0; p < parts; ++p) {
    // Every part after the first adds the point it shares with the one before. The sum is made in
    // 64 bits, so a huge count fails the range test instead of overflowing.
    const int64_t count = int64_t{t->segmentCounts[p]} + (p > 0 ? 1 : 0);
    if (count < 1 || first + count > n) return -1;
    const int last = first + static_cast<int>(count) - 1;
    if (index < last || (p + 1 == parts && index == last)) {
      *kind = t->segmentKinds[p];
      return static_cast<int>(p);
    }
    first = last;
  }
  return -1;
}

}  // namespace sq5

namespace {

using sq5::CurrentOverlaySewing;
using sq5::RedPointMarker;

CMachine* CurrentCommand() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_CurCommandPos == nullptr) return nullptr;
  for (POSITION p = doc->commandList.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    CMachine* c = doc->commandList.GetNext(p);
    if (here == g_CurCommandPos) return c;
  }
  return nullptr;
}

// Markers of an element around g_CurPointScreen at g_CurNeedleIndex, the
// red marker there and the other-layer marker. Without a picked element the
// current one is used.
void PickedPointMarkers(QPainter* dc, CSewing* element, int index) {
  // Both callers have found a current sewing element first, so the fallback is not null. The
  // needle index is passed here and the list position is 0, the reverse of
  // CurrentPointPickMarkers, which passes -1 and the position.
  int position = 0;
  if (element == nullptr) element = CurrentOverlaySewing(&position);
  DrawCurrentPointMarkers(dc, element, g_CurPointScreenX, g_CurPointScreenY, index, 0, 0);
  RedPointMarker(dc, g_CurPointScreenX, g_CurPointScreenY);
  DrawLayerPointMarker(dc, element, g_CurNeedleIndex, 1);
}

// Move and copy of commands: the point picked for them and the chain.
void MoveCopyCommands(QPainter* dc) {
  const sq5::ToolInput in = sq5::SharedToolInput();
  int position = 0;
  if (g_ToolPickPending == 1 && CurrentOverlaySewing(&position) != nullptr)
    PickedPointMarkers(dc, g_PickedElement, g_CurNeedleIndex);
  const bool both = g_ShowBothLayers != 0;
  const int picks = sq5::ToolPickListCount(in);
  // The first picked point is marked only when its layer is visible, that is with both layers
  // shown or when it was picked on the active one.
  if (picks >= 1 && (both || g_ToolPickLayer == g_ActiveLayer)) {
    int needle = 0;
    CSewing* first = sq5::PickedSewing(0, &needle);
    IntPoint p{};
    if (sq5::NeedleView(first, needle, &p)) RedPointMarker(dc, p.x, p.y);
  }
  // With no picks yet the chain is drawn whatever layer the pick variable holds; afterwards the
  // same layer rule applies.
  if (g_ToolCommandChain != nullptr &&
      (both || picks == 0 || g_ToolPickLayer == g_ActiveLayer))
    DrawCommandMarkChain(dc, g_ToolCommandChain, 0);
}

// The command insertion tools, by where the command goes.
void Insertion(QPainter* dc) {
  // Position 3 refers to the current command; other values refer to the sewing list.
  if (g_CommandInsertPosition == 3) {
    if (CMachine* c = CurrentCommand()) DrawCommandMark(dc, c, 0);
    return;
  }
  int position = 0;
  if (CurrentOverlaySewing(&position) != nullptr) {
    // A whole picked feed is painted as an element, since no single needle point stands for it.
    if (g_WholeFeedPicked == 1 && g_PickedElement != nullptr)
      PaintFeedElement(dc, g_PickedElement, 0);
    else
      PickedPointMarkers(dc, g_PickedElement, g_CurNeedleIndex);
    return;
  }
  // Without a current element the start of the list is marked. The edited layer's red origin comes
  // last, so it stays on top where both origins coincide.
  DrawOtherLayerOrigin(dc, R2_COPYPEN);
  HighlightSewingNeighbours(dc, nullptr);
  sq5::PaintOriginMark(dc, 0, R2_COPYPEN);
}

}  // namespace

namespace sq5 {

void DrawToolOverlay(QPainter* dc) {
  if (g_PickPointCount > 0) return;  // the pending two-point pick draws its own marks
  // The tool draws its own preview and marks.
  QtOverlayCanvas canvas(dc);
  // The canvas lives only for this call, so a tool must not keep a reference to it.
  CurrentTool().Overlay(canvas);
}

void QtOverlayCanvas::CurrentSewing(CSewing* sewing) { DrawSewing(dc_, sewing, 0); }

// Marks the start of the list as Insertion does, but without the other layer's origin.
void QtOverlayCanvas::SewingListStart() {
  HighlightSewingNeighbours(dc_, nullptr);
  PaintOriginMark(dc_, 0, R2_COPYPEN);
}

void QtOverlayCanvas::CommandMark(CMachine* command) { DrawCommandMark(dc_, command, 0); }

void QtOverlayCanvas::CommandMarkChain(CMachine* first) { DrawCommandMarkChain(dc_, first, 0); }

void QtOverlayCanvas::MoveCopyCommandMarks() { MoveCopyCommands(dc_); }

void QtOverlayCanvas::CommandInsertionMarks() { Insertion(dc_); }

}  // namespace sq5
