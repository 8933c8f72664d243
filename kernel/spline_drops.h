// Needle drops along splines.
#pragma once

#include "kernel/kernel_types.h"

// Splines (kinds 5 and 6), run by run. Option 0 is the editing tools' form,
// option 1 always uses the truncating stepper.
KernelResult GenerateSplineNeedleDrops(const double* pitch, int count, const IntPoint* points,
                                       int capacity, int* outCount, IntPoint* out, int* codes,
                                       int divisionMode, int divisionCount);
KernelResult GenerateSplineNeedleDropsEx(const double* pitch, int count,
                                         const IntPoint* points, int capacity, int* outCount,
                                         IntPoint* out, int* codes, int divisionMode,
                                         int divisionCount, int option);
