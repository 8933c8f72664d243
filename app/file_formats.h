// The file-format registry: one read function and one write function per
// format, found by the file's extension. The editor's open and save
// commands, the document session, the machine-data commands and the
// converter tool all go through it, so every format has exactly one reader
// and one writer. The editor's own pattern document is registered here;
// each subsystem that brings formats registers them with
// RegisterFileFormat (machine data: RegisterMachineDataFormats in
// machinedata/file_formats.h).
//
// Each function returns 0 on success or the number of the message (in the
// language bundle's message table) that says why the file or the
// conversion was refused, or kFileCancelled when the user cancelled a
// question of the writer (nothing written, nothing more to show).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/providers.h"

class CVRD42KDoc;

// A message that a successful read still has to show: its number and its
// text when the reader filled in a detail (empty: the message as it
// stands).
struct FileNotice {
  int message = 0;
  std::string text;
};

inline constexpr int kFileCancelled = -1;

// What a reader found in the file beyond the document, for the model check
// after the read: the vector file's version level (0: not a vector file),
// the active-tension reference the file gives (-1: it gives none, as
// drawings, plots and machine data do; the model's default then applies)
// and its second active-tension value.
struct FileReadFacts {
  int vectorVersion = 0;
  int activeTension = -1;
  int activeTension2 = 0;
  bool hasActiveTension2 = false;
};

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
  // Where a reader puts the numbers of the messages that a successful read
  // still has to show (data corrected, version not supported, ...), and a
  // writer those of a successful write (stitches added), in order; null:
  // nobody shows them.
  std::vector<FileNotice>* notices = nullptr;
  // The kind of sewing-standard-format data written: 410 vector data, 421
  // to 424 the parameter data of a model code; 0: by the model's code.
  int standardFormat = 0;
  // Where a reader puts what it found beyond the document; null: nobody
  // asks.
  FileReadFacts* facts = nullptr;
  // A check of the document read before it replaces the edited one: 0
  // takes it, else the message that refuses it (the edited one stays).
  int (*accept)(const CVRD42KDoc& doc) = nullptr;
};

using FileReadFunction = int (*)(const std::string& path, CVRD42KDoc& doc,
                                 const FileFormatOptions& options);
using FileWriteFunction = int (*)(const std::string& path, CVRD42KDoc& doc,
                                  const FileFormatOptions& options);
// The quick look at a file of the format before it is read for the
// machine-data paths: 0 with the kind index (for the sewing standard
// format: 0 vector data, 1 to 4 the parameter data of the models with code
// 101 to 401) and the active-tension reference (-1 none), or the number of
// the message that says why the file is not of the format.
using FileScanFunction = int (*)(const std::string& path, int* kindIndex, int* reference);

struct FileFormat {
  const char* name;        // short name, for lists and messages
  const char* extensions;  // upper case with the dot, separated by blanks
  FileReadFunction read;   // null: the format is not read
  FileWriteFunction write;  // null: the format is not written
  FileScanFunction scan = nullptr;  // null: the format has no pre-scan
  // The editor writes the format through its machine-data output, after
  // the checks of the model conformance (the machine data, ROM images,
  // vector files and DAT files); the tools that write it run the same
  // range checks first (WriteCheckedFile, machinedata/file_formats.h).
  bool conformed = false;
};

// Every registered format in the order of registration, the pattern
// document first.
const std::vector<FileFormat>& FileFormats();
// Adds a format; a later registration of an extension wins over an earlier
// one.
void RegisterFileFormat(const FileFormat& format);
// The format of a path by its extension (case-insensitive), or null.
// The extension of a path with its dot, in upper case ("" without one).
std::string UpperExtension(const std::string& path);
const FileFormat* FindFileFormat(const std::string& path);
// The editor's own pattern document.
const FileFormat& PatternDocumentFormat();
// The format of a path, or the pattern document when no registered format
// has the path's extension (the editor reads and writes a file of unknown
// extension as its own document).
const FileFormat& FileFormatOrDocument(const std::string& path);

namespace sq5 {

// The template engine's part of the sewing standard format's parameter
// data (kind 1 or 2: the records of the two generator families): the
// records are filled from the current template before they are written,
// and the template is run from the records read to build the sewing
// elements. The template subsystem provides it; without it (the
// placeholder) a parameter file cannot be run and the records are written
// as they stand.
class TemplatePatternProvider : public Provider {
 public:
  // Fills the records of `kind` from the current template: 0 or a message
  // number.
  virtual int FillRecords(int kind) = 0;
  // Runs the template from the records of `kind` read and builds its
  // elements into the document being read; reference: the file's
  // active-tension value, valueOut receives the value checked against the
  // model. 0, 1 values corrected, or a negative result with the reader's
  // error set.
  virtual int RunTemplate(int kind, int reference, int* valueOut) = 0;
};

class PlaceholderTemplatePatternProvider final : public TemplatePatternProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int FillRecords(int) override { return 0; }
  int RunTemplate(int, int, int*) override { return -1; }
};

SQ5_PROVIDER(TemplatePatternProvider, PlaceholderTemplatePatternProvider, "template pattern engine");

}  // namespace sq5

// The format code (g_FileFormat) of a file the open command chose, by its
// extension: 1 the editor's own document (SQD, VRD, VR2), 20 DXF, 50 PLT,
// 30 VDT, 31 VD2, 40 DAT of a kind the reading decides, 11 and 16 the two
// ROM images (by the image extensions of the settings), 10 machine data
// (M3 and any other extension).
int OpenFormatCode(const std::string& path);

// The message that names why a file could not be read (`writing` false) or
// written, by the system's error (errno value): a missing file or folder,
// a file that cannot be accessed, a read-only file, something that is not
// a file, a full disk; the system's own text goes with it (the document's
// LastFailure). Readers and writers of every format answer a failed open,
// read or write with it.
int FileErrorMessage(int error, bool writing, const std::string& path);
// A reader's or writer's failure on `path`: records the system's error and
// text in the document and returns the message of FileErrorMessage.
int FileFailure(CVRD42KDoc& doc, const std::string& path, int error, bool writing);
// A writer's refusal of data its format or its reader cannot take: the
// text (which element, which value, which limit) goes into the document's
// LastFailure beside the message the writer returns.
void RecordWriteRefusal(CVRD42KDoc& doc, const std::string& text);

// The pattern document format, also callable directly.
int ReadPatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
int WritePatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&);
