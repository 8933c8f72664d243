#include "view/ui/editing_window.h"

#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWidget>
#include <string>

#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/pattern_header.h"
#include "view/click_selection.h"
#include "view/editor_context.h"
#include "view/ui/info_windows.h"
#include "view/ui/layer_window.h"
#include "view/ui/paint_elements.h"
#include "view/ui/vrd42k_view.h"

namespace sq5 {

namespace {

// The file name of the edited layer's pattern (empty for a new one).
std::string EditedFileName() {
  const std::string path = g_DataFilePath;
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void InstallLayerWindow(const QPointer<QWidget>& view) {
  LayerHooks& h = g_LayerHooks;
  h.endBusyInput = [] { return g_LayerWindow != nullptr ? g_LayerWindow->EndBusyInput(0) : 0; };
  h.showActiveLayer = [](int layer) {
    if (g_LayerWindow != nullptr) g_LayerWindow->ShowLayer(layer);
  };
  h.clearInfoCommand = [] { g_InfoCommand = nullptr; };
  // The title follows the layer; the view's own refresh runs first.
  std::function<void()> afterSwap = h.afterSwap;
  h.afterSwap = [view, afterSwap] {
    if (afterSwap) afterSwap();
    if (auto* v = qobject_cast<CVRD42KView*>(view.data()))
      v->UpdateWindowTitle(EditedFileName().c_str(), g_SeriesName, g_ModelName);
  };
}

// The two-layer editing as the view's layer provider: the switch of the
// edited layer and the layer window.
class ViewLayers final : public LayerProvider {
 public:
  void SetView(QWidget* view) { view_ = view; }
  int SwitchLayer(int layer) override { return ::SwitchLayer(layer); }
  void OpenLayerWindow() override {
    if (g_LayerWindow != nullptr || view_ == nullptr) return;
    (new LAYER_DLG(view_))->show();
  }

 private:
  QPointer<QWidget> view_;
};

// The painter of the paint in progress: the selection painter draws only
// there (a click's context is the view, not a painter).
QPainter* g_paintInProgress = nullptr;

}  // namespace

void PaintSelection(QPainter& painter) {
  if (HasSelection() == 0) return;
  g_paintInProgress = &painter;
  DrawSelectionHighlights(&painter);
  g_paintInProgress = nullptr;
  const SelectionRect& r = g_SelectionRectView;
  painter.save();
  QPen pen(Qt::black, 0, Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(QPoint(r.lower.x, r.lower.y), QPoint(r.upper.x, r.upper.y)));
  painter.restore();
}

void InstallEditingWindow(QWidget* view) {
  QPointer<QWidget> guarded(view);
  InstallLayerWindow(guarded);
  static ViewLayers layers;
  layers.SetView(view);
  Editor().Install(layers);
  // Selected elements are drawn by the view's paint (PaintSelection); the
  // click only asks for the repaint.
  g_SelectionPainter.drawElement = [](void* dc, CShape* shape, CPntShape* point, CSewing* sewing,
                                      int kind) {
    if (dc == nullptr || dc != g_paintInProgress) return;
    QPainter* painter = g_paintInProgress;
    if (sewing != nullptr) DrawSewing(painter, sewing, kind);
    else DrawElement(painter, shape, point, kind);
  };
}

}  // namespace sq5
