/*
 * Picks the interface language, loads its bundle and copies the bundle's texts into global tables
 * of heap strings. LoadLanguageLibrary has to succeed before LoadMessageTables, which reads from
 * the active library it filled. The slot list inside drives loading, freeing and bounds checks
 * alike: it ties a block number to a global table pointer and to the number of entries now
 * allocated. The accessors at the end go through TableTextAt, which relies on that recorded size
 * to turn a bad index or an unloaded table into an empty text.
 */
#include "app/message_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/notifications.h"
#include "app/settings_profile.h"
#include "platform/c_number.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"
#include "platform/state_reset.h"

// The table names are references into this object, so assigning a fresh MessageTableState to it
// empties them while the references stay valid.
MessageTableState g_MessageTableState;
TextTable& g_MessageTable = g_MessageTableState.message;
TextTable& g_ConfirmTable = g_MessageTableState.confirm;

namespace {

constexpr int kVersionBlock = 10000;
constexpr const char kCaption[] = "SQ-5";

// One block of the load order: its number, its table and the number of
// texts the program reads from it by fixed index. A table is allocated with
// at least that many entries (the missing ones empty), so that code reading
// a fixed index never runs past a short table of a foreign bundle.
struct BlockSlot {
  int block;
  // Address of the global pointer, not its value, so a slot follows its table through loads and
  // frees.
  TextTable* table;
  int expected;
  int size;  // entries allocated; 0 while not loaded
};

// Built on first use and not resized afterwards, so the BlockSlot pointers handed out by SlotOf
// and SlotOfBlock stay valid. The order is the load order; the version block must stay first so
// that a bundle of another version is refused before its other blocks are read.
std::vector<BlockSlot>& Slots() {
  static std::vector<BlockSlot> slots = [] {
    std::vector<BlockSlot> s;
    s.push_back({10000, &g_VersionTextTable, 1, 0});
    s.push_back({10005, &g_ToolNameTable, 73, 0});
    // A guidance block holds one text per step of its input mode: at most
    // five in the first 31 blocks, three in the others.
    for (int i = 0; i <= 30; ++i) {
      // Block numbers here run from 10100 to 10400; the loop for the remaining guidance tables
      // continues from 10410 to 10580.
      s.push_back({10100 + 10 * i, &g_GuidanceTables[i], 5, 0});
    }
    s.push_back({10583, &g_NeedlePointAddGuidance, 2, 0});
    for (int i = 31; i < kGuidanceTableCount; ++i) {
      s.push_back({10100 + 10 * i, &g_GuidanceTables[i], 3, 0});
    }
    s.push_back({10586, &g_CommandMoveGuidance, 2, 0});
    s.push_back({10590, &g_PromptTextTable, 11, 0});
    s.push_back({10610, &g_SewingPasteGuidance, 2, 0});
    s.push_back({10620, &g_MoveRotateGuidance, 5, 0});
    s.push_back({10630, &g_ShapeKindTable, 10, 0});
    s.push_back({10650, &g_SewingKindTable, 12, 0});
    s.push_back({10680, &g_CommandKindTable, 30, 0});
    s.push_back({10730, &g_InputKindTable, 7, 0});
    s.push_back({10750, &g_OutputKindTable, 7, 0});
    s.push_back({10780, &g_KindShortNameTable, 7, 0});
    s.push_back({10800, &g_KindExtensionTable, 7, 0});
    s.push_back({10820, &g_KindListTable, 9, 0});
    s.push_back({10840, &g_SeriesNameTable, 13, 0});
    s.push_back({10880, &g_MediaNameTable, 4, 0});
    s.push_back({10890, &g_LanguageNameTable, 3, 0});
    s.push_back({10910, &g_DialogTitleTable, 4, 0});
    s.push_back({10920, &g_BarTextTable, 36, 0});
    s.push_back({10990, &g_StopPositionTable, 20, 0});
    s.push_back({11020, &g_StopLiftTable, 4, 0});
    s.push_back({11040, &g_MessageTable, 600, 0});
    s.push_back({12000, &g_ConfirmTable, 180, 0});
    s.push_back({12300, &g_OpenFilterTable, 16, 0});
    s.push_back({12330, &g_SaveFilterTable, 18, 0});
    s.push_back({12390, &g_TemplateFilterTable, 1, 0});
    s.push_back({12420, &g_VectorFilterTable, 3, 0});
    s.push_back({12450, &g_BitmapFilterTable, 1, 0});
    s.push_back({12460, &g_PrintLabelTable, 11, 0});
    s.push_back({12500, &g_TemplateTabTable, 8, 0});
    s.push_back({12530, &g_ButtonholeShapeTable, 51, 0});
    s.push_back({12600, &g_ShankWrapTable, 3, 0});
    return s;
  }();
  return slots;
}

// Matches the address of the table variable itself. A local copy of the pointer finds no slot,
// even when it points at the same texts.
BlockSlot* SlotOf(const TextTable* table) {
  for (BlockSlot& slot : Slots()) {
    if (slot.table == table) return &slot;
  }
  return nullptr;
}

BlockSlot* SlotOfBlock(int block) {
  for (BlockSlot& slot : Slots()) {
    if (slot.block == block) return &slot;
  }
  return nullptr;
}

void ShowLanguageError(const std::string& text) {
  sq5::ShowMessageBox(nullptr, text, kCaption, sq5::kMbOk);
}

// String `id` of the active library, cut to the longest text a table holds.
bool LoadLibraryString(int id, std::string* text) {
  const sq5::LanguageLibrary& library = sq5::ActiveLanguageLibrary();
  if (!library.LoadString(id, text)) return false;
  const std::string_view cut =
      sq5::TruncateUiText(library.codePage(), *text, kMaxTableTextLength);
  // The shortening relies on the cut text being a prefix of the original.
  text->resize(cut.size());
  return true;
}

// Returns a terminated heap copy that the table owns and FreeTextTable releases with delete[], or
// null when memory runs out.
char* CopyText(std::string_view text) {
  char* copy = new (std::nothrow) char[text.size() + 1];
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Fills the entries past the block's own texts with empty texts.
int PadTable(int N, int count, int size, TextTable table) {
  for (int i = count; i < size; ++i) {
    // Even an empty text needs its own allocation: FreeTextTable applies delete[] to the entries,
    // which a string literal would not survive.
    table[i] = CopyText("");
    if (table[i] == nullptr) {
      ShowLanguageError("[LangErr No5] \n 2nd. Memory Allocate error. (" +
                        std::to_string(N) + ")");
      return -1;
    }
  }
  return 0;
}

// Frees a table this module loaded; a pointer set by anyone else (a test's
// own array) is left alone.
void FreeSlot(BlockSlot& slot) {
  if (slot.size == 0) return;
  // FreeTextTable looks up the entry count in this same slot, so the size may be cleared only
  // afterwards; otherwise the texts would leak.
  FreeTextTable(slot.block, *slot.table);
  *slot.table = nullptr;
  slot.size = 0;
}

}  // namespace

// Returns the count, -1 when the string is missing, or -2 when the count is zero or too large. A
// negative count comes back as read, so callers must test for less than 1.
int ReadBlockCount(int versionBlock, int N) {
  std::string text;
  if (!LoadLibraryString(N, &text)) {
    if (N == versionBlock) {
      ShowLanguageError("[LangErr No2] \n DLL Version error. (-1)");
    } else {
      ShowLanguageError("[LangErr No3] \n Character string acquisition error. (" +
                        std::to_string(N) + ")");
    }
    return -1;
  }
  // The count is read as the C library's atoi reads it.
  int count = sq5::AtoiC(text.c_str());
  // The texts of a block must stay within the 16-bit id range; a larger
  // count is as unusable as no count.
  if (count > 0 && static_cast<long long>(N) + count > sq5::kMaxResourceId) {
    // Zero leads into the error branch below, so an oversized count gets the same message and
    // result as an unreadable one.
    count = 0;
  }
  if (count == 0) {
    ShowLanguageError("[LangErr No3] \n Character string acquisition error. (" +
                      std::to_string(N) + ")");
    return -2;
  }
  return count;
}

int CheckTableAllocated(int N, TextTable table) {
  if (table != nullptr) return 0;
  ShowLanguageError("[LangErr No4] \n 1st. Memory Allocate error. (" +
                    std::to_string(N) + ")");
  return -1;
}

// The table must have room for count entries. Text i comes from string N + 1 + i: block 11040 has
// its first text in string 11041.
int LoadBlockTexts(int N, int count, TextTable table) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    table[i] = nullptr;
    // A missing string becomes an empty text instead of an error, so later texts keep their index.
    if (!LoadLibraryString(N + 1 + i, &text)) text.clear();
    table[i] = CopyText(text);
    if (table[i] == nullptr) {
      ShowLanguageError("[LangErr No5] \n 2nd. Memory Allocate error. (" +
                        std::to_string(N) + ")");
      return -1;
    }
  }
  return 0;
}

