// The selection the cut, copy, delete and transform commands work on: the
// three selection lists of the click selection (view/click_selection.h),
// filled here from a rubber band or the current element, its box, the
// reference point that lands on the paste target, the frame that follows
// the cursor and the target click. State in g_AreaSelection
// (view/view_globals.h).
#pragma once

#include <cstdint>
#include <vector>

#include "app/elements.h"
#include "view/click_selection.h"

class CVRD42KDoc;

namespace sq5 {

// Result of CollectElementsInArea.
enum CollectResult : int {
  kCollectNothing = -2,       // no current element either
  kCollectEmptyBand = -1,     // a rubber band enclosed nothing
  kCollectCurrent = 0,        // the current element was taken
  kCollectSelection = 1,      // an existing selection, or the band's elements
};

// Builds the selection: an existing selection is kept; else a rubber band
// of more than 16 view units takes every element whose box lies inside it
// (a shape brings its sewing elements and a sewing element its shape); else
// the current element. The box and the reference point follow.
int CollectElementsInArea();
// The box over the selected elements (data and view units), stored in
// g_SelectionRect and g_SelectionRectView.
void UpdateSelectionBox();
// The reference offsets and point from the selection box: the centre, a
// half unit rounded away from the lower corner.
void ComputeSelectionCentre();
// Every element of the edited document into the selection lists, in
// document order, with their box.
void SelectWholePattern();

// Cut (copy 0) or copy (copy 1): tool state 20 or 21 with a selection.
void BeginAreaSelection(int copy);
// Whether a selection taken on the other layer fits the model in use: 0 no
// check needed, 1 it fits, -1 a pitch or stitch is too long for it.
int CheckPasteFitsModel();
// The click of the cut or copy state (the running tool's last snapped
// click): the reference point (when it is picked) or the paste target.
void PickPasteTarget();
// The mouse moved in the cut, copy or placement state: the frame follows
// (x, y) data units; it is hidden while the cursor (px, py) is within 5
// pixels of the view's client border (without a view it always shows).
void TrackAreaRectangle(int x, int y, int zx, int zy, int px, int py);

// The layer document the selection was taken on.
CVRD42KDoc* SelectionSourceDoc();
// 1 when the selection comes from the other layer of another model (series,
// model name or machine type differ), so its values are converted.
int SelectionNeedsConversion();

// The members of a selection list, in its order.
template <class T>
std::vector<T*> ListMembers(const CTypedPtrList<T*>& list) {
  std::vector<T*> out;
  out.reserve(static_cast<size_t>(list.GetCount()));
  for (T* element : list) out.push_back(element);
  return out;
}

// Whether a box moved by (dx, dy) stays within the edit range.
bool BoxFitsMoved(const SelectionRect& box, int64_t dx, int64_t dy);

}  // namespace sq5
