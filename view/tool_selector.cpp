#include "view/tool_selector.h"

#include <algorithm>
#include <iterator>

#include "view/tool_host.h"
#include "view/view_globals.h"

namespace sq5 {
namespace {

constexpr ToolCommand kTable[] = {
    // shape input
    {1154, 0, 100, 1}, {1155, 0, 100, 3}, {1156, 0, 100, 2}, {1157, 0, 100, 4},
    {1158, 0, 100, 5}, {1159, 0, 100, 6}, {1160, 0, 100, 9}, {1161, 0, 100, 7},
    {1162, 0, 100, 8}, {1163, 0, 100, 10}, {1164, 0, 100, 12},
    {1165, 0, 100, 11}, {1252, 0, 100, 13}, {1253, 0, 100, 14},
    {1271, 0, 100, 15}, {1272, 0, 100, 16},
    // sewing input
    {1166, 1, 110, 21}, {1168, 1, 110, 23}, {1169, 1, 110, 24},
    {1170, 1, 110, 22}, {1171, 1, 110, 25}, {1172, 1, 110, 27},
    {1173, 1, 110, 29}, {1236, 1, 110, 20}, {1246, 1, 110, 33},
    {1273, 1, 110, 34}, {1300, 1, 110, 35}, {1309, 1, 110, 36},
    // needle points
    {1174, 2, 120, 40}, {1175, 2, 120, 41}, {1176, 2, 120, 42},
    {1247, 2, 120, 43}, {1248, 2, 120, 44}, {1249, 2, 120, 45},
    {1274, 2, 120, 48}, {1275, 2, 120, 48}, {20009, 2, 120, 49},
    // sewing change
    {1177, 3, 130, 50}, {1178, 3, 130, 51}, {1179, 3, 130, 52},
    {1184, 3, 130, 53}, {1180, 3, 130, 54}, {1185, 3, 130, 56},
    {1310, 3, 130, 57},
    // machine commands 1
    {1186, 4, 140, 101}, {1187, 4, 140, 100}, {1189, 4, 140, 102},
    {1190, 4, 140, 103}, {1191, 4, 140, 104}, {1192, 4, 140, 105},
    {1193, 4, 140, 107}, {1194, 4, 140, 108}, {1197, 4, 140, 109},
    {1198, 4, 140, 106}, {1199, 4, 140, 110}, {1201, 4, 140, 114},
    {1250, 4, 140, 115}, {1295, 4, 140, 116}, {1296, 4, 140, 117},
    {1297, 4, 140, 118}, {1302, 4, 140, 122}, {1304, 4, 140, 120},
    {1305, 4, 140, 121}, {1306, 4, 140, 123}, {20002, 4, 140, 126},
    {20005, 4, 140, 127}, {20006, 4, 140, 128}, {20007, 4, 140, 129},
    {20008, 4, 140, 130},
    // machine commands 2
    {1195, 5, 140, 112}, {1196, 5, 140, 113}, {1200, 5, 140, 111},
    {1299, 5, 140, 119}, {1303, 5, 140, 124},
    // perforation
    {20011, 6, 130, 56}, {20012, 6, 130, 50}, {20013, 6, 140, 107},
    {20014, 6, 140, 124}, {20016, 6, 140, 107}, {20017, 6, 140, 124},
};

bool NoCurrent() { return false; }

}  // namespace

bool (*g_CurrentIsShape)() = NoCurrent;
bool (*g_CurrentIsListedSewing)() = NoCurrent;

const ToolCommand* FindToolCommand(int id) {
  for (const ToolCommand& entry : kTable)
    if (entry.id == id) return &entry;
  return nullptr;
}

const ToolCommand* ToolCommands(int* count) {
  *count = static_cast<int>(std::size(kTable));
  return kTable;
}

}  // namespace sq5

using sq5::FindToolCommand;

void ApplyToolButtons() {
  const auto subOf = [](int group) {
    const sq5::ToolCommand* entry = FindToolCommand(g_CheckedToolCmd[group]);
    return entry;
  };
  g_ToolState = 0;
  g_SubTool = 0;
  g_SubTool2 = 0;
  const sq5::ToolCommand* shape = subOf(0);
  const sq5::ToolCommand* sewing = subOf(1);
  if (shape != nullptr) {
    g_ToolState = shape->state;
    g_SubTool = shape->subTool;
    if (sewing != nullptr) g_SubTool2 = sewing->subTool;
    return;
  }
  for (int group = 1; group < kToolGroupCount; ++group) {
    if (const sq5::ToolCommand* entry = subOf(group)) {
      g_ToolState = entry->state;
      g_SubTool = entry->subTool;
      return;
    }
  }
}