// The number of texts comes from the slot of block N, not from the array. For a block without a
// slot, or with size 0, just the pointer array is released.
void FreeTextTable(int N, TextTable table) {
  if (table == nullptr) return;
  const BlockSlot* slot = SlotOfBlock(N);
  const int size = slot != nullptr ? slot->size : 0;
  for (int i = 0; i < size; ++i) {
    delete[] table[i];
    table[i] = nullptr;
  }
  delete[] table;
}

// Can be called again to reload, since each slot is freed before it is filled. On failure the
// tables loaded so far remain, and FreeMessageTables can release them.
int LoadMessageTables() {
  for (BlockSlot& slot : Slots()) {
    FreeSlot(slot);
    const int count = ReadBlockCount(kVersionBlock, slot.block);
    if (count < 1) return -1;
    // With 600 expected, a bundle count of 550 gives 600 entries, the last 50 padded with empty
    // texts; a count of 620 gives 620 and no padding.
    const int size = std::max(count, slot.expected);
    *slot.table = nullptr;
    *slot.table = new (std::nothrow) char*[static_cast<size_t>(size)]();
    if (CheckTableAllocated(slot.block, *slot.table) != 0) return -2;
    // Recorded before the texts are copied, so that a failure halfway still leaves a table
    // FreeSlot can release. The array starts zeroed, and delete[] on the unfilled null entries
    // does nothing.
    slot.size = size;
    if (LoadBlockTexts(slot.block, count, *slot.table) != 0 ||
        PadTable(slot.block, count, size, *slot.table) != 0) {
      return -3;
    }
    if (slot.block == kVersionBlock &&
        std::strcmp((*slot.table)[0], kLanguageLibraryVersion) != 0) {
      ShowLanguageError(std::string("[LangErr No2] \n DLL Version error. (") +
                        (*slot.table)[0] + ")");
      return -4;
    }
  }
  return 0;
}

