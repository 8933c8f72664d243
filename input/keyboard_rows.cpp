/*
 * Turns the current tool's input points, or the points of the current element, into rows in
 * millimetres, then marks, pages and formats them for the coordinate window. Reset and
 * FillFromSelection empty the list and choose the source by the keyboard input kind; the fill then
 * reads the pick globals to mark rows and set the page. Rows hold absolute positions, so Row
 * subtracts a base for display and StoreTyped adds the same base back. The tool and document
 * globals must be up to date before a fill.
 */
#include "input/keyboard_rows.h"

#include <algorithm>
#include <cstdio>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "app/pattern_header.h"
#include "editing/editing_state.h"
#include "input/keyboard_input.h"
#include "view/finders.h"
#include "view/paint_state.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// The cast comes first, so product and quotient are floating point: with g_Resolution at 50, 30
// units give 1.5 mm.
double Mm(int units) { return static_cast<double>(units) * g_Resolution / 1000.0; }

std::string Format3(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

PosXY Point(double x, double y, int state = PosXY::kPlain) {
  PosXY r;
  r.x = x;
  r.y = y;
  r.state = state;
  return r;
}

PosXY Marked(const char* mark) {
  PosXY r;
  r.mark = mark;
  return r;
}

bool PickHeld() { return g_ToolPickPending == 1; }

}  // namespace

double LayerOffsetMmX() { return g_ActiveLayer == 2 ? Mm(g_Layer2Offset.x) : 0.0; }
double LayerOffsetMmY() { return g_ActiveLayer == 2 ? Mm(g_Layer2Offset.y) : 0.0; }

// Leaves `first` and `dispatch` alone: the callers settle the page themselves, and `dispatch` must
// outlast a refill made while the window hands over a point.
void KeyboardRowList::Clear() {
  rows.clear();
  current = checked = newRow = focused = -1;
  editState = 0;
  edited = 0;
}

void KeyboardRowList::AddInputPointRows() {
  for (int i = 1; i <= g_InputPointCount && i < static_cast<int>(g_InputPoints.size()); ++i)
    rows.push_back(Point(Mm(g_InputPoints[i].x), Mm(g_InputPoints[i].y)));
}

// Adds nothing without a document, a fitting tool or pick mode, and a current element of the
// matching kind.
void KeyboardRowList::AddElementRows() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  const bool shapeTool = g_ToolState == kStateShape &&
                         (g_SubTool == kSubAddShapePoint || g_SubTool == kSubDeleteShapePoint ||
                          g_SubTool == kSubMoveShapePoint);
  if (shapeTool && g_CurElementKind == 1 && g_CurShapePos != nullptr) {
    const CShape* shape = doc->shapeList.GetAt(g_CurShapePos);
    IntPoint p{0, 0};
    for (size_t i = 0; i < shape->points.size(); ++i) {
      // Entry 0 is a position, the later ones are steps from the point before: (10,10), (5,0),
      // (0,5) become (10,10), (15,10), (15,15).
      p = i == 0 ? shape->points[0] : IntPoint{p.x + shape->points[i].x, p.y + shape->points[i].y};
      rows.push_back(Point(Mm(p.x), Mm(p.y)));
    }
  } else if (shapeTool && g_CurElementKind == 3 && g_CurPointShapePos != nullptr) {
    for (const IntPoint& p : doc->pointShapeList.GetAt(g_CurPointShapePos)->points)
      rows.push_back(Point(Mm(p.x), Mm(p.y)));
  }
  const bool needleTool = g_ToolState == kStateNeedlePoint &&
                          (g_SubTool == kSubDeleteNeedlePoint || g_SubTool == kSubMoveNeedlePoint ||
                           g_SubTool == kSubAddNeedlePoint || g_SubTool == kSubMoveSelectedPoints ||
                           g_SubTool == kSubMovePointRange || g_SubTool == kSubPointGroupMove);
  if ((IsCommandPickMode() || needleTool) && g_CurElementKind == 2 && g_CurSewingPos != nullptr) {
    const CSewing* s = doc->sewingList.GetAt(g_CurSewingPos);
    IntPoint p = s->startPoint;
    // Hides the member `first`: here it is the list index of the element's first row, to which the
    // origin's needle index is added below.
    const size_t first = rows.size();
    rows.push_back(Point(Mm(p.x), Mm(p.y)));
    for (size_t i = 1; i < s->steps.size(); ++i) {
      p = {p.x + s->steps[i].x, p.y + s->steps[i].y};
      rows.push_back(Point(Mm(p.x), Mm(p.y)));
    }
    int originRow = -1;
    // An element with chain heads answers for itself: if its first head is not of kind 1, the
    // document's head is not consulted and no row is labelled.
    if (!s->chainHeads.empty()) {
      if (s->chainHeads[0] != nullptr && s->chainHeads[0]->kind == 1 && !s->chainNeedleIndexes.empty())
        originRow = s->chainNeedleIndexes[0];
    } else if (g_DocCommandHead != nullptr && g_DocCommandHead->kind == 1) {
      originRow = 0;
    }
    if (originRow >= 0 && first + originRow < rows.size()) rows[first + originRow].secondOrigin = true;
  }
}

