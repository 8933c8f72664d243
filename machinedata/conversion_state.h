// The machine-data conversion state: what every converter between the
// pattern document and a machine-data format shares while one conversion
// runs (positions, speeds, pitch, the element under construction, the chain
// being extended), the model a data file is interpreted with, the operations
// that build elements and commands while data are read, and the clean-up
// that runs after a read.
//
// One conversion runs at a time, on one thread: the state is process-wide
// and reset at the start of every read and write.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/model_table.h"

// Message numbers (indexes into the message table) the converters leave in
// g_DataErrorCode or report.
enum MachineDataMessage : int {
  kMdOk = 0,
  kMdNoSewingData = 76,        // geometry section without any element
  kMdCoordinateError = 111,    // repeated shape point
  kMdParameterError = 114,     // command parameter above 31
  kMdCommandError = 117,       // thread trim or stop in the pattern-level chain
  kMdFileTooLarge = 118,       // pattern data larger than the ROM's data area
  kMdCommandOrder = 136,       // command chain order not allowed
  kMdPrologueError = 138,      // prologue not made of function records
  kMdTypeNotSupported = 141,   // no model for the data type
  kMdCommandNotCarried = 143,  // unknown or not carried command code
  kMdFileFormat = 144,         // default failure text of a read
  kMdPitchRange = 158,         // pitch outside the model's range
  kMdCoordinateLimit = 161,    // coordinate beyond what the format holds
  kMdPitchData = 162,          // pitch record for a type without pitch limits
  kMdMemory = 167,             // allocation failed
  kMdNoStitches = 168,         // no sewing element after reading
  kMdSystemIo = 169,           // block file missing or unreadable
  kMdShapeInvalid = 242,       // a rebuilt shape is degenerate
  kMdNoSuchPattern = 261,      // the pattern number is not in the image
  kMdFileFaulty = 292,         // damaged image or file
  kMdDataFault = 525,          // command after the last element
};

// Fields of the conversion record that the binary formats use.
struct ConversionState {
  int feedSpeedApplied = 99999;
  int feedSpeedRead = 99999;
  int sewSpeed = 0;  // stitches per minute; 0 = the model's maximum
  int sewSpeedApplied = 99999;
  int sewSpeedRead = 99999;
  int forceSpeedRecord = 0;
  int pitch = 2400;
  int pitchApplied = 99999;
  int pitchRead = 99999;
  int elementCode = 0;  // record code of the element under construction; 0 none
  int commandDue = 0;
  int chainOpen = 0;
  int pointSkipped = 0;
  int feedSpeedCode = 0;
  int atDataStart = 1;
};

extern ConversionState g_ConversionState;

// The other values the converters share beside the record (the positions
// and the machine type are set again by ResetConversionState): one struct,
// the names below are references into it.
struct ConversionGlobals {
  int headerKindByte = 10;  // kind byte of the last header line read
  int dataMachineType = 0;
  int dataErrorCode = 0;
  IntPoint convPos{};
  IntPoint convPrevPos{};
  IntPoint convStartPos{};
  IntPoint convMax{};
  IntPoint convMin{};
  int forcedDataModel = -1;
  CVRD42KDoc* convDoc = nullptr;
  int updateEditorOnRead = 0;
  const PatternHeader* readManagementTexts = nullptr;
};
extern ConversionGlobals g_ConversionGlobals;

inline int& g_HeaderKindByte = g_ConversionGlobals.headerKindByte;
inline int& g_DataMachineType = g_ConversionGlobals.dataMachineType;
inline int& g_DataErrorCode = g_ConversionGlobals.dataErrorCode;
inline IntPoint& g_ConvPos = g_ConversionGlobals.convPos;
inline IntPoint& g_ConvPrevPos = g_ConversionGlobals.convPrevPos;
inline IntPoint& g_ConvStartPos = g_ConversionGlobals.convStartPos;
inline IntPoint& g_ConvMax = g_ConversionGlobals.convMax;
inline IntPoint& g_ConvMin = g_ConversionGlobals.convMin;

// Sets every field to its reset value, zeroes the positions and stores the
// machine type in g_DataMachineType. Returns the type.
int ResetConversionState(int machineType);

// The conversion state, positions and error code at one moment. The readers
// take one before a sizing pass over their input (which counts the needle
// points each element will receive, so its arrays are allocated once) and
// restore it before the pass that builds the document.
struct ConversionSnapshot {
  ConversionSnapshot();
  void Restore() const;

  ConversionState state;
  int errorCode;
  IntPoint pos, prevPos, startPos;
};

// Reserves room for `more` needle points beyond the element's current ones.
void ReserveNeedlePoints(CSewing& sewing, size_t more);

// Model look-ups by data type -----------------------------------------------

