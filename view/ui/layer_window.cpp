#include "view/ui/layer_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor_globals.h"
#include "app/layers.h"
#include "platform/resource_bundle.h"
#include "app/message_tables.h"
#include "view/command_router.h"
#include "view/input_status.h"
#include "view/layer_view_state.h"
#include "view/tool_host.h"
#include "view/view_globals.h"

LAYER_DLG* g_LayerWindow = nullptr;

namespace {

QString DialogText(int id) {
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8("dialogs", id);
  return text ? QString::fromStdString(*text) : QString();
}

QCheckBox* Option(QWidget* parent, QVBoxLayout* layout, int text, int* value) {
  auto* box = new QCheckBox(DialogText(text), parent);
  box->setObjectName(QStringLiteral("ctl%1").arg(text));
  box->setChecked(*value != 0);
  QObject::connect(box, &QCheckBox::toggled, parent, [value](bool on) {
    *value = on ? 1 : 0;
    sq5::HostRedraw();
  });
  layout->addWidget(box);
  return box;
}

}  // namespace

LAYER_DLG::LAYER_DLG(QWidget* view) : QDialog(view), view_(view) {
  setObjectName(QStringLiteral("LAYER_DLG"));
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
  auto* close = new QPushButton(DialogText(kTextClose), this);
  layout->addWidget(close);
  connect(change, &QPushButton::clicked, this, &LAYER_DLG::OnSwitch);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  ShowLayer(g_ActiveLayer);
  g_LayerWindow = this;
}

LAYER_DLG::~LAYER_DLG() {
  if (g_LayerWindow == this) g_LayerWindow = nullptr;
}

int LAYER_DLG::EndBusyInput(int) {
  const bool pointer = g_ToolState == 140 && (g_SubTool == 125 || g_SubTool == 131);
  if (g_ToolState != 11 && g_ToolState != 23 && g_ToolState != 50 && !pointer) return 0;
  OnCancelFunction();
  sq5::FinishCurrentInput(0);
  return 1;
}

void LAYER_DLG::ShowLayer(int layer) { layerField_->setText(QString::number(layer)); }

void LAYER_DLG::OnSwitch() { ToggleActiveLayer(0); }
