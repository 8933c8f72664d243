// The main frame's toolbars, dialog bars and menus as tables: ids, button
// lists, caption indexes of the bar-text table and default places.
#pragma once

#include <vector>

namespace sq5 {

enum class BarSide { Top, Left };

struct ToolBarLayout {
  int barId;
  int captionIndex;         // entry of the bar-text table
  std::vector<int> buttons;  // command ids, 0 a separator
  BarSide side;
  bool hiddenByDefault;
  int wrapEvery;            // palette width (0: one row)
  int offsetX = 0;          // default place: offset from the docked place
  int offsetY = 0;
  int wrapCount = -1;       // how many of the wrap points are set (-1 all)
};

struct DialogBarLayout {
  int templateId;
  int barId;
  int captionIndex;
  bool hiddenByDefault;
  int offsetX = 0;          // default place: offset from the docked place
  int offsetY = 0;
};

const std::vector<ToolBarLayout>& ToolBarTable();
const std::vector<DialogBarLayout>& DialogBarTable();
// Bar ids of the dialog bars in the order they are docked at their default
// places (edit information, grid, edit parameter, sewing attributes, input
// point, relative input, digitizer, active tension, presser increment,
// segment distance, selected command, emphasis).
const std::vector<int>& DialogBarDockOrder();

// The main menu (menu 128): pop-up title ids 1 to 8 with their items
// (0 a separator), and the view's context menu (131).
struct MenuPopupLayout {
  int titleId;
  std::vector<int> items;
};
const std::vector<MenuPopupLayout>& MainMenuTable();
const std::vector<int>& ContextMenuTable();

// Bar ids of the bars that are hidden on a first start.
inline constexpr int kBarDigitizer = 0xE811;
inline constexpr int kBarInputPoint = 0xE813;
inline constexpr int kBarSubBars = 0xE902;
inline constexpr int kBarMachineData = 0xE904;
inline constexpr int kBarSelectedCommand = 0xE819;
inline constexpr int kBarEmphasis = 0xE820;
inline constexpr int kBarPerforation = 0xE821;
inline constexpr int kBarNeedlePoint = 0xE804;
// The dialog bars that only show values (no field or button to use).
inline constexpr int kBarEditInfo = 0xE807;
inline constexpr int kBarRelativeInput = 0xE814;

}  // namespace sq5
