// The machine-model master table: one record per valid line of SQMST.MTS,
// grouped by series and machine type. The table is read once at start-up
// and is read-only afterwards.
#pragma once

#include <cstdint>

struct MachineModelRecord {
  char seriesName[12];          // series of the model
  int32_t machineType;          // selects the machine-data format
  char modelName[24];           // at most 20 characters
  int32_t editArea[4];          // upper-left X, Y, lower-right X, Y; 0.001 mm
  int32_t sewingAreaWidth;      // lower-right X - upper-left X, 0.001 mm
  int32_t sewingAreaHeight;     // upper-left Y - lower-right Y, 0.001 mm
  float largestPitch;           // largest stitch pitch, mm
  float resolution;             // mm per data unit
  int32_t maxSewSpeed;          // stitches per minute
  char foldInfoFile[516];       // full path or empty
  int32_t foldInfoNumber;       // 0 to 255
  int32_t vector2Output;        // not 0: takes the vector-2 data kind
  int32_t pitchDivisionMode;    // 1 or 2
  int32_t pitchDivisionCount;
  char kindName[12];            // at most 10 characters
  int32_t modelCode;            // 0 ordinary; 101, 201, 301, 401
  int32_t vectorOutput;         // not 0: takes the vector data kind
  int32_t standardVectorOutput;     // sewing-standard vector data
  int32_t standardParameterOutput;  // sewing-standard parameter data
  int32_t activeTensionDefault;     // default active-tension reference
  int32_t activeTensionMin;
  int32_t activeTensionMax;
  int32_t samePointAllowed;         // 0: consecutive drops on one point refused
  int32_t trimAfterFeedAllowed;     // 0: thread trim right after a feed refused
  int32_t trimBeforeFeedCheck;      // 1 ask before output, 2 no check
  int32_t clampReverseAvailable;    // 0: clamp reverse switched off
};

// Number of (series, machine type) groups.
inline constexpr int kModelGroupCount = 22;
// Entries of the data-kind model array.
inline constexpr int kDataKindModelCount = 9;

// The table and its indexes: one struct, the names below are references
// into it. sq5::ResetModelTable() frees a table the reader owns and puts a
// fresh struct back.
struct ModelTableState {
  MachineModelRecord* table = nullptr;
  int count = 0;
  int index = 0;
  // Table index of each group's default model, in grouped order; -1 for none.
  int seriesDefaultModel[kModelGroupCount] = {
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Default model per machine-data format: one single slot and nine entries.
  int dataKindModelSingle = -1;
  int dataKindModel[kDataKindModelCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};
extern ModelTableState g_ModelTableState;

inline MachineModelRecord*& g_ModelTable = g_ModelTableState.table;
inline int& g_ModelCount = g_ModelTableState.count;
inline int& g_ModelIndex = g_ModelTableState.index;
inline int (&g_SeriesDefaultModel)[kModelGroupCount] = g_ModelTableState.seriesDefaultModel;
inline int& g_DataKindModelSingle = g_ModelTableState.dataKindModelSingle;
inline int (&g_DataKindModel)[kDataKindModelCount] = g_ModelTableState.dataKindModel;

// The record of a model index, or null when the index is outside the table.
const MachineModelRecord* GetModelRecord(int modelIndex);
