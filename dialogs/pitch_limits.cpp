/*
 * Commits the pattern's largest sewing pitch and its clamp-reverse setting. The typed pitch passes
 * the format and range checks of a FieldReader and then a comparison with g_PitchNormal before
 * g_MaxSewPitch changes; the arrows use the stored g_MaxSewPitch as their own upper limit.
 */
#include "dialogs/pitch_limits.h"

#include "app/document_globals.h"
#include "app/message_ids.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "dialogs/field_checks.h"
#include "dialogs/sewing_conditions.h"

namespace sq5 {
namespace {

constexpr int kControl = 408;

}  // namespace

int CommitLargestSewingPitch(void* owner, const std::string& text) {
  FieldReader r(owner);
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  // Both limits are brought from mm to 0.001 mm. Without a model record the upper limit is 0.
  const double largest = model != nullptr ? model->largestPitch * 1000.0 : 0.0;
  int32_t value = 0;
  if (!r.Texts({{kControl, &text, FieldKind::Mm}}) ||
      !r.MmRange(kControl, text, MmMaxSewingPitch, CurrentModelResolution() * 1000.0, largest,
                 &value))
    return r.failedField();
  // With g_PitchNormal at 3000, a typed 2.5 mm (2500) is refused even if the model allows it.
  if (value < g_PitchNormal) {
    r.FailWith(kControl, kMsgPitchOutsideLimits);
    return kControl;
  }
  g_MaxSewPitch = value;
  return 0;
}

bool StepLargestSewingPitch(void* owner, std::string* text, int delta) {
  // The step is passed in mm, the two limits in 0.001 mm. A pitch above the stored maximum is
  // entered by typing, where the model's limit applies.
  return StepPitchText(owner, text, delta, CurrentModelResolution(), g_MinSewPitch,
                       g_MaxSewPitch);
}

bool ModelAllowsClampReverse() {
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  return model != nullptr && model->clampReverseAvailable != 0;
}

void CommitClampReverse(int radioIndex) {
  const uint8_t value = radioIndex == 1 ? 1 : 0;
  // The comparison has to come before the assignment, which would make both values equal.
  if (value != g_ClampReverse) g_PatternModified = 1;
  g_ClampReverse = value;
}

}  // namespace sq5
