// The machine-data formats of the file-format registry (app/file_formats.h):
// machine data with a header line (.M3) and ROM images (.HEX, .QJ), and the
// conversions between the pattern document and the machines' data that they
// are made of.
//
// Each function returns 0 on success or the number of the message (in the
// language bundle's message table) that says why the file or the
// conversion was refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/document.h"
#include "app/file_formats.h"

// Adds the machine-data formats to the registry (once; later calls do
// nothing). Programs that read or write machine data by extension call it
// at start.
void RegisterMachineDataFormats();

// A whole file into bytes; false when it cannot be read (the errno value
// in `*error` when asked for).
bool ReadWholeFile(const std::string& path, std::string* bytes, int* error = nullptr);
// The largest machine-data file or ROM image read: anything larger is not
// one of them, so no writer makes one.
inline constexpr size_t kMaxMachineDataSize = size_t{256} << 20;
// Writes bytes beside the target, flushes them to the disk and renames
// them over it (sq5::ReplaceFile), so a failed write leaves the old file as
// it was; a read-only file is not replaced. The errno value of a failure
// in `*error` when asked for.
bool WriteWholeFile(const std::string& path, std::string_view bytes, int* error = nullptr);

// The range checks of the model conformance that refuse a pattern before
// the editor's machine-data output, for the model `modelIndex`, without a
// question or a message box: 0, or kMsgBeyondSewingArea (a sewing
// element's box beyond 0xFFFFF) or kMsgCoordinatesBeyondMachine (beyond the
// coordinate range of the model's machine type), the element named in the
// document's LastFailure.
int CheckOutputRanges(CVRD42KDoc& doc, int modelIndex);
// A write as the tools make it (the converter, the read-back tests): for a
// format the editor writes after the model conformance (FileFormat::
// conformed), CheckOutputRanges for the model of `options` (else the
// document's) first; then the format's writer.
int WriteCheckedFile(const FileFormat& format, const std::string& path, CVRD42KDoc& doc,
                     const FileFormatOptions& options);

// The model-table index of the document's model (series and name), or -1.
int FindDocumentModel(const CVRD42KDoc& doc);
// The model-table index of a model name, or -1.
int FindModelByName(const std::string& name);

// The machine-data formats, also callable directly.
int ReadMachineDataFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int WriteMachineDataFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int ReadRomImageFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int WriteRomImageFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);

// The machine data of doc for a model, in memory: the bytes of a machine-data
// file, or (rom) the pattern data of a ROM image. 0 or a message number
// (76 when the pattern has no sewing element, as the reader would say).
// `addedStitches`: where given, what CountAddedStitches says of doc for the
// model's type (the class-1 writer counts it as it writes).
int ConvertToMachineData(CVRD42KDoc& doc, int modelIndex, bool rom, std::string* bytes,
                         int* addedStitches = nullptr);

// The stitches a machine type's data add to doc's sewing: each step longer
// than the type's stitch records hold is written as several (0: the data
// hold the document's stitch count).
int CountAddedStitches(const CVRD42KDoc& doc, int machineType);
// Message shown once after a write that added stitches: the data were
// written, with the steps over the machine's largest split, and hold the
// number of stitches it names more than the pattern.
// Reads machine-data bytes (with the header line, or rom: pattern data of
// the given type) into doc. 0 or a message number.
int ConvertFromMachineData(const std::string& bytes, bool rom, int romType,
                           const FileFormatOptions& options, CVRD42KDoc& doc);
