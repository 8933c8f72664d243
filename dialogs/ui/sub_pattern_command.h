// Command 1281, Add sub-pattern: the program's file dialog chooses the
// file (its file type remembered in [WILD] SBPTN), the editing core reads
// it into the sub-pattern and starts its placement (editing/sub_pattern.h).
#pragma once

class QWidget;

namespace sq5 {
// Registers the command's handler; `parent` is the view the dialog opens
// over.
void RegisterSubPatternCommand(QWidget* parent);
}  // namespace sq5
