// The companion files of a pattern document: the background bitmap
// ("<name>.BMP"), the template data ("<name>.TP") and the link to the file
// of the second layer, recorded in the pattern's settings block (and so in
// the document's header) when the pattern is saved, and loaded again when
// it is opened. The bitmap is written and read by its module through the
// hooks below (without a hook the link stays empty); the template data by
// the editor context's template provider.
#pragma once

#include <functional>
#include <string>

#include "view/editor_context.h"

namespace sq5 {

// The companion path of a pattern path: its last three characters replaced
// by `extension` ("BMP", "TP"); empty when it does not fit a link (512).
std::string CompanionPath(const std::string& patternPath, const char* extension);

// The background-bitmap module: whether a bitmap is shown, saving it as
// `path` (0 done; its two registration values), loading it (0 done).
struct BitmapCompanionHooks {
  std::function<bool()> shown;
  std::function<int(const std::string& path, int* x, int* y)> save;
  std::function<int(const std::string& path, int x, int y)> load;
};
extern BitmapCompanionHooks g_BitmapCompanion;

// save 1: writes the companions beside `patternPath` and records their
// links (only for the editor's own document, g_FileFormat 1). save 0:
// loads the linked companions of the pattern just opened. clearBitmapLink
// 1 forgets the bitmap link while layer 2 is saved.
CompanionResult SaveLoadCompanionFiles(const std::string& patternPath, int save,
                                       int clearBitmapLink);

}  // namespace sq5
