/*
 * Sits between the DXF import and its options dialog: it prepares the values shown, takes them
 * back as import choices and keeps the options for the next import in the shared option globals.
 * The order of DxfLayerList ties the parts together, since the ticks refer to layers by index and
 * the thumbnails by page number. The import calls the function made by ChooseDxfInput, which hands
 * over to an installed dialog or accepts at once.
 */
#include "exchange/dxf_input.h"

#include <algorithm>

#include "app/current_setting_block.h"
#include "app/pattern_header.h"

namespace sq5 {

DxfInputDialogFunction g_DxfInputDialogWindow;

std::vector<std::string> DxfLayerList(const DxfDrawing& drawing) {
  std::vector<std::string> layers;
  auto add = [&](const std::vector<DxfShape>& list) {
    for (const DxfShape& s : list)
      if (std::find(layers.begin(), layers.end(), s.layer) == layers.end()) layers.push_back(s.layer);
  };
  add(drawing.shapes);
  add(drawing.pointShapes);
  return layers;
}

DxfInputValues InitialDxfInputValues(const DxfDrawing& drawing, const PltInputLimits& limits) {
  DxfInputValues v;
  InitNeedleDropValues(v, g_DxfPositionChoice, g_DxfNeedleDropChoice, g_DxfOrderChoice, limits);
  v.corner = g_DxfCornerChoice;
  v.ticked.assign(DxfLayerList(drawing).size(), true);
  v.imageTicked.assign(v.ticked.size(), false);
  return v;
}

int AcceptDxfInput(void* owner, const DxfInputValues& v, const PltInputEnables& enables,
                   const PltInputLimits& limits, const std::vector<std::string>& layers,
                   DxfChoices* choices, int* failedControl) {
  *failedControl = 0;
  // The fields count only with needle drops on (0). A rejected field returns here, before any
  // option global is written.
  if (v.needleDrops == 0 &&
      !AcceptNeedleDropFields(owner, v, enables, limits, &choices->pitch, &choices->speed, failedControl))
    return 1;
  g_DxfNeedleDropChoice = v.needleDrops == 0 ? 0 : 1;
  g_DxfPositionChoice = v.inputOrigin;
  g_DxfOrderChoice = v.reorder;
  g_DxfCornerChoice = v.corner;
  choices->needleDrops = g_DxfNeedleDropChoice;
  choices->position = v.inputOrigin;
  choices->order = v.reorder;
  choices->corner = v.corner;
  choices->layers.clear();
  choices->imageLayers.clear();
  for (size_t i = 0; i < layers.size() && i < v.ticked.size(); ++i) {
    if (!v.ticked[i]) continue;
    choices->layers.push_back(layers[i]);
    // A picture tick without the layer's own tick has no effect, because the loop has already gone
    // on.
    if (i < v.imageTicked.size() && v.imageTicked[i]) choices->imageLayers.push_back(layers[i]);
  }
  // No layer ticked: the dialog stays open without a message (the options
  // above are stored already).
  return choices->layers.empty() ? 1 : 0;
}

std::vector<PltPreview> MakeDxfThumbnails(const DxfDrawing& drawing, int resolution) {
  // A plot whose page i + 1 holds layer i, its shapes as the polylines
  // through their needle points: the PLT previews draw it.
  const std::vector<std::string> layers = DxfLayerList(drawing);
  // Pages count from 1: the first layer gives 1, the second 2. The search cannot fail, as the list
  // comes from the same drawing.
  auto page = [&](const std::string& layer) {
    return static_cast<int>(std::find(layers.begin(), layers.end(), layer) - layers.begin()) + 1;
  };
  PltPlot plot;
  for (const DxfShape& s : drawing.shapes)
    plot.shapes.push_back(HpglShape{1, page(s.layer), DxfThumbnailPoints(s, resolution)});
  for (const DxfShape& s : drawing.pointShapes) plot.points.push_back(PltPointGroup{page(s.layer), s.points});
  return MakePltPreviews(plot);
}

DxfAsk ChooseDxfInput(const CVRD42KDoc& doc) {
  // Taken once and copied into the function, which itself does not capture doc.
  const PltInputLimits limits = ImportInputLimits(doc);
  return [limits](const DxfDrawing& drawing, DxfChoices* choices) {
    if (g_DxfInputDialogWindow) return g_DxfInputDialogWindow(drawing, limits, choices);
    return true;
  };
}

}  // namespace sq5
