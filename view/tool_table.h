// The tool table: from a tool state and sub-tool (named in tool_ids.h) to
// the Tool that serves them. The view registers its own states
// (view_tools.cpp); the editing and input libraries register their tools
// (editing/editing_tools.h, input/bitmap_underlay.h), some over the view's
// entry of their state.
#pragma once

#include <vector>

#include "view/tool.h"
#include "view/tool_ids.h"

namespace sq5 {

struct ToolEntry {
  int state = 0;
  int subTool = kAnySubTool;
  Tool* tool = nullptr;
};

// Installs the tool of (state, subTool), replacing the entry there (the
// tool is not owned and must outlive its entry).
void RegisterTool(int state, int subTool, Tool* tool);
// The tool of (state, subTool): its own entry, else its state's
// kAnySubTool entry, else a tool that ignores every event.
Tool& ToolAt(int state, int subTool);
// The tool of g_ToolState and g_SubTool.
Tool& CurrentTool();
// True when (state, subTool) has an entry (its own or its state's).
bool HasTool(int state, int subTool);
// Every entry, ordered by state and sub-tool.
std::vector<ToolEntry> ToolTable();
// Back to the view's own entries (tests).
void ResetToolTable();

// Sets g_ToolState, g_SubTool and g_SubTool2.
void SetToolState(int state, int subTool, int subTool2 = kNoSubTool);

// Questions on the current tool (g_ToolState, g_SubTool) that several
// callers ask.
// The command move or copy (the bars' options of the command tools).
bool IsCommandMoveCopy();
// The command tools that insert at a picked needle point: every command
// sub-tool but the scale reference, the second origin, the presser height
// and the command delete.
bool IsCommandInsertionTool();
// The sub-tools that place one point at their point step (step 3): the
// shape-point add and move, and the needle-point add, move, selection move
// and range move.
bool PlacesPointAtPointStep(int subTool);

}  // namespace sq5