int SelectTool(int group, int id) {
  if (group < 0 || group >= kToolGroupCount) return 0;
  int result;
  if (g_CheckedToolCmd[group] == id) {
    sq5::HostSetButtonChecked(id, false);
    g_CheckedToolCmd[group] = 0;
    result = 0;
  } else {
    result = g_CheckedToolCmd[group] != 0 ? 2 : 1;
    if (g_CheckedToolCmd[group] != 0)
      sq5::HostSetButtonChecked(g_CheckedToolCmd[group], false);
    g_CheckedToolCmd[group] = id;
    sq5::HostSetButtonChecked(id, true);
    // A shape button may stay down together with a sewing button; every
    // other combination releases the other groups.
    for (int other = 0; other < kToolGroupCount; ++other) {
      if (other == group || g_CheckedToolCmd[other] == 0) continue;
      if ((group == 0 && other == 1) || (group == 1 && other == 0)) continue;
      sq5::HostSetButtonChecked(g_CheckedToolCmd[other], false);
      g_CheckedToolCmd[other] = 0;
    }
  }
  ApplyToolButtons();
  g_ToolPickPending = 0;
  return result;
}

void ReleaseAllTools(int /*flag*/) {
  for (int& checked : g_CheckedToolCmd) {
    if (checked != 0) sq5::HostSetButtonChecked(checked, false);
    checked = 0;
  }
  ApplyToolButtons();
}

int CanSelectTool(int /*group*/, int /*id*/) { return 1; }

namespace {

bool PickIfShapeIn110() {
  return sq5::g_CurrentIsShape() && g_ToolState == 110;
}

void ExtraWork(int id, int selected) {
  using sq5::g_CurrentIsListedSewing;
  using sq5::g_CurrentIsShape;
  switch (id) {
    case 1161: case 1162:
      if (selected) g_PickedElementCount = 0;
      break;
    case 1163: case 1164: case 1174: case 1175: case 1176: case 20009:
      if (selected) g_ToolStep = 2;
      break;
    case 1165:
      if (selected) { ++g_NeedlePointSelectionCleared; g_ToolStep = 2; }
      break;
    case 1252:
      if (selected) { g_ToolStep = 1; g_ToolPickPending = g_CurrentIsShape(); }
      break;
    case 1253:
      if (selected) g_ToolPickPending = g_CurrentIsShape();
      break;
    case 1271:
      if (selected) { g_InputPointCount = 0; g_ToolPickPending = g_CurrentIsShape(); }
      break;
    case 1272: case 1186: case 1187:
      if (selected) g_ToolPickPending = 0;
      break;
    case 1168: case 1169: case 1246: case 1273:
      if (selected) g_ToolPickPending = PickIfShapeIn110();
      break;
    case 1170: case 1171: case 1309:
      if (selected) {
        g_ToolStep = 1;
        g_PickedElementCount = 0;
        if (id != 1171) g_ToolPickCount = 0;
        if (PickIfShapeIn110()) g_ToolPickPending = 1;
        else if (g_ToolState == 100) g_TwoOutlineShapeTool = g_SubTool;
      }
      break;
    case 1172: case 1173: case 1178: case 1179: case 1184: case 1185:
    case 20011:
      if (selected) g_ToolPickPending = g_CurrentIsListedSewing();
      break;
    case 1247: case 1248:
      g_ToolPickPending = 0; g_PickedElementCount = 0; g_ToolPickCount = 0;
      break;
    case 1249:
      g_ToolPickPending = 0;
      break;
    case 1274: case 1275:
      if (selected) g_ToolStep = 2;
      g_ToolPickPending = 0;
      if (id == 1275) g_ToolPickCount = 0;
      break;
    case 1177: case 20012:
      if (selected) {
        g_ToolStep = 1;
        if (g_CurElementKind == 2) {
          if (g_CurrentIsListedSewing()) g_ToolPickPending = 1;
          else g_CurElementKind = 0;
        }
      }
      break;
    case 1192:
      if (selected) { g_ToolPickCount = 0; g_ToolPickPending = 0; g_CommandParamPending = 1; }
      break;
    case 1201:
      if (selected) g_PickedElementCount = 0;
      break;
    default:
      break;
  }
}

}  // namespace

bool RunToolCommand(int id) {
  const sq5::ToolCommand* entry = FindToolCommand(id);
  if (entry == nullptr) return false;
  const bool asks = entry->group == 2 || id == 1187 || id == 1192 ||
                    id == 1201 || id == 1250;
  if (asks && CanSelectTool(entry->group, id) == 0) return true;
  const int selected = SelectTool(entry->group, id) != 0 ? 1 : 0;
  ExtraWork(id, selected);
  return true;
}
