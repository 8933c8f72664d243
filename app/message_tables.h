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

// The tables of the string blocks: one struct, freed and put back to
// empty by sq5::ResetMessageTables(); the names below are references
// into it. g_MessageTable and g_ConfirmTable are in it too (declared
// with the editor globals).
struct MessageTableState {
  TextTable versionTextTable = nullptr;  // 10000
  TextTable toolNameTable = nullptr;  // 10005
  TextTable guidanceTables[kGuidanceTableCount] = {};  // 10100 + 10 i
  TextTable needlePointAddGuidance = nullptr;  // 10583
  TextTable commandMoveGuidance = nullptr;  // 10586
  TextTable promptTextTable = nullptr;  // 10590
  TextTable sewingPasteGuidance = nullptr;  // 10610
  TextTable moveRotateGuidance = nullptr;  // 10620
  TextTable shapeKindTable = nullptr;  // 10630
  TextTable sewingKindTable = nullptr;  // 10650
  TextTable commandKindTable = nullptr;  // 10680
  TextTable inputKindTable = nullptr;  // 10730
  TextTable outputKindTable = nullptr;  // 10750
  TextTable kindShortNameTable = nullptr;  // 10780
  TextTable kindExtensionTable = nullptr;  // 10800
  TextTable kindListTable = nullptr;  // 10820
  TextTable seriesNameTable = nullptr;  // 10840
  TextTable mediaNameTable = nullptr;  // 10880
  TextTable languageNameTable = nullptr;  // 10890
  TextTable dialogTitleTable = nullptr;  // 10910
  TextTable barTextTable = nullptr;  // 10920
  TextTable stopPositionTable = nullptr;  // 10990
  TextTable stopLiftTable = nullptr;  // 11020
  TextTable openFilterTable = nullptr;  // 12300
  TextTable saveFilterTable = nullptr;  // 12330
  TextTable templateFilterTable = nullptr;  // 12390
  TextTable vectorFilterTable = nullptr;  // 12420
  TextTable bitmapFilterTable = nullptr;  // 12450
  TextTable printLabelTable = nullptr;  // 12460
  TextTable templateTabTable = nullptr;  // 12500
  TextTable buttonholeShapeTable = nullptr;  // 12530
  TextTable shankWrapTable = nullptr;  // 12600
  TextTable message = nullptr;  // 11040
  TextTable confirm = nullptr;  // 12000
};
extern MessageTableState g_MessageTableState;

inline TextTable& g_VersionTextTable = g_MessageTableState.versionTextTable;
inline TextTable& g_ToolNameTable = g_MessageTableState.toolNameTable;
inline TextTable (&g_GuidanceTables)[kGuidanceTableCount] = g_MessageTableState.guidanceTables;
inline TextTable& g_NeedlePointAddGuidance = g_MessageTableState.needlePointAddGuidance;
inline TextTable& g_CommandMoveGuidance = g_MessageTableState.commandMoveGuidance;
inline TextTable& g_PromptTextTable = g_MessageTableState.promptTextTable;
inline TextTable& g_SewingPasteGuidance = g_MessageTableState.sewingPasteGuidance;
inline TextTable& g_MoveRotateGuidance = g_MessageTableState.moveRotateGuidance;
inline TextTable& g_ShapeKindTable = g_MessageTableState.shapeKindTable;
inline TextTable& g_SewingKindTable = g_MessageTableState.sewingKindTable;
inline TextTable& g_CommandKindTable = g_MessageTableState.commandKindTable;
inline TextTable& g_InputKindTable = g_MessageTableState.inputKindTable;
inline TextTable& g_OutputKindTable = g_MessageTableState.outputKindTable;
inline TextTable& g_KindShortNameTable = g_MessageTableState.kindShortNameTable;
inline TextTable& g_KindExtensionTable = g_MessageTableState.kindExtensionTable;
inline TextTable& g_KindListTable = g_MessageTableState.kindListTable;
inline TextTable& g_SeriesNameTable = g_MessageTableState.seriesNameTable;
inline TextTable& g_MediaNameTable = g_MessageTableState.mediaNameTable;
inline TextTable& g_LanguageNameTable = g_MessageTableState.languageNameTable;
inline TextTable& g_DialogTitleTable = g_MessageTableState.dialogTitleTable;
inline TextTable& g_BarTextTable = g_MessageTableState.barTextTable;
inline TextTable& g_StopPositionTable = g_MessageTableState.stopPositionTable;
inline TextTable& g_StopLiftTable = g_MessageTableState.stopLiftTable;
inline TextTable& g_OpenFilterTable = g_MessageTableState.openFilterTable;
inline TextTable& g_SaveFilterTable = g_MessageTableState.saveFilterTable;
inline TextTable& g_TemplateFilterTable = g_MessageTableState.templateFilterTable;
inline TextTable& g_VectorFilterTable = g_MessageTableState.vectorFilterTable;
inline TextTable& g_BitmapFilterTable = g_MessageTableState.bitmapFilterTable;
inline TextTable& g_PrintLabelTable = g_MessageTableState.printLabelTable;
inline TextTable& g_TemplateTabTable = g_MessageTableState.templateTabTable;
inline TextTable& g_ButtonholeShapeTable = g_MessageTableState.buttonholeShapeTable;
inline TextTable& g_ShankWrapTable = g_MessageTableState.shankWrapTable;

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
// n >= 0 shows prompt n in the status bar's first pane; n < 0 clears it:
// a ToolChanged notice (kPromptShown, value n) that the main frame shows
// as PromptText(n).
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

// Prompt n as the status bar's pane shows it, cut to the prompt buffer;
// empty for n < 0 (the pane cleared) or beyond the table.
std::string PromptText(int n);

// Frees the tables, forgets their sizes and unloads the library (tests).
void ResetMessageTables();

// A question about the file `path` (as the file system names it): its "%s"
// becomes the path in the texts' code page; a text without "%s" gets the
// path on a line of its own after it.
std::string TextNamingFile(const std::string& text, const std::string& path);

}  // namespace sq5
