// The header line in front of the binary machine data: nine comma-separated
// fields ended by one line feed (comment, created date, created by, updated
// date, updated by, extent, stitch count, machine type, kind byte).
#pragma once

#include <string>

#include "app/document.h"
#include "machinedata/record_io.h"

// Longest management text a field carries (the document's 257-byte fields).
inline constexpr int kHeaderTextLimit = 256;

// What the header line carries besides the document's management texts.
struct DataHeaderValues {
  int machineType = 0;
  int kindByte = 10;
  IntPoint extentMin{};
  IntPoint extentMax{};
  int stitchCount = 0;
};

// The kind byte a pattern's header line carries: the pattern's own (the
// one read with it), or 10 for a header that never had one (zero).
int HeaderKindByteOf(const PatternHeader& header);

// Writes the line for values.machineType from the header's management
// texts. Commas in the texts become blanks, so no field can shift. Returns 1.
int WriteDataHeader(RecordSink& out, const PatternHeader& header, const DataHeaderValues& values);
// Reads the line from the start of in, leaving in after the line feed. Sets
// g_DataMachineType and g_HeaderKindByte and, on success, the management
// texts of header. 1, or 0 (141 for a type without a model). A field longer
// than its text field, or a line longer than the nine bounded fields can
// be, is refused.
int ReadDataHeader(RecordSource& in, PatternHeader& header);
// Two upper-case hexadecimal digits to a byte value, sign-extended.
int ParseHexByte(const char* text, int* value);
