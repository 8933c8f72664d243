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

// The element of the points points[0..n-1], not inserted: kind 1 when
// feed is 1, else 2; its first step is (0, 0) for a feed, else the move
// from previousEnd. Null (nothing made) when the attribute cannot be made.
CSewing* NewSewingFromPoints(const IntPoint* points, int n, int feed, IntPoint previousEnd,
                             int useDialogValues);
// The same of a tool's input points (entries 1..pointCount).
CSewing* NewSewingFromInputPoints(const ToolInput& in, int feed, IntPoint previousEnd,
                                  int useDialogValues);
// A two-point feed from `from` to `to` with the pattern's feed conditions
// (useDialogValues 1: the current feed settings), not inserted; null when
// it cannot be made.
CSewing* NewTwoPointFeed(IntPoint from, IntPoint to, int useDialogValues = 0);

// The click and the finish of the three inputs, on the tool's own input:
// the click takes the input's last snapped click as its next point.
void FeedInputClick(ToolInput& in);
// 1 refuses the input point just added; may move it onto the end of a
// back-tack that follows the picked element.
int FeedStartPoint(ToolInput& in);
// 0 done, 1 failed or cancelled (nothing changed).
int FeedInputFinish(ToolInput& in);
void PointSewingClick(ToolInput& in);
int PointSewingFinish(ToolInput& in);
void RepeatInputClick(ToolInput& in);
int RepeatInputFinish(ToolInput& in);

}  // namespace sq5
