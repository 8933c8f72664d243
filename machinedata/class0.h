// Binary machine data, class 0 (machine types 2 and 3): after the header
// line a parameter block, then blocks that each name what they draw (point
// sewing, line, arc, circle, spline, feed), give its geometry as absolute
// points and then its stitches as relative moves; commands sit between
// blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/model_table.h"
#include "machinedata/record_io.h"

struct SavedCommands;

// Size of the parameter block written for a new pattern and of the block
// file shipped beside the program for each class-0 model.
inline constexpr int kParameterBlockSize = 256;
// The smallest block whose bytes 43-44 (the repeated length) exist.
inline constexpr int kParameterBlockMinimum = 45;
inline constexpr int kParameterBlockMaximum = 1024;

// The parameter blocks in one struct; the names below are references into
// it.
struct ParameterBlockState {
  // The block of the last class-0 file read (empty: none).
  std::vector<uint8_t> readParameterBlock;
  // The block a vector file brought (all zero: none).
  uint8_t vectorControlBlock[kParameterBlockSize] = {};
  // The first 256 bytes of the block last read, or of the model's block
  // file last written for a new pattern (zero-filled past a shorter block).
  uint8_t parameterBlockCopy[kParameterBlockSize] = {};
};
extern ParameterBlockState g_ParameterBlockState;
inline std::vector<uint8_t>& g_ReadParameterBlock = g_ParameterBlockState.readParameterBlock;
inline uint8_t (&g_VectorControlBlock)[kParameterBlockSize] = g_ParameterBlockState.vectorControlBlock;
inline uint8_t (&g_ParameterBlockCopy)[kParameterBlockSize] = g_ParameterBlockState.parameterBlockCopy;

// The parameter-block file of a model: "<Series><digits>_prm.bin" in the
// model-master folder (ZLX-3020 -> Zlx3020_prm.bin).
std::string ParameterBlockFileName(const MachineModelRecord& model);
std::string ParameterBlockPath(const MachineModelRecord& model);

// Writes doc as class-0 data for machineType 2 or 3, header line first;
// `prepared` as for WriteMachineDataClass1.
int WriteMachineDataClass0(RecordSink& out, CVRD42KDoc& doc, int machineType,
                           const SavedCommands* prepared = nullptr);
// Reads class-0 data after the header line into doc for g_DataMachineType.
int ReadMachineDataClass0(RecordSource& in, CVRD42KDoc& doc);
int ReadParameterBlock(RecordSource& in, std::vector<uint8_t>* block);
