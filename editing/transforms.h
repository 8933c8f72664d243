// The transforms of the whole pattern or the selection: scaling (1208),
// rotation (1209), mirrored copies (1210), translation (1211), the origin
// move and the click that gives their reference point. Each runs as one
// edit transaction: a refusal or a failure leaves the pattern as it was and
// no undo step.
#pragma once

#include "platform/providers.h"
#include "view/tool.h"

class CMltLine;

namespace sq5 {

void ScaleCommand();
void RotateCommand();
void MirrorCommand();
void TranslateCommand();

// Scales the selection about g_AreaSelection.scaleRefPoint; 0 done, 1
// refused or failed (message shown, nothing changed).
int ScaleData();
// The rotation dialog's operations: the selection by list positions, the
// rotation (mode 0 tentative, 1 final, 2 wait for the reference click).
int CollectRotationSelection();
int RotateData(int mode);
int RotateElements(int mode);
void ClearRotationSelection();
// Mirrored copies of the selection about the clicked reference points; 0
// done, 1 refused or failed.
int MirrorData();
// The reference-point click of scaling, rotation and mirroring (x, y data
// units).
void TransformReferencePointClick(int x, int y);
// The origin-move click: every element moves by (-x, -y).
void TranslateAllData(int x, int y);
// The tools of the reference-point clicks: scaling and mirroring (tool
// states 10 and 13), rotation (11, also the end of its tentative preview)
// and the origin move (22). Each ends its input itself: the tool state
// reset, the undo buttons refreshed (the rotation also frees the menus and
// bars it locked).
Tool& TransformReferencePointTool();
Tool& RotationReferencePointTool();
Tool& OriginMoveTool();
// The rotation dialog takes the tentative rotation back for the rotation
// tool (as the dialog's Cancel does): Esc while the preview shows ends it
// through the dialog. The dialog module provides it when the dialog first
// opens.
class TentativeRotationProvider : public Provider {
 public:
  // The dialog took the tentative rotation back; false when there is no
  // dialog to do it, and the tool ends its state itself.
  virtual bool EndTentativeRotation() = 0;
};

class PlaceholderTentativeRotationProvider final : public TentativeRotationProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  bool EndTentativeRotation() override { return false; }
};

SQ5_PROVIDER(TentativeRotationProvider, PlaceholderTentativeRotationProvider, "tentative rotation");

// The segment table of a compound curve whose points were reversed: last
// segment first, its count one more (it now holds the start point), the
// former first one less.
void ReverseSegmentTable(CMltLine& table);

}  // namespace sq5
