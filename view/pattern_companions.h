// Saving and loading the companions of a pattern document: the files of
// the companion-file registry (app/companion_files.h: the background
// bitmap, the template data), in the order of registration, and the link
// to the file of the second layer, recorded in the pattern's settings
// block (and so in the document's header) when the pattern is saved, and
// loaded or checked again when it is opened.
#pragma once

#include <string>

#include "app/companion_files.h"

namespace sq5 {

// save 1: writes the companions beside `patternPath` and records their
// links (only for the editor's own document, g_FileFormat 1); a layer 2
// that cannot be linked writes nothing (kCompanionCancelled), nor does a
// companion that refuses the save. save 0:
// loads the linked companions of the pattern just opened. clearBitmapLink
// 1 forgets the links of companions not written with layer 2 (the bitmap)
// while layer 2 is saved.
CompanionResult SaveLoadCompanionFiles(const std::string& patternPath, int save,
                                       int clearBitmapLink);

}  // namespace sq5
