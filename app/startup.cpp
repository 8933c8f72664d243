// The first start-up phase: settings file, language bundle and message
// tables, current folder and help path, instance number, command-line file.
#include "app/startup.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "app/user_host.h"
#include "platform/state_reset.h"

// RunFirstStartupPhase drives the steps in a fixed order, because later ones read what earlier
// ones set up: the settings file must be chosen before the recent files are read, and the message
// tables loaded before the later steps show numbered messages. Only a failed language or table
// load ends the phase; trouble with the folder, help path or named file leaves it running. What
// must outlast the phase goes into g_StartupState, and the rest returns in StartupResult. The
// recent-file list is a separate shared object that reaches the settings only through Load and
// Save.
StartupState g_StartupState;

namespace {

constexpr char kRecentSection[] = "Recent File List";
// Shown when the message tables failed without a message of their own (a
// negative block count).
constexpr char kTablesUnusable[] =
    "[LangErr No3] \n Character string acquisition error. (-1)";

void ShowMessageNumber(int n) { sq5::UserMessage(n, GetMessageText(n)); }

// Copies only when the text and its terminator both fit, and otherwise leaves the target
// untouched. A char[4] takes "VRD" but refuses four characters.
template <size_t N>
bool StoreText(char (&target)[N], std::string_view text) {
  if (text.size() >= N) return false;
  std::memcpy(target, text.data(), text.size());
  target[text.size()] = '\0';
  return true;
}

// The extension must carry its point: ".m3" is raised to ".M3" and matches, "M3" does not.
bool IsAcceptedKind(const std::string& extension) {
  static const char* const kinds[] = {".VRD", ".VR2", ".SQD",
                                      ".VDT", ".VD2", ".M3"};
  std::string upper = extension;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char* kind : kinds) {
    if (upper == kind) return true;
  }
  return false;
}

// The full path of a named file: resolved with its links when it exists,
// else made absolute against the folder the program was started in.
std::string FullPathOf(const std::string& file, const std::string& startFolder) {
  std::string path = file;
  if (path.empty() || path[0] != '/') path = startFolder + "/" + file;
  const std::string resolved = sq5::ResolvedPath(path);
  return resolved.empty() ? path : resolved;
}

}  // namespace

void ShowHelpTopic(int topic) {
  // The empty-path test comes first, so no page name is built from an unset help folder.
  if (g_HelpFilePath[0] == '\0' ||
      !sq5::IsRegularFile(sq5::HelpTopicPagePath(g_HelpFilePath, topic))) {
    ShowMessageNumber(sq5::kMsgFileMissing);
    return;
  }
  sq5::UserRunWindow(sq5::kWindowHelp, {g_HelpFilePath, 0, topic});
}

namespace sq5 {

void SetSettingsFile(const std::string& programFolder) {
  SetProfileName(ChooseProfilePath(programFolder));
}

bool LoadLanguageAndTables(const std::string& programFolder, int* language) {
  if (LoadLanguageLibrary(programFolder, language) != 0) return false;
  // The tables show their own messages, except for a negative block count;
  // the start must never end silently, so count what they show.
  int shown = 0;
  // Installing an empty handler is how the current one is read; the counting handler below needs
  // it in `previous` to pass boxes on.
  MessageBoxHandler previous = SetMessageBoxHandler(nullptr);
  SetMessageBoxHandler([&shown, &previous](void* owner, const std::string& text,
                                           const std::string& caption,
                                           int buttons) {
    ++shown;
    // The counting handler steps aside while the box is shown, otherwise ShowMessageBox would call
    // back into it without end. It is put back afterwards so that a second box is counted too.
    MessageBoxHandler self = SetMessageBoxHandler(previous);
    const int answer = ShowMessageBox(owner, text, caption, buttons);
    SetMessageBoxHandler(std::move(self));
    return answer;
  });
  const int result = LoadMessageTables();
  // The counting handler refers to locals of this function, so it must be gone before they are.
  SetMessageBoxHandler(previous);
  if (result == 0) return true;
  if (shown == 0) ShowMessageBox(nullptr, kTablesUnusable, kAppCaption, kMbOk);
  FreeMessageTables();
  return false;
}

std::string CommandLineFile(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // For "-x", "a.vrd", "b.vrd" the result is "a.vrd"; later names are ignored, and a lone "-"
    // counts as an option.
    if (!argument.empty() && argument[0] != '-') return argument;
  }
  return {};
}

void EnterProgramFolder(const std::string& programFolder) {
  if (programFolder.empty() || programFolder[0] != '/') {
    ShowMessageNumber(kMsgProgramPathUnknown);
    return;
  }
  if (!sq5::EnterFolder(programFolder)) ShowMessageNumber(kMsgFolderNotSet);
}

std::string HelpFilePathFor(const std::string& folder, int language) {
  const char* stem = language == 1   ? "SQ-5_JPN"
                     : language == 3 ? "SQ-5_CHI"
                                     : "SQ-5_ENG";
  return folder + "/help/" + stem;
}

