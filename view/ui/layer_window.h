// The layer window (dialog 1122): modeless, one at a time, opened by the
// layer command (1311). Its options set g_ShowBothLayers,
// g_ShowRelationPoints and g_SaveLayerRelations; field 1044 shows the
// edited layer; its switch button changes the layer.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

class LAYER_DLG : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1122;
  static constexpr int kFieldLayer = 1044;
  static constexpr int kTextCaption = 65270;
  static constexpr int kTextShowBoth = 65271;
  static constexpr int kTextRelationPoints = 65272;
  static constexpr int kTextSaveRelations = 65273;
  static constexpr int kTextLayer = 65274;
  static constexpr int kTextSwitch = 65275;
  static constexpr int kTextClose = 65276;

  explicit LAYER_DLG(QWidget* view);
  ~LAYER_DLG() override;

  // Before a layer switch: an input or modal operation in progress (tool
  // states 11, 23 and 50, the pointer tools 125 and 131 of state 140) is
  // ended and 1 returned; otherwise 0.
  int EndBusyInput(int flag);
  // Field 1044 shows the layer ("%d").
  void ShowLayer(int layer);
  void OnSwitch();

 private:
  QWidget* view_;
  QCheckBox* showBoth_;
  QCheckBox* relationPoints_;
  QCheckBox* saveRelations_;
  QLineEdit* layerField_;
};

// The open layer window, null when closed.
extern LAYER_DLG* g_LayerWindow;
