// The companion-file registry, beside the file-format registry: the files
// a pattern document keeps beside itself ("<name>.BMP", the background
// bitmap; "<name>.TP", the template data), each written when the pattern
// is saved and read again when it is opened, linked from the pattern's
// settings block (g_PatternSettings). The subsystem that owns a companion
// registers it at start-up (input the bitmap, templates the template data);
// the pattern's save and open go through the registry in the order of
// registration (SaveLoadCompanionFiles below), so no lower layer calls
// the owner itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sq5 {

// Result of reading or writing the companion files of a pattern file.
enum CompanionResult : int {
  kCompanionDone = 0,
  kCompanionError = -1,      // one was not written or read (its message shown)
  kCompanionCancelled = -2,  // nothing written: the pattern is not saved
};

struct CompanionFile {
  const char* name;       // short name, for lists and tests
  const char* extension;  // replaces the last three characters of the pattern's path
  // Saving the pattern: `path` is the companion's path beside the pattern
  // (empty when it does not fit a link), `clearLink` 1 when the link of a
  // companion that is not written with this layer is forgotten. Writes the
  // companion when there is one to write and records its link in
  // g_PatternSettings (or clears it): kCompanionDone or kCompanionError;
  // kCompanionCancelled refuses the save (no later companion, no pattern
  // written; what was written stays).
  std::function<CompanionResult(const std::string& path, int clearLink)> save;
  // Opening the pattern: reads the companion its settings link (an empty
  // link resets what the companion keeps); a link that cannot be read is
  // cleared: kCompanionDone or kCompanionError.
  std::function<CompanionResult()> load;
};

// Adds a companion after those registered before; registering a name again
// replaces that entry in its place.
void RegisterCompanionFile(const CompanionFile& companion);
// Removes the companion of that name (none: nothing happens).
void UnregisterCompanionFile(const std::string& name);
// Every registered companion in the order of registration.
const std::vector<CompanionFile>& CompanionFiles();

// The companion path of a pattern path: its last three characters replaced
// by `extension` ("BMP", "TP"); empty when it does not fit a link (512).
std::string CompanionPath(const std::string& patternPath, const char* extension);

// Saving and loading the companions of a pattern document: the files of
// the registry in the order of registration, and the link to the file of
// the second layer, recorded in the pattern's settings block (and so in
// the document's header) when the pattern is saved, and checked again when
// it is opened.
// save 1: writes the companions beside `patternPath` and records their
// links (only for the editor's own document, g_FileFormat 1); a layer-2
// file that cannot be linked is said (message 521) and the pattern is
// saved without the link; a companion that refuses the save writes nothing
// (kCompanionCancelled). save 0:
// loads the linked companions of the pattern just opened. clearBitmapLink
// 1 forgets the links of companions not written with layer 2 (the bitmap)
// while layer 2 is saved.
CompanionResult SaveLoadCompanionFiles(const std::string& patternPath, int save,
                                       int clearBitmapLink);

// The link to the second layer's file that a save of layer 1 records in
// the pattern's settings block: the file layer 2 holds and the layer offset
// (the one kept for a closing save), when `linkable` (CanLinkLayerFile was
// not -1 when the save began) and the layer relations are saved; else no
// link. Layer 2 records none.
void RecordLayerLink(bool linkable);

// Sets a link of the pattern's settings to `path`.
template <size_t N>
void SetCompanionLink(char (&link)[N], const std::string& path) {
  const size_t n = path.size() < N - 1 ? path.size() : N - 1;
  path.copy(link, n);
  link[n] = '\0';
}

}  // namespace sq5
