#include "app/companion_files.h"

#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "app/user_host.h"
#include "platform/file_system.h"

namespace sq5 {

namespace {

// A message about the linked layer-2 file names the path the link
// records (the user finds or moves the file by it).
void ShowLinkMessage(int k) {
  std::string text = GetMessageText(k);
  if (k == kMsgLinkedFileMissing && g_PatternSettings.layerFile[0] != '\0')
    text = TextNamingFile(text, g_PatternSettings.layerFile);
  UserMessage(k, text);
}

std::vector<CompanionFile>& Registry() {
  static std::vector<CompanionFile> companions;
  return companions;
}

}  // namespace

void RegisterCompanionFile(const CompanionFile& companion) {
  for (CompanionFile& known : Registry())
    if (std::string(known.name) == companion.name) {
      known = companion;
      return;
    }
  Registry().push_back(companion);
}

void UnregisterCompanionFile(const std::string& name) {
  std::vector<CompanionFile>& companions = Registry();
  for (auto it = companions.begin(); it != companions.end(); ++it)
    if (name == it->name) {
      companions.erase(it);
      return;
    }
}

const std::vector<CompanionFile>& CompanionFiles() { return Registry(); }

std::string CompanionPath(const std::string& patternPath, const char* extension) {
  if (patternPath.size() < 3) return std::string();
  std::string path = patternPath.substr(0, patternPath.size() - 3) + extension;
  if (path.size() >= sizeof g_PatternSettings.bitmapFile) return std::string();
  return path;
}

CompanionResult SaveLoadCompanionFiles(const std::string& patternPath, int save,
                                       int clearBitmapLink) {
  PatternSettings& s = g_PatternSettings;
  CompanionResult result = kCompanionDone;
  if (save == 1) {
    if (g_FileFormat != 1) return kCompanionDone;
    // A layer-2 file that cannot be linked is said, and the pattern is
    // saved without the link: it never keeps layer 1 from being saved.
    const bool linkable = g_ActiveLayer == 1 && CanLinkLayerFile() != -1;
    if (g_ActiveLayer == 1 && !linkable) ShowLinkMessage(kMsgLayerNotLinkable);
    for (const CompanionFile& companion : CompanionFiles()) {
      if (!companion.save) continue;
      const CompanionResult saved =
          companion.save(CompanionPath(patternPath, companion.extension), clearBitmapLink);
      if (saved == kCompanionCancelled) return kCompanionCancelled;
      if (saved != kCompanionDone) result = kCompanionError;
    }
    if (g_ActiveLayer == 1) {
      if (linkable && g_SaveLayerRelations && g_Layer2FilePath[0] != '\0') {
        SetCompanionLink(s.layerFile, g_Layer2FilePath);
        s.layerOffset = g_Layer2Offset;
      } else {
        s.layerFile[0] = '\0';
        s.layerOffset = {0, 0};
      }
    }
    return result;
  }
  // The sewing data count as changed until a companion read says they are
  // those it was made from (the template data).
  g_SewingDataChanged = 1;
  for (const CompanionFile& companion : CompanionFiles())
    if (companion.load && companion.load() != kCompanionDone) result = kCompanionError;
  if (g_ActiveLayer == 1 && s.layerFile[0] != '\0' && !IsRegularFile(s.layerFile)) {
    ShowLinkMessage(kMsgLinkedFileMissing);
    s.layerFile[0] = '\0';
    s.layerOffset = {0, 0};
  }
  return result;
}

}  // namespace sq5
