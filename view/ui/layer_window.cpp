/*
 * Runs the modeless layer window, whose check boxes write global display and save flags and whose
 * buttons switch the layer or move the second one. The two display options and the alignment first
 * ask EndBusyInput and stop when it returns nonzero; the save option is written directly.
 * Alignment reads the wanted offset from g_Layer2OffsetRequest after its dialog returns 1, then
 * moves the layer's data by the difference. The constructor publishes the window in g_LayerWindow
 * and the destructor withdraws it.
 */
#include "view/ui/layer_window.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "platform/resource_bundle.h"
#include "app/message_tables.h"
#include "view/command_router.h"
#include "view/input_status.h"
#include "view/layer_view_state.h"
#include "view/tool_host.h"
#include "view/editor_context.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "platform/ui/window_place.h"

LAYER_DLG* g_LayerWindow = nullptr;

namespace {

QString DialogText(int id) {
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8("dialogs", id);
  return text ? QString::fromStdString(*text) : QString();
}

// Only reads the value for the initial check mark; the handlers connected in the constructor write
// it. The text id also names the box, so 65271 gives "ctl65271".
QCheckBox* Option(QWidget* parent, QVBoxLayout* layout, int text, int* value) {
  auto* box = new QCheckBox(DialogText(text), parent);
  box->setObjectName(QStringLiteral("ctl%1").arg(text));
  box->setChecked(*value != 0);
  layout->addWidget(box);
  return box;
}

// The resolution of a layer's pattern: the live settings belong to the
// layer being edited, the stored copy to the other one (it is stale, or
// still empty before the first switch back, for the layer being edited).
int LayerResolution(int layer) {
  if (layer == g_ActiveLayer) return g_PatternSettings.resolution;
  return (layer == 1 ? g_Layer1PatternSettings : g_Layer2PatternSettings).resolution;
}

}  // namespace

LAYER_DLG::LAYER_DLG(QWidget* view) : QDialog(view), view_(view) {
  setObjectName(QStringLiteral("LAYER_DLG"));
  // Closing deletes the window, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(DialogText(kTextCaption));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(DialogText(kTextLayer), this));
  layerField_ = new QLineEdit(this);
  layerField_->setObjectName(QStringLiteral("ctl%1").arg(kFieldLayer));
  layerField_->setReadOnly(true);
  row->addWidget(layerField_);
  auto* change = new QPushButton(DialogText(kTextSwitch), this);
  change->setObjectName(QStringLiteral("switchLayer"));
  row->addWidget(change);
  layout->addLayout(row);
  showBoth_ = Option(this, layout, kTextShowBoth, &g_ShowBothLayers);
  relationPoints_ = Option(this, layout, kTextRelationPoints, &g_ShowRelationPoints);
  saveRelations_ = Option(this, layout, kTextSaveRelations, &g_SaveLayerRelations);
  auto* align = new QPushButton(DialogText(kTextAlign), this);
  align->setObjectName(QStringLiteral("ctl997"));
  layout->addWidget(align);
  auto* close = new QPushButton(DialogText(kTextClose), this);
  layout->addWidget(close);
  connect(change, &QPushButton::clicked, this, &LAYER_DLG::OnSwitch);
  connect(align, &QPushButton::clicked, this, &LAYER_DLG::OnAlign);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // clicked is sent for user clicks only, not for setChecked. EndBusyInput can therefore put a box
  // back without starting OnOption again.
  connect(showBoth_, &QCheckBox::clicked, this,
          [this] { OnOption(showBoth_, kBothLayers, &g_ShowBothLayers); });
  connect(relationPoints_, &QCheckBox::clicked, this,
          [this] { OnOption(relationPoints_, kRelationPoints, &g_ShowRelationPoints); });
  // toggled also follows changes made by code, and no busy check applies to this flag.
  connect(saveRelations_, &QCheckBox::toggled, this,
          [](bool on) { g_SaveLayerRelations = on ? 1 : 0; });
  ShowLayer(g_ActiveLayer);
  g_LayerWindow = this;
  sq5::PlaceToolWindow(this, "LAYER_DLG");
}

LAYER_DLG::~LAYER_DLG() {
  if (g_LayerWindow == this) g_LayerWindow = nullptr;
}

