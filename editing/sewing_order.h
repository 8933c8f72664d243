// The sewing order is the order of the document's sewing list. The
// sewing-order tool (tool state 130, sub-tool 50) picks elements and then
// the element after which they are sewn; the sewing-order window drags them;
// the automatic order sews next the element whose start or end lies nearest
// to where the previous one ended. All of them move elements with
// MoveElementNextTo, which keeps back-tacks with their element and repairs
// the jumps at the three joints that change.
#pragma once

#include <vector>

#include "app/elements.h"
#include "platform/archive_list.h"
#include "platform/providers.h"
#include "view/tool.h"

class CVRD42KDoc;

namespace sq5 {

Tool& SewingOrderChangeTool();

// Moves the selection (g_SelectedSewings, in pick order) behind `target`
// (null: the start of the pattern). 0, or 1 when nothing is selected.
int MoveSelectedElementsAfter(CSewing* target);
// Moves `element` with its back-tacks behind `target` (behind its end
// back-tack when it has one; null: to the head of the sewing list). Nothing
// happens when it already follows the target. Cannot fail.
void MoveElementNextTo(CSewing* element, CSewing* target);

// The automatic sewing order of the edited document; the caller holds the
// edit (undo step). 0.
int AutoSewingOrder();
// The candidate nearest to the origin (reversed when its end is nearer);
// *first the chosen one, *firstSewing the first candidate in list order.
// 0, or 1 when a reversal failed.
int FindFirstOrderElement(CSewing** first, CSewing** firstSewing);
// The candidate after `current` nearest to its end, reversed when its end
// is nearer; null in *next when none is left. 0, or 1 when a reversal
// failed.
int FindNearestElement(CSewing* current, CSewing** next);

// The items of the sewing-order window: the elements of the sewing list
// that are not back-tacks, in sewing order.
std::vector<CSewing*> SewingOrderItems();
// Item `from` dropped on item `to`: moved towards the top, its element goes
// behind the element of item to - 1 (the start of the pattern for item 0);
// towards the bottom, behind the element of item `to`. One undo step. 0
// moved; 1 nothing to do (the same item, a feed, no such item).
int MoveOrderItem(int from, int to);

// The sewing-order window (tool state 23): the window module provides it
// at frame creation; the edit commands open it, rebuild its list and select
// an element's entry through it. Without the window nothing opens.
class SewingOrderWindow : public Provider {
 public:
  virtual void Open() = 0;
  virtual void Rebuild() = 0;
  virtual void Select(CSewing* element) = 0;
  // Ends tool state 23 and closes the window.
  virtual void Close() = 0;
};

// The run of feeds that belongs to an element on the perforation toolbar:
// the feeds right before it of which one carries a needle-bar rotation, from
// the farthest such feed on (list positions, in sewing order). The dialogs
// module owns the walk (CollectRotationFeedRun) and provides it at
// start-up; without it no run is collected.
class RotationFeedRunProvider : public Provider {
 public:
  // Fills `positions` with the run of `element`; the number of positions.
  virtual int CollectRotationFeedRun(const CVRD42KDoc& doc, const CSewing* element,
                                     std::vector<POSITION>* positions) = 0;
};
// The feeds that move and turn with `element`: its run while the
// perforation toolbar is in use (g_PerforationVariant 1), else none.
std::vector<CSewing*> PerforationFeedRun(CSewing* element);

class PlaceholderSewingOrderWindow final : public SewingOrderWindow {
 public:
  bool IsPlaceholder() const override { return true; }
  void Open() override {}
  void Rebuild() override {}
  void Select(CSewing*) override {}
  void Close() override {}
};

// No run: the element moves and turns alone.
class PlaceholderRotationFeedRunProvider final : public RotationFeedRunProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int CollectRotationFeedRun(const CVRD42KDoc&, const CSewing*,
                             std::vector<POSITION>* positions) override {
    positions->clear();
    return 0;
  }
};

SQ5_PROVIDER(SewingOrderWindow, PlaceholderSewingOrderWindow, "sewing-order window");
SQ5_PROVIDER(RotationFeedRunProvider, PlaceholderRotationFeedRunProvider, "rotation feed runs");

// The automatic order as one edit with its undo step (the sewing-order
// window's button). 0 done, 1 failed and rolled back.
int RunAutoSewingOrder();

}  // namespace sq5
