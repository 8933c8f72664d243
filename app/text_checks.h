// The checks that dialog fields and file readers apply to typed numbers,
// and the parsing of fixed-width number fields. None of them holds state.
#pragma once

// Numeric text checks over exactly `count` bytes (no terminator needed).
// A count of 0 or less passes.
int IsUnsignedText(const char* text, int count);
int IsSignedText(const char* text, int count);
int IsDecimalText(const char* text, int count);
int ParseDecimalText(const char* text, int count);
// Whole-text integer check; length 0 means the text's own length.
int IsIntegerText(const char* text, int length);

// Copies n bytes of source into buffer (n + 1 bytes), terminates it and
// returns its value as atof reads it.
double ParseFixedNumber(char* buffer, const char* source, int n);

// A colour component 0..255 from text; empty text gives the default.
int ParseByteValue(const char* text, int defaultValue);
