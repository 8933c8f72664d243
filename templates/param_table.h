// Parameter tables of the template models: the in-memory form of the
// control files ("Kfn2630_ctl.bin", "Yvk514_ctl.bin") and of template files
// (".TP"), their reading and writing by sections, the parameter file handed
// to a generator, the header check and the merge of a template into its
// model's control layout. All file values are little-endian int16.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ParamDef {
  int16_t MinData = 0;
  int16_t MaxData = 0;
  int16_t Bairitu = 1;  // displayed value = stored value / Bairitu
  int16_t Keta = 0;
  int16_t Unit = 1;     // stored values are multiples of it
  int16_t Mode = 0;
};

struct ParamFlag {
  int16_t override = 0;
  uint8_t mode = 0;  // 0 not sent, 1 row value sent, 2 override sent
};

struct ParamRecord {
  int16_t number = 0;
  int16_t value = 0;
};

// Section bits (allocation, release, reading and writing).
enum ParamSection : int {
  kSecCounts = 1,
  kSecHeader = 2,
  kSecNumbers = 4,
  kSecDefs = 8,
  kSecValues = 0x10,
  kSecFlags = 0x20,
};

inline constexpr int kHeaderSize = 100;
inline constexpr int kHeaderSavedWithPattern = 49;  // byte; bit 0
inline constexpr int kHeaderShapeNumber = 50;       // int16
inline constexpr int kHeaderUnderSewing = 52;       // int16

struct ParamTable {
  std::array<uint8_t, kHeaderSize> header{};
  int16_t S = 0, M = 0, P = 0;
  std::vector<int16_t> sewNumbers, machineNumbers;
  std::vector<ParamDef> sewDefs, machineDefs;
  std::vector<std::vector<int16_t>> rows;
  std::vector<int16_t> machineValues;
  std::vector<ParamFlag> sewFlags, machineFlags;
  // Records written before every other record of a parameter file.
  int fixedSewCount = 0;
  std::array<ParamRecord, 2> fixedSew{};
  int fixedMachineCount = 0;
  std::array<ParamRecord, 3> fixedMachine{};
  // Sections whose arrays are allocated (kSecNumbers .. kSecFlags).
  int allocated = 0;

  bool Has(int section) const { return (allocated & section) != 0; }
  int16_t ShapeNumber() const;
  void SetShapeNumber(int16_t n);
};

// The memory image of a parameter file.
struct ParameterRecords {
  int16_t areaWord[2] = {300, 300};
  std::vector<ParamRecord> pattern, machine;
};

void InitParamTable(ParamTable& t);
// 1, or -1 when out of memory.
int AllocParamTable(int mask, ParamTable& t);
void FreeParamTable(int mask, ParamTable& t);

// 1 ok, -4 cannot open, -2 empty, short, bad counts or failed skip,
// -10 stream error, -1 out of memory.
int ReadParamTableFile(const std::string& path, int mask, ParamTable& t);
// The same, reading only value row `row` into the table's single row.
int ReadParamTableFileRow(const std::string& path, int mask, int row, ParamTable& t);
// 1 ok, -5 cannot create, -13 write error.
int WriteParamTableFile(const std::string& path, int mask, const ParamTable& t);
// 1 ok, -7 cannot create, -14 write error.
int WriteParameterFileData(const std::string& path, const ParameterRecords& r);
// errno of the last failure of the functions above (0 after success).
int GetLastFileErrno();

// 1 series differs, 2 model name differs, 4 saved-with-pattern mark, 0.
int CheckTemplateHeader(const ParamTable& t, const char* series, const char* model);
// 0 identical, 1 only added or reordered, 2 dropped or shorter, 3 a scale
// changed.
int CompareParamLists(int nOld, int nNew, const int16_t* oldNumbers, const int16_t* newNumbers,
                      const ParamDef* oldDefs, const ParamDef* newDefs, std::vector<int>& map);
void RemapParamValues(int nNew, const std::vector<int>& map, const ParamDef* oldDefs,
                      const ParamDef* newDefs, const int16_t* oldValues, const int16_t* defaults,
                      int16_t* newValues);
// 0..4, or -1 out of memory.
int MergeTemplateWithControl(ParamTable& tp, const ParamTable& control, int controlRow,
                             int defsMode);
