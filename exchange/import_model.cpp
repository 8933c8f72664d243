#include "exchange/import_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/model_table.h"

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
  h.maxSewPitch = h.maxFeedPitch = static_cast<int32_t>(m->largestPitch * 1000.0 + 1e-6);
  h.maxSewSpeed = m->maxSewSpeed;
  return true;
}

}  // namespace sq5
