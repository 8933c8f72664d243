/*
 * Switches a fixed set of input controls on or off, finding them by object name in the registered
 * window.
 */
#include "dialogs/ui/keyboard_controls.h"

#include <QWidget>

QWidget* g_KeyboardWindow = nullptr;

namespace sq5 {

int EnableKeyboardInputControls(int flag) {
  if (g_KeyboardWindow == nullptr) return 0;
  const auto set = [flag](int control) {
    // An id without a widget is skipped.
    if (auto* w = g_KeyboardWindow->findChild<QWidget*>(QStringLiteral("ctl%1").arg(control)))
      w->setEnabled(flag == 0);
  };
  for (int row = 837; row <= 864; row += 3) set(row);
  for (int control : {836, 403, 472, 868, 469, 461, 465, 867, 869, 1}) set(control);
  return 1;
}

}  // namespace sq5
