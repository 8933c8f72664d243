// The sewing standard format in the file-format registry: ".DAT" read and
// written by the converter tool and the editor's file commands.
#pragma once

#include <string>

#include "app/model_table.h"
#include "machinedata/file_formats.h"

// Adds the DAT reader and writer to the file-format registry (once).
void RegisterDatFormat();

// The format code a document is written as for a model: 410 vector data,
// or the parameter kind of the template models (421 to 424 by model code).
int DatFormatForModel(const MachineModelRecord* model);

// Reads a DAT text into doc. A text that cannot be read leaves doc as it
// was. 0 or a message number.
// Moves every element and the header of `from` into `to`, which is emptied
// first: a reader builds into a scratch document and hands it over only
// after the whole read succeeded.
void TakeDocument(CSUBDoc& from, CVRD42KDoc& to);

int ReadDatText(const std::string& bytes, CVRD42KDoc& doc, const FileFormatOptions& options);
int ReadDatFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options);
int WriteDatFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options);
