// A model table held in memory for the machine-data fuzz targets and
// benchmark: one model of each machine type the binary formats know, set as
// the model kept for that type.
#pragma once

#include <cstdio>

#include "app/master_table_reader.h"
#include "app/model_table.h"
#include "machinedata/conversion_state.h"

inline void InstallFuzzModels() {
  static bool done = false;
  if (done) return;
  done = true;
  struct Entry {
    const char* series;
    int type;
  };
  static const Entry kEntries[] = {{"UXM", 10}, {"UXM", 11}, {"UXM", 12}, {"UXM", 14},
                                   {"UXM", 15}, {"QJ", 16},  {"ZLX", 2},  {"ZLX", 3}};
  static MachineModelRecord models[8] = {};
  for (int i = 0; i < 8; ++i) {
    MachineModelRecord& m = models[i];
    std::snprintf(m.seriesName, sizeof m.seriesName, "%s", kEntries[i].series);
    std::snprintf(m.modelName, sizeof m.modelName, "%s-%d", kEntries[i].series, kEntries[i].type);
    m.machineType = kEntries[i].type;
    m.editArea[0] = -100000;
    m.editArea[1] = 60000;
    m.editArea[2] = 100000;
    m.editArea[3] = -60000;
    m.largestPitch = 12.7f;
    m.resolution = 0.1f;
    m.maxSewSpeed = 2700;
    const int group = sq5::ModelGroupIndex(kEntries[i].series, kEntries[i].type);
    if (group >= 0) g_SeriesDefaultModel[group] = i;
  }
  g_ModelTable = models;
  g_ModelCount = 8;
  g_DataKindModelSingle = 0;
  for (int i = 0; i < 6; ++i) g_DataKindModel[i] = i;
  g_DataKindModel[6] = 6;
  g_DataKindModel[7] = 7;
  g_DataKindModel[8] = 4;
  RegisterElementClasses();
}
