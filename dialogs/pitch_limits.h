// Field rules of the pitch-limit and clamp-reversal dialogs: the largest
// sewing pitch of the pattern, and whether the pattern reverses the clamp.
#pragma once

#include <string>

namespace sq5 {

// The largest sewing pitch (edit 408): from the model's resolution to the
// model's largest pitch, and not below the sewing-condition pitch.
// 0 when stored in g_MaxSewPitch, else 408 (message shown).
int CommitLargestSewingPitch(void* owner, const std::string& text);
// The up-down of edit 408: steps by the resolution between the smallest
// sewing pitch and the stored largest one; false (message 4) for a
// malformed text.
bool StepLargestSewingPitch(void* owner, std::string* text, int delta);

// Clamp reversal: whether the model allows it, and the commit (the pattern
// is marked modified only when the value changed).
bool ModelAllowsClampReverse();
void CommitClampReverse(int radioIndex);

}  // namespace sq5
