// The editor's edit commands (view/editor_context.h EditCommandProvider):
// cut, copy and paste of a selection, deletion, the commit of a placed
// selection, the transforms, the element speeds, the direction reversal of
// a selection, the sewing-order window (through the window its module
// installs, editing/sewing_order.h), the start of the needle-point trace,
// the release of the point-group selection, and for the view's input the
// area frame that follows the cursor and the last input point; installed
// at frame creation.
#pragma once

#include "editing/speed_commands.h"
#include "view/editor_context.h"

namespace sq5 {

class EditCommands final : public EditCommandProvider {
 public:
  // The speed commands of an element (editing/speed_commands.h); the
  // command taken off its last point is the module's own record.
  void SetElementSpeed(CSewing* element, int insert, int speed) override {
    sq5::SetElementSpeed(element, insert, speed);
  }
  void FreePointSelection() override;
  void SelectLastElement() override;
  void SelectAfterDelete() override;
  void ReverseSelectedElements() override;
  void SetEasingOnAllElements() override;
  void BeginAreaSelection(int copy) override;
  int AreaSelectClick() override;
  void EndAreaSelection() override;
  void PasteSelection(int mode) override;
  void CommitSelectionMove(int mode) override;
  void DeleteSelection() override;
  void OpenSewingOrderDialog() override;
  void RebuildSewingOrderList() override;
  void SelectSewingOrderElement(CSewing* element) override;
  void CloseSewingOrderDialog() override;
  void OpenNeedlePointTrace() override;
  void ScaleCommand() override;
  void RotateCommand() override;
  void MirrorCommand() override;
  void TranslateCommand() override;
  void TrackAreaRectangle(int x, int y, int zx, int zy, int px, int py) override;
  bool LastInputPoint(IntPoint* out) override;
};

// Installs the edit commands into the editor context.
void InstallEditCommands();
// Takes them out again (the frame goes).
void UninstallEditCommands();

}  // namespace sq5
