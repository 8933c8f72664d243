// The first start-up phase of the editor, before any window exists: the
// settings file, the recent-file list, the language bundle and message
// tables, the current folder and help path, the instance number and the
// file named on the command line. The window layer (CVRD42KApp) runs these
// steps, then creates the main frame.
#pragma once

#include <string>
#include <vector>

#include "platform/paths.h"

// The file named on the command line, kept for the second start-up phase.
struct StartupFileRecord {
  int valid;             // 1: a file of an accepted kind was named
  int openedAtStartup;   // 1: the second phase opens it (no save question)
  int dropState;         // 2: dropped on the main window
  int linkedLayerOpen;   // 1: the layer-2 file a layer-1 pattern links is
                         // being opened into layer 2 (the save question
                         // of layer 2 then has no Cancel)
  char path[sq5::kPathBufferSize];  // full path
  char name[256];        // name and extension
  char kind[4];          // extension without its point, upper case
};

// The start-up phase's state: one struct, the names below are references
// into it; sq5::ResetStartupGlobals() puts a fresh one back.
struct StartupState {
  StartupFileRecord startupFile{};
  // The help folder of the language in use (empty until set): one HTML
  // page per topic number, "<topic>.html", and the contents page
  // "index.html".
  char helpFilePath[sq5::kPathBufferSize] = "";
};
extern StartupState g_StartupState;

inline StartupFileRecord& g_StartupFile = g_StartupState.startupFile;
inline char (&g_HelpFilePath)[sq5::kPathBufferSize] = g_StartupState.helpFilePath;

// Number of files on the recent-file list.
inline constexpr int kRecentFileCount = 4;

// Topic numbers with a meaning of their own: the contents page and the
// contents page with the search field (Help menu).
inline constexpr int kHelpContentsTopic = 0;
inline constexpr int kHelpSearchTopic = -1;

// Opens the help window at a topic (the help button of every dialog, the
// launcher with 3001, the Help menu with the two topics above). Message 49
// when the topic's page (for the search, the contents page) is missing.
void ShowHelpTopic(int topic);

namespace sq5 {

// What the first phase works from.
struct StartupEnvironment {
  std::string programFolder;           // folder of the program (absolute)
  std::vector<std::string> arguments;  // command line without the program
};

// Outcome of the first phase.
struct StartupResult {
  bool ok = false;     // false: the program ends (a message was shown)
  int language = 0;    // 1 Japanese, 2 English, 3 Chinese
};

// Steps 1 to 11 of the first phase (everything but the windows). Every
// failure that ends the start shows a message first.
StartupResult RunFirstStartupPhase(const StartupEnvironment& environment);
// The end of the application: drops the instance locks.
void EndApplication();

// The single steps, for the window layer and tests.
// Sets the settings file: beside the program, or the user's configuration
// folder where the program's folder cannot be written.
void SetSettingsFile(const std::string& programFolder);
// Loads the bundle chosen by [LANG] LANG_SEL (by its full path in the
// program's folder) and the message tables. False after a message.
bool LoadLanguageAndTables(const std::string& programFolder, int* language);
// The first argument that is not an option ("-x"), or empty.
std::string CommandLineFile(const std::vector<std::string>& arguments);
// A file named on the command line makes the program's folder current
// (messages 491, 490 on failure; the start goes on).
void EnterProgramFolder(const std::string& programFolder);
// "<folder>/help/SQ-5_JPN" (language 1), "..._CHI" (3), else "..._ENG".
std::string HelpFilePathFor(const std::string& folder, int language);
// The page of a topic in a help folder: "<topic>.html", the contents page
// "index.html" for kHelpContentsTopic and kHelpSearchTopic.
std::string HelpTopicPagePath(const std::string& helpFolder, int topic);
// Sets g_HelpFilePath beside the program when its folder is given, else
// from the current folder (message 99 when that cannot be read; the path
// then stays as it was).
void SetHelpFilePath(int language, const std::string& programFolder = {});
// Gives this copy its number, prepares its work folder (which also places
// the HPGL error log). Returns g_InstanceNumber.
int AssignInstanceNumber();
// Clears g_StartupFile and keeps `file` when its extension is one of .vrd,
// .vr2, .sqd, .vdt, .vd2, .m3 (any case). A relative name is taken from
// `startFolder`, the folder the program was started in.
void RememberStartupFile(const std::string& file, const std::string& startFolder);

// The recent-file list, kept in [Recent File List] File1..File4 of the
// settings file, newest first.
class RecentFileList {
 public:
  void Load();
  void Save() const;
  // Puts a path at the top (moving it when it is already on the list).
  void Add(const std::string& path);
  void Remove(int index);
  const std::vector<std::string>& files() const { return files_; }

 private:
  std::vector<std::string> files_;
};
RecentFileList& ApplicationRecentFiles();

// Clears the start-up globals (tests).
void ResetStartupGlobals();

}  // namespace sq5
