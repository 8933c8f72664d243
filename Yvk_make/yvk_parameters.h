// The parameter set of one generation run and the reading of the parameter
// file "Yvk514_prm.bin" into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sewing parameters 3 to 28 by number. Numbers held as int16 keep the raw
// value in intValue; lengths are held in realValue as raw / Bairitu (mm).
struct YvkParameters {
    std::int16_t intValue[29] = {};
    double realValue[29] = {};

    std::int16_t I(int number) const { return intValue[number]; }
    double R(int number) const { return realValue[number]; }
};

// Machine parameters 1 to 7 (index 0 to 6), raw.
struct YvkMachineValues {
    std::int16_t value[7] = {};

    std::int16_t M(int number) const { return value[number - 1]; }
};

struct ParameterRecord {
    std::int16_t number;
    std::int16_t value;
};

// The parameter file in memory.
struct ParameterRecordList {
    std::int16_t headerWord0 = 0;
    std::int16_t headerWord1 = 0;
    std::int16_t sewingCount = 0;
    std::int16_t machineCount = 0;
    std::vector<ParameterRecord> sewing;
    std::vector<ParameterRecord> machine;
};

// True for the sewing parameters held as millimetres.
bool YvkParameterIsReal(int number);
// Sets sewing parameter number (3 to 28) from its raw value.
void SetYvkParameter(YvkParameters& parameters, int number, std::int16_t raw);

// 1, -6 cannot open, -2 too short, -11 stream error, -1 no memory.
int ReadYvkParameterFile(const std::string& name, ParameterRecordList& list);
// 1, or 0 when no preset has the number or the preset is disabled.
int ApplyPreset(std::int16_t presetNumber, YvkParameters& parameters, YvkMachineValues& machine);
void ApplyParameterRecords(const ParameterRecordList& list, YvkParameters& parameters,
                           YvkMachineValues& machine);
// Reads "Yvk514_prm.bin" over the preset its parameter 1 names: 1, or the
// negative code of the first failure (-3 when there is no usable preset).
int LoadYvkParameters(YvkParameters& parameters, YvkMachineValues& machine);
