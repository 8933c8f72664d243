// Text helpers for the dialogs' number fields.
#pragma once

// Copies text (limited to its first length characters; 0 means all) to out
// with blanks (spaces) removed by mode: 0 both ends, 1 leading, 2 trailing,
// 3 the blanks between the first and last non-blank, 4 every blank. A mode
// above 4 writes an empty string and returns the limited length. Returns the
// length written; out is always terminated and must hold the limited text
// plus its terminator.
int TrimSpaces(char* out, const char* text, int length, int mode);

// Copies the n characters of a fixed-width field into buffer (n + 1 bytes),
// terminates it and returns its value by atoi.
int ParseFixedInteger(char* buffer, const char* field, int n);
