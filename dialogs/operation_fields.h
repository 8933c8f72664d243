// Field rules of the small operation dialogs: the edit-size area, the
// management information of the pattern and the layer-2 alignment. Each
// takes the texts as typed, shows the first failure's message and returns
// the control id of the failing field (0 when everything was committed).
#pragma once

#include <array>
#include <string>

namespace sq5 {

// Edit size: upper-left X, Y, lower-right X, Y in mm (controls 400, 408,
// 411, 413); committed into g_EditArea (0.001 mm).
inline constexpr std::array<int, 4> kEditAreaControls = {400, 408, 411, 413};
int CommitEditArea(void* owner, const std::array<std::string, 4>& texts);

// Management information: comment (400), creator (408), updater (420);
// no field may hold a comma. Committed into g_PatternComment, g_CreatedBy,
// g_UpdatedBy, and the pattern is marked modified.
int CommitManagementInfo(void* owner, const std::string& comment, const std::string& creator,
                         const std::string& updater);

// Layer-2 alignment: X (1047) and Y (1048) in mm. `stepUnits` is the
// model's resolution in 0.001 mm, `limitX`/`limitY` the first layer's
// edit-area width and height in 0.001 mm scaled to the current resolution.
// Committed into g_Layer2OffsetRequest in resolution steps.
int CommitLayerAlignment(void* owner, const std::string& x, const std::string& y, int stepUnits,
                         double limitX, double limitY);
// The up-down of an alignment field: `delta` > 0 lowers by 1 mm, else
// raises; false (message 20 shown) when the text or result is out of the
// system range; an empty text does nothing.
bool StepAlignmentField(void* owner, std::string* text, int delta);

}  // namespace sq5
