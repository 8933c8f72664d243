// Moving the edited pattern to another machine model: every coordinate is
// converted from the current resolution (g_Resolution, 0.001 mm per step)
// to the new one, and every sewing element is fitted to the new model's
// largest pitch and speed. A checking pass asks before anything changes; the
// applying pass converts. The new model is g_TargetModelIndex; g_ModelIndex
// is still the old one while this runs.
//
// Recomputing needle drops on a shape and the other editing-tool services
// are reached through RescaleHooks (installed at start-up by the view and
// the editing tools); without them a recomputation counts as failed and the
// trial computations as passed. The
// resolution change, the converted pattern and a pattern put back after a
// failed pass are told on the notification channel (ModelChanged
// kResolutionChanging and kPatternRescaled, PatternRestored kRescaleUndone).
#pragma once

#include <cstdint>
#include <functional>

#include "kernel/kernel_types.h"

class CSewing;
class CShape;
class CVRD42KDoc;

// The model chosen in the model dialogs (the target of a model change).
// Defined with the current-setting block, whose target-model slot it names.
extern int32_t& g_TargetModelIndex;

namespace sq5 {

// Pitches handed to a (trial) computation of needle drops: 0.001 mm.
struct SewingPitches {
  int32_t pitch = 0;        // normal sewing
  int32_t zigzagPitch = 0;  // zigzag and staggered
  int32_t width = 0;
};

struct RescaleHooks {
  // Shape extent of a (scaled) shape: non-zero when the shape is invalid.
  std::function<int(CShape*)> getShapeExtent;
  // Trial computation of an element's needle drops on a shape with the
  // pitches at a resolution: 0 success.
  std::function<int(CShape*, CSewing*, const SewingPitches&, int resolution)> computeSewingSteps;
  // Recomputes an element on its shape with the pitches at a resolution:
  // 0 success.
  std::function<int(CSewing*, const SewingPitches&, int resolution)> regenerateSewing;
  // 0 back-tack of a linked base, 1 linked piece with dependents, 2 or 3
  // stand-alone; unset: 0 for a back-tack with a base element, else 2.
  std::function<int(const CSewing*)> sewingLinkClass;
  std::function<void(CSewing*)> rebuildDependentSewing;
  std::function<void()> relinkFeedElements;
  std::function<void(CSewing*)> restackCommandMarks;
  // MCNRESET: the command backup of all elements, and its merge back.
  std::function<void()> backupCommands;
  std::function<void()> mergeCommandBackup;
  // The kernel's or memory error of a result code.
  std::function<void(int code)> showErrorMessage;
};
extern RescaleHooks g_RescaleHooks;

// A coordinate in old steps at the factor n/m, rounded half away from zero.
int64_t ScaleCoordinate(int64_t v, int64_t n, int64_t m);

}  // namespace sq5

// value below step: step; above maximum: maximum; otherwise the nearest
// multiple of step (halves up).
int ClampRoundToMultiple(int value, int step, int maximum);

// 0 done; 1 cancelled or failed. A failure in the applying pass restores
// the pattern as it was before the call.
int RescaleToResolution(int newResolution, int noAreaPrompt);

// Presser-height commands (kind 5) become presser increments (kind 20) when
// the target takes vector data and the current model is an ordinary one:
// 0 converted, 1 not applicable, 2 nothing to convert.
int ConvertKind5Commands();
