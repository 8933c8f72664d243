// Marking and deleting identical needle points (command 1310).
#include <cstdio>

#include "app/editor_globals.h"
#include "view/command_router.h"
#include "view/identical_points.h"
#include "view/reference_spins.h"
#include "view/ui/info_windows.h"
#include "view/tool_host.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
#include "view/view_globals.h"

namespace {

// Green equals the fill DrawNeedlePointMarker gives the emphasised square, so the repainted marker
// looks like its neighbours.
COLORREF NeedleColour() { return g_NeedleDisplayEmphasis == 1 ? RGB(0, 255, 0) : RGB(0, 0, 0); }

// The command's observer that also draws in place: the marker of the
// previous current point goes back to the needle colour and the run's
// first point is marked red.
class PaintingObserver : public sq5::IdenticalCommandObserver {
 public:
  PaintingObserver(QPainter* dc, const CVRD42KDoc& doc) : IdenticalCommandObserver(doc), dc_(dc) {}
  void RunFound(CSewing* element, int start) override {
    // Both draws read the same current-point globals. This one has to come before the base call,
    // while they still hold the previous point; the red marker below uses the position found after
    // it. A null painter skips the drawing only, and the base call still runs.
    if (dc_ != nullptr)
      DrawPointMarker(dc_, g_CurPointScreenX, g_CurPointScreenY, NeedleColour(), R2_COPYPEN);
    IdenticalCommandObserver::RunFound(element, start);
    if (dc_ != nullptr)
      DrawPointMarker(dc_, g_CurPointScreenX, g_CurPointScreenY, RGB(255, 0, 0), R2_COPYPEN);
  }

 private:
  QPainter* dc_;
};

}  // namespace

int MarkIdenticalPoints(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  for (CSewing* s : doc->sewingList) {
    if (s->kind == kSewNone || s->kind == kSewFeed) continue;
    const int n = sq5::UsableNeedleCount(*s);
    // Needle 0 is not tested, so a marked point is at index 1 or higher.
    for (int i = 1; i < n; ++i)
      if (sq5::IsZeroStep(*s, i))
        DrawPointMarker(dc, s->displayPoints[i].x, s->displayPoints[i].y, RGB(255, 0, 0),
                        R2_COPYPEN);
  }
  // The count is both stored and returned. Without a document the function returns 0 and leaves
  // the stored count as it was.
  g_IdenticalRunCount = sq5::CountIdenticalRuns(*doc);
  return g_IdenticalRunCount;
}

void MarkCurrentIdenticalRun(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_IdenticalElementIndex < 1) return;
  // The element index counts from 1, so 1 looks up list position 0 and anything lower draws
  // nothing.
  POSITION pos = doc->sewingList.FindIndex(g_IdenticalElementIndex - 1);
  if (pos == nullptr) return;
  CSewing* s = doc->sewingList.GetAt(pos);
  // The run start is a stored global, so it is checked against this element before it indexes the
  // display points.
  if (g_IdenticalRunStart < 0 || g_IdenticalRunStart >= sq5::UsableNeedleCount(*s)) return;
  const IntPoint p = s->displayPoints[g_IdenticalRunStart];
  DrawPointMarker(dc, p.x, p.y, RGB(255, 0, 0), R2_COPYPEN);
}

int FindZeroMoves(QPainter* dc, CSewing* sewing, int start, int* runLength) {
  // Cleared first, because RunFound is not called when the element has no run at `start`.
  g_IdenticalRunStart = 0;
  const int code = sq5::ClassifyZeroRun(*sewing, start, runLength);
  CVRD42KDoc* doc = GetEditDoc();
  if (code != sq5::kZeroRunNone && doc != nullptr) PaintingObserver(dc, *doc).RunFound(sewing, start);
  return code;
}

int DeleteZeroMoves(QPainter* /*dc*/, int code, CSewing* sewing, int start, int runLength) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return -1;
  // The list position is looked up before the deletion, and only for runs that leave the element
  // itself in place.
  if (code != sq5::kZeroRunNone && code != sq5::kZeroRunWholeElement)
    g_CurSewingPos = doc->sewingList.Find(sewing);
  return sq5::DeleteZeroRun(*doc, code, sewing, start, runLength);
}

int DeleteIdenticalPoints(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  PaintingObserver observer(dc, *doc);
  return sq5::RunIdenticalPointDeletion(*doc, &observer);
}

int RemoveZeroFeedMoves() {
  CVRD42KDoc* doc = GetEditDoc();
  return doc == nullptr ? 0 : sq5::RemoveZeroFeedRuns(*doc);
}
