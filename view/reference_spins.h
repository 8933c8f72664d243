// The spin controls of the reference values in the dialog bars: 719 the
// active-tension reference (field 718), 1331 the active-tension-2
// increment (field 1330), 950 the presser-height reference (field 949).
// Each first offers to correct a document whose commands no longer fit the
// present value, then steps the value by one within its range.
#pragma once

#include <functional>

class CMachine;

namespace sq5 {

// Confirmation k (Yes/No) offering to correct commands that no longer fit
// the model; Yes runs the correction (with the change flags cleared first
// when asked) and marks the sewing data changed when the change flags hold
// sewing or command changes.
void OfferLimitCorrection(int k, const std::function<void()>& correct,
                          bool clearFlags = false);

// Control ids of the spins.
inline constexpr int kSpinTensionReference = 719;
inline constexpr int kSpinTensionIncrement = 1331;
inline constexpr int kSpinPresserValue = 950;

// delta is the notification's delta: below 1 steps up, else down.
void OnSpinTensionReference(int delta);
void OnSpinTensionIncrement(int delta);
void OnSpinPresserValue(int delta);

// Writes the active-tension values the model's limits publish into their
// bar fields, and registers the three spins with the command router
// (idempotent).
void RegisterReferenceSpins();

}  // namespace sq5
