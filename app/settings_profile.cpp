/*
 * Gives the program reads and writes of one settings file by section and key. Each read or write
 * builds a sq5::ProfileFile on the path in g_profileName, so SetProfileName has to run before
 * them. Write results pass through Report, which keeps the error number for GetLastProfileError
 * and turns it into the 1 or 0 the caller sees.
 */
#include "app/settings_profile.h"

#include <cstring>
#include <mutex>

#include "app/settings.h"
#include "platform/code_page.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

namespace {

std::mutex g_profileMutex;
std::string g_profileName;
int& g_lastProfileError = g_SettingsState.lastProfileError;

// The lock covers only the building of the ProfileFile, not the file access that follows. Report
// locks the same non-recursive mutex afterwards, so the lock must be gone by then.
sq5::ProfileFile CurrentFile() {
  std::lock_guard<std::mutex> lock(g_profileMutex);
  return sq5::ProfileFile(g_profileName);
}

// A success stores 0 as well, so a caller has to fetch the number of a failed write before the
// next write replaces it.
int Report(int rc) {
  std::lock_guard<std::mutex> lock(g_profileMutex);
  g_lastProfileError = rc;
  return rc == 0 ? 1 : 0;
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

std::string ChooseProfilePath(const std::string& programFolder) {
  const std::string beside = programFolder + "/" + kProfileFileName;
  if (!programFolder.empty() && sq5::IsFolderWritable(programFolder)) {
    return beside;
  }
  const std::string folder = sq5::UserConfigFolder();
  sq5::MakeFolders(folder, 0700);
  return folder + "/" + kProfileFileName;
}

void SetProfileName(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_profileMutex);
  g_profileName = path;
}

const std::string& GetProfileName() { return g_profileName; }

int GetProfileInt(const char* section, const char* key, int defaultValue) {
  return CurrentFile().GetInt(OrEmpty(section), OrEmpty(key), defaultValue);
}

std::string GetProfileString(const char* section, const char* key,
                             const char* defaultValue) {
  return CurrentFile().GetString(OrEmpty(section), OrEmpty(key),
                                 OrEmpty(defaultValue));
}

int GetProfileString(const char* section, const char* key,
                     const char* defaultValue, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string value = GetProfileString(section, key, defaultValue);
  // One byte is kept for the terminator: a size of 4 stores at most 3 bytes, and a size of 1
  // stores an empty text and returns 0.
  const std::string_view cut =
      sq5::TruncateCp932(value, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = '\0';
  return static_cast<int>(cut.size());
}

int WriteProfileInt(const char* section, const char* key, int value) {
  return Report(CurrentFile().WriteInt(OrEmpty(section), OrEmpty(key), value));
}

int WriteProfileString(const char* section, const char* key,
                       const char* value) {
  // The key is tested first inside the update, so when both are null the whole section goes.
  if (key == nullptr || value == nullptr) {
    const std::string s = OrEmpty(section);
    const std::string k = OrEmpty(key);
    return Report(CurrentFile().Update([&](sq5::ProfileDocument& doc) {
      if (key == nullptr) {
        doc.RemoveSection(s);
      } else {
        doc.RemoveKey(s, k);
      }
      return true;
    }));
  }
  return Report(CurrentFile().WriteString(OrEmpty(section), OrEmpty(key),
                                          value));
}

int GetLastProfileError() {
  std::lock_guard<std::mutex> lock(g_profileMutex);
  return g_lastProfileError;
}
