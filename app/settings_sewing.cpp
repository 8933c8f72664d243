// Applying a machine model: the model's values and the sewing conditions
// of the settings file, fitted to the model.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/pitch_clamp.h"
#include "app/range_checks.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "platform/profile_file.h"

namespace {

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. The tests come first because
// converting a NaN or an out-of-range double to int is undefined behaviour.
int TruncateMicrons(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// The source may fill its whole field without a terminator, so its length is searched for only
// within `sourceSize`. A longer text is cut to N - 1 bytes, and the target always ends in a
// terminator.
template <size_t N>
void CopyText(char (&target)[N], const char* source, size_t sourceSize) {
  size_t n = strnlen(source, sourceSize);
  if (n > N - 1) n = N - 1;
  std::memcpy(target, source, n);
  target[n] = '\0';
}

// These are indexes into the value array and into the rows of `conditions`; both must keep the
// same order. kCount stays last because it sizes the arrays.
enum { kSew, kGap, kJig, kJigWidth, kSaten, kTatami, kTid, kTidWidth, kCorner, kSuijig, kCount };

// The sewing conditions of the settings file ([NUI_DLG], when they are
// kept there), else their built-in values, as they stand.
void ReadSewingConditions(int (&value)[kCount]) {
  const struct { const char* key; int builtIn; } conditions[kCount] = {
      {"SEWPIT", 2000},  {"GAPPIT", 2400},   {"JIGPIT", 2000},
      {"JIGWIDTH", 10000}, {"SATENPIT", 500}, {"TATAMIPIT", 500},
      {"TIDPIT", 2000},  {"TIDWIDTH", 10000}, {"CORNERC", 5000},
      {"SUIJIGPIT", 500}};
  const sq5::ProfileDocument profile =
      sq5::ProfileFile(GetProfileName()).Load();
  // Only SHOZON 1 takes the conditions from the file. A missing key reads as 2 and so selects the
  // built-in values for all of them.
  const bool fromFile = profile.GetInt("NUI_DLG", "SHOZON", 2) == 1;
  for (int i = 0; i < kCount; ++i) {
    value[i] = fromFile ? profile.GetInt("NUI_DLG", conditions[i].key,
                                         conditions[i].builtIn)
                        : conditions[i].builtIn;
  }
}

// A condition fitted to the model: a multiple of its resolution `res` up
// to `maximum` (0.001 mm).
int32_t FitCondition(int value, double res, double maximum) {
  int fitted = 0;
  // The value passes through a float, which holds whole numbers exactly up to 16777216.
  ClampToPitchMultiple(static_cast<float>(value), res, maximum, &fitted);
  return fitted;
}

}  // namespace

// Works out the value LoadSewingConditionSettings would put in g_PitchNormal, but leaves the
// globals alone. An unknown model gives 0.
int SewingConditionPitch(int modelIndex) {
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) return 0;
  int value[kCount];
  ReadSewingConditions(value);
  return FitCondition(value[kSew], static_cast<double>(model->resolution) * kMmToMicron,
                      static_cast<double>(model->largestPitch) * kMmToMicron);
}

// An unknown model returns before the first store, so the globals of the previous model stay
// complete.
void LoadSewingConditionSettings(int modelIndex, uint8_t clampReverse) {
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) return;  // no such model: nothing can be applied

  int value[kCount];
  ReadSewingConditions(value);

  CopyText(g_SeriesName, model->seriesName, sizeof model->seriesName);
  CopyText(g_ModelName, model->modelName, sizeof model->modelName);
  g_MachineType = model->machineType;
  const double res = static_cast<double>(model->resolution) * kMmToMicron;
  const double max = static_cast<double>(model->largestPitch) * kMmToMicron;
  // The global keeps whole units only, while `res` keeps its fraction for the fitting below.
  g_Resolution = TruncateMicrons(res);

  const auto fit = [&](int index, double maximum, int32_t& target) {
    target = FitCondition(value[index], res, maximum);
  };
  fit(kSew, max, g_PitchNormal);
  fit(kGap, max, g_PitchFeed);
  // The zigzag pitch and both staggered values may reach twice the largest pitch: with a `max` of
  // 12000 their limit is 24000.
  fit(kJig, 2 * max, g_PitchZigzag);
  fit(kJigWidth, max, g_WidthZigzag);
  fit(kSaten, max, g_PitchSatin);
  fit(kTatami, max, g_PitchTatami);
  fit(kTid, 2 * max, g_PitchStaggered);
  fit(kTidWidth, 2 * max, g_WidthStaggered);
  fit(kSuijig, max, g_PitchHorizontalZigzag);
  // The corner radius is the one condition that is not fitted to the resolution or a maximum; it
  // is stored as read.
  g_CornerRadius = value[kCorner];

  for (int i = 0; i < 4; ++i) g_EditArea[i] = model->editArea[i];
  g_SewingAreaX = model->sewingAreaWidth;
  g_SewingAreaY = model->sewingAreaHeight;
  // The view size is the sewing area counted in whole resolution steps: 1050 over 100 gives 10. A
  // resolution truncated to 0 would divide by zero, so it gives a size of 0.
  g_ViewWidth = g_Resolution > 0 ? g_SewingAreaX / g_Resolution : 0;
  g_ViewHeight = g_Resolution > 0 ? g_SewingAreaY / g_Resolution : 0;
  g_ClampReverse = clampReverse;
  g_ModelIndex = g_OriginalModelIndex = modelIndex;

  g_MinSewPitch = g_MinFeedPitch = TruncateMicrons(res);
  g_MaxSewPitch = g_MaxFeedPitch = TruncateMicrons(max);
  g_MaxSewSpeed = model->maxSewSpeed;
  g_FeedSpeedDefault = 50;
  g_PatternSettings.offsetDistance = TruncateMicrons(res);
  g_PatternSettings.offsetValue2 = TruncateMicrons(res);
  // The product is formed in 64 bits and then limited: a resolution of 300000000 would give
  // 3000000000, which does not fit an int.
  g_GridPitch = static_cast<int32_t>(
      std::min<int64_t>(10LL * g_Resolution, INT_MAX));
  g_ActiveTensionBase = model->activeTensionDefault;
  g_ActiveTension2Base = 0;
  g_PresserHeightBase = 0;
}
