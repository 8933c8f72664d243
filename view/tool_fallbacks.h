// The view's own answers to the questions of tool.h, for the tools that
// do not answer them yet (Tool::Move and the others return "undecided").
// One function per question, each keyed by tool state and sub-tool as the
// view's switches were; a row goes when every tool it serves answers.
#pragma once

#include "view/tool.h"

namespace sq5 {

// The mouse moved (OnMouseMove after the drag of the idle state).
void FallbackMove(const ToolEvent& event);
// The end of the input that FinishCurrentInput does after the checks of
// the running function.
void FallbackEndInput(int keepSelection);
// 1 when the tool shows the needle points (ToolShowsNeedlePoints).
int FallbackNeedlePointDisplay();
// The tool's input is a list of entered points (with `atPointStep`: also
// the point moves and additions at their point step).
bool FallbackTakesInputPoints(bool atPointStep);
// The overlay of the tools that do not draw their own (DrawToolOverlay).
void FallbackOverlay(OverlayCanvas& canvas);

}  // namespace sq5