std::string HelpTopicPagePath(const std::string& helpFolder, int topic) {
  // Both special topics are caught before the number is turned into text, so -1 never becomes
  // "-1.html"; topic 3001 gives "3001.html".
  if (topic == kHelpContentsTopic || topic == kHelpSearchTopic) return helpFolder + "/index.html";
  return helpFolder + "/" + std::to_string(topic) + ".html";
}

void SetHelpFilePath(int language, const std::string& programFolder) {
  // With a program folder given, the help path does not depend on whether EnterProgramFolder ran
  // or succeeded.
  if (!programFolder.empty()) {
    StoreText(g_HelpFilePath, HelpFilePathFor(programFolder, language));
    return;
  }
  const std::string folder = sq5::CurrentFolder();
  if (folder.empty()) {
    ShowMessageNumber(kMsgCurrentFolderUnreadable);
    return;
  }
  StoreText(g_HelpFilePath, HelpFilePathFor(folder, language));
}

int AssignInstanceNumber() {
  AcquireInstanceNumber();
  PrepareWorkFolder();
  return g_InstanceNumber;
}

void RememberStartupFile(const std::string& file, const std::string& startFolder) {
  // Clearing first means that each early return below leaves valid at 0.
  g_StartupFile = {};
  if (file.empty()) return;
  // The kind is judged on the resolved path, so a link "a.txt" pointing to "b.vrd" is accepted,
  // and stored under its target's name.
  const std::string path = FullPathOf(file, startFolder);
  PathParts parts;
  if (!SplitPathParts(path, &parts) || !IsAcceptedKind(parts.extension)) return;
  const std::string name = parts.name + parts.extension;
  // Dropping the first character relies on IsAcceptedKind having passed only extensions that begin
  // with a point. ".vr2" becomes "VR2", which with its terminator fills the four bytes of kind.
  std::string kind = parts.extension.substr(1);
  for (char& c : kind) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // An overlong name fails after the path has already been stored, so the whole record is cleared
  // again rather than left half filled.
  if (!StoreText(g_StartupFile.path, path) ||
      !StoreText(g_StartupFile.name, name) ||
      !StoreText(g_StartupFile.kind, kind)) {
    g_StartupFile = {};
    return;
  }
  g_StartupFile.valid = 1;
}

StartupResult RunFirstStartupPhase(const StartupEnvironment& environment) {
  StartupResult result;
  // Read before EnterProgramFolder can change the current folder, since relative file names are
  // resolved against it at the end.
  const std::string startFolder = sq5::CurrentFolder();
  SetSettingsFile(environment.programFolder);
  ApplicationRecentFiles().Load();
  if (!LoadLanguageAndTables(environment.programFolder, &result.language)) {
    // ok is still false here, and no instance number has been taken yet that would need releasing.
    return result;
  }
  const std::string file = CommandLineFile(environment.arguments);
  if (!file.empty()) EnterProgramFolder(environment.programFolder);
  SetHelpFilePath(result.language, environment.programFolder);
  AssignInstanceNumber();
  RememberStartupFile(file, startFolder.empty() ? environment.programFolder
                                                : startFolder);
  result.ok = true;
  return result;
}

void EndApplication() { ReleaseInstanceNumber(); }

void RecentFileList::Load() {
  files_.clear();
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string key = "File" + std::to_string(i);
    std::string path = GetProfileString(kRecentSection, key.c_str(), "");
    // Gaps close up: with File1 and File3 set but File2 empty, the list holds two entries, which
    // the next Save writes as File1 and File2.
    if (!path.empty()) files_.push_back(std::move(path));
  }
}

void RecentFileList::Save() const {
  // Runs over all four keys even for a shorter list; with two files, File3 and File4 are written
  // with null.
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string key = "File" + std::to_string(i);
    const size_t at = static_cast<size_t>(i - 1);
    WriteProfileString(kRecentSection, key.c_str(),
                       at < files_.size() ? files_[at].c_str() : nullptr);
  }
}

// Removing the old entry before inserting keeps the path from appearing twice. From a, b, c, d,
// adding c gives c, a, b, d, while adding e gives e, a, b, c. Paths are compared as exact text.
void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == path) {
      files_.erase(files_.begin() + static_cast<long>(i));
      break;
    }
  }
  files_.insert(files_.begin(), path);
  if (files_.size() > static_cast<size_t>(kRecentFileCount)) {
    files_.resize(kRecentFileCount);
  }
}

// The index counts from 0, so File1 is index 0; an index outside the list is ignored.
void RecentFileList::Remove(int index) {
  if (index >= 0 && static_cast<size_t>(index) < files_.size()) {
    files_.erase(files_.begin() + index);
  }
}

RecentFileList& ApplicationRecentFiles() {
  // Created on first call, so it can be used whatever the order in which other globals are set up.
  static RecentFileList list;
  return list;
}

void ResetStartupGlobals() {
  // Assigned in place, because g_StartupFile and g_HelpFilePath are references into this very
  // object.
  g_StartupState = StartupState{};
  ApplicationRecentFiles() = RecentFileList();
}

namespace {
const StateReset kStartupReset("app/start-up", kStateOrderApp, [] { ResetStartupGlobals(); });
}  // namespace

}  // namespace sq5
