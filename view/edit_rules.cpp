/*
 * Reports calculation results, checks sewing elements against a machine's coordinate limits,
 * classifies them by back-tack link and rejoins feeds after edits. The checks only read the
 * document, while the relinking rewrites feeds in place. It walks the sewing list once in order,
 * passing each feed end that must move to a helper that adjusts the steps and then rebuilds box
 * and end point. A first step other than (0, 0) marks a broken join, and clearing it marks the
 * join as made.
 */
#include "view/edit_rules.h"

#include <algorithm>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/elements.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "app/layers.h"
#include "app/settings.h"
#include "kernel/rounding.h"
#include "view/tool_host.h"

namespace sq5 {

void ShowErrorMessage(int code) {
  switch (code) {
    case 0: return;
    case 3: HostMessage(kMsgCalculationMemory); return;
    case 4: HostMessage(kMsgTooManyNeedlePoints); return;
    case 11: HostMessage(kMsgMaximumPitchExceeded); return;
    default: HostMessage(kMsgCalculationError); return;
  }
}

void ErrorBeep() { HostBeep(); }

int ElementBeyondCoordinateRange(const CVRD42KDoc& doc, int machineType, int* lowOut, int* highOut) {
  int low = 0, high = 0;
  switch (machineType) {
    case 2: case 3: case 14: case 15: low = -32768; high = 32767; break;
    case 10: low = -1024; high = 1023; break;
    case 12: low = -16384; high = 16383; break;
    default: return 0;
  }
  // Reached only for a type with a range, so for other types the caller's variables keep their old
  // values.
  if (lowOut != nullptr) *lowOut = low;
  if (highOut != nullptr) *highOut = high;
  int number = 0;
  for (const CSewing* s : doc.sewingList) {
    ++number;
    // Both limits are themselves allowed: for type 10 a box reaching x = 1023 passes and 1024
    // fails.
    if (s->maxPoint.x > high || s->maxPoint.y > high || s->minPoint.x < low || s->minPoint.y < low)
      return number;
  }
  return 0;
}

int CheckCoordinateRange(const CVRD42KDoc& doc, int showMessage) {
  if (ElementBeyondCoordinateRange(doc, g_MachineType) == 0) return 0;
  if (showMessage != 0) HostMessage(kMsgCoordinatesBeyondMachine);
  return 1;
}

// The mapping is its own inverse, so one call serves both directions: with a maximum of 2000, 0
// gives 2000, 2000 gives 0 and 1200 stays 1200.
int MapMaxSpeed(int speed) {
  if (speed == 0) return g_MaxSewSpeed;
  if (speed == g_MaxSewSpeed) return 0;
  return speed;
}

int SewingLinkClass(const CSewing& element) {
  if (element.baseElement == nullptr) {
    if (element.kind == kSewBackTack) return 3;
    return element.backTackFlags == 0 ? 2 : 1;
  }
  if (element.kind == kSewBackTack) return element.backTackFlags != 0 ? 0 : 3;
  return 3;
}

namespace {

bool IsZero(const IntPoint& p) { return p.x == 0 && p.y == 0; }

IntPoint Zoomed(IntPoint p) {
  return {RoundHalfAway(p.x * g_Zoom), RoundHalfAway(p.y * g_Zoom)};
}

// The box and the end point from the start and the steps after it.
void RecomputeBox(CSewing& element) {
  IntPoint at = element.startPoint;
  IntPoint low = at, high = at;
  // Starts at 1 because the first step is not part of the path from the start point.
  for (size_t i = 1; i < element.steps.size(); ++i) {
    at.x += element.steps[i].x;
    at.y += element.steps[i].y;
    low = {std::min(low.x, at.x), std::min(low.y, at.y)};
    high = {std::max(high.x, at.x), std::max(high.y, at.y)};
  }
  element.minPoint = low;
  element.maxPoint = high;
  element.endPoint = at;
}

// Moves one end of a feed (end 0 the start, 1 the end) to the data point
// `to`: its first step becomes (0, 0), its display point, box and end
// point follow, and the change flags record a changed element. (The
// editing tools' end-point edit, above the view, also inserts, appends and
// deletes.)
void MoveFeedEnd(CSewing& element, int end, IntPoint to) {
  if (element.steps.empty()) return;
  const size_t last = element.steps.size() - 1;
  if (end == 0) {
    const IntPoint d{to.x - element.startPoint.x, to.y - element.startPoint.y};
    element.steps[0] = {0, 0};
    if (last >= 1) {
      // The second step absorbs the shift so the later points stay put: a start moved from x = 10
      // to 12 turns a step of 5 into 3, still ending at 15.
      element.steps[1].x -= d.x;
      element.steps[1].y -= d.y;
    }
    element.startPoint = to;
    if (!element.displayPoints.empty()) element.displayPoints[0] = Zoomed(to);
  } else {
    const IntPoint d{to.x - element.endPoint.x, to.y - element.endPoint.y};
    element.steps[0] = {0, 0};
    if (last >= 1) {
      element.steps[last].x += d.x;
      element.steps[last].y += d.y;
    } else {
      // With a single step there is nothing to stretch, so the start moves and the recomputed end
      // coincides with it.
      element.startPoint = to;
    }
    if (!element.displayPoints.empty()) element.displayPoints.back() = Zoomed(to);
  }
  RecomputeBox(element);
  g_EditChangeFlags |= 0x40;
}

}  // namespace

void RelinkFeedElements() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return;
  auto& list = doc->sewingList;
  const CSewing* previous = nullptr;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    CSewing* element = list.GetNext(pos);
    if (element == nullptr) continue;
    if (element->kind == kSewFeed && !element->steps.empty()) {
      if (!IsZero(element->steps[0])) {
        IntPoint from{};
        if (previous != nullptr) from = previous->endPoint;
        else GetLayerOffset(&from, 0);
        MoveFeedEnd(*element, 0, from);
      }
      // GetNext has already advanced pos, so this looks at the following element without consuming
      // it.
      CSewing* next = pos != nullptr ? list.GetAt(pos) : nullptr;
      if (next != nullptr && !next->steps.empty() && !IsZero(next->steps[0])) {
        MoveFeedEnd(*element, 1, next->startPoint);
        // If the next element is a feed too, this keeps its own turn from moving the start just
        // joined.
        next->steps[0] = {0, 0};
      }
    }
    previous = element;
  }
}

}  // namespace sq5