// Only the add and move-point kinds keep their page while the window itself dispatches a point;
// the other kinds return to the top.
void KeyboardRowList::Reset() {
  const int previousFirst = first;
  Clear();
  first = 0;
  switch (GetKeyboardInputKind()) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      rows.push_back(Marked("*"));
      current = 0;
      break;
    case kKindAddPoints:
    case kKindMovePoint:
      AddElementRows();
      if (dispatch) first = previousFirst;
      break;
    case kKindMoveSet:
    case kKindDeletePoints:
    case kKindPickNeedle:
    case kKindDisplayOnly:
      AddElementRows();
      break;
    default:
      break;
  }
}

// Rebuilds the rows, then lays the tool's pick over them. Where pageFor decides, a dispatch keeps
// the former page start; otherwise a negative `index` lets the current row choose the page.
void KeyboardRowList::FillFromSelection(int index) {
  const int previousFirst = first;
  Clear();
  if (dispatch) index = previousFirst;
  const int kind = GetKeyboardInputKind();
  const auto pageFor = [&](int row) {
    if (dispatch) return index;
    return PageStartFor(index < 0 ? row : index, size());
  };
  switch (kind) {
    case kKindPointList:
    case kKindRepeat:
      AddInputPointRows();
      if (kind == kKindPointList || g_InputPointCount <= 1) {
        rows.push_back(Marked("*"));
        current = size() - 1;
      }
      first = std::max(0, size() - kPageRows);
      return;
    case kKindOnePoint: {
      PosXY star = Marked("*");
      if (PickHeld()) {
        star.x = Mm(g_CurPointPosX);
        star.y = Mm(g_CurPointPosY);
        star.preset = true;
      }
      rows.push_back(star);
      current = 0;
      first = 0;
      return;
    }
    default:
      break;
  }
  AddElementRows();
  if (!PickHeld() || kind == kKindNone) {
    first = 0;
    return;
  }
  if (kind == kKindDeletePoints) {
    FillForDeletePoints();
    first = pageFor(current < 0 ? 0 : current);
    return;
  }
  if (kind == kKindMoveSet || kind == kKindDisplayOnly) {
    FillForMoveSet();
    first = pageFor(current < 0 ? 0 : current);
    return;
  }
  const int a = g_CurNeedleIndex;
  if (kind == kKindAddPoints) {
    const bool before = g_ToolState == kStateNeedlePoint && g_SubTool == kSubAddNeedlePoint &&
                        a == 0 && g_AddNeedlePointAfter != 1;
    std::vector<PosXY> added;
    for (int i = 1; i <= g_InputPointCount; ++i)
      added.push_back(Point(Mm(g_InputPoints[i].x), Mm(g_InputPoints[i].y), PosXY::kNewOrMoveSet));
    if (before) {
      // The new points go before the first point, the last entered first.
      std::reverse(added.begin(), added.end());
      added.insert(added.begin(), Marked(">"));
      rows.insert(rows.begin(), added.begin(), added.end());
      newRow = 0;
      // With two input points the list opens with ">", second, first, so the former first point
      // now sits at index 3.
      current = g_InputPointCount + 1;
    } else {
      const int at = std::min(a + 1, size());
      added.push_back(Marked(">"));
      rows.insert(rows.begin() + at, added.begin(), added.end());
      // The ">" row follows the entered points: after picked row 4 with two points, `at` is 5, the
      // points take 5 and 6, and ">" is 7.
      newRow = at + g_InputPointCount;
      current = a;
    }
    first = PageStartFor(newRow, size());
    return;
  }
  if (a >= 0 && a < size()) {
    if (kind == kKindMovePoint) rows[a].state = PosXY::kAnchor;
    if (kind == kKindPickNeedle) rows[a].state = PosXY::kChosen;
    if (kind == kKindMovePoint || kind == kKindPickNeedle) current = a;
  }
  first = pageFor(current < 0 ? 0 : current);
}

void KeyboardRowList::FillForDeletePoints() {
  // The points selected for deletion; the lowest is the current row.
  for (int i = 0; i < size() && static_cast<size_t>(i) < g_NeedlePointSelection.size(); ++i) {
    if (g_NeedlePointSelection[static_cast<size_t>(i)] != 1) continue;
    rows[static_cast<size_t>(i)].state = PosXY::kToDelete;
    if (current < 0) current = i;
  }
}

