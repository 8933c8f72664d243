// The layer window (dialog 1122): modeless, one at a time, opened by the
// layer command (1311) at the top right of the screen. Its options set
// g_ShowBothLayers, g_ShowRelationPoints and g_SaveLayerRelations; field
// 1044 shows the edited layer; its switch button changes the layer; its
// alignment button (997) moves the second layer by the amount the
// alignment dialog (1123) asks for.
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
  static constexpr int kTextAlign = 65277;
  static constexpr int kAlignmentDialog = 1123;
  // The actions of the busy check.
  enum Action { kSwitch = 0, kAlign = 1, kBothLayers = 2, kRelationPoints = 3 };

  explicit LAYER_DLG(QWidget* view);
  ~LAYER_DLG() override;

  // Before a layer switch (kSwitch): an input or modal operation in
  // progress (tool states 11, 23 and 50, the pointer tools 125 and 131 of
  // state 140) is ended and 1 returned; otherwise 0. Before the window's
  // own actions (kAlign, kBothLayers, kRelationPoints): 1 refused with
  // message 531 while the editor is busy (the pointer is active, or tool
  // state 11, 23 or 50, or for the alignment state 140 with sub-tool 125 or
  // 131), a clicked box put back; the alignment also with message 519
  // while the first layer is edited. 0 go on.
  int EndBusyInput(int flag);
  void OnAlign();
  // Field 1044 shows the layer ("%d").
  void ShowLayer(int layer);
  void OnSwitch();

 private:
  void OnOption(QCheckBox* box, int action, int* value);
  QWidget* view_;
  QCheckBox* showBoth_;
  QCheckBox* relationPoints_;
  QCheckBox* saveRelations_;
  QLineEdit* layerField_;
};

// The open layer window, null when closed.
extern LAYER_DLG* g_LayerWindow;
