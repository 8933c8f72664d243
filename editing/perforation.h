// The automatic perforation pattern: correction points (needle points that
// carry an external output with parameter 14) become imaging points (each
// shifted by the camera offset); before every run of connected sewing
// elements a feed visits the run's imaging points, with a numbered command
// (the current command tool's kind, needle-bar rotation) at each. The feeds
// of an earlier generation are removed first, so generating twice gives
// the same pattern; gaps between elements are closed by two-point feeds.
#pragma once

namespace sq5 {

// At most this many correction points in a pattern.
inline constexpr int kMaxCorrectionPoints = 180;

// 0 created; -1 no correction point; -2 more than 180; -99 a feed could
// not be made (message 74; the pattern is left as it was, without an
// undo step).
int GeneratePerforationPattern();
// The number of correction points of the edit document.
int CountCorrectionPoints();

}  // namespace sq5
