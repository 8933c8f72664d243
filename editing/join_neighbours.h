// The sewing list is one continuous needle path: after an element is made,
// recomputed or moved its neighbours are glued to it again (a feed next to
// it stretched, shortened or removed, a sewn successor's first step
// recomputed), and the back-tacks that belong to it are rebuilt from its
// stitches.
#pragma once

#include "app/elements.h"
#include "platform/archive_list.h"

class CVRD42KDoc;

namespace sq5 {

// The element after (previous 0) or before (1) `element` in the sewing
// list of the edited document, or of the other layer's (otherLayer 1).
CSewing* NextElement(const CSewing* element, int previous, int otherLayer);

// JoinNeighbourElements(element, insertMode, 1, 0).
void JoinNeighbours(CSewing* element, int insertMode);
// insertMode 0 moves a neighbouring feed's end point, 1 adds one.
void JoinNeighbourElements(CSewing* element, int insertMode, int deleteEmptyFeeds,
                           int skipPrevious);
// The same for the element at list position `at` of the edited document
// (callers that walk the list save the search for the element).
void JoinNeighboursAt(POSITION at, int insertMode, int deleteEmptyFeeds, int skipPrevious);

enum EndPointOperation {
  kMoveStart = 0, kMoveEnd = 1, kInsertFirst = 2, kAppendLast = 3, kDeleteElement = 9,
};
// Edits one end of an element (normally a feed) or deletes it.
void MoveElementEndPoint(CSewing* element, int operation, int x, int y);
// After the element's needle count changed: the command chain of its former
// last needle point (oldLastIndex) moves to its new last point, every other
// chain of the element is deleted.
void KeepEndPointCommands(CSewing* element, int oldLastIndex);
// Deletes every command chain hanging at the element's needle points (the
// commands leave the document's command list) and empties its chain arrays.
void DeleteSewingCommands(CVRD42KDoc& doc, CSewing& element);
// Rebuilds the element's back-tack elements from its stitches.
void RebuildDependentSewing(CSewing* element);

// Needle points of back-tack element `backTack` from its owner's steps:
// count stitches back along the owner's start (position 0) or end (1),
// forward again when doubled.
void BuildBackTackPoints(CSewing* owner, CSewing* backTack, int count, int position,
                         int doubled);
// Display points, box and end point of an element from its start and steps.
void RefreshSewingGeometry(CSewing& element);
// Absolute needle points of an element.
std::vector<IntPoint> SewingAbsolutePoints(const CSewing& element);

}  // namespace sq5
