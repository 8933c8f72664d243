// The machine-command tools of tool state 140: the generic insertion tool
// that serves every command kind without a tool of its own (the position
// dialog has chosen where a pick goes; the finish runs the parameter dialog
// or a confirmation and makes the command), the second origin (101) with
// its lead-in feed, the scale reference point (100), and the tools that
// work on existing commands: delete (114), copy (125) and move (131) of a
// needle point's chain, and the parameter change (115).
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

// What the machine-command tools (state 140) answer alike: the needle
// points show unless the automatic perforation runs, a typed row picks a
// needle point, and while a place is picked the overlay shows where the
// command goes.
class MachineCommandTool : public Tool {
 public:
  bool NeedlePointDisplay() override;
  // A row of the coordinate window picks the needle point where the
  // command goes.
  KeyboardKind KeyboardInputKind() override { return kKindPickNeedle; }
  void Overlay(OverlayCanvas& canvas) override;
};

Tool& InsertCommandTool();
Tool& SecondOriginTool();
Tool& ScaleReferencePointTool();
Tool& DeleteCommandTool();
Tool& MoveCopyCommandsTool();
Tool& ChangeCommandParameterTool();

// The parameter dialog of the current sub-tool (its template run through
// the tool host): 2 cancelled, anything else go.
int RunToolParameterDialog();
// The active tension in force (app/model_limits.h ActiveTensionAt): mode 1
// at the command being changed (g_HighlightedCommand); mode 0 where a
// command goes: at the command at g_CurCommandPos when the insertion
// position is 3, else at needle g_CurNeedleIndex of the current element.
int GetActiveTensionAt(int mode, int* value);
// The parameter dialog of a command kind; kinds without one return the
// kind itself and show nothing.
int RunCommandParameterDialog(int kind);
// The position dialog of the current command tool again (continuous
// insertion off).
void RestartCommandTool();
// The second origin at (x, y) (data units), at point n of the picked
// lead-in feed or (feed null) at the origin or on a new lead-in feed.
CMachine* InsertSecondOriginPoint(CSewing* feed, int n, int x, int y);

}  // namespace sq5
