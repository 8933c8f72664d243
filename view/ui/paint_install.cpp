#include "view/ui/paint_install.h"

#include <QPainter>

#include "app/editor_globals.h"
#include "app/layers.h"
#include "view/ui/editing_window.h"
#include "view/ui/info_windows.h"
#include "view/ui/layer_markers.h"
#include "view/ui/marks_overlays.h"
#include "view/ui/marks_paint.h"
#include "view/ui/paint_dc.h"
#include "view/ui/paint_elements.h"
#include "view/ui/view_painters.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace sq5 {

void InstallDefaultPainters();

namespace {

// The other layer's shapes, stitches and marks, drawn through the same
// painters with it as the edit document for the duration.
void PaintOtherLayer(QPainter& painter) {
  if (g_ShowBothLayers == 0) return;
  CVRD42KDoc* other = GetLayerDoc();
  if (other == nullptr || other == g_EditDoc) return;
  CVRD42KDoc* saved = g_EditDoc;
  const int savedLayer = g_ActiveLayer;
  g_EditDoc = other;
  g_ActiveLayer = savedLayer == 1 ? 2 : 1;
  PaintOriginMark(&painter, 1, R2_COPYPEN);
  DrawAllShapes(&painter);
  DrawAllPointShapes(&painter);
  DrawAllSewing(&painter);
  DrawAllCommandMarks(&painter, 0);
  g_ActiveLayer = savedLayer;
  g_EditDoc = saved;
}

}  // namespace

void PaintPatternElements(QPainter& painter) {
  {
    // The shape outlines are drawn on the task pool's threads while the
    // stitch layer is collected, and the stitch layer while the command
    // marks are.
    DirectPlotBatch batch(&painter);
    DrawAllShapes(&painter);
    LaunchDirectPlots(&painter);
    DrawAllPointShapes(&painter);
    // The current element is left to DrawSelection, which draws all of
    // its pixels again (a one-element pattern would be drawn twice).
    DrawAllSewingBut(&painter, SewingTheSelectionDrawsOver());
    LaunchDirectPlots(&painter);
    DrawAllCommandMarks(&painter, 1);
  }
  DrawSelection(&painter, 0);
  PaintSelection(painter);
}

void PaintIdleOverlays(QPainter& painter) {
  DrawToolOverlay(&painter);
  // A pending two-point pick shows only its own marks.
  if (g_ToolState != kStateIdle || g_PickPointCount > 0) return;
  if (g_ShowTensionColours != 0) DrawValueColourCoding(&painter, 0);
  if (g_ShowPresserColours != 0) DrawValueColourCoding(&painter, 1);
  if (CMachine* shown = LiveInfoCommand()) DrawCommandMark(&painter, shown, 0);
  if (g_ShowRangeCheck != 0) DrawRangeCheckMarks(&painter);
}

void InstallPatternPainters() {
  InstallDefaultPainters();
  RegisterPatternStages();
}

void RegisterPatternStages() {
  SetStagePainter(PaintStage::OtherLayer, PaintOtherLayer);
  SetStagePainter(PaintStage::Elements, [](QPainter& painter) {
    PaintPatternElements(painter);
    PaintIdleOverlays(painter);
  });
}

}  // namespace sq5
