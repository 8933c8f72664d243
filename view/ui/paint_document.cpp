// Whole-list painters, the current element with its neighbours and the
// repaint lists that bring neighbours back to normal.
#include <algorithm>

#include "app/editor_globals.h"
#include "view/tool_ids.h"
#include "view/ui/layer_markers.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/view_globals.h"

namespace {

template <class T>
bool InList(const CTypedPtrList<T*>& list, T* element) {
  return element != nullptr && list.Find(element) != nullptr;
}

template <class T>
T* ElementAt(const CTypedPtrList<T*>& list, POSITION pos) {
  if (pos == nullptr) return nullptr;
  for (POSITION p = list.GetHeadPosition(); p != nullptr; list.GetNext(p))
    if (p == pos) return list.GetAt(p);
  return nullptr;  // a stale position: no current element
}

// The nearest element before and after `element` in its list that is not
// the element itself.
template <class T>
void Neighbours(const CTypedPtrList<T*>& list, T* element, T** before, T** after) {
  *before = *after = nullptr;
  POSITION pos = list.Find(element);
  if (pos == nullptr) return;
  POSITION back = pos;
  list.GetPrev(back);
  while (back != nullptr && *before == nullptr) {
    T* e = list.GetPrev(back);
    if (e != element) *before = e;
  }
  POSITION ahead = pos;
  list.GetNext(ahead);
  while (ahead != nullptr && *after == nullptr) {
    T* e = list.GetNext(ahead);
    if (e != element) *after = e;
  }
}

void DrawShapeNeighbour(QPainter* dc, CShape* shape, int kind) {
  if (shape == nullptr) return;
  DrawElement(dc, shape, nullptr, kind);
  g_ShapeRepaintList.push_back(shape);
}

void DrawSewingNeighbour(QPainter* dc, CSewing* sewing, int kind) {
  if (sewing == nullptr) return;
  DrawSewing(dc, sewing, kind);
  g_SewingRepaintList.push_back(sewing);
}

void DrawPointShapeNeighbour(QPainter* dc, CPntShape* pointShape, int kind) {
  if (pointShape == nullptr) return;
  DrawElement(dc, nullptr, pointShape, kind);
  g_PointShapeRepaintList.push_back(pointShape);
}

}  // namespace

void DrawAllShapes(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // The outlines and point markers that go straight into the image are
  // collected and drawn at once, shared out among the task pool's threads
  // for a large pattern; curves the engine draws flush before they draw.
  sq5::DirectPlotBatch batch(dc);
  for (CShape* shape : doc->shapeList) DrawElement(dc, shape, nullptr, 1);
}

void DrawAllPointShapes(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // The engine draws the point shapes after what an open batch keeps.
  if (!doc->pointShapeList.IsEmpty()) sq5::FlushDirectPlots(dc);
  for (CPntShape* pointShape : doc->pointShapeList) DrawElement(dc, nullptr, pointShape, 1);
}

void DrawAllSewing(QPainter* dc) { DrawAllSewingBut(dc, nullptr); }

void DrawAllSewingBut(QPainter* dc, const CSewing* drawnLater) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  // The stitch and jump lines and the drop dots of all elements are
  // collected and drawn at once, shared out among a few threads for a
  // large pattern; the needle markers and feeds flush before they draw.
  sq5::DirectPlotBatch batch(dc);
  CSewing* previous = nullptr;
  for (CSewing* sewing : doc->sewingList) {
    if (sewing != drawnLater) sq5::DrawSewingAfter(dc, sewing, previous, 1);
    previous = sewing;
  }
}

CSewing* SewingTheSelectionDrawsOver() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr || g_CurElementKind != 2) return nullptr;
  CSewing* sewing = ElementAt(doc->sewingList, g_CurSewingPos);
  // As DrawSelection's branches: the element drawn by DrawSewing, which
  // draws its jump, stitches, dots and markers where the pattern's pass
  // drew them, in colours that differ only in the stitches'.
  if (sewing == nullptr || sewing->kind == kSewFeed || sewing->kind == kSewNone ||
      g_SubTool == sq5::kSubFeedSpeed || (g_SubTool == sq5::kSubPresserLiftFeed && g_WholeFeedPicked != 0) ||
      sq5::RopForKind(0) != R2_COPYPEN)
    return nullptr;
  return sewing;
}