void FreeMessageTables() {
  for (BlockSlot& slot : Slots()) FreeSlot(slot);
}

int LoadLanguageLibrary(const sq5::ProfileFile& settings,
                        const std::string& programFolder, int* language) {
  const std::string langSel = settings.GetString("LANG", "LANG_SEL", "0");
  const sq5::LanguageChoice choice =
      sq5::ChooseLanguage(langSel, sq5::SystemPrimaryLanguage());
  // Stored before the bundle is loaded, so the choice is kept even when loading fails.
  if (choice.writeBack) settings.WriteInt("LANG", "LANG_SEL", choice.language);
  const std::string name = sq5::LanguageBundleFileName(choice.language);
  std::string error;
  sq5::LanguageLibrary& library = sq5::ActiveLanguageLibrary();
  // The folder must be an absolute path; otherwise the load is not tried and the message carries
  // no reason.
  if (programFolder.empty() || programFolder[0] != '/' ||
      !library.Load(programFolder + "/" + name, &error)) {
    // The reason the reader found follows the message on its own line.
    ShowLanguageError("[LangErr No1] \n DLL reading error. (" + name + ")" +
                      (error.empty() ? "" : "\n " + error));
    return -1;
  }
  // Later truncation and path conversion use the current code page, so it has to match the bundle
  // just loaded.
  sq5::SetCurrentUiCodePage(library.codePage());
  *language = choice.language;
  return 0;
}

int LoadLanguageLibrary(const std::string& programFolder, int* language) {
  return LoadLanguageLibrary(sq5::ProfileFile(GetProfileName()), programFolder,
                             language);
}

const char* GetDialogTitleText(int n) {
  return sq5::TableTextAt(g_DialogTitleTable, n);
}

const char* GetTemplateTabText(int n) {
  return sq5::TableTextAt(g_TemplateTabTable, n);
}

const char* GetShapeNameText(int n) {
  return sq5::TableTextAt(g_ButtonholeShapeTable, n);
}

