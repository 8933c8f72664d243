#include "exchange/import_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/model_table.h"
#include "app/range_checks.h"

namespace sq5 {

bool ApplyModelToHeader(int modelIndex, PatternHeader& h) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  if (m == nullptr) return false;
  std::snprintf(h.seriesName, sizeof h.seriesName, "%.10s", m->seriesName);
  std::snprintf(h.modelName, sizeof h.modelName, "%s", m->modelName);
  h.machineType = m->machineType;
  h.resolution = std::max(1, static_cast<int>(std::lround(m->resolution * 1000.0)));
  h.sewingAreaX = m->sewingAreaWidth;
  h.sewingAreaY = m->sewingAreaHeight;
  h.minSewPitch = h.minFeedPitch = h.resolution;
  // The table holds millimetres in single precision (12.7 is 12.6999998):
  // converted as the settings convert them, so 12.7 mm is 12700.
  h.maxSewPitch = h.maxFeedPitch = static_cast<int32_t>(m->largestPitch * kMmToMicron);
  h.maxSewSpeed = m->maxSewSpeed;
  return true;
}

}  // namespace sq5
