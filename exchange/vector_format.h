// The vector files ".VDT" (format code 1) and ".VD2" (format code 2): a
// pattern as shapes with their sewing attributes and its exact needle moves,
// in units of 0.025 mm. Both share one layout of six parts (header, name,
// model, folding information, shape records, needle records), all numbers
// little-endian; see exchange/README.md for the field tables.
//
// The reader and the writer work on a document and its header (model,
// resolution, origin, comment, reference values) and on byte buffers, so a
// truncated or hostile file can never be read past its end and nothing is
// written before the whole file is built.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/document.h"

namespace sq5 {

inline constexpr int kVectorVdt = 1;
inline constexpr int kVectorVd2 = 2;

// The extent the reader takes: every needle point and shape point within
// this many units of the model the file names, on each axis
// (kVecExtentLimit beyond it).
inline constexpr int32_t kVecLargestExtent = 0xFFFFF;

// Message numbers (indexes into the message table) of the vector files.
enum VectorMessage : int {
  kVecTempFile = 115,          // a temporary file cannot be created
  kVecExtentLimit = 161,       // a coordinate exceeds the system's limit
  kVecNoSewing = 168,          // no sewing data
  kVecSystemIo = 169,          // system I/O error
  kVecShapeInvalid = 242,      // the shape is invalid
  kVecDataFault = 292,         // the data of the file is abnormal
  kVecFoldingFile = 440,       // the folding-information file cannot be read
  kVecNotVector = 441,         // not in the vector format
  kVecHeaderRead = 443,        // reading the header part failed
  kVecModelRead = 444,         // reading the model information part failed
  kVecFoldingRead = 445,       // reading the machine-control information part failed
  kVecRecordRead = 446,        // reading the sewing-control information part failed
  kVecModelUnknown = 447,      // the model is not in the model table
  kVecShapePart = 448,         // the shape information part is invalid
  kVecNeedlePart = 449,        // the needle-drop information part is invalid
  kVecMismatch = 452,          // shape and needle-drop information do not match
  kVecGroupFlag = 453,         // the group flag is invalid
  kVecElementKind = 454,       // the element kind is invalid
  kVecNeedleAttribute = 455,   // the needle-drop attribute is invalid
  kVecTooManyPoints = 457,     // the number of shape points exceeds the maximum
  kVecShapePoints = 458,       // the shape's points are invalid
  kVecCommandKind = 459,       // the control-command kind is invalid
  kVecVersion = 460,           // the version is not supported
  kVecNotVector2 = 545,        // not in the vector 2 format
};

// The two warnings of the speed records are texts of the confirmation
// table (kConfirmFeedSpeedInSewing, kConfirmSewingSpeedInFeed), shown as
// plain messages that ask nothing: a reader's notice carries the text.

// The folding-information block last read from a vector file (all zero
// when none was read); the writer carries it into the next file when the
// model has folding information.
struct FoldingBlock {
  std::array<uint8_t, 8> head{};  // the part's head as the file held it
  std::array<uint8_t, 256> bytes{};
  bool Empty() const;
};
extern FoldingBlock g_LoadedFoldingBlock;

// What an import hands back besides the document.
struct VectorImportInfo {
  int versionLevel = 4;
  int activeTension = 0;      // header byte 6
  int activeTension2 = 0;     // header byte 47
  int presserHeight = 0;      // header byte 46 (0 for version 1.1)
  int warningLevel = 0;       // 0 none, 1 corrected, 2 version, 3/4 speed records
  bool mismatch = false;      // an element became point sewing (message 452)
  std::vector<int> messages;  // messages to show, in order, after a success
  // Confirmation-table texts to show after them (the speed warnings).
  std::vector<int> confirmations;
};

// The bytes of a vector file of doc (format code 1 or 2), written for a
// model of the model table (-1: the document's own model): its name goes
// into the model part. 0, or the number of the message that refuses the
// export (447 when the model is not in the table, as the reader would
// refuse the file).
int EncodeVector(CVRD42KDoc& doc, int formatCode, std::string* bytes, int modelIndex = -1);
// Reads a vector file into doc (emptied first). 0, or the number of the
// message that ends the import; info is filled either way.
int DecodeVector(const std::string& bytes, int formatCode, CVRD42KDoc& doc,
                 VectorImportInfo* info);

// File forms: the whole file written beside the target and renamed over it
// (a failure leaves the old file), and read whole.
int ExportVector(const std::string& path, CVRD42KDoc& doc, int formatCode, int modelIndex = -1);

// The model-table index the text of a model part names ("UXM-2516", or
// the series and a model name without it): what the reader takes. -1 when
// the table has no such model, -2 when a name is longer than the part
// allows.
int FindVectorModel(const std::string& text);
// The text of the model part for a model of the table.
std::string VectorModelText(int modelIndex);
int ImportVector(const std::string& path, CVRD42KDoc& doc, int formatCode,
                 VectorImportInfo* info);

// Machine-command code of the needle part for a command kind (0 for a
// kind the files do not carry), and the command kind of a code at a version
// level (0: skipped; -1: no kind).
int VectorCommandCode(int kind);

// Conversion between data units (resolution in 0.001 mm) and 0.025 mm:
// truncated toward zero both ways.
int64_t ToVectorUnits(int64_t value, int resolution);
int64_t FromVectorUnits(int64_t value, int resolution);

}  // namespace sq5

// Registers the VDT and VD2 readers and writers with the file-format
// registry (idempotent).
void RegisterVectorFormats();
