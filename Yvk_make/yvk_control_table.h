// The built-in control table of the button-sewing model: parameter
// definitions, presets and machine values; its export as the control file and
// the CSV dump of a control or template file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Definition of one parameter, six int16 values in file order.
struct ParamDef {
    std::int16_t MinData;
    std::int16_t MaxData;
    std::int16_t Bairitu;
    std::int16_t Keta;
    std::int16_t Unit;
    std::int16_t Mode;
};

// A control or template file in memory.
struct ParamTable {
    std::uint8_t header[100] = {};        // model header of a template file
    std::int16_t S = 0;                   // sewing parameters
    std::int16_t M = 0;                   // machine parameters
    std::int16_t P = 0;                   // pattern rows
    std::vector<std::int16_t> sewingNumbers;
    std::vector<std::int16_t> machineNumbers;
    std::vector<ParamDef> sewingDefinitions;
    std::vector<ParamDef> machineDefinitions;
    std::vector<std::int16_t> rows;       // P rows of S raw values
    std::vector<std::int16_t> machineValues;
};

// Section bits of ReadControlFile.
constexpr int kSectionCounts = 0x01;
constexpr int kSectionHeader = 0x02;
constexpr int kSectionNumbers = 0x04;
constexpr int kSectionDefinitions = 0x08;
constexpr int kSectionValues = 0x10;

constexpr int kYvkSewingCount = 28;
constexpr int kYvkMachineCount = 7;
constexpr int kYvkPresetCount = 26;

// Definitions by parameter number (sewing 1 to 28, machine 1 to 7).
const ParamDef& YvkSewingDefinition(int number);
const ParamDef& YvkMachineDefinition(int number);
// Raw value of sewing parameter number (1 to 28) in preset row (0 to 25).
std::int16_t YvkPresetValue(int row, int number);
// Built-in value of machine parameter number (1 to 7).
std::int16_t YvkBuiltInMachineValue(int number);

// Writes "Yvk514_ctl.bin"; 1, or -100 when it cannot be created or written.
int ExportControlTable();
// 1, -4 cannot open, -2 too short, -10 stream error, -1 no memory.
int ReadControlFile(const std::string& name, int sectionMask, ParamTable& table);
// 1, the code of ReadControlFile, or -999 when the CSV cannot be written.
int DumpControlFileCsv(const std::string& name, bool templateFile, const std::string& outputName);
