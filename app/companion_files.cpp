#include "app/companion_files.h"

#include "app/pattern_header.h"

namespace sq5 {

namespace {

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

}  // namespace sq5