// The result 1 has two meanings: for kSwitch the running input was ended here, for the other
// actions the request was refused and the caller must stop.
int LAYER_DLG::EndBusyInput(int flag) {
  const bool pointer = sq5::IsCommandMoveCopy();
  if (flag != kSwitch) {
    // The pointer tools block only the alignment; the two display options may change while they
    // run, unless another condition holds.
    const bool busy = g_PointerActive != 0 || g_ToolState == sq5::kStateRotate ||
                      g_ToolState == sq5::kStateSewingOrderWindow ||
                      g_ToolState == sq5::kStateNeedlePointTrace || (flag == kAlign && pointer);
    if (busy) {
      sq5::HostMessage(sq5::kMsgBusyEditing);
      // A clicked box goes back to the state it had.
      if (flag == kBothLayers) showBoth_->setChecked(g_ShowBothLayers != 0);
      if (flag == kRelationPoints) relationPoints_->setChecked(g_ShowRelationPoints != 0);
      return 1;
    }
    // The alignment shifts only layer 2's data, so it is refused while layer 1 is edited.
    if (flag == kAlign && g_ActiveLayer == 1) {
      sq5::HostMessage(sq5::kMsgNotOnLayer1);
      return 1;
    }
    return 0;
  }
  // Unlike the check above, an active pointer alone does not count here.
  if (g_ToolState != sq5::kStateRotate && g_ToolState != sq5::kStateSewingOrderWindow &&
      g_ToolState != sq5::kStateNeedlePointTrace && !pointer)
    return 0;
  OnCancelFunction();
  sq5::FinishCurrentInput(0);
  return 1;
}

void LAYER_DLG::ShowLayer(int layer) { layerField_->setText(QString::number(layer)); }

void LAYER_DLG::OnSwitch() {
  // The digitizer's points belong to the layer they were taken on.
  if (sq5::Editor().inputAids().DigitizerPortOpen()) {
    sq5::HostMessage(sq5::kMsgLayersDuringDigitizer);
    return;
  }
  if (view_ != nullptr) view_->setFocus();
  ToggleActiveLayer(0);
}

// The box has already flipped when this runs. On a refusal EndBusyInput has put it back, and the
// flag still holds its old value.
void LAYER_DLG::OnOption(QCheckBox* box, int action, int* value) {
  if (EndBusyInput(action) != 0) return;
  *value = box->isChecked() ? 1 : 0;
  // Both layers shown at different resolutions: their lengths look
  // different; said once.
  if (action == kBothLayers && *value != 0 && g_Layer2InUse != 0 && g_LayerResolutionWarned == 0 &&
      LayerResolution(1) != LayerResolution(2)) {
    // Set before the message, so that another click handled while the message is open cannot show
    // it again.
    g_LayerResolutionWarned = 1;
    sq5::HostMessage(sq5::kMsgLayerResolutionsDiffer);
  }
  if (view_ != nullptr) view_->setFocus();
  sq5::HostRedraw();
}

void LAYER_DLG::OnAlign() {
  if (EndBusyInput(kAlign) != 0) return;
  // The running function and the tools are ended before the dialog opens, so no tool is left
  // holding a state from before the layer's data moves.
  OnCancelFunction();
  ReleaseAllTools(0);
  ResetToolState(2);
  // An unchanged offset counts as nothing to do: the data, the undo state and the view are left
  // alone.
  if (sq5::HostRunDialog(kAlignmentDialog) == 1 &&
      (g_Layer2OffsetRequest.x != g_Layer2Offset.x || g_Layer2OffsetRequest.y != g_Layer2Offset.y)) {
    // The data moves by the difference, not by the new offset, so the old one is kept: from (10,
    // 5) to (14, 5) it moves by (4, 0).
    const IntPoint from = g_Layer2Offset;
    g_Layer2Offset = g_Layer2OffsetRequest;
    MoveLayer2Data(g_Layer2Offset.x - from.x, g_Layer2Offset.y - from.y);
    // Runs after both the offset and the data have changed, so the screen points are not rescaled
    // from old positions.
    RescaleScreenPoints();
    sq5::Editor().undo().RefreshUndo();
    sq5::Editor().undo().RefreshRedo(0);
    sq5::HostRedraw();
  }
  if (view_ != nullptr) view_->setFocus();
}
