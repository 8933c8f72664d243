// Copies of machine-control command chains from one sewing element onto
// the parts it was split into (a needle-point split, an element split
// together with its shape, a shape split). The source commands stay where
// they are; every copy is a new command with the source's kind and values,
// linked at the same (or shifted) needle point of the destination element,
// its mark placed, and listed in the document's command list.
//
// All functions return 0 on success and -1 when a command could not be
// made or the destination has no room for another chain; the ones that
// copy whole chains then show error message 80. Copies made before the
// failure stay in place: callers run inside an EditTransaction and leave it
// without Commit, which takes the whole edit back.
#pragma once

#include "app/elements.h"

namespace sq5 {

// Copies the commands that follow `sourceHead` in its chain behind
// `headCopy` (the copy of `sourceHead`, already linked). No message.
int CopyCommandChain(const CMachine* sourceHead, CMachine* headCopy);

// Every chain of `element` to the same needle index of `destination`
// (indexes beyond the destination's last point are skipped).
int CopyCommandsToPart(const CSewing* element, CSewing* destination);

// Only the chain at the last needle point of `element` (if any), to the
// last needle point of `destination`.
int CopyEndCommandsToPart(const CSewing* element, CSewing* destination);

// The chains of `element` split at needle index `splitIndex`: those at an
// index up to `splitIndex` (the split point included) go to `first` at the
// same index, those after it to `second` at the index minus `splitIndex`.
int CopyCommandsToParts(const CSewing* element, CSewing* first, CSewing* second,
                        int splitIndex);

}  // namespace sq5
