// Moving and copying the selection: the paste of a cut (a move) or a copy
// (copies appended, converted when they come from the other layer of
// another model), the commit of a placed selection, and the element-level
// helpers the transforms share (copies of attributes, shapes and command
// chains, points rewritten through a function, re-gluing, the end of every
// transform).
#pragma once

#include <functional>
#include <vector>

#include "app/elements.h"

class CVRD42KDoc;

namespace sq5 {

// ---- Paste and placement
// Paste of the cut or copy selection at the fixed target (mode 0 the Paste
// command, 2 Enter; passed on to ResetToolState).
void PasteSelection(int mode);
// Moves every selected element by (dx, dy) data units and ends the cut
// state (ResetToolState 1).
void MoveSelectionBy(int dx, int dy);
// The commit of a placed selection (tool state 30): mode 0 stamps a copy and
// keeps the placement, other modes place it and end the placement.
void CommitSelectionMove(int mode);

// ---- Element helpers
// Turns a sewing element into free point sewing in place (its speed kept
// where its kind has one, else 0).
void ConvertToPointSewing(CSewing* element);

// What a copy converts when it comes from another model's layer.
struct CopyConversion {
  bool on = false;
  int sourceResolution = 1;   // micrometres per data unit
  int resolution = 1;
  int maxPitch = 0;           // micrometres
  int maxSpeed = 0;
};
CopyConversion ConversionForSelection();
// A new attribute of the element's family with the same values (converted
// when asked); null when the element has none or memory runs out.
CObject* CopyAttribute(const CSewing& element, const CopyConversion& conversion);
// A copy of a sewing element without list place, shape, link or commands:
// its attribute copied, its points moved by (dx, dy).
CSewing* CopySewingMoved(const CSewing& source, int dx, int dy, const CopyConversion& conversion);
// A copy of a shape moved by (dx, dy): no sewing elements, no linked shape.
CShape* CopyShapeMoved(const CShape& source, int dx, int dy);
CPntShape* CopyPointShapeMoved(const CPntShape& source, int dx, int dy);
// Copies the command chains of `source` onto `copy` (appended to the
// document's command list); needle n of the source lands on map(n) of the
// copy (-1: left out), commands `keep` refuses are left out.
void CopyCommandChains(CVRD42KDoc& doc, const CSewing& source, CSewing& copy,
                       const std::function<int(int)>& map,
                       const std::function<bool(const CMachine&, int needle)>& keep);
// Attaches a copy to a shape copy (both sides of the link).
void AttachToShape(CSewing* element, CShape* shape);

// Points of an element rewritten in absolute coordinates; the element's
// own form (relative steps, a shape's relative list, a point shape's
// absolute list), display points and box follow.
void SetSewingAbsolutePoints(CSewing& element, const std::vector<IntPoint>& points);
void SetShapeAbsolutePoints(CShape& shape, const std::vector<IntPoint>& points);
void SetPointShapePoints(CPntShape& shape, const std::vector<IntPoint>& points);
// The element's first step from the end of the one before it (the layer
// origin for the first), and the first step of the one after it.
void RegluePosition(CVRD42KDoc& doc, CSewing* element);

// The end of every transform: feeds re-linked, the last processed element
// of each list current (sewing over shape over point shape), the sewing-data
// flag from the change flags, the pattern modified.
void FinishTransform(CShape* lastShape, CSewing* lastSewing, CPntShape* lastPointShape);

}  // namespace sq5
