// The file-format registry: one read function and one write function per
// format, found by the file's extension. The open and save commands, the
// machine-data commands and the converter tool all go through it, so every
// format has exactly one reader and one writer.
//
// Each function returns 0 on success or the number of the message (in the
// language bundle's message table) that says why the file or the
// conversion was refused.
#pragma once

#include <string>
#include <vector>

#include "app/document.h"

struct FileFormatOptions {
  // Machine model (index into the model table) the data are written or read
  // for; -1: the document's model when writing, the model kept for the
  // data's machine type when reading.
  int modelIndex = -1;
  // Pattern number inside a ROM image; 0: the first pattern when reading,
  // pattern 1 when writing.
  int slot = 0;
  // Feed pitch (0.001 mm) given to the feeds a machine-data reader builds;
  // 0: the largest pitch of the data's model.
  int feedPitch = 0;
};

using FileReadFunction = int (*)(const std::string& path, CVRD42KDoc& doc,
                                 const FileFormatOptions& options);
using FileWriteFunction = int (*)(const std::string& path, CVRD42KDoc& doc,
                                  const FileFormatOptions& options);

struct FileFormat {
  const char* name;        // short name, for lists and messages
  const char* extensions;  // upper case with the dot, separated by blanks
  FileReadFunction read;   // null: the format is not read
  FileWriteFunction write;  // null: the format is not written
};

// Every registered format, the built-in ones first.
const std::vector<FileFormat>& FileFormats();
// Adds a format; a later registration of an extension wins over an earlier
// one.
void RegisterFileFormat(const FileFormat& format);
// The format of a path by its extension (case-insensitive), or null.
const FileFormat* FindFileFormat(const std::string& path);

// A whole file into bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);
// Writes bytes beside the target and renames them over it, so a failed
// write leaves the old file as it was.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The model-table index of the document's model (series and name), or -1.
int FindDocumentModel(const CVRD42KDoc& doc);
// The model-table index of a model name, or -1.
int FindModelByName(const std::string& name);

// The built-in formats, also callable directly.
int ReadPatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int WritePatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int ReadMachineDataFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int WriteMachineDataFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int ReadRomImageFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int WriteRomImageFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);

// The machine data of doc for a model, in memory: the bytes of a machine-data
// file, or (rom) the pattern data of a ROM image. 0 or a message number.
int ConvertToMachineData(CVRD42KDoc& doc, int modelIndex, bool rom, std::string* bytes);
// Reads machine-data bytes (with the header line, or rom: pattern data of
// the given type) into doc. 0 or a message number.
int ConvertFromMachineData(const std::string& bytes, bool rom, int romType,
                           const FileFormatOptions& options, CVRD42KDoc& doc);
