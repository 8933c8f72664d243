// Intel-HEX ROM images of the pattern ROMs of machine types 11 (8 KB) and
// 16 (32 KB): a pattern directory of 16-byte entries, then the pattern
// data (class-1 data without a header line), written as 32-byte data
// records with CR LF line ends, filled with 0xFF to the end of the ROM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ROM size, directory size and largest pattern of a ROM type.
struct RomGeometry {
  int romSize;
  int directorySize;
  int largestPattern;
};
RomGeometry RomGeometryOf(int machineType);

// The checksum of one record: the two's complement of the low byte of the
// sum of its bytes.
uint8_t HexRecordChecksum(const uint8_t* bytes, int count);

// Writes a one-pattern image of `data` (class-1 data for machineType 11 or
// 16) with the given pattern number into `hex`. 1, or 0 with code 118 when
// the data do not fit the ROM.
int WriteHexImage(const std::string& data, int machineType, int patternNumber, std::string* hex);
// Reads an image and puts the data of the pattern with the given number
// (0: the first used directory entry) into `data`; sets g_DataMachineType
// and g_HeaderKindByte from its entry. 1, or 0 with 292 for a damaged image
// (bad checksum, bad hex digit, address outside the ROM, no end record),
// 261 for an image without that pattern (or without any) or 141 for a type
// without a model.
int ReadHexImage(const std::string& hex, int patternNumber, std::string* data);

// Reads every record of an image into `memory` (32 KB, 0xFF where no
// record wrote; `written` marks the bytes records gave): 1, or 0 with 292
// for a bad checksum, a bad digit, an address outside 32 KB or no end
// record.
int ParseHexRecords(const std::string& hex, std::vector<uint8_t>* memory,
                    std::vector<bool>* written);
// Writes a whole ROM as an image: the start record, one 32-byte data record
// per 32 bytes of `memory`, the end record.
void WriteHexMemory(const std::vector<uint8_t>& memory, std::string* hex);
// Appends one record with its checksum and CR LF.
void AppendHexRecord(std::string* out, int address, int type, const uint8_t* data, int count);
