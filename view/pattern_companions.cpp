/*
 * Runs the save or load callbacks of the registered companions for one pattern and keeps the layer
 * 2 link in g_PatternSettings in step with the result. A save checks the file format and the layer
 * before it writes, stops at a cancel but carries on past an error; a load tries every loader and
 * then checks that the linked layer file exists.
 */
#include "view/pattern_companions.h"

#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "view/tool_host.h"

namespace sq5 {

namespace {

constexpr int kMsgLayerNotLinkable = 521;
constexpr int kMsgLinkedFileMissing = 510;

// In the view's message window while there is one.
void ShowLinkMessage(int k) { HostMessageText(k, GetMessageText(k)); }

}  // namespace

CompanionResult SaveLoadCompanionFiles(const std::string& patternPath, int save,
                                       int clearBitmapLink) {
  PatternSettings& s = g_PatternSettings;
  CompanionResult result = kCompanionDone;
  if (save == 1) {
    // For another format the save counts as done, and the links in the settings stay as they were.
    if (g_FileFormat != 1) return kCompanionDone;
    if (g_ActiveLayer == 1 && CanLinkLayerFile() == -1) {
      ShowLinkMessage(kMsgLayerNotLinkable);
      return kCompanionCancelled;
    }
    for (const CompanionFile& companion : CompanionFiles()) {
      if (!companion.save) continue;
      const CompanionResult saved =
          companion.save(CompanionPath(patternPath, companion.extension), clearBitmapLink);
      // A cancel returns at once, before the layer link below is touched; an error is remembered
      // while the remaining companions are still written.
      if (saved == kCompanionCancelled) return kCompanionCancelled;
      if (saved != kCompanionDone) result = kCompanionError;
    }
    if (g_ActiveLayer == 1) {
      if (g_SaveLayerRelations && g_Layer2FilePath[0] != '\0') {
        SetCompanionLink(s.layerFile, g_Layer2FilePath);
        s.layerOffset = g_Layer2Offset;
      } else {
        // File and offset are cleared together, so no offset outlives its link.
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
