// The tool selector: the table that turns a tool command (a checked toolbar
// button) into the tool state and sub-tool, the toggle of the buttons
// within their groups, and the extra work the view does when a tool is
// selected.
#pragma once

#include <string>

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

// The twelve sewing buttons and their enable state by the shape button
// pressed (a new shape of an input button carries only some sewing kinds;
// any other shape button, or none, allows all).
inline constexpr int kSewingButtonCount = 12;
const int* SewingButtons();
bool SewingButtonEnabled(int id);
// The row of enables of a shape button (in SewingButtons order), null for
// a button that allows all.
const bool* SewingButtonRow(int shapeCommand);

// Index of a sub-tool's name in the tool-name table, -1 when it has none.
int ToolNameIndex(int code);
// The guidance text of the current sub-tool for a step (empty when none).
std::string GuidanceText(int step);
// The names of g_SubTool and g_SubTool2 in the selected-command bar, then
// the guidance of step 0.
void ShowModeTexts();
// 1 when the current tool needs the needle points on screen.
int ToolShowsNeedlePoints();

}  // namespace sq5

// Toggles the command's button within its group and sets the tool state
// from the buttons that are down. 0 the button was released (tool state 0),
// 1 it went down, 2 it replaced another button of its group.
int SelectTool(int group, int id);
// Releases every tool button; the tool state becomes 0, except with keep 1
// during the cut and copy area selection and the command copy and move.
void ReleaseAllTools(int keep);
// After SelectTool changed a group (result as SelectTool's): releases the
// other groups' buttons, sets the sewing buttons' enables, and derives
// g_ToolState, g_SubTool and g_SubTool2 from the pressed buttons.
void ApplyToolButtons(int group, int result, int command);
// For the needle-point (2) and command (4) groups: 0 when the button may
// not be pressed now (no sewing data; no commands to delete or change).
// Releasing is always allowed. 0 for the other groups.
int CanSelectTool(int group, int id);
// Runs a tool-selection command with the view's extra work; false when the
// id selects no tool.
bool RunToolCommand(int id);
