/*
 * Finds the needle point of the other layer that has the same running number as a point of the
 * edited layer, and draws markers there or at the other layer's origin. The number is first
 * counted through the edited document's sewing list and then located in the other document's list,
 * with feeds left out in both. Nothing is kept between calls, so each marker walks the lists
 * again.
 */
#include "view/ui/layer_markers.h"

#include "app/editor_globals.h"
#include "app/layers.h"
#include "kernel/rounding.h"
#include "view/identical_points.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_markers.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {

CVRD42KDoc* OtherLayerDocument() {
  CVRD42KDoc* other = GetLayerDoc();
  return other == GetEditDoc() ? nullptr : other;
}

bool LayerRelationsShown() { return g_ShowBothLayers != 0 && g_ShowRelationPoints != 0; }

CSewing* MatchingLayerPoint(CSewing* element, int index, IntPoint* view) {
  CVRD42KDoc* doc = GetEditDoc();
  CVRD42KDoc* other = OtherLayerDocument();
  if (element == nullptr || doc == nullptr || other == nullptr || index < 0) return nullptr;
  if (element->kind == kSewFeed || index >= UsableNeedleCount(*element)) return nullptr;
  // Running number (1-based) of the point over the non-feed elements.
  int64_t running = 0;
  bool found = false;
  for (CSewing* s : doc->sewingList) {
    if (s == element) {
      found = true;
      break;
    }
    if (s->kind != kSewFeed) running += UsableNeedleCount(*s);
  }
  if (!found) return nullptr;
  // The index is 0-based and the running number 1-based: with 10 points in earlier elements, index
  // 2 gives 13.
  running += index + 1;
  int64_t before = 0;
  for (CSewing* s : other->sewingList) {
    if (s->kind == kSewFeed) continue;
    const int n = UsableNeedleCount(*s);
    // Before this test, before is always less than running, so an element without usable points is
    // passed over. For running 13 and elements of 8 and 7 points, the second one matches (8 + 7 >=
    // 13) at index 13 - 8 - 1 = 4.
    if (before + n >= running) {
      *view = s->displayPoints[static_cast<size_t>(running - before - 1)];
      return s;
    }
    before += n;
  }
  return nullptr;
}

void PaintOriginMark(QPainter* dc, int kind, int rop) {
  IntPoint at{0, 0};
  // Only layer 2 outside a preview is shifted; otherwise the mark sits at 0,0. An offset of 10 at
  // zoom 2 gives 20.
  if (g_ActiveLayer == 2 && g_PreviewState == 0)
    at = {RoundHalfAway(g_Layer2Offset.x * g_Zoom), RoundHalfAway(g_Layer2Offset.y * g_Zoom)};
  SavedDrawingState saved(dc);
  dc->setPen(MakePen(kind == 0 ? RGB(255, 0, 0) : RGB(0, 0, 0), 1));
  dc->setBrush(Qt::NoBrush);
  SetRasterOp(dc, rop);
  dc->drawEllipse(QPoint(at.x, at.y), 4, 4);
  dc->drawLine(at.x - 8, at.y, at.x + 8, at.y);
  dc->drawLine(at.x, at.y - 8, at.x, at.y + 8);
}

}  // namespace sq5

void DrawLayerPointMarker(QPainter* dc, CSewing* element, int index, int current) {
  if (!sq5::LayerRelationsShown()) return;
  IntPoint p{};
  if (sq5::MatchingLayerPoint(element, index, &p) == nullptr) return;
  COLORREF colour = RGB(0, 0, 0);
  if (current != 0)
    colour = RGB(255, 0, 0);
  else if (g_NeedleDisplayEmphasis == 1 && g_ToolState != sq5::kStateNeedlePointTrace)
    colour = RGB(0, 255, 0);
  DrawPointMarker(dc, p.x, p.y, colour, R2_COPYPEN);
}

void DrawLayerCircleMarker(QPainter* dc, CSewing* element, int index, int rop) {
  if (!sq5::LayerRelationsShown()) return;
  IntPoint p{};
  if (sq5::MatchingLayerPoint(element, index, &p) == nullptr) return;
  DrawRedCircleMark(dc, p.x, p.y, rop);
}

void DrawOtherLayerOrigin(QPainter* dc, int rop) {
  if (!sq5::LayerRelationsShown()) return;
  const int saved = g_ActiveLayer;
  if (saved != 1 && saved != 2) return;
  // PaintOriginMark takes the layer from g_ActiveLayer, so the value is swapped for this one call
  // and must be put back before returning. While layer 1 is edited, the mark thus lands at layer
  // 2's offset.
  g_ActiveLayer = saved == 1 ? 2 : 1;
  sq5::PaintOriginMark(dc, 1, rop);
  g_ActiveLayer = saved;
}
