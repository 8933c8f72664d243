// The run of feeds that belongs to a sewing element on the perforation
// toolbar: the feeds directly before it that carry a needle-bar rotation
// move together with it when the element is reversed or moved.
#pragma once

#include <vector>

#include "platform/archive_list.h"

class CVRD42KDoc;
class CSewing;

// Empties `positions`; then walks back from `element` over the feeds
// (sewing kind 1) that directly precede it in the document's sewing list.
// When one of them has a needle-point command chain that starts with a
// needle-bar rotation (kind 24), the farthest such feed and every element
// after it up to, not including, `element` are appended (list positions).
// Returns the number of positions.
int CollectRotationFeedRun(const CVRD42KDoc& doc, const CSewing* element,
                           std::vector<POSITION>* positions);

namespace sq5 {
// Provides the editing tools the walk (RotationFeedRunProvider: the
// direction reversal and the sewing-order moves take the run with the
// element); the frame calls it once at start-up and takes it out again with
// UninstallRotationFeedRunCollector before it goes.
void InstallRotationFeedRunCollector();
void UninstallRotationFeedRunCollector();
}  // namespace sq5
