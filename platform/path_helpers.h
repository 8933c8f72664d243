// Path splitting into fixed-size buffers and folder creation.
#pragma once

#include "platform/paths.h"

// Size of the output buffers of SplitPath: a path may hold
// kSplitPathBufferSize - 1 bytes.
inline constexpr int kSplitPathBufferSize =
    static_cast<int>(sq5::kPathBufferSize);

// Splits an absolute path into drive (always empty: there are no drive
// letters), folder (with a trailing '/'), name and extension (from the last
// point, with the point). Each output may be null; given ones need
// kSplitPathBufferSize bytes. Returns 0 on success, 1 on failure (a relative
// or overlong path; every given output empty).
int SplitPath(const char* path, char* drive, char* folder, char* name,
              char* extension);
// Creates every missing folder of a path (a relative path starts in the
// current folder). The path is cut apart in place at its separators.
// Returns 1 on success, 0 on failure; the current folder is never changed.
int CreateFolderPath(char* path);
