// The compound-curve tool (tool state 100, sub-tools 7 closed and 8 open):
// the user picks open shapes one after the other by their outline and
// finishes; the kernel joins them end to end into one curve with a part
// table, the picked shapes that carry no sewing go, and a pending sewing
// tool sews the new curve. Also the merge of adjacent polyline parts that
// normal sewing of a compound curve starts with.
#pragma once

#include "app/elements.h"
#include "view/tool.h"

namespace sq5 {

Tool& CompositeCurveTool();

// 1 when the compound-curve tool refuses the picked shape (message 71 not
// open, 89 already picked, 537 more than 512 points together), else 0.
int CheckCompositePick(const CShape& shape);
// The curve of the picked shapes, added to the document (the picked shapes
// without sewing removed); null after the kernel's message.
CShape* BuildCompositeCurve();
// Adjacent polyline parts become one; a curve left with one part becomes
// a polygon (closed) or takes its part's kind (open).
void MergePolylineParts(CShape& shape);

}  // namespace sq5