// Kinds 5, 6 and 7 ignore n and give their table's first text; a kind not listed reads the open
// filters.
const char* GetFileFilterText(int kind, int n) {
  switch (kind) {
    case 3: return sq5::TableTextAt(g_SaveFilterTable, n);
    case 5: return sq5::TableTextAt(g_TemplateFilterTable, 0);
    case 6: return sq5::TableTextAt(g_VectorFilterTable, 0);
    case 7: return sq5::TableTextAt(g_BitmapFilterTable, 0);
    default: return sq5::TableTextAt(g_OpenFilterTable, n);
  }
}

void ShowPromptText(int n) {
  sq5::Publish(sq5::Notice::ToolChanged, sq5::kPromptShown, n);
}

namespace sq5 {

LanguageLibrary& ActiveLanguageLibrary() {
  static LanguageLibrary library;
  return library;
}

LanguageChoice ChooseLanguage(std::string_view langSel,
                              int systemPrimaryLanguage) {
  // Stands for an unusable setting: anything but a single digit, such as an empty text or "12",
  // keeps 999 and ends as English, written back.
  int language = 999;
  if (langSel.size() == 1 && langSel[0] >= '0' && langSel[0] <= '9') {
    language = langSel[0] - '0';
  }
  LanguageChoice choice;
  if (language == 0) {
    // The low 10 bits of a Windows language id are the primary language: 0x0411 gives 0x11,
    // Japanese, and 0x0804 gives 0x04, Chinese.
    switch (systemPrimaryLanguage & 0x3FF) {
      case 0x04: choice.language = 3; break;
      case 0x11: choice.language = 1; break;
      default: choice.language = 2; break;
    }
    // Replaces the setting "0", so the next start finds a fixed language and no longer asks the
    // system.
    choice.writeBack = true;
  } else if (language >= 1 && language <= 3) {
    choice.language = language;
  } else {
    choice.language = 2;
    choice.writeBack = true;
  }
  return choice;
}

// The first variable that is set and not empty decides, in the order POSIX gives them. A locale
// such as "de_DE" returns 0, which ChooseLanguage turns into English.
int SystemPrimaryLanguage() {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    if (locale.substr(0, 2) == "ja") return 0x11;
    if (locale.substr(0, 2) == "zh") return 0x04;
    if (locale.substr(0, 2) == "en") return 0x09;
    return 0;
  }
  return 0x09;
}

// Takes the table by reference because SlotOf compares addresses; pass the global itself, not a
// copy.
int TextTableSize(const TextTable& table) {
  const BlockSlot* slot = SlotOf(&table);
  return (slot != nullptr && table != nullptr) ? slot->size : 0;
}

// The null check covers entries left unfilled by a load that ran out of memory.
const char* TableTextAt(const TextTable& table, int n) {
  if (n < 0 || n >= TextTableSize(table) || table[n] == nullptr) return "";
  return table[n];
}

std::string PromptText(int n) {
  if (n < 0) return {};
  // Cuts to 499 bytes, leaving one of the buffer's 500 for the terminator.
  return std::string(TruncateUiText(CurrentUiCodePage(), TableTextAt(g_PromptTextTable, n),
                                    kPromptBufferSize - 1));
}

void ResetMessageTables() {
  FreeMessageTables();
  ActiveLanguageLibrary().Unload();
  SetCurrentUiCodePage(kCodePageJapanese);
}

std::string TextNamingFile(const std::string& text, const std::string& path) {
  std::string name;
  // If the path cannot be converted, its original bytes are used, so the question still names the
  // file.
  if (!Utf8ToUiCodePage(CurrentUiCodePage(), path, &name)) name = path;
  std::string out = text;
  const size_t at = out.find("%s");
  // Only the first "%s" is replaced, and the path goes in literally, so a "%s" within the path is
  // not expanded.
  if (at != std::string::npos) out.replace(at, 2, name);
  else out += (out.empty() ? "" : "\n\n") + name;
  return out;
}

}  // namespace sq5

namespace {

// The tables freed, the library unloaded, the code page back to its start.
const sq5::StateReset kMessageTablesReset("app/message tables", sq5::kStateOrderApp, [] {
  sq5::ResetMessageTables();
  // FreeSlot skips pointers it did not load; this assignment sets those to null too, without
  // freeing them.
  g_MessageTableState = MessageTableState{};
});

}  // namespace
