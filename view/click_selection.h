// The multiple selection beside the current element: three lists of shapes,
// sewing elements and point shapes of the edit document (not owned) and the
// rectangle that encloses them. A click adds an element together with its
// relatives (a shape's sewing elements, a sewing element's source shape);
// clicking a selected element removes it with its relatives again.
//
// Drawing goes through the SelectionPainter provider of the view's window;
// the context is the window's drawing context, passed through untouched.
#pragma once

#include <functional>
#include <vector>

#include "kernel/kernel_types.h"
#include "platform/archive_list.h"
#include "platform/providers.h"

class CShape;
class CSewing;
class CPntShape;

namespace sq5 {

// Upper corner (max x, max y) and lower corner, in machine units and in
// view units.
struct SelectionRect {
  IntPoint upper{};
  IntPoint lower{};
};

// The selection in one struct; the names below are references into it.
struct ClickSelectionState {
  CTypedPtrList<CShape*> shapes;
  CTypedPtrList<CSewing*> sewings;
  CTypedPtrList<CPntShape*> pointShapes;
  SelectionRect rect;
  SelectionRect rectView;
};
extern ClickSelectionState g_ClickSelectionState;
inline SelectionRect& g_SelectionRect = g_ClickSelectionState.rect;
inline SelectionRect& g_SelectionRectView = g_ClickSelectionState.rectView;

}  // namespace sq5

inline CTypedPtrList<CShape*>& g_SelectedShapes = sq5::g_ClickSelectionState.shapes;
inline CTypedPtrList<CSewing*>& g_SelectedSewings = sq5::g_ClickSelectionState.sewings;
inline CTypedPtrList<CPntShape*>& g_SelectedPointShapes = sq5::g_ClickSelectionState.pointShapes;

namespace sq5 {

class SelectionPainter : public Provider {
 public:
  // Draws a shape, point shape or sewing element (the others null) in a
  // highlight kind (0 current, 1 normal).
  virtual void DrawElement(void* dc, CShape* shape, CPntShape* point, CSewing* sewing,
                           int kind) = 0;
  // The dotted rectangle around the selection (view units); the view's
  // window paints it itself from g_SelectionRectView.
  virtual void DrawDottedRect(void* dc, const SelectionRect& view) {
    (void)dc;
    (void)view;
  }
};

// Without a window nothing is drawn.
class PlaceholderSelectionPainter final : public SelectionPainter {
 public:
  bool IsPlaceholder() const override { return true; }
  void DrawElement(void*, CShape*, CPntShape*, CSewing*, int) override {}
};

SQ5_PROVIDER(SelectionPainter, PlaceholderSelectionPainter, "selection painter");

// Elements found under a view position.
struct ClickHit {
  CPntShape* pointShape = nullptr;
  CShape* shape = nullptr;
  CSewing* sewing = nullptr;
};
// The element under view position (x, y): a point shape, else a shape
// outline (circles not while sub-tool 10 or 11), else a needle point of a
// sewing element (the last point of a feed only when it is the last
// element). Empty when there is none.
ClickHit FindElementAt(int x, int y);

// The machine-unit tolerance of the box test: 5 / zoom, at least 1.
int ClickTolerance(double zoom);

// Toggles the element at view position (x, y). Returns 0.
int ToggleSelectionAt(void* dc, int x, int y);
// Removes the element (one of the three given) with its relatives when it
// is selected: 1, the rectangle recomputed; else 0.
int DeselectElement(CPntShape* pointShape, CSewing* sewing, CShape* shape);
// 1 when anything is selected and the tool state is not 30.
int HasSelection();
// The current elements in kind 1, then every selected element in kind 0.
void DrawSelectionHighlights(void* dc);
// Empties the three lists, clears the prompt and repaints.
void ClearSelection();
// Empties the three lists only.
void EmptySelectionLists();

}  // namespace sq5
