/*
 * Keeps one replaceable painter per stage in a shared table, filled by SetStagePainter and run in
 * enum order by RunPaintStages.
 */
#include "view/ui/view_painters.h"

#include <QPainter>
#include <array>

namespace sq5 {
namespace {
std::array<Painter, static_cast<size_t>(PaintStage::Count)>& Stages() {
  static std::array<Painter, static_cast<size_t>(PaintStage::Count)> stages;
  return stages;
}
}  // namespace

void SetStagePainter(PaintStage stage, Painter painter) {
  Stages()[static_cast<size_t>(stage)] = std::move(painter);
}

void RunPaintStages(QPainter& painter, bool elementsSuspended) {
  for (size_t i = 0; i < Stages().size(); ++i) {
    // Suspension also drops ToolOverlay and ScaleBar, which follow Elements in the enum.
    if (elementsSuspended && i >= static_cast<size_t>(PaintStage::Elements)) break;
    if (Stages()[i]) {
      // Keeps one painter's pen or transform changes from reaching the next.
      painter.save();
      Stages()[i](painter);
      painter.restore();
    }
  }
}

}  // namespace sq5
