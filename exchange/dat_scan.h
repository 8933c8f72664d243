// The first two passes over a DAT text: the checking pass, which checks the
// grammar and finds the data kind and the active-tension reference value,
// and the copy pass, which writes the normalised word stream (one group, a
// code with its words, per line) into the vector text and the parameter
// text that the interpretation reads.
#pragma once

#include "exchange/dat_text.h"

// 1 on success (g_DataErrorCode 0), 0 on failure (the code says why: 320
// unless a more precise one was set). kindNumber: 0 without M65, the K
// value, or -1 for an M65 without a valid K; reference: the X of the M60
// header, or -1.
int ScanStandardFormat(DatText& text, int* kindNumber, int* reference);

// The format code of a data kind number: 410, 421 to 424; 0 for any other.
int DatFormatOfKind(int kindNumber);

// Uses g_DatState.fileFormat. 1 on success (the error code left at 320 as
// the default for later failures), 0 on failure.
int CopyStandardFormatToTemp(DatText& source, std::string* vectorText, std::string* parameterText);
