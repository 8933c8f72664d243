// The result file "Yvk514_outdt.bin" of a generation run.
#pragma once

#include "yvk_parameters.h"
#include "yvk_stitch_list.h"

#include <cstdint>
#include <vector>

// Status word for the result code of a run.
std::int16_t YvkResultStatus(int result);

// Writes the file from the run's result code (the parameter step's code or
// the point count) and the list; 1, or -101 when it cannot be written.
int WriteYvkResultFile(int result, const std::vector<StitchPoint>& list,
                       const YvkParameters& parameters, const YvkMachineValues& machine);
