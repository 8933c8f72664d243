// The paint order of the view, as hooks. The view paints its canvas in a
// fixed order of stages; each stage runs the painters registered for it.
// The view registers the background painters (edit area, axes, origin,
// grid) and plain element outlines; the pattern-drawing module replaces
// the element stages with its own painters.
#pragma once

#include <functional>

class QPainter;

namespace sq5 {

enum class PaintStage {
  ImageLayer,        // raster image layer
  BackgroundBitmap,  // bitmap underlay
  Grid,
  OtherLayer,        // the other layer, when both are shown
  Background,        // edit area, origin axes, origin mark
  Elements,          // shapes, point shapes, sewing, command marks, selection
  ToolOverlay,       // overlay of the tool state
  ScaleBar,
  Count
};

// The painter gets a QPainter whose transform maps view units (y up) to
// the canvas.
using Painter = std::function<void(QPainter& painter)>;

// Replaces the painters of a stage.
void SetStagePainter(PaintStage stage, Painter painter);
// Runs every stage in order (the view calls it).
void RunPaintStages(QPainter& painter, bool elementsSuspended);

}  // namespace sq5
