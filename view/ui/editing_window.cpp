#include "view/ui/editing_window.h"

#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QWidget>
#include <string>

#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/current_setting_block.h"
#include "kernel/rounding.h"
#include "view/click_selection.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/editor_context.h"
#include "view/ui/info_windows.h"
#include "view/ui/layer_window.h"
#include "view/ui/paint_elements.h"
#include "view/ui/vrd42k_view.h"

namespace sq5 {

namespace {

// The layer window ends an input it runs before the layer switches.
class LayerWindowBusyInput final : public LayerWindowProvider {
 public:
  int EndBusyInput() override { return g_LayerWindow != nullptr ? g_LayerWindow->EndBusyInput(0) : 0; }
};

void InstallLayerWindow(const QPointer<QWidget>& view) {
  static LayerWindowBusyInput busyInput;
  InstallProvider<LayerWindowProvider>(busyInput);
  // The layer window shows the active layer number; the command shown in
  // the command information window is cleared.
  // The title follows the layer swap; the view's own refresh (subscribed
  // before, in InstallLayerViewHooks) runs first.
  static Subscription layerShown;
  layerShown = Subscribe(Notice::LayerSwitched, [view](const Notification& n) {
    if (n.part == kLayerSwapped) {
      if (auto* v = qobject_cast<CVRD42KView*>(view.data()))
        v->ShowPatternTitle();
      return;
    }
    if (n.part != kActiveLayer) return;
    if (g_LayerWindow != nullptr) g_LayerWindow->ShowLayer(n.value);
    g_InfoCommand = nullptr;
  });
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

namespace {

QPoint ViewPoint(IntPoint p) {
  return QPoint(RoundHalfAway(p.x * g_Zoom), RoundHalfAway(p.y * g_Zoom));
}

// The frame of the cut, copy or placed selection (at the fixed target, else
// where the cursor last put it), the reference point that lands on the
// target, and the reference points clicked for a transform.
void PaintAreaSelection(QPainter& painter) {
  const AreaSelectionState& a = g_AreaSelection;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  const bool areaState = g_ToolState == kStateCutSelection || g_ToolState == kStateCopySelection ||
                         g_ToolState == kStatePlaceSubPattern;
  if (areaState) {
    QRect frame;
    if (g_AreaSelected != 0) {
      const SelectionRect& r = g_SelectionRect;
      const IntPoint lower{a.target.x - a.half.x, a.target.y - a.half.y};
      frame = QRect(ViewPoint(lower), ViewPoint({lower.x + r.upper.x - r.lower.x,
                                                 lower.y + r.upper.y - r.lower.y}));
    } else if (a.frameShown) {
      frame = QRect(QPoint(a.frameViewLower.x, a.frameViewLower.y),
                    QPoint(a.frameViewUpper.x, a.frameViewUpper.y));
    }
    if (!frame.isNull()) {
      frame = frame.normalized();
      if (frame.width() == 0 || frame.height() == 0) frame.adjust(-2, -2, 2, 2);
      painter.setPen(QPen(QColor(0, 0, 255), 0, Qt::DotLine));
      painter.drawRect(frame);
    }
  }
  painter.setPen(QPen(QColor(255, 0, 0), 0, Qt::SolidLine));
  if (areaState && g_ReferencePointSet != 0) {
    const QPoint c = ViewPoint(a.reference);
    painter.drawLine(c.x() - 10, c.y(), c.x() + 10, c.y());
    painter.drawLine(c.x(), c.y() - 10, c.x(), c.y() + 10);
  }
  if ((g_ToolState == kStateScale || g_ToolState == kStateRotate || g_ToolState == kStateMirror) &&
      a.refPointCount > 0) {
    const QPoint p1 = ViewPoint(a.refPoint1);
    painter.drawEllipse(p1, 4, 4);
    if (a.refPointCount == 2) {
      const QPoint p2 = ViewPoint(a.refPoint2);
      painter.drawEllipse(p2, 4, 4);
      if (g_ToolState == kStateMirror && g_MirrorAxis == 30) painter.drawLine(p1, p2);
    }
    if (g_ToolState == kStateMirror && g_MirrorAxis == 10) {
      painter.drawLine(p1.x() - 20, p1.y(), p1.x() + 20, p1.y());
      painter.drawLine(p1.x(), p1.y() - 8, p1.x(), p1.y() + 8);
    } else if (g_ToolState == kStateMirror && g_MirrorAxis == 20) {
      painter.drawLine(p1.x(), p1.y() - 20, p1.x(), p1.y() + 20);
      painter.drawLine(p1.x() - 8, p1.y(), p1.x() + 8, p1.y());
    }
  }
  painter.restore();
}

}  // namespace

void PaintSelection(QPainter& painter) {
  PaintAreaSelection(painter);
  if (HasSelection() == 0) return;
  // A selection taken on the other layer is not drawn while only the
  // edited layer is shown.
  if ((g_ToolState == kStateCutSelection || g_ToolState == kStateCopySelection) &&
      g_AreaSelection.sourceLayer != g_ActiveLayer && g_ShowBothLayers == 0)
    return;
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

namespace {

// Selected elements are drawn while the view's paint draws the selection.
class WindowSelectionPainter final : public SelectionPainter {
 public:
  void DrawElement(void* dc, CShape* shape, CPntShape* point, CSewing* sewing,
                   int kind) override {
    if (dc == nullptr || dc != g_paintInProgress) return;
    QPainter* painter = g_paintInProgress;
    if (sewing != nullptr) ::DrawSewing(painter, sewing, kind);
    else ::DrawElement(painter, shape, point, kind);
  }
};

}  // namespace

void InstallEditingWindow(QWidget* view) {
  QPointer<QWidget> guarded(view);
  InstallLayerWindow(guarded);
  static ViewLayers layers;
  layers.SetView(view);
  Editor().Install(layers);
  // Selected elements are drawn by the view's paint (PaintSelection); the
  // click only asks for the repaint.
  static WindowSelectionPainter selectionPainter;
  InstallProvider<SelectionPainter>(selectionPainter);
}

}  // namespace sq5
