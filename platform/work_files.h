// Listing and deleting the files of a folder that match a wildcard pattern.
#pragma once

#include <string>

namespace sq5 {

// Deletes the files directly in `folder` whose names match `pattern` ('*'
// any text, '?' one character; letters match in either case, as the
// Windows file functions match them). Folders are never deleted. Returns the
// number of files deleted; files that cannot be deleted stay.
int DeleteMatchingFiles(const std::string& folder, const std::string& pattern);

}  // namespace sq5
