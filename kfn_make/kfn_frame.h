// The frame of one run: parameter input over the defaults, validation,
// dispatch of the shape number and the post-pass over the record stream.
#pragma once

#include "kfn_types.h"

extern const int16_t ParameterNumberTable[kPatternCount];
extern const int16_t MemorySwitchNumberTable[20];
extern const int16_t MachineDefaults[kMemoryCount];

// Fills the 68 defaults of shape row `row` (0 to 49).
void FillDefaultPatternRow(int row, int16_t* PatternData);

// Reads Kfn2630_prm.bin from the current folder; false when it cannot be
// opened (the caller then ends with exit code 1).
bool ReadPatternParameterFile(int16_t* PatternData, int16_t* MemoryData);
// Same, from bytes already in memory.
void ParsePatternParameters(const unsigned char* data, std::size_t size,
                            int16_t* PatternData, int16_t* MemoryData);

int16_t CheckPatternParameters(const int16_t* PatternData, const int16_t* MemoryData);
// Values that would make a run loop for ever or index past a table: 0 or 498.
int16_t CheckParameterRanges(const int16_t* PatternData, const int16_t* MemoryData);

void DispatchShape(KfnContext& ctx);
void PostProcessStitches(KfnContext& ctx);
void GenerateButtonhole(KfnContext& ctx);
