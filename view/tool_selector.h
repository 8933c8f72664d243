// The tool selector: the table that turns a tool command (a checked toolbar
// button) into the tool state and sub-tool, the toggle of the buttons
// within their groups, and the extra work the view does when a tool is
// selected.
#pragma once

namespace sq5 {

// One tool-selection command.
struct ToolCommand {
  int id;
  int group;     // 0 shape, 1 sewing, 2 needle point, 3 sewing change,
                 // 4 machine command 1, 5 machine command 2, 6 perforation
  int state;     // tool state while the button is down
  int subTool;
};

// The entry of a command id, or null when it selects no tool.
const ToolCommand* FindToolCommand(int id);
// Every tool command, in table order.
const ToolCommand* ToolCommands(int* count);

// Whether the element being edited is a shape / a sewing element with a
// list position (the view's current-element state decides).
extern bool (*g_CurrentIsShape)();
extern bool (*g_CurrentIsListedSewing)();

}  // namespace sq5

// Toggles the command's button within its group and sets the tool state
// from the buttons that are down. 0 the button was released (tool state 0),
// 1 it went down, 2 it replaced another button of its group.
int SelectTool(int group, int id);
// Releases every tool button; the tool state becomes 0.
void ReleaseAllTools(int flag);
// Recomputes g_ToolState, g_SubTool and g_SubTool2 from the checked buttons.
void ApplyToolButtons();
// 0 when the tool may not be selected now (least form: always allowed).
int CanSelectTool(int group, int id);
// Runs a tool-selection command with the view's extra work; false when the
// id selects no tool.
bool RunToolCommand(int id);