void RestoreRepaintLists(QPainter* dc) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc != nullptr) {
    for (CPntShape* e : g_PointShapeRepaintList)
      if (InList(doc->pointShapeList, e)) DrawElement(dc, nullptr, e, 1);
    for (CShape* e : g_ShapeRepaintList)
      if (InList(doc->shapeList, e)) DrawElement(dc, e, nullptr, 1);
    for (CSewing* e : g_SewingRepaintList)
      if (InList(doc->sewingList, e)) DrawSewing(dc, e, 1);
  }
  g_PointShapeRepaintList.clear();
  g_ShapeRepaintList.clear();
  g_SewingRepaintList.clear();
}

void HighlightShapeNeighbours(QPainter* dc, CShape* shape) {
  RestoreRepaintLists(dc);
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  CShape *before, *after;
  Neighbours(doc->shapeList, shape, &before, &after);
  DrawShapeNeighbour(dc, before, 2);
  DrawShapeNeighbour(dc, after, 3);
}

void HighlightPointShapeNeighbours(QPainter* dc, CPntShape* pointShape) {
  RestoreRepaintLists(dc);
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  CPntShape *before, *after;
  Neighbours(doc->pointShapeList, pointShape, &before, &after);
  DrawPointShapeNeighbour(dc, before, 2);
  DrawPointShapeNeighbour(dc, after, 3);
}

void HighlightSewingNeighbours(QPainter* dc, CSewing* sewing) {
  RestoreRepaintLists(dc);
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  if (sewing == nullptr) {
    if (!doc->sewingList.IsEmpty()) DrawSewingNeighbour(dc, doc->sewingList.GetHead(), 3);
    return;
  }
  CSewing *before, *after;
  Neighbours(doc->sewingList, sewing, &before, &after);
  DrawSewingNeighbour(dc, before, 2);
  DrawSewingNeighbour(dc, after, 3);
}

void HighlightFeedNeighbours(QPainter* dc, CSewing* sewing) {
  RestoreRepaintLists(dc);
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  CSewing *before, *after;
  Neighbours(doc->sewingList, sewing, &before, &after);
  const int kinds[2] = {2, 3};
  CSewing* both[2] = {before, after};
  for (int k = 0; k < 2; ++k) {
    CSewing* e = both[k];
    if (e == nullptr) continue;
    const bool jumpless = e->kind != kSewFeed &&
                          (e->steps.empty() || (e->steps[0].x == 0 && e->steps[0].y == 0));
    if (jumpless) continue;
    PaintFeedElement(dc, e, kinds[k]);
    g_SewingRepaintList.push_back(e);
  }
}

void DrawSelection(QPainter* dc, int kind) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  if (g_CurElementKind == 1) {
    CShape* shape = ElementAt(doc->shapeList, g_CurShapePos);
    if (shape == nullptr) return;
    if (kind == 0) HighlightShapeNeighbours(dc, shape);
    DrawElement(dc, shape, nullptr, kind);
    if (kind == 1) {
      for (CSewing* s : shape->sewings)
        if (s != nullptr && s->kind == kSewNormal && InList(doc->sewingList, s)) {
          DrawSewing(dc, s, 1);
          break;
        }
    }
  } else if (g_CurElementKind == 2) {
    CSewing* sewing = ElementAt(doc->sewingList, g_CurSewingPos);
    if (sewing == nullptr) {
      RestoreRepaintLists(dc);
      HighlightSewingNeighbours(dc, nullptr);
      sq5::PaintOriginMark(dc, kind, R2_COPYPEN);
    } else if (g_SubTool == sq5::kSubFeedSpeed) {
      if (kind == 0) HighlightFeedNeighbours(dc, sewing);
      PaintFeedElement(dc, sewing, kind);
    } else if (g_SubTool == sq5::kSubPresserLiftFeed && g_WholeFeedPicked != 0) {
      PaintFeedElement(dc, sewing, kind);
    } else {
      if (kind == 0) HighlightSewingNeighbours(dc, sewing);
      DrawSewing(dc, sewing, kind);
    }
  } else if (g_CurElementKind == 3) {
    CPntShape* pointShape = ElementAt(doc->pointShapeList, g_CurPointShapePos);
    if (pointShape == nullptr) return;
    if (kind == 0) HighlightPointShapeNeighbours(dc, pointShape);
    DrawElement(dc, nullptr, pointShape, kind);
  }
}
