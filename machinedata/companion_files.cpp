/*
 * Keeps a pattern's background bitmap, template data and second-layer link in step with the
 * pattern file. Saving builds a companion path from the pattern path, writes the file and records
 * its link in g_PatternSettings once the write succeeded. Opening goes the other way, from the
 * recorded links to the loaded data, and clears a link that cannot be followed. The bitmap and the
 * layer link are written and loaded while layer 1 is active. A failed bitmap or template gives
 * kCompanionError but does not stop the steps after it.
 */
#include "machinedata/companion_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "machinedata/device_files.h"
#include "app/document_globals.h"

namespace sq5 {

BitmapCompanionHooks g_BitmapCompanion;

namespace {

constexpr int kMsgLayerNotLinkable = 521;
constexpr int kMsgLinkedFileMissing = 510;

template <size_t N>
void SetLink(char (&link)[N], const std::string& path) {
  std::snprintf(link, N, "%s", path.c_str());
}

bool Exists(const char* path) {
  struct stat st {};
  return path[0] != '\0' && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string CompanionPath(const std::string& patternPath, const char* extension) {
  // The three characters are cut without looking for a dot: "/p/ab.xyz" with "TP" gives
  // "/p/ab.TP".
  if (patternPath.size() < 3) return std::string();
  std::string path = patternPath.substr(0, patternPath.size() - 3) + extension;
  // The >= leaves room for the terminating zero; SaveLoadCompanionFiles takes the empty result as
  // a failed companion.
  if (path.size() >= sizeof g_PatternSettings.bitmapFile) return std::string();
  return path;
}

CompanionResult SaveLoadCompanionFiles(const std::string& patternPath, int save,
                                       int clearBitmapLink) {
  PatternSettings& s = g_PatternSettings;
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  CompanionResult result = kCompanionDone;
  if (save == 1) {
    if (g_FileFormat != 1) return kCompanionDone;
    // Asked before a link is touched, so a cancelled save leaves the settings as they were.
    if (g_ActiveLayer == 1 && CanLinkLayerFile() == -1) {
      ShowDataMessage(kMsgLayerNotLinkable);
      return kCompanionCancelled;
    }
    if (g_ActiveLayer == 1) {
      // Cleared first, so a hidden bitmap or a failed save leaves no link to an older file.
      s.bitmapFile[0] = '\0';
      s.bitmapPosition = {0, 0};
      if (g_BitmapCompanion.shown && g_BitmapCompanion.shown() && g_BitmapCompanion.save) {
        const std::string path = CompanionPath(patternPath, "BMP");
        int x = 0, y = 0;
        if (!path.empty() && g_BitmapCompanion.save(path, &x, &y) == 0) {
          SetLink(s.bitmapFile, path);
          s.bitmapPosition = {x, y};
        } else {
          result = kCompanionError;
        }
      }
    } else if (clearBitmapLink == 1) {
      s.bitmapFile[0] = '\0';
    }
    s.templateFile[0] = '\0';
    if (model != nullptr && model->standardParameterOutput && g_SewingDataChanged == 0) {
      // The link is recorded only for a template file that was written: a
      // link to a file that is not there would fail the next open.
      const std::string path = CompanionPath(patternPath, "TP");
      if (!path.empty() && Editor().templates().SavePatternTemplate(path.c_str()) == 0)
        SetLink(s.templateFile, path);
      else
        result = kCompanionError;
    }
    if (g_ActiveLayer == 1) {
      if (g_SaveLayerRelations && g_Layer2FilePath[0] != '\0') {
        SetLink(s.layerFile, g_Layer2FilePath);
        s.layerOffset = g_Layer2Offset;
      } else {
        s.layerFile[0] = '\0';
        s.layerOffset = {0, 0};
      }
    }
    return result;
  }
  if (g_ActiveLayer == 1) {
    if (s.bitmapFile[0] != '\0') {
      if (!g_BitmapCompanion.load ||
          g_BitmapCompanion.load(s.bitmapFile, s.bitmapPosition.x, s.bitmapPosition.y) != 0) {
        s.bitmapFile[0] = '\0';
        result = kCompanionError;
      }
    } else {
      s.bitmapPosition = {0, 0};
    }
  }
  // Set before the load and cleared by a successful one; saving writes template data only while
  // this flag is 0.
  g_SewingDataChanged = 1;
  if (s.templateFile[0] != '\0') {
    // Loaded, perhaps with a warning the template module showed.
    if (Editor().templates().LoadPatternTemplate(s.templateFile) >= 0) {
      g_SewingDataChanged = 0;
    } else {
      s.templateFile[0] = '\0';
      result = kCompanionError;
    }
  }
  if (g_ActiveLayer == 1 && s.layerFile[0] != '\0' && !Exists(s.layerFile)) {
    ShowDataMessage(kMsgLinkedFileMissing);
    s.layerFile[0] = '\0';
    s.layerOffset = {0, 0};
  }
  return result;
}

}  // namespace sq5
