#include "app/companion_files.h"

#include <cstring>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "app/startup.h"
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

// Step 4 of the load: the file layer 1 links is opened into layer 2 as
// the Open command opens a file named at start-up (its record marked as a
// layer-2 open), moved by the offset the link records, and layer 1 is
// edited again. A file that cannot be read leaves layer 2 empty; either way
// a link that was not followed is cleared with its offset, so that the
// next save does not record it.
void OpenLinkedLayerFile() {
  const std::string file = g_PatternSettings.layerFile;
  const IntPoint offset = g_PatternSettings.layerOffset;
  RememberStartupFile(file, std::string());
  if (g_StartupFile.valid == 0) {
    ShowLinkMessage(kMsgLinkedFileMissing);
    g_PatternSettings.layerFile[0] = '\0';
    g_PatternSettings.layerOffset = {0, 0};
    return;
  }
  g_StartupFile.linkedLayerOpen = 1;
  ToggleActiveLayer(1);
  const int opened = g_ActiveLayer == 2 ? Provided<SessionProvider>().OpenStartupFile() : -1;
  if (opened == 0) {
    MoveLayer2Data(offset.x, offset.y);
    g_Layer2Offset = offset;
    // The layer-2 file is the one the next save of layer 1 links.
    SetCompanionLink(g_Layer2FilePath, file);
  } else if (opened > 0) {
    // The file was refused (its reader said why): layer 2 goes back to
    // its start, empty.
    ShowLinkMessage(kMsgLinkedFileReadError);
    if (CVRD42KDoc* doc = GetEditDoc()) doc->OnNewDocument();
    ClearLayer2();
  }
  if (g_ActiveLayer == 2) ToggleActiveLayer(1);
  g_StartupFile = {};
  if (opened != 0) {
    g_PatternSettings.layerFile[0] = '\0';
    g_PatternSettings.layerOffset = {0, 0};
    g_Layer2Offset = {0, 0};
    if (g_Layer2InUse == 0) g_Layer2FilePath[0] = '\0';
  }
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

void RecordLayerLink(bool linkable) {
  if (g_ActiveLayer != 1) return;
  PatternSettings& s = g_PatternSettings;
  if (linkable && g_SaveLayerRelations && g_Layer2FilePath[0] != '\0') {
    // A close that emptied layer 2 and then could not save layer 1 left
    // the link it had recorded: it keeps its offset.
    const bool linkedBefore = g_Layer2InUse == 0 && std::strcmp(s.layerFile, g_Layer2FilePath) == 0;
    SetCompanionLink(s.layerFile, g_Layer2FilePath);
    const IntPoint* kept = KeptLayerOffset();
    s.layerOffset = kept != nullptr ? *kept : linkedBefore ? s.layerOffset : g_Layer2Offset;
  } else {
    s.layerFile[0] = '\0';
    s.layerOffset = {0, 0};
  }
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
    RecordLayerLink(linkable);
    return result;
  }
  // Both layers shown while a bitmap is loaded under layer 1 and layer 2
  // is read: the two-layer display is off meanwhile.
  const bool linked = g_ActiveLayer == 1 && s.layerFile[0] != '\0';
  const bool linkedThere = linked && IsRegularFile(s.layerFile);
  const bool bothShown = g_ShowBothLayers != 0;
  if (linkedThere && s.bitmapFile[0] != '\0' && bothShown) g_ShowBothLayers = 0;
  // The sewing data count as changed until a companion read says they are
  // those it was made from (the template data).
  g_SewingDataChanged = 1;
  for (const CompanionFile& companion : CompanionFiles())
    if (companion.load && companion.load() != kCompanionDone) result = kCompanionError;
  if (linked && !linkedThere) {
    ShowLinkMessage(kMsgLinkedFileMissing);
    s.layerFile[0] = '\0';
    s.layerOffset = {0, 0};
    // Layer 2 holds nothing of this pattern to link.
    if (g_Layer2InUse == 0) g_Layer2FilePath[0] = '\0';
  } else if (linkedThere) {
    OpenLinkedLayerFile();
  }
  g_ShowBothLayers = bothShown ? 1 : 0;
  return result;
}

}  // namespace sq5