// Model kept for a machine type (-1 when none or the type has no slot).
int DataKindModelIndex(int machineType);
// A model forced for the next conversions (the converter tool's --model);
// -1 to use the model kept for the data type.
inline int& g_ForcedDataModel = g_ConversionGlobals.forcedDataModel;
// Model of g_DataMachineType into modelIndex; code 141 and 0 without one.
int SelectModelForDataType(int* modelIndex);
// True when g_DataMachineType is a binary type whose group has no model.
bool NoModelForDataType();
// Largest sewing speed of the data type's model; 141 and 0 without one.
int GetDataTypeMaxSpeed();
// The record of the model the data are interpreted with (null without one).
const MachineModelRecord* DataTypeModel();

// Building elements during a read -------------------------------------------

// The document being read into; the builders below act on it.
inline CVRD42KDoc*& g_ConvDoc = g_ConversionGlobals.convDoc;

void NewDocumentForImport(CVRD42KDoc& doc);
// A new sewing element (and shape) at the end of the lists; null with 167.
CSewing* NewSewingForImport(int withShape, CShape** shape);
void StartSewingAtCurrentPoint(CShape* shape, CSewing* sewing, int withShape);
int AddConvertedPoint(CShape* shape, CSewing* sewing, int toShape, int keepRepeats);
// Command at the pattern level (or after prev); null with 167.
CMachine* AppendMachineCommand(CMachine* prev, int kind);
// The same as a machine-data reader takes it: its marker placed and its
// parameter set; null with 167.
CMachine* AppendReadDocCommand(CMachine* prev, int kind, int parameter);
// Command on element's last needle point (or after prev); null with 167.
CMachine* AttachMachineCommand(CSewing* element, CMachine* prev, int kind);
void PlaceCommandMarker(CMachine* command);
void PlaceElementCommandMarker(CMachine* command);
void LayoutCommandMarkers(CVRD42KDoc& doc);

// After a read ----------------------------------------------------------------

int NormaliseReadShapes(CVRD42KDoc& doc, int rebuildCodes);
int FixLeadingCommandKind(CVRD42KDoc& doc, int startsWithOrigin);
int RemoveTrimAndStopFromDocChain(CVRD42KDoc& doc, int failOnFind);
int MergeEmptyFeeds(CVRD42KDoc& doc, int* stitchCount);
int AlignShapesToStitches(CVRD42KDoc& doc);
void ComputeDataExtent(const CVRD42KDoc& doc);
int CheckDataExtentRange();
// Widens the extent by every shape; 242 for a degenerate shape.
int WidenExtentByShapes(CVRD42KDoc& doc);
// Set by the input commands while a read fills the edit document; clear
// (the converter tool, sub-pattern reads, tests) a read records its source
// only in the document it fills.
inline int& g_UpdateEditorOnRead = g_ConversionGlobals.updateEditorOnRead;
// The management texts of the header line in front of the data being read
// (null for data without one); RecordDocumentSource puts them into the
// document before the editor takes its settings over.
inline const PatternHeader*& g_ReadManagementTexts = g_ConversionGlobals.readManagementTexts;
// Clears the modified and new-pattern flags of the edited pattern.
void ClearModifiedFlags();
// The medium a data file lies on, from the device text and its path:
// 3 ROM writer, 2 floppy drive, 4 media drive, 1 any other place.
int DataFileMedium(const char* deviceText, const char* path);
// Records the data just read as the document's source: model, machine type,
// resolution, extent, stitch count and origin into the document's header.
// When the read fills the edit document (g_UpdateEditorOnRead) the editor
// then starts afresh on it: without keepSettings the tools are released,
// the editor state reset and the header's settings taken over, with the
// data's model (file formats 10, 11, 16) or the target model, keeping the
// current file's device, path, pattern number and format; in every case
// the medium is derived, the modified flags cleared, the stitch count and
// the current element set (without keepSettings), the dialog bars refilled
// and the view extents updated. Otherwise only the modified flags are
// cleared. Returns 1. The window title is the caller's (the frame's).
int RecordDocumentSource(CVRD42KDoc& doc, int keepSettings, int stitchCount);
// A read that left no sewing element: code 168, the extent +-1305 units,
// the source recorded, the drawing extents recomputed, the source recorded
// again with them and the data menus greyed. Returns 0 (the read failed).
int RecordEmptyDocumentSource(CVRD42KDoc& doc);

// Absolute needle points of a sewing element whose first step starts at
// `from`; the last point is the element's end.
std::vector<IntPoint> AbsoluteNeedlePoints(const CSewing& sewing, IntPoint from);
// The same into `out` (its memory kept for the next element).
void AbsoluteNeedlePoints(const CSewing& sewing, IntPoint from, std::vector<IntPoint>* out);
// Absolute points of a shape.
std::vector<IntPoint> AbsoluteShapePoints(const CShape& shape);
// Deletes a command and takes it out of the document's command list.
void DeleteCommand(CVRD42KDoc& doc, CMachine* command);
// Takes the pattern-level chain (but its head when `keepHead`) out of the
// document, its commands appended to `taken` as (kind, parameter) in their
// order; returns the head it kept, or null.
CMachine* TakeDocChain(CVRD42KDoc& doc, bool keepHead, std::vector<std::pair<int, int>>* taken);
