// The view's own answers to the questions of tool.h, for the tools that
// do not answer them yet (Tool::Move and the others return "undecided").
// One function per question: the answer of the tools that leave it to the
// view.
#pragma once

#include "view/tool.h"

namespace sq5 {

// The mouse moved: the pointer snaps (the input tools' move).
void FallbackMove(const ToolEvent& event);
// The end of the input that FinishCurrentInput does after the checks of
// the running function: the function is cancelled.
void FallbackEndInput(int keepSelection);
// 1 when the tool shows the needle points (ToolShowsNeedlePoints): with
// the distance display.
int FallbackNeedlePointDisplay();
// The tool's input is a list of entered points (with `atPointStep`: also
// the point moves and additions at their point step), by the sub-tool: the
// point tools answer it themselves, this serves a state a command entered
// while an input tool's sub-tool stays set.
bool FallbackTakesInputPoints(bool atPointStep);

}  // namespace sq5
