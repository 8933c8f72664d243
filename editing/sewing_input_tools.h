// Sewing made straight from clicked points, without a shape (tool state
// 110): feed input (sub-tool 20, a jump of the frame, kind 1), point sewing
// (21, every click a needle drop, kind 2) and repeat input (35, back and
// forth between two points a given number of times, kind 2). The common
// builder NewSewingFromInputPoints also serves the command tools and the
// perforation pattern.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& FeedInputTool();
Tool& PointSewingTool();
Tool& RepeatInputTool();

// The element of the input points (entries 1..g_InputPointCount of
// g_InputPoints and g_InputPointsScreen), not inserted: kind 1 when feed
// is 1, else 2; its first step is (0, 0) for a feed, else the move from
// previousEnd. Null (nothing made) when the attribute cannot be made.
CSewing* NewSewingFromInputPoints(int feed, IntPoint previousEnd, int useDialogValues);
// A two-point feed from `from` to `to` with the pattern's feed conditions
// (useDialogValues 1: the current feed settings), not inserted; null when
// it cannot be made.
CSewing* NewTwoPointFeed(IntPoint from, IntPoint to, int useDialogValues = 0);

void FeedInputClick();
// 1 refuses the input point just added; may move it onto the end of a
// back-tack that follows the picked element.
int FeedStartPoint();
// 0 done, 1 failed or cancelled (nothing changed).
int FeedInputFinish();
void PointSewingClick();
int PointSewingFinish();
void RepeatInputClick();
int RepeatInputFinish();

}  // namespace sq5
