// The message tables: the texts of the language bundle's string blocks,
// copied at start-up into heap tables that the rest of the program reads by
// table and index. A block N holds its text count as decimal text in string
// N and its texts in strings N+1 to N+count. Texts are multibyte, in the
// bundle's code page (see platform/resource_text.h).
//
// g_MessageTable, g_ConfirmTable, GetMessageText and GetConfirmText are
// declared with the editor globals and filled here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/editor_globals.h"
#include "platform/profile_file.h"
#include "platform/resource_bundle.h"

// Caption of the application's message boxes.
inline constexpr char kAppCaption[] = "SQ-5";

inline constexpr int kGuidanceTableCount = 49;
inline constexpr int kMessageBlockCount = 82;
// A text is at most this many bytes; a longer one is cut.
inline constexpr int kMaxTableTextLength = 512;
// The prompt pane's buffer, terminator included.
inline constexpr int kPromptBufferSize = 500;
// The version text a bundle must carry in block 10000.
inline constexpr const char kLanguageLibraryVersion[] = "3.41";

extern TextTable g_VersionTextTable;        // 10000
extern TextTable g_ToolNameTable;           // 10005
extern TextTable g_GuidanceTables[kGuidanceTableCount];  // 10100 + 10 i
extern TextTable g_NeedlePointAddGuidance;  // 10583
extern TextTable g_CommandMoveGuidance;     // 10586
extern TextTable g_PromptTextTable;         // 10590
extern TextTable g_SewingPasteGuidance;     // 10610
extern TextTable g_MoveRotateGuidance;      // 10620
extern TextTable g_ShapeKindTable;          // 10630
extern TextTable g_SewingKindTable;         // 10650
extern TextTable g_CommandKindTable;        // 10680
extern TextTable g_InputKindTable;          // 10730
extern TextTable g_OutputKindTable;         // 10750
extern TextTable g_KindShortNameTable;      // 10780
extern TextTable g_KindExtensionTable;      // 10800
extern TextTable g_KindListTable;           // 10820
extern TextTable g_SeriesNameTable;         // 10840
extern TextTable g_MediaNameTable;          // 10880
extern TextTable g_LanguageNameTable;       // 10890
extern TextTable g_DialogTitleTable;        // 10910
extern TextTable g_BarTextTable;            // 10920
extern TextTable g_StopPositionTable;       // 10990
extern TextTable g_StopLiftTable;           // 11020
extern TextTable g_OpenFilterTable;         // 12300
extern TextTable g_SaveFilterTable;         // 12330
extern TextTable g_TemplateFilterTable;     // 12390
extern TextTable g_VectorFilterTable;       // 12420
extern TextTable g_BitmapFilterTable;       // 12450
extern TextTable g_PrintLabelTable;         // 12460
extern TextTable g_TemplateTabTable;        // 12500
extern TextTable g_ButtonholeShapeTable;    // 12530
extern TextTable g_ShankWrapTable;          // 12600

// Chooses the language from [LANG] LANG_SEL of the settings file and loads
// its bundle from `programFolder` into the active library. 0 with language
// 1 Japanese, 2 English, 3 Chinese; -1 when the bundle cannot be loaded
// (message shown).
int LoadLanguageLibrary(const sq5::ProfileFile& settings,
                        const std::string& programFolder, int* language);
// The same on the application's settings file (the profile name).
int LoadLanguageLibrary(const std::string& programFolder, int* language);

// Copies the blocks of the active library into the tables, in load order.
// 0 success; -1 a count missing or not positive; -2 no memory for a table;
// -3 no memory for a text; -4 the version text is not "3.41".
int LoadMessageTables();
// Frees every table, in load order.
void FreeMessageTables();

// Block helpers.
int ReadBlockCount(int versionBlock, int N);
int CheckTableAllocated(int N, TextTable table);
int LoadBlockTexts(int N, int count, TextTable table);
void FreeTextTable(int N, TextTable table);

// Accessors; an index outside the table (or a table not loaded) gives an
// empty text.
const char* GetDialogTitleText(int n);
const char* GetTemplateTabText(int n);
const char* GetShapeNameText(int n);
const char* GetFileFilterText(int kind, int n);
// n >= 0 shows prompt n in the status bar's first pane; n < 0 clears it.
void ShowPromptText(int n);

namespace sq5 {

// The language bundle in use. It stays loaded while the tables live.
LanguageLibrary& ActiveLanguageLibrary();

// The language choice from the LANG_SEL text and the system's primary
// language id (0x11 Japanese, 0x09 English, 0x04 Chinese, else other).
struct LanguageChoice {
  int language = 2;          // 1 Japanese, 2 English, 3 Chinese
  bool writeBack = false;    // store `language` in [LANG] LANG_SEL
};
LanguageChoice ChooseLanguage(std::string_view langSel,
                              int systemPrimaryLanguage);
// The primary language of the user's locale (LC_ALL, LC_MESSAGES, LANG).
int SystemPrimaryLanguage();

// The number of texts a loaded table holds (0 when not loaded).
int TextTableSize(const TextTable& table);
// Text n of a table, or an empty text beyond it.
const char* TableTextAt(const TextTable& table, int n);

// Where ShowPromptText sends its text (the main frame installs this); an
// empty text clears the pane.
using PromptHandler = std::function<void(const char* text)>;
void SetPromptHandler(PromptHandler handler);

// Frees the tables, forgets their sizes and unloads the library (tests).
void ResetMessageTables();

}  // namespace sq5