void KeyboardRowList::FillForMoveSet() {
  // The anchor is the tool's first pick: the point a typed target moves,
  // the others following it. The selection move keeps its own anchor,
  // which passes on when the first picked point is let go.
  int anchor = g_ToolPickIndexes.empty() ? -1 : g_ToolPickIndexes[0];
  if (g_SubTool == kSubMoveSelectedPoints && g_NeedleEdit.anchorIndex >= 0)
    anchor = g_NeedleEdit.anchorIndex;
  const auto mark = [this](int i) {
    if (i >= 0 && i < size()) rows[static_cast<size_t>(i)].state = PosXY::kNewOrMoveSet;
  };
  if (g_SubTool == kSubMoveSelectedPoints) {
    for (int i = 0; i < size() && static_cast<size_t>(i) < g_NeedlePointSelection.size(); ++i)
      if (g_NeedlePointSelection[static_cast<size_t>(i)] == 1) mark(i);
  } else if (g_ToolPickCount > 1 && anchor >= 0) {
    // The picks may run either way: anchor 7 with needle index 4 marks rows 4 to 7.
    const int from = std::min(anchor, g_CurNeedleIndex), to = std::max(anchor, g_CurNeedleIndex);
    for (int i = from; i <= to; ++i) mark(i);
  } else {
    mark(g_CurNeedleIndex);
  }
  if (anchor >= 0 && anchor < size()) {
    rows[static_cast<size_t>(anchor)].state = PosXY::kAnchor;
    current = anchor;
  }
}

// The fill makes fresh rows and picks its own page, so the unsent texts come back from `record`
// and the old page is restored, capped at the last row: 12 in a list of 8 becomes 7.
void KeyboardRowList::Rebuild(const PosXY& record) {
  const int keepFirst = first;
  FillFromSelection(-1);
  for (PosXY& r : rows)
    if (r.mark == "*" || r.mark == ">") {
      r.xText = record.xText;
      r.yText = record.yText;
    }
  first = std::min(keepFirst, std::max(0, size() - 1));
}

// Row 0 has no predecessor, so it counts from the layer offset even in relative mode. An index
// above 0 must have its previous row in the list.
double KeyboardRowList::BaseX(int index) const {
  return g_KeyboardCoordMode == 1 && index > 0 ? rows[index - 1].x : LayerOffsetMmX();
}

double KeyboardRowList::BaseY(int index) const {
  return g_KeyboardCoordMode == 1 && index > 0 ? rows[index - 1].y : LayerOffsetMmY();
}

PageRow KeyboardRowList::Row(int r) const {
  PageRow out;
  const int d = first + r;
  if (d < 0 || d >= size()) return out;
  const PosXY& row = rows[d];
  out.inList = true;
  out.box = row.mark.empty() ? std::to_string(d + 1) : row.mark;
  // Unsent typing wins over the stored position as soon as one text is filled; the other field
  // then shows its own text, even if empty.
  if (!row.xText.empty() || !row.yText.empty()) {
    out.x = row.xText;
    out.y = row.yText;
  } else if (row.mark.empty()) {
    out.x = Format3(row.x - BaseX(d));
    out.y = Format3(row.y - BaseY(d));
  } else if (row.mark == "*" && row.preset) {
    out.x = Format3(row.x - LayerOffsetMmX());
    out.y = Format3(row.y - LayerOffsetMmY());
  }
  out.label = row.secondOrigin;
  return out;
}

// Reverses Row's subtraction. Stored positions are absolute, so in relative mode a change here
// also alters the difference shown in the next row, while that point itself stays put.
void KeyboardRowList::StoreTyped(int index, double x, double y) {
  if (index < 0 || index >= size()) return;
  // The feed's first point stays where it is when its row is corrected.
  if (index == 0 && g_ToolState == kStateSewing && g_SubTool == kSubFeed && editState == 3) return;
  rows[index].x = x + BaseX(index);
  rows[index].y = y + BaseY(index);
}

bool KeyboardRowList::BeginAdd(int b) {
  // A row with exactly one row after it is refused too: with four numbered rows and a closing "*",
  // that is index 3, and "*" already stands right behind it.
  if (editState != 0 || b < 0 || b >= size() || !rows[b].mark.empty() || size() == b + 2) return false;
  editState = 1;
  const bool top = g_ToolState == kStateSewing && g_SubTool == kSubPointSewing && b == 0 &&
                   g_AddNeedlePointAfter != 1;
  if (top) {
    rows.insert(rows.begin(), Marked(">"));
    checked = 1;
    newRow = 0;
  } else {
    rows.insert(rows.begin() + b + 1, Marked(">"));
    newRow = b + 1;
    checked = b;
  }
  // Checking the page's last row puts ">" just below the page: with `first` at 0 and b at 9,
  // newRow is 10, and scrolling by one shows both.
  if (newRow == first + kPageRows) ++first;
  return true;
}

}  // namespace sq5
