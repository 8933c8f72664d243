// Marking and deleting identical needle points (command 1310).
#include <cstdio>

#include "app/editor_globals.h"
#include "view/identical_points.h"
#include "view/tool_host.h"
#include "view/ui/paint_elements.h"
#include "view/ui/paint_markers.h"
#include "view/view_globals.h"

namespace {

IntPoint NeedleDataPosition(const CSewing& s, int needle) {
  int64_t x = s.startPoint.x, y = s.startPoint.y;
  for (int i = 1; i <= needle && i < int(s.steps.size()); ++i) {
    x += s.steps[i].x;
    y += s.steps[i].y;
  }
  return {int32_t(x), int32_t(y)};
}

COLORREF NeedleColour() { return g_NeedleDisplayEmphasis == 1 ? RGB(0, 255, 0) : RGB(0, 0, 0); }

// Moves the current point to needle `start` of the element, marking it red.
void MarkRunStart(QPainter* dc, CSewing* s, int start) {
  if (dc != nullptr) DrawPointMarker(dc, g_CurPointScreenX, g_CurPointScreenY, NeedleColour(),
                                     R2_COPYPEN);
  const IntPoint p = s->displayPoints[start];
  const IntPoint d = NeedleDataPosition(*s, start);
  g_CurPointScreenX = p.x;
  g_CurPointScreenY = p.y;
  g_CurPointPosX = d.x;
  g_CurPointPosY = d.y;
  if (dc != nullptr) DrawPointMarker(dc, p.x, p.y, RGB(255, 0, 0), R2_COPYPEN);
  g_IdenticalRunStart = start;
}

void ShowNeedleTotal(const CVRD42KDoc& doc) {
  long total = 0;
  for (const CSewing* s : doc.sewingList) total += s->needleCount;
  char text[32];
  std::snprintf(text, sizeof text, "%7ld", total);
  sq5::HostSetBarField(sq5::kBarFieldTotalNeedles, text);
}

class PaintingObserver : public sq5::IdenticalPointsObserver {
 public:
  PaintingObserver(QPainter* dc, const CVRD42KDoc& doc) : dc_(dc), doc_(doc) {}
  void RunFound(CSewing* element, int start) override { MarkRunStart(dc_, element, start); }
  void RunHandled() override { ShowNeedleTotal(doc_); }

 private:
  QPainter* dc_;
  const CVRD42KDoc& doc_;
};

}  // namespace

int MarkIdenticalPoints(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  for (CSewing* s : doc->sewingList) {
    if (s->kind == kSewNone || s->kind == kSewFeed) continue;
    const int n = sq5::UsableNeedleCount(*s);
    for (int i = 1; i < n; ++i)
      if (sq5::IsZeroStep(*s, i))
        DrawPointMarker(dc, s->displayPoints[i].x, s->displayPoints[i].y, RGB(255, 0, 0),
                        R2_COPYPEN);
  }
  g_IdenticalRunCount = sq5::CountIdenticalRuns(*doc);
  return g_IdenticalRunCount;
}

void MarkCurrentIdenticalRun(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_IdenticalElementIndex < 1) return;
  POSITION pos = doc->sewingList.FindIndex(g_IdenticalElementIndex - 1);
  if (pos == nullptr) return;
  CSewing* s = doc->sewingList.GetAt(pos);
  if (g_IdenticalRunStart < 0 || g_IdenticalRunStart >= sq5::UsableNeedleCount(*s)) return;
  const IntPoint p = s->displayPoints[g_IdenticalRunStart];
  DrawPointMarker(dc, p.x, p.y, RGB(255, 0, 0), R2_COPYPEN);
}

int FindZeroMoves(QPainter* dc, CSewing* sewing, int start, int* runLength) {
  g_IdenticalRunStart = 0;
  const int code = sq5::ClassifyZeroRun(*sewing, start, runLength);
  if (code != sq5::kZeroRunNone) MarkRunStart(dc, sewing, start);
  return code;
}

int DeleteZeroMoves(QPainter* /*dc*/, int code, CSewing* sewing, int start, int runLength) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return -1;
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
