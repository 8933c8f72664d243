// The input controls of the keyboard coordinate window that the needle-
// point trace switches off while it runs. The keyboard window (input aids)
// registers itself in g_KeyboardWindow while it is open; its controls are
// named "ctl<id>" like every dialog's.
#pragma once

class QWidget;

// The open keyboard coordinate window, null when none.
extern QWidget* g_KeyboardWindow;

namespace sq5 {

// Flag 1 disables, 0 enables the ten row boxes (837 to 864, step 3), the
// controls 836, 403, 472, 868, 469, 461, 465, 867, 869 and OK (1) of the
// keyboard window. 0 when no keyboard window is open, else 1.
int EnableKeyboardInputControls(int flag);

}  // namespace sq5
