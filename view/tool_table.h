// The tool table: from a tool state and sub-tool to the Tool that serves
// them. The view registers its own states and a placeholder for every tool
// family not built yet (view_tools.cpp); the editing library registers its
// tool families over them (editing/editing_tools.h).
#pragma once

#include <vector>

#include "view/tool.h"

namespace sq5 {

// A sub-tool of kAnySubTool serves every sub-tool of its state that has no
// entry of its own.
inline constexpr int kAnySubTool = -1;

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
// Back to the view's own entries and placeholders (tests).
void ResetToolTable();

// Sets g_ToolState, g_SubTool and g_SubTool2.
void SetToolState(int state, int subTool, int subTool2 = 0);

}  // namespace sq5
