// What the element and command information windows show: the text of each
// value control (control id -> text in the bundle's code page), computed
// without any window.
#pragma once

#include <map>
#include <string>

#include "app/document.h"
#include "app/elements.h"

namespace sq5 {

using InfoTexts = std::map<int, std::string>;

// Value controls of the element window (template 173) and the command
// window (template 200).
inline constexpr int kElementInfoControls[9] = {655, 658, 662, 664, 666, 668, 670, 672, 674};
inline constexpr int kCommandInfoControls[3] = {678, 676, 680};

// The windows' own texts in the "dialogs" kind of the language bundle: the
// caption, the label of each value control (in the order of the controls
// above), the Close button and, for the command window, the change button's
// label used when the dialog-title table has none.
inline constexpr int kElementInfoCaption = 17300;
inline constexpr int kElementInfoLabels[9] = {17301, 17302, 17303, 17304, 17305,
                                              17306, 17307, 17308, 17309};
inline constexpr int kElementInfoClose = 17310;
inline constexpr int kCommandInfoCaption = 20000;
inline constexpr int kCommandInfoLabels[3] = {20001, 20002, 20003};
inline constexpr int kCommandInfoClose = 20010;
inline constexpr int kCommandInfoChange = 20011;

// The element window's texts for the current element (g_CurElementKind with
// the current list positions) of the document.
InfoTexts ElementInfoTexts(const CVRD42KDoc& doc);
// The texts for one element of each family.
InfoTexts ShapeInfoTexts(const CShape& shape);
InfoTexts PointShapeInfoTexts(const CPntShape& pointShape);
InfoTexts SewingInfoTexts(const CSewing& sewing);
// The command window's texts for a command (all empty for null).
InfoTexts CommandInfoTexts(const CVRD42KDoc& doc, const CMachine* command);

// A stored speed 0 is the model's maximum and the maximum is 0.
int InfoMapMaxSpeed(int speed);
// Reference plus the last active-tension value in force at the command, in
// pattern order.
int ActiveTensionAtCommand(const CVRD42KDoc& doc, const CMachine* command);

}  // namespace sq5
