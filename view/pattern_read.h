// "A pattern was read": the one step every way a pattern comes in ends
// with (File > Open of any kind of file, the machine-data reads of the
// menu and of the start window, the machine-data preview's Open), once the
// read pattern is the edited layer's document and its file is the current
// file. What the ways in do alike is done here, so that they cannot drift
// apart.
#pragma once

namespace sq5 {

// The origin the template dialog runs with after a read: 3 a read from the
// menus or the preview, 5 a read of the start window (the view is brought
// up to the pattern before the dialog opens over it).
inline constexpr int kTemplateAfterRead = 3;
inline constexpr int kTemplateAfterStartRead = 5;

// The edited layer's file is noted (layer 2's file is the one layer 1's
// next save links), the background bitmap of the pattern before goes
// unless the pattern names its own, the bars show the pattern's values,
// the view starts at it (the title naming its file, nothing to undo, the
// menus, the current element, Initial display: the view's share, told by
// the notice DocumentChanged / kPatternRead), and parameter data of a
// template model goes on in the model's template dialog, which starts from
// the file's values (RunTemplateOnParameterData).
void FinishPatternRead(int templateOrigin = kTemplateAfterRead);

// The template dialog of the buttonhole or button-sewing model on the
// parameter data of the current file (formats 421, 422), starting from the
// values read (the pending state 0 and the document origin 3); nothing for
// other files or models.
void RunTemplateOnParameterData(int templateOrigin = kTemplateAfterRead);

}  // namespace sq5
