// Moving the edited pattern to another machine model: every coordinate is
// converted from the current resolution (g_Resolution, 0.001 mm per step)
// to the new one, and every sewing element is fitted to the new model's
// largest pitch and speed. A checking pass asks before anything changes; the
// applying pass converts. The new model is g_TargetModelIndex; g_ModelIndex
// is still the old one while this runs.
//
// Recomputing needle drops on a shape and the other editing-tool services
// are reached through providers (platform/providers.h) that the editing
// tools (RescaleEditingProvider) and the view (RescaleViewProvider) install
// at start-up; with their placeholders a recomputation counts as failed, the
// trial computations and shape extents as passed, and nothing is relinked,
// restacked, backed up or shown. The resolution change, the converted
// pattern and a pattern put back after a failed pass are told on the
// notification channel (ModelChanged kResolutionChanging and
// kPatternRescaled, PatternRestored kRescaleUndone).
#pragma once

#include <cstdint>

#include "kernel/kernel_types.h"
#include "platform/providers.h"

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

// The editing tools: needle drops on a shape and the command backup.
class RescaleEditingProvider : public Provider {
 public:
  // Shape extent of a (scaled) shape: non-zero when the shape is invalid.
  virtual int GetShapeExtent(CShape* shape) = 0;
  // Trial computation of an element's needle drops on a shape with the
  // pitches at a resolution: 0 success.
  virtual int ComputeSewingSteps(CShape* shape, CSewing* element, const SewingPitches& pitches,
                                 int resolution) = 0;
  // Recomputes an element on its shape with the pitches at a resolution:
  // 0 success.
  virtual int RegenerateSewing(CSewing* element, const SewingPitches& pitches, int resolution) = 0;
  // Rebuilds the elements that depend on a linked piece.
  virtual void RebuildDependentSewing(CSewing* element) = 0;
  // MCNRESET: the command backup of all elements, and its merge back.
  virtual void BackupCommands() = 0;
  virtual void MergeCommandBackup() = 0;
};

// Every shape valid and every trial passed, every recomputation failed,
// nothing rebuilt or backed up.
class PlaceholderRescaleEditingProvider final : public RescaleEditingProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int GetShapeExtent(CShape*) override { return 0; }
  int ComputeSewingSteps(CShape*, CSewing*, const SewingPitches&, int) override { return 0; }
  int RegenerateSewing(CSewing*, const SewingPitches&, int) override { return 1; }
  void RebuildDependentSewing(CSewing*) override {}
  void BackupCommands() override {}
  void MergeCommandBackup() override {}
};

// The view: element links, command marks and result messages.
class RescaleViewProvider : public Provider {
 public:
  // 0 back-tack of a linked base, 1 linked piece with dependents, 2 or 3
  // stand-alone.
  virtual int SewingLinkClass(const CSewing* element) = 0;
  virtual void RelinkFeedElements() = 0;
  virtual void RestackCommandMarks(CSewing* element) = 0;
  // The kernel's or memory error of a result code.
  virtual void ShowErrorMessage(int code) = 0;
};

// The link class from the element alone (0 for a back-tack with a base
// element, else 2); nothing relinked, restacked or shown.
class PlaceholderRescaleViewProvider final : public RescaleViewProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int SewingLinkClass(const CSewing* element) override;
  void RelinkFeedElements() override {}
  void RestackCommandMarks(CSewing*) override {}
  void ShowErrorMessage(int) override {}
};

SQ5_PROVIDER(RescaleEditingProvider, PlaceholderRescaleEditingProvider,
             "rescale: sewing recomputation");
SQ5_PROVIDER(RescaleViewProvider, PlaceholderRescaleViewProvider, "rescale: links and marks");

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
